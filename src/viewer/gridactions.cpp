/*
 * Handles clicks, copying and sorting: a click stores the grid's current position in the
 * ViewerState, copying later returns to that position, and both sorts share one helper.
 */
#include "viewer/gridactions.h"

namespace zorvik {

bool qualifiesForRename(int column, const QString &text) { return column == columnIndex(ListColumn::FileName) && text.contains(QLatin1Char('.')); }

bool GridClicked(ViewerState &state, GridModel &grid, int row, int column)
{
    grid.setCurrentCell(row, column);
    // The position is read back from the grid, not taken from the arguments, so state and grid
    // agree.
    state.SelectedRow = grid.currentRow();
    state.SelectedCol = grid.currentColumn();
    return qualifiesForRename(state.SelectedCol, grid.text(state.SelectedRow, state.SelectedCol));
}

QString CopySelectedCell(const ViewerState &state, GridModel &grid, Dialogs &dialogs)
{
    const QString text = grid.setCurrentCell(state.SelectedRow, state.SelectedCol)
        ? grid.text(state.SelectedRow, state.SelectedCol)
        : QString();
    dialogs.setClipboardText(text);
    return text;
}

namespace {

void sortOnColumn(GridModel &grid, int column, Qt::SortOrder order)
{
    grid.setCurrentCell(grid.currentRow(), column);
    grid.sortRows(column, order);
}

} // namespace

void SortOnFileNames(GridModel &grid, Qt::SortOrder order) { sortOnColumn(grid, columnIndex(ListColumn::FileName), order); }

// The order is asked for before the helper moves the current column.
void SortOnHeading(GridModel &grid, int column) { sortOnColumn(grid, column, grid.nextSortOrder(column)); }

} // namespace zorvik
