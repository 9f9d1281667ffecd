/*
 * Serves rows and headings fixed at construction to a Qt view as a flat table. The data and
 * headerData methods answer straight from the two members, and sort reorders the rows in place, so
 * a row number can stand for another row once a sort has run.
 */
#include "viewer/statisticstable.h"

#include <algorithm>

namespace zorvik {

StatisticsTable::StatisticsTable(QStringList headings, std::vector<std::vector<StatisticsCell>> rows, QObject *parent)
    : QAbstractTableModel(parent), m_headings(std::move(headings)), m_rows(std::move(rows))
{
}

int StatisticsTable::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int StatisticsTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headings.size());
}

QVariant StatisticsTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const std::vector<StatisticsCell> &row = m_rows[std::size_t(index.row())];
    // Checked against the row's own length, so a row shorter than the headings shows empty cells.
    if (index.column() < 0 || index.column() >= int(row.size()))
        return {};
    const StatisticsCell &cell = row[std::size_t(index.column())];
    if (role == Qt::DisplayRole)
        return cell.text;
    if (role == Qt::TextAlignmentRole && cell.figure)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    return {};
}

QVariant StatisticsTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= m_headings.size())
        return {};
    return m_headings[section];
}

void StatisticsTable::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= int(m_headings.size()))
        return;
    const auto c = std::size_t(column);
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Descending order swaps the operands instead of negating the result, so equal rows keep their
    // former order both ways. With keys 5 and 20, descending finds 5 < 20 when 20 is `a`, which
    // puts 20 first.
    std::stable_sort(m_rows.begin(), m_rows.end(), [c, order](const auto &a, const auto &b) {
        const StatisticsCell &x = order == Qt::AscendingOrder ? a[c] : b[c];
        const StatisticsCell &y = order == Qt::AscendingOrder ? b[c] : a[c];
        return x.figure ? x.key < y.key : QString::localeAwareCompare(x.text, y.text) < 0;
    });
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace zorvik
