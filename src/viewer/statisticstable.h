#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include <vector>

namespace zorvik {

/// One cell of a statistics table: its text, and for a figure the number it sorts by.
struct StatisticsCell {
    QString text;
    bool figure = false; ///< sorts by `key` and stands right-aligned
    qlonglong key = 0;
};

/// The rows of a statistics table (by extension, by folder, the largest
/// files), sorted by the model itself as a heading is clicked: a few
/// hundred rows, each cell made once.
class StatisticsTable final : public QAbstractTableModel {
    Q_OBJECT
public:
    StatisticsTable(QStringList headings, std::vector<std::vector<StatisticsCell>> rows, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QStringList m_headings;
    std::vector<std::vector<StatisticsCell>> m_rows;
};

} // namespace zorvik
