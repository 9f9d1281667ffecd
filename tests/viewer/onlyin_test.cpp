/*
 * Compares two lists and then shows the records that only one of them has, first in the viewer's
 * grid and then through the command line. The viewer must hold a finished comparison before
 * ShowOnlyIn is called, and the grid's rows then serve as the expected output of the command, so
 * the two ways cannot drift apart.
 */
#include "viewer/comparelists.h"
#include "viewer/onlyin.h"
#include "scripteddialogs.h"
#include "testfiles.h"
#include "viewerfixtures.h"


#include <gtest/gtest.h>

using namespace zorvik;
using namespace zorvik::test;

using Viewer = ViewerHarness;

TEST(OnlyIn, TheViewerShowsEachSideInTheListLayoutAndTheCommandLinePrintsTheSameRows)
{
    TempFolder folder;
    // Only A pairs up: C is in both lists but its size differs, and a record with an empty key
    // matches nothing. That leaves B, the empty key and C for the base, and C and D for the other
    // list.
    std::vector<ListRecord> base = {keyedRecord("A"), keyedRecord("B"), keyedRecord(""), keyedRecord("C", "9KB")};
    std::vector<ListRecord> other = {keyedRecord("C"), keyedRecord("A"), keyedRecord("D")};
    base[1].FileName = QStringLiteral("写真.jpg");
    other[2].FileName = QStringLiteral("新しい.txt");
    const QString basePath = folder.write(QStringLiteral("base.csv"), "\xEF\xBB\xBF" + listLines(base));
    const QString otherPath = folder.write(QStringLiteral("other.csv"), "\xEF\xBB\xBF" + listLines(other));

    Viewer v;
    v.dialogs.answerOpenFile(basePath).answerOpenFile(otherPath);
    ViewerContext c = v.context();
    ASSERT_TRUE(CompareLists(c));
    ASSERT_EQ(v.state.PairCount, 1);

    ShowOnlyIn(c, OnlyIn::Base);
    EXPECT_EQ(v.grid.rows(), 3);
    EXPECT_EQ(v.grid.text(headingRow, 1), QStringLiteral("Drive/ラベル名"));
    EXPECT_EQ(v.grid.columnWidthTwips(1), listLayout().widths[1]);
    EXPECT_EQ(v.grid.text(0, 0), QStringLiteral("1"));
    EXPECT_EQ(v.grid.text(0, 2), QStringLiteral("写真.jpg"));
    EXPECT_EQ(v.surface.countText, QStringLiteral("3 個のオブジェクト"));
    EXPECT_EQ(v.state.PairCount, 0) << "the pair rows are gone";
    const CliRun onlyBase = cli({QStringLiteral("compare"), QStringLiteral("--only-base"), basePath, otherPath});
    EXPECT_EQ(onlyBase.status, 0);
    EXPECT_EQ(onlyBase.out, gridLines(v.grid, 1));

    // Works although the pair rows have already been replaced, so one comparison serves both
    // sides.
    ShowOnlyIn(c, OnlyIn::Other);
    EXPECT_EQ(v.grid.rows(), 2);
    EXPECT_EQ(v.grid.text(1, 2), QStringLiteral("新しい.txt"));
    EXPECT_EQ(v.surface.countText, QStringLiteral("2 個のオブジェクト"));
    const CliRun onlyOther = cli({QStringLiteral("compare"), QStringLiteral("--only-other"), basePath, otherPath});
    EXPECT_EQ(onlyOther.status, 0);
    EXPECT_EQ(onlyOther.out, gridLines(v.grid, 1));

    // A list compared with itself has nothing only in it but its records without CrcText.
    v.dialogs.answerOpenFile(otherPath).answerOpenFile(otherPath);
    // The keys C, A and D are all filled in, so each record finds itself and nothing is left over.
    ASSERT_TRUE(CompareLists(c));
    ShowOnlyIn(c, OnlyIn::Base);
    EXPECT_EQ(v.surface.countText, QStringLiteral("0 個のオブジェクト"));
    EXPECT_EQ(v.grid.text(0, 2), QString()) << "the rows are emptied";
    EXPECT_TRUE(cli({QStringLiteral("compare"), QStringLiteral("--only-base"), otherPath, otherPath}).out.isEmpty());

    // Asking for both sides at once is a usage error with status 2, while a list that breaks off
    // inside a quote gives status 3.
    EXPECT_EQ(cli({QStringLiteral("compare"), QStringLiteral("--only-base"), QStringLiteral("--only-other"), basePath,
                   otherPath})
                  .status,
              2);
    const QString broken = folder.write(QStringLiteral("broken.csv"), "\"HDD\",\"a");
    EXPECT_EQ(cli({QStringLiteral("compare"), QStringLiteral("--only-other"), basePath, broken}).status, 3);
}
