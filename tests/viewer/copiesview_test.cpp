/*
 * Writes three lists with repeated files into one folder and checks what ShowCopies makes of them:
 * which rows it shows, how sure each copy is, and the count line. OpenFoundList then takes a row
 * of that result and loads the list it came from, so it depends on ShowCopies having filled the
 * grid first.
 */
#include "viewer/copiesview.h"

#include "copiesfixture.h"
#include "viewer/searchalllists.h"
#include "viewerfixtures.h"

#include <gtest/gtest.h>

using namespace zorvik;
using namespace zorvik::test;

namespace {

DiscFile file(const char *folder, const char *name, int content, const char *crc = "AB")
{
    // The size is 3000 throughout, so files differ just by content and CRC. x1, x2 and x3 share
    // content 1; x4 has the same CRC and size but comes from the list written with false, and is
    // shown as unconfirmed. p1 and q2, p2 and q1 match under different names, which makes /q a
    // copy of /p.
    return {QString::fromUtf8(folder), QString::fromUtf8(name), 3000, content, QString::fromUtf8(crc)};
}

/// A column of the grid as one text, so that a failure shows it.
std::string shown(const ViewerHarness &v, int column) { return v.column(column).join(QLatin1Char('|')).toStdString(); }

} // namespace

TEST(ShowCopies, GroupsAreStripesBesideTheirListsAndADoubleClickOpensTheCopy)
{
    TempFolder folder;
    writeDisc(folder, QStringLiteral("a.csv"),
              {file("/d", "x1", 1), file("/d", "alone", 2, "CD"), file("/p", "p1", 10, "10"), file("/p", "p2", 11, "11")},
              true);
    writeDisc(folder, QStringLiteral("b.csv"),
              {file("/d", "x2", 1), file("/q", "q1", 11, "11"), file("/q", "q2", 10, "10"), file("/e", "x3", 1)}, true);
    writeDisc(folder, QStringLiteral("c.csv"), {file("/c", "x4", -1)}, false);
    ViewerHarness v;
    v.dialogs.answerFolder(folder.path());
    ViewerContext c = v.context();
    ASSERT_TRUE(ShowCopies(c));
    EXPECT_EQ(shown(v, 0), "a.csv|b.csv|b.csv|c.csv|b.csv|a.csv");
    EXPECT_EQ(shown(v, 1), "ハッシュで同一|ハッシュで同一|ハッシュで同一|内容未確認（CRC・サイズのみ）|複製フォルダ（2 ファイル）|複製元のフォルダ");
    EXPECT_EQ(shown(v, 2), "x1|x2|x3|x4|q1|p1");
    EXPECT_EQ(shown(v, 4), "/d|/d|/e|/c|/q|/p");
    EXPECT_EQ(v.grid.text(headingRow, 1), QStringLiteral("確かさ"));
    // The first group's rows striped, the folder's not: stripes go by group.
    for (int row = 0; row < v.grid.rows(); ++row)
        EXPECT_EQ(v.grid.background(row, 2) == stripeColour(), row >= 4) << row;
    EXPECT_EQ(v.surface.countText.toStdString(), "1 組・4 個の重複（ハッシュで同一 3・未確認 1）・複製フォルダ 1");
    EXPECT_TRUE(v.dialogs.messages().isEmpty());

    ASSERT_TRUE(OpenFoundList(c, 2));
    EXPECT_EQ(v.state.List1Count(), 4);
    EXPECT_EQ(v.grid.currentRow(), 3) << "x3 is b.csv's fourth record";
}
