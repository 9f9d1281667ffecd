/*
 * Shows one folder of the loaded list's tree in the grid, and builds that tree when the one at
 * hand no longer fits. Both functions compare the tree's store with List1 itself, not their
 * contents, so loading the same file into a new store also calls for a new tree.
 */
#include "viewer/showfolder.h"

#include "listfile/factsfile.h"
#include "viewer/viewertexts.h"

namespace zorvik {

std::shared_ptr<const FolderTree> loadedListTree(const ViewerState &state, std::shared_ptr<const FolderTree> built)
{
    if (built && built->sharedStore() == state.List1)
        return built;
    // A list without a path or records has no facts to look up; its tree is built from empty ones.
    const LoadedFacts facts = state.List1Path.isEmpty() || state.List1->count() == 0
        ? LoadedFacts{}
        : loadFactsBeside(state.List1Path, state.List1->count());
    return std::make_shared<const FolderTree>(FolderTree::build(state.List1, facts));
}

void ShowFolder(ViewerContext &c, const FolderTree &tree, std::uint32_t folder)
{
    if (tree.sharedStore() != c.state.List1 || folder >= tree.nodes().size())
        return;
    const std::vector<std::uint32_t> records = tree.recordsInListOrder(folder);
    c.grid.clear();
    c.grid.setLayout(listLayout());
    if (records.empty())
        c.grid.setRows(GridModel::emptyRowCount);
    else
        c.grid.writeRows(RowWriting::listRows(c.state.List1, true), GridModel::recordRows(records));
    c.grid.setCurrentCell(records.empty() ? headingRow : 0, columnIndex(ListColumn::DriveLabel));
    c.surface.setFirstVisibleRow(0);
    c.surface.setCountText(countText(qsizetype(records.size())));
}

} // namespace zorvik
