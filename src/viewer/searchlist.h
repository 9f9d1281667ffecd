#pragma once

#include "viewer/gridmodel.h"
#include "search/searchmatcher.h"
#include "viewer/viewercontext.h"

#include <QString>

#include <vector>

namespace zorvik {

/// The rows of the records whose FileName the text finds under the options
/// (by default the plain search: the exact text anywhere in the name),
/// numbered from 1. An empty text finds every name that is not itself empty.
std::vector<GridRow> findFileNames(const RecordStore &store, const QString &text, SearchOptions options = {});

/// Command2: asks for a text and shows the loaded list's records whose file
/// name it finds under the viewer's search options, numbered afresh, striped
/// and as tall as a load's rows. A cancelled box (キャンセル, Escape) changes
/// nothing and gives false; otherwise the grid's rows are replaced and it gives true.
bool SearchList(ViewerContext &context);

} // namespace zorvik
