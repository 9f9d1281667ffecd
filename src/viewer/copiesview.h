#pragma once

#include "copies/copiesacrosslists.h"
#include "viewer/gridmodel.h"
#include "viewer/viewercontext.h"

#include <memory>
#include <string>
#include <vector>

namespace zorvik {

/// The copies of a folder of lists as the grid shows them: every group with
/// two or more copies outside copied folders, a row a copy, then each copied
/// folder as two rows (its first record, and the first of the folder it
/// copies). Rows are numbered by their group, so groups come out as stripes.
struct CopiesRows {
    std::shared_ptr<const FoundLists> lists;
    /// Parallel to `lists`: what each found list's rows say in the certainty column.
    std::shared_ptr<const std::vector<std::string>> labels;
    std::vector<GridRow> rows;
    std::size_t groups = 0;
    std::size_t copies = 0;
    std::size_t copiesByHash = 0;
    std::size_t folders = 0;
};
CopiesRows copiesRowsOf(const CopiesResult &result);

/// Asks for a folder of lists and shows the copies across all of them, each
/// beside the list it lies on, read on the runner with progress and cancel.
/// The loaded list is not changed; a double click opens a copy's list at its
/// record (OpenFoundList). Lists not read whole, and facts files not used,
/// are said afterwards. Returns true when the grid's rows were replaced.
bool ShowCopies(ViewerContext &context);

} // namespace zorvik
