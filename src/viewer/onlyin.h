#pragma once

#include "viewer/viewercontext.h"

namespace zorvik {

/// Which list of the last comparison a view of the records without a partner shows.
enum class OnlyIn { Base, Other };

/// Shows the records of one list of the last comparison that have no partner
/// in the other, in the list layout, with their count in panel 1. Replaces
/// the grid's rows, so the pair rows are gone afterwards.
void ShowOnlyIn(ViewerContext &context, OnlyIn side);

} // namespace zorvik
