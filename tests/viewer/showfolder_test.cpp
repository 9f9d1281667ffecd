/*
 * Checks that ShowFolder narrows the grid to one folder of the loaded list's tree, and that a tree
 * serves only the list it was made from.
 */
#include "viewer/showfolder.h"

#include "viewerfixtures.h"

#include <gtest/gtest.h>

namespace zorvik {
namespace {

using namespace zorvik::test;

TEST(ShowFolder, NarrowsTheGridToAFolderAndWhatLiesBelowIt)
{
    ViewerHarness v;
    // The folder /d/ab begins with the text /d/a without lying below it, so comparing plain
    // prefixes would wrongly let file3 in.
    const std::vector<ListRecord> records{
        numberedRecord(0, {}, QStringLiteral("/d/a")),   numberedRecord(1, {}, QStringLiteral("/d/b")),
        numberedRecord(2, {}, QStringLiteral("/d/a/x")), numberedRecord(3, {}, QStringLiteral("/d/ab")),
        numberedRecord(4, {}, QStringLiteral("/d/a")),
    };
    v.state.List1 = RecordStore::fromRecords(records);
    const std::shared_ptr<const FolderTree> tree = loadedListTree(v.state, nullptr);
    EXPECT_EQ(loadedListTree(v.state, tree), tree) << "the same list keeps its tree";
    std::uint32_t a = 0;
    // Finds the node by its path; 0 is left over when none matches, which the assertion below
    // catches.
    for (std::uint32_t n = 0; n < tree->nodes().size(); ++n)
        a = tree->node(n).path == "/d/a" ? n : a;
    ASSERT_NE(a, 0u);

    ViewerContext c = v.context();
    ShowFolder(c, *tree, a);
    EXPECT_EQ(v.column(2), (QStringList{"file0.txt", "file2.txt", "file4.txt"})) << "in list order, not /d/ab";
    EXPECT_EQ(v.column(0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(v.surface.countText, countText(3));
    ShowFolder(c, *tree, tree->root());
    EXPECT_EQ(v.grid.rows(), 5);

    // Another list loaded since: the old tree narrows nothing, and a new one is made.
    v.state.List1 = RecordStore::fromRecords(std::vector<ListRecord>{numberedRecord(9)});
    ShowFolder(c, *tree, a);
    // Still the five rows shown for the root.
    EXPECT_EQ(v.grid.rows(), 5);
    EXPECT_NE(loadedListTree(v.state, tree), tree);
}

} // namespace
} // namespace zorvik
