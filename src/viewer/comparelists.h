#pragma once

#include "viewer/gridmodel.h"
#include "compare/pairing.h"
#include "viewer/viewercontext.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zorvik {

/// The pair grid's certainty texts, in the order of PairCertainty.
std::shared_ptr<const std::vector<std::string>> certaintyLabels();
/// Each pair's certainty, as the grid's certainty column reads it.
std::shared_ptr<const std::vector<std::uint8_t>> certaintiesOf(std::span<const ListPair> pairs);
/// The status bar's text for pair rows: their count, then how many of each certainty.
QString pairCountText(std::span<const ListPair> pairs);

/// Grid rows of pairs, numbered from 1 in their order.
std::vector<GridRow> pairGridRows(std::span<const ListPair> pairs);

/// Command8: asks for a base list and a compared list, reads both with the
/// progress bar, and shows a pair row for each base record and compared
/// record of the same content (equal, non-empty CrcText and equal SizeText)
/// in the comparison layout, each with its certainty (facts beside the lists
/// narrow the pairs; a facts file that does not belong to its list is said
/// and left unused). Returns true when it ran to its end, which
/// enables Command9; a cancel, a list that could not be read whole, or a
/// result larger than the grid may hold returns false.
bool CompareLists(ViewerContext &context);

} // namespace zorvik
