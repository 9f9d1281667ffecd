#pragma once

#include "viewer/gridmodel.h"
#include "viewer/viewercontext.h"

#include <vector>

namespace zorvik {

/// The rows of the records of `from` that pair with no record of `other` by
/// the comparison's rule (equal, non-empty CrcText and equal SizeText), in
/// list order, numbered from 1. A record without a CrcText, or of an empty
/// file, pairs with nothing.
std::vector<GridRow> recordsWithoutPartner(const RecordStore &from, const RecordStore &other);

/// Which list of the last comparison a view of the records without a partner shows.
enum class OnlyIn { Base, Other };

/// Shows the records of one list of the last comparison that have no partner
/// in the other, in the list layout, with their count in panel 1. Replaces
/// the grid's rows, so the pair rows are gone afterwards.
void ShowOnlyIn(ViewerContext &context, OnlyIn side);

} // namespace zorvik
