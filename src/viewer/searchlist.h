#pragma once

#include "viewer/gridmodel.h"
#include "viewer/viewercontext.h"

#include <QString>

#include <vector>

namespace zorvik {

/// The rows of the records whose FileName holds `text` (a byte match on
/// UTF-8 is a character match, letter case counting), numbered from 1. An
/// empty text is held by every name that is not itself empty.
std::vector<GridRow> findFileNames(const RecordStore &store, const QString &text);

/// Command2: asks for a text and shows the loaded list's records whose file
/// name holds it, numbered afresh, without stripes.
/// Always replaces the grid's rows; returns true for symmetry with LoadList.
bool SearchList(ViewerContext &context);

} // namespace zorvik
