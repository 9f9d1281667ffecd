#pragma once

#include "catalogue/updatelist.h"
#include "viewer/viewercontext.h"

#include <QString>

#include <vector>

namespace zorvik {

/// Panel 1 after an update: the rows shown, then the count of each change,
/// the files left as they were and those read.
QString updateCountText(const UpdateOutcome &outcome);

/// One grid row per added, changed or removed file, numbered from 1.
std::vector<GridRow> updateGridRows(const UpdateOutcome &outcome);

/// The update button: scans the loaded list's folder again as its facts
/// file says, reading only new and changed files, on the runner; replaces
/// the list and its facts whole, reads the new list in, and shows each
/// added, changed and removed file in the verification layout with its
/// status. With no list loaded, or one without facts of its own, it says so
/// and changes nothing. Returns true when the grid's rows were replaced.
bool UpdateLoadedList(ViewerContext &context);

} // namespace zorvik
