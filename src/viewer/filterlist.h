#pragma once

#include "viewer/gridmodel.h"
#include "viewer/viewercontext.h"

#include <QModelIndexList>
#include <QString>

namespace zorvik {

/// The filter box: shows the loaded list's records whose file name the text
/// finds under the viewer's search options, as a load shows its rows (every
/// record for an empty text), and sets the count. Nothing changes without a
/// loaded list. Gives whether the rows were replaced.
bool FilterList(ViewerContext &context, const QString &text);

/// The selected cells as text for the clipboard: one line a row, the cells of
/// the selected columns tab-separated (an unselected cell between two selected
/// ones is empty), rows and columns in grid order.
QString selectedCellsText(const GridModel &grid, const QModelIndexList &selected);

} // namespace zorvik
