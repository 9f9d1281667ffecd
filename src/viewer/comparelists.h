#pragma once

#include "viewer/gridmodel.h"
#include "compare/pairing.h"
#include "viewer/viewercontext.h"

#include <span>
#include <vector>

namespace zorvik {

/// Grid rows of pairs, numbered from 1 in their order.
std::vector<GridRow> pairGridRows(std::span<const ListPair> pairs);

/// Command8: asks for a base list and a compared list, reads both with the
/// progress bar, and shows a pair row for each base record and compared
/// record of the same content (equal, non-empty CrcText and equal SizeText)
/// in the comparison layout. Returns true when it ran to its end, which
/// enables Command9; a cancel, a list that could not be read whole, or a
/// result larger than the grid may hold returns false.
bool CompareLists(ViewerContext &context);

} // namespace zorvik
