/*
 * Checks how the grid's columns get their widths: the widest texts of the rows on screen are
 * measured, the grid's kind is read from its headings and decides which columns may shrink, and
 * the widths are then fitted to the view. The fitting tests work on plain numbers, while the other
 * two fill a grid model.
 */
#include "viewer/columnfit.h"
#include "viewer/gridmodel.h"
#include "viewerfixtures.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace zorvik;
using namespace zorvik::test;

namespace {

// Gathers what the fit needs to know of each column. A kept width of 0, the default, means the
// user has not set that column.
ColumnNeeds needsOf(const ColumnWidths &content, const ColumnWidths &least, GridKind kind,
                    const ColumnWidths &kept = {})
{
    const auto flexible = flexibleColumns(kind);
    ColumnNeeds needs{};
    for (std::size_t c = 0; c < needs.size(); ++c)
        needs[c] = {content[c], least[c], flexible[c], kept[c]};
    return needs;
}

int total(const ColumnWidths &w) { return std::accumulate(w.begin(), w.end(), 0); }

} // namespace

// In the narrow case the second column is raised to its least 60, so 915 pixels are wanted and 115
// are missing. They are split 340 to 140, about 81 from the name and 34 from the folder, giving
// 319 and 166.
TEST(ColumnFit, ContentWidthsFillTheRoomOrTheNameColumnsGiveWay)
{
    const ColumnWidths least{20, 60, 60, 40, 60, 40, 30};
    const ColumnWidths content{30, 50, 400, 50, 200, 130, 45}; // 905 in all
    const struct {
        const char *what;
        int available;
        ColumnWidths kept;
        ColumnWidths widths;
    } cases[] = {
        // Room to spare: each column its content (at least its heading), the last one to the edge.
        {"wide", 1200, {}, {30, 60, 400, 50, 200, 130, 45 + 1200 - 915}},
        // Too narrow: only the name (340 above its least) and folder (140) columns give the 115 pixels,
        // in proportion; date, size and CRC stay whole.
        {"narrow", 800, {}, {30, 60, 319, 50, 166, 130, 45}},
        // Far too narrow: the name columns stop at their least; the rest runs off the edge.
        {"tiny", 300, {}, {30, 60, 60, 50, 60, 130, 45}},
        // A column the user dragged keeps its width; the others share what is left.
        {"kept", 1200, {0, 0, 150, 0, 0, 0, 0}, {30, 60, 150, 50, 200, 130, 45 + 1200 - 665}},
        {"kept last", 1200, {0, 0, 0, 0, 0, 0, 70}, {30, 60, 400, 50, 200, 130, 70}},
    };
    for (const auto &c : cases) {
        const ColumnWidths widths = fitColumnWidths(needsOf(content, least, GridKind::List, c.kept), c.available);
        EXPECT_EQ(widths, c.widths) << c.what;
        // The string_view makes this compare characters; == between two char pointers would
        // compare addresses.
        if (std::string_view(c.what) == "narrow") {
            EXPECT_EQ(total(widths), c.available) << "the grid ends at the view's edge";
        }
    }
}

// The contents want 1405 pixels and 1000 are there. Each name column has 240 to give, so each
// loses a quarter of 405 and ends near 198.75; the tolerance of 1 allows for rounding to whole
// pixels.
TEST(ColumnFit, ThePairGridsFourNameColumnsShareTheShortfall)
{
    const ColumnWidths least{20, 60, 60, 60, 60, 40, 30};
    const ColumnWidths content{30, 300, 300, 300, 300, 130, 45};
    const ColumnWidths widths = fitColumnWidths(needsOf(content, least, GridKind::Pairs), 1000);
    EXPECT_EQ(total(widths), 1000);
    EXPECT_EQ(widths[5], 130) << "the date stays whole";
    EXPECT_EQ(widths[6], 45) << "the CRC stays on screen";
    for (int c = 1; c <= 4; ++c)
        EXPECT_NEAR(widths[std::size_t(c)], 199, 1) << c;
}

TEST(ColumnFit, OnlyTheRowsShownAreMeasured)
{
    std::vector<ListRecord> records;
    // Row 5000 alone has a 300-character name, so a measure shows by its result whether it covered
    // that row.
    for (int i = 0; i < 100000; ++i)
        records.push_back(numberedRecord(i, i == 5000 ? QString(300, QLatin1Char('x')) : QString()));
    GridModel grid;
    grid.setLayout(listLayout());
    auto store = RecordStore::fromRecords(records);
    grid.writeRows(RowWriting::listRows(store, true), GridModel::consecutiveRows(store->count()));
    long reads = 0;
    // A text's width is its length, which makes the results countable by hand. Headings go through
    // a separate function, so `reads` counts only cells.
    const auto width = [&](const QString &text) {
        ++reads;
        return int(text.size());
    };
    const auto heading = [](const QString &text) { return int(text.size()); };
    const ColumnWidths top = widestTexts(grid, 0, 40, width, heading);
    EXPECT_EQ(top[2], 10) << "file39.txt and the like";
    EXPECT_EQ(reads, 40 * gridColumnCount) << "a million rows are not read for one measure";
    EXPECT_EQ(widestTexts(grid, 4990, 40, width, heading)[2], 300);
    // Only ten rows are left from 99990 on, and file99999.txt has 13 characters.
    EXPECT_EQ(widestTexts(grid, 99990, 40, width, heading)[2], 13) << "the measure stops at the last row";
}

TEST(ColumnFit, TheKindOfGridIsReadFromItsHeadings)
{
    GridModel grid;
    const struct {
        const GridLayout &layout;
        GridKind kind;
    } cases[] = {{listLayout(), GridKind::List},
                 {comparisonLayout(), GridKind::Pairs},
                 {foundLayout(), GridKind::Found},
                 {verifyLayout(), GridKind::Verify}};
    for (const auto &c : cases) {
        grid.setLayout(c.layout);
        EXPECT_EQ(gridKindOf(grid), c.kind);
    }
    // Clearing comes after the last layout, so an answer remembered from it would show here.
    grid.clear();
    EXPECT_EQ(gridKindOf(grid), GridKind::None);
}
