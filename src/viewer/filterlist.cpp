/*
 * Narrows the grid to the loaded list's matching records, and turns a selection of cells into
 * text. FilterList() finds the rows before it touches the grid, then sets the layout, writes or
 * empties the rows and renews the count. selectedCellsText() only reads the grid.
 */
#include "viewer/filterlist.h"

#include "viewer/searchlist.h"

#include <algorithm>
#include <map>
#include <set>

namespace zorvik {

bool FilterList(ViewerContext &c, const QString &text)
{
    const std::shared_ptr<const RecordStore> list = c.state.List1;
    if (list->count() == 0)
        return false;
    std::vector<GridRow> rows
        = text.isEmpty() ? GridModel::consecutiveRows(list->count()) : findFileNames(*list, text, c.state.searchOptions);
    // Taken now because the rows are moved into the grid below, while the count text needs the
    // number afterwards.
    const std::size_t count = rows.size();
    c.grid.setCurrentCell(headingRow, c.grid.currentColumn());
    c.grid.setLayout(listLayout());
    if (count > 0) {
        c.grid.writeRows(RowWriting::listRows(list, true), std::move(rows));
        c.grid.setCurrentCell(0, columnIndex(ListColumn::DriveLabel));
    } else {
        // No match still replaces what was shown: the headings stay over empty rows, and the
        // result is true.
        c.grid.clear();
        c.grid.setHeadings(listLayout());
        c.grid.setRows(GridModel::emptyRowCount);
    }
    c.state.PairCount = 0;
    c.surface.setFirstVisibleRow(0);
    c.surface.setCountText(countText(qsizetype(count)));
    return true;
}

QString selectedCellsText(const GridModel &grid, const QModelIndexList &selected)
{
    // Selecting (1, 0) and (2, 2) gives the columns 0 and 2: line one ends in an empty field, line
    // two starts with one, and column 1, selected nowhere, is left out.
    std::set<int> columns;
    std::map<int, std::set<int>> rows;
    for (const QModelIndex &index : selected) {
        if (!index.isValid() || !grid.contains(index.row(), index.column()))
            continue;
        columns.insert(index.column());
        rows[index.row()].insert(index.column());
    }
    QStringList lines;
    for (const auto &[row, cells] : rows) {
        QStringList fields;
        for (int column : columns)
            fields << (cells.count(column) ? grid.text(row, column) : QString());
        lines << fields.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace zorvik
