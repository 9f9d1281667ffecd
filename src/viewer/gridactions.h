#pragma once

#include "viewer/gridmodel.h"
#include "viewer/viewercontext.h"
#include "viewer/viewerstate.h"

#include <QString>

namespace zorvik {

/// Whether Command5 may rename the clicked cell: a file name in column 2
/// written with its extension.
bool qualifiesForRename(int column, const QString &text);

/// The grid's Click: remembers the clicked cell; returns whether Command5 is to be enabled.
bool GridClicked(ViewerState &state, GridModel &grid, int row, int column);

/// Command4: puts the remembered cell's text on the clipboard as plain text
/// (an empty text when the grid no longer has that cell), and returns it.
QString CopySelectedCell(const ViewerState &state, GridModel &grid, Dialogs &dialogs);

/// Command6 and Command7: sorts the data rows on column 2, which becomes the current column.
void SortOnFileNames(GridModel &grid, Qt::SortOrder order);

/// A click on a column's heading: sorts on that column, which becomes the current
/// column, ascending, or descending when it was just sorted ascending.
void SortOnHeading(GridModel &grid, int column);

} // namespace zorvik
