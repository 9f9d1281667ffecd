#pragma once

#include "overview/foldertree.h"
#include "viewer/viewercontext.h"

#include <cstdint>
#include <memory>

namespace zorvik {

/// The folder tree of the loaded list, built again when another list was
/// loaded since; sizes from the facts file beside the list when it matches.
std::shared_ptr<const FolderTree> loadedListTree(const ViewerState &state, std::shared_ptr<const FolderTree> built);

/// A click on a folder of the tree: the grid shows the loaded list's records
/// of that folder and every folder below it, in list order, numbered from 1
/// and striped as a loaded list; panel 1 counts them. Nothing is done when
/// the tree is not of the loaded list.
void ShowFolder(ViewerContext &context, const FolderTree &tree, std::uint32_t folder);

} // namespace zorvik
