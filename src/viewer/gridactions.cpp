#include "viewer/gridactions.h"

namespace zorvik {

bool qualifiesForRename(int column, const QString &text) { return column == columnIndex(ListColumn::FileName) && text.contains(QLatin1Char('.')); }

bool GridClicked(ViewerState &state, GridModel &grid, int row, int column)
{
    grid.setCurrentCell(row, column);
    state.SelectedRow = grid.currentRow();
    state.SelectedCol = grid.currentColumn();
    return qualifiesForRename(state.SelectedCol, grid.text(state.SelectedRow, state.SelectedCol));
}

QString CopySelectedCell(const ViewerState &state, GridModel &grid, Clipboard &clipboard)
{
    const QString text = grid.setCurrentCell(state.SelectedRow, state.SelectedCol)
        ? grid.text(state.SelectedRow, state.SelectedCol)
        : QString();
    clipboard.setText(text);
    return text;
}

void SortOnFileNames(GridModel &grid, Qt::SortOrder order)
{
    constexpr int fileNameColumn = columnIndex(ListColumn::FileName);
    grid.setCurrentCell(grid.currentRow(), fileNameColumn);
    grid.sortRows(fileNameColumn, order);
}

} // namespace zorvik
