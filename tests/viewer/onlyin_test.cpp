#include "viewer/comparelists.h"
#include "compare/onlyin.h"
#include "viewer/onlyin.h"
#include "scripteddialogs.h"
#include "testfiles.h"
#include "viewerfixtures.h"


#include <gtest/gtest.h>

using namespace zorvik;
using namespace zorvik::test;

namespace {

ListRecord keyed(const char *crc, const char *size = "1KB")
{
    ListRecord r = numberedRecord(0);
    r.CrcText = QString::fromLatin1(crc);
    r.SizeText = QString::fromLatin1(size);
    return r;
}

std::vector<std::uint32_t> recordsOf(const std::vector<GridRow> &rows)
{
    std::vector<std::uint32_t> out;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(rows[k].number, k + 1);
        out.push_back(rows[k].first);
    }
    return out;
}

} // namespace

TEST(OnlyIn, RecordsWithoutAPartnerByTheComparisonsRule)
{
    const struct {
        const char *what;
        std::vector<ListRecord> from;
        std::vector<ListRecord> other;
        std::vector<std::uint32_t> only;
    } cases[] = {
        {"every record has its partner", {keyed("A"), keyed("B")}, {keyed("B"), keyed("A")}, {}},
        {"a record without CrcText never has one", {keyed(""), keyed("A"), keyed("")}, {keyed(""), keyed("A")},
         {0, 2}},
        {"an empty file never has one", {keyed("A", "0B"), keyed("A"), keyed("A", "0B")}, {keyed("A", "0B"), keyed("A")},
         {0, 2}},
        {"another size is another content", {keyed("A", "1KB"), keyed("A", "2KB")}, {keyed("A", "2KB")}, {0}},
        {"letter case counts", {keyed("ab")}, {keyed("AB")}, {0}},
        {"several partners are still a partner", {keyed("A")}, {keyed("A"), keyed("A")}, {}},
        {"against an empty list, all", {keyed("A"), keyed("")}, {}, {0, 1}},
        {"an empty list, none", {}, {keyed("A")}, {}},
    };
    for (const auto &c : cases) {
        const auto from = RecordStore::fromRecords(c.from);
        const auto other = RecordStore::fromRecords(c.other);
        EXPECT_EQ(recordsOf(GridModel::recordRows(recordsWithoutPartner(*from, *other))), c.only) << c.what;
    }

    // A list compared with itself: only the records without CrcText.
    std::vector<ListRecord> list;
    for (int i = 0; i < 500; ++i)
        list.push_back(keyed(i % 50 == 7 ? "" : QByteArray::number(i % 37, 16).constData()));
    const auto store = RecordStore::fromRecords(list);
    std::vector<std::uint32_t> empties;
    for (std::uint32_t i = 7; i < 500; i += 50)
        empties.push_back(i);
    EXPECT_EQ(recordsOf(GridModel::recordRows(recordsWithoutPartner(*store, *store))), empties);
}

using Viewer = ViewerHarness;

TEST(OnlyIn, TheViewerShowsEachSideInTheListLayoutAndTheCommandLinePrintsTheSameRows)
{
    TempFolder folder;
    std::vector<ListRecord> base = {keyed("A"), keyed("B"), keyed(""), keyed("C", "9KB")};
    std::vector<ListRecord> other = {keyed("C"), keyed("A"), keyed("D")};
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

    ShowOnlyIn(c, OnlyIn::Other);
    EXPECT_EQ(v.grid.rows(), 2);
    EXPECT_EQ(v.grid.text(1, 2), QStringLiteral("新しい.txt"));
    EXPECT_EQ(v.surface.countText, QStringLiteral("2 個のオブジェクト"));
    const CliRun onlyOther = cli({QStringLiteral("compare"), QStringLiteral("--only-other"), basePath, otherPath});
    EXPECT_EQ(onlyOther.status, 0);
    EXPECT_EQ(onlyOther.out, gridLines(v.grid, 1));

    // A list compared with itself has nothing only in it but its records without CrcText.
    v.dialogs.answerOpenFile(otherPath).answerOpenFile(otherPath);
    ASSERT_TRUE(CompareLists(c));
    ShowOnlyIn(c, OnlyIn::Base);
    EXPECT_EQ(v.surface.countText, QStringLiteral("0 個のオブジェクト"));
    EXPECT_EQ(v.grid.text(0, 2), QString()) << "the rows are emptied";
    EXPECT_TRUE(cli({QStringLiteral("compare"), QStringLiteral("--only-base"), otherPath, otherPath}).out.isEmpty());

    EXPECT_EQ(cli({QStringLiteral("compare"), QStringLiteral("--only-base"), QStringLiteral("--only-other"), basePath,
                   otherPath})
                  .status,
              2);
    const QString broken = folder.write(QStringLiteral("broken.csv"), "\"HDD\",\"a");
    EXPECT_EQ(cli({QStringLiteral("compare"), QStringLiteral("--only-other"), basePath, broken}).status, 3);
}
