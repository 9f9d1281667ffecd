/*
 * Pins down the numbers behind the grid's look: how resizeGeometry turns a window's outer size
 * into grid and column sizes, and the fixed headings, widths and alignments of the list and
 * comparison layouts. Sizes are in twips, and no window is needed.
 */
#include "viewer/gridlayout.h"

#include <gtest/gtest.h>

using namespace zorvik;

TEST(ResizeRule, ColumnArithmetic)
{
    struct Case {
        float outerWidth, outerHeight;
        int gridWidth, gridHeight, fileName, folder;
    } cases[] = {
        {12615, 6190, 12215, 4335, 5333, 2867}, // two thirds and one third of 200 twips, rounded
        {12415, 6190, 12015, 4335, 5200, 2800}, // the designed width exactly
        {12416, 6190, 12016, 4335, 5201, 2800}, // a third of a twip rounds away
        {12000, 5000, 11600, 3145, 5200, 2800}, // narrower than designed: the designed widths
        {13015, 8000, 12615, 6145, 5600, 3000},
        {24400, 15000, 24000, 13145, 13190, 6795},
    };
    for (const Case &c : cases) {
        const ResizeGeometry g = resizeGeometry(c.outerWidth, c.outerHeight);
        EXPECT_EQ(g.gridWidth, c.gridWidth) << c.outerWidth;
        EXPECT_EQ(g.frameWidth, c.gridWidth) << c.outerWidth;
        EXPECT_EQ(g.gridHeight, c.gridHeight) << c.outerHeight;
        EXPECT_EQ(g.fileNameColumnWidth, c.fileName) << c.outerWidth;
        EXPECT_EQ(g.folderColumnWidth, c.folder) << c.outerWidth;
    }
}

TEST(ResizeRule, TinyWindowGivesZeroSizesNotNegativeOnes)
{
    // 100 - 400 and 900 - 1855 are both below zero and are held at 0, while the two columns keep
    // their designed widths.
    const ResizeGeometry g = resizeGeometry(100, 900);
    EXPECT_EQ(g.gridWidth, 0);
    EXPECT_EQ(g.gridHeight, 0);
    EXPECT_EQ(g.fileNameColumnWidth, 5200);
    EXPECT_EQ(g.folderColumnWidth, 2800);
}

TEST(GridLayouts, HeadingsWidthsAndAlignments)
{
    const GridLayout &list = listLayout();
    EXPECT_EQ(list.headings[0], QStringLiteral("No"));
    EXPECT_EQ(list.headings[1], QStringLiteral("Drive/ラベル名"));
    EXPECT_EQ(list.headings[2], QStringLiteral("ファイル名"));
    EXPECT_EQ(list.headings[6], QStringLiteral("CRC"));
    // Seven values for an array of gridColumnCount: the elements left over are zero, so a column
    // this layout does not use must have width 0 for the comparison to hold.
    EXPECT_EQ(list.widths, (std::array<int, gridColumnCount>{450, 1800, 5200, 800, 2800, 1200, 800}));
    EXPECT_EQ(list.columns, 7);
    EXPECT_EQ(list.headingAlignments[0], CellAlignment::Right);
    EXPECT_EQ(list.headingAlignments[3], CellAlignment::Right);
    EXPECT_EQ(list.headingAlignments[4], CellAlignment::Left);
    EXPECT_EQ(comparisonLayout().headings[2], QStringLiteral("保存場所1"));
    EXPECT_EQ(comparisonLayout().widths, (std::array<int, gridColumnCount>{450, 2300, 1800, 2300, 1800, 1000, 700, 1600}));
    EXPECT_EQ(comparisonLayout().columns, 8) << "the pair's certainty is the last column";
    EXPECT_EQ(comparisonLayout().headings[7], QStringLiteral("内容の一致"));
}
