#pragma once

#include "viewer/gridlayout.h"
#include "listfile/recordstore.h"
#include "search/sortkeys.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorvik {

/// Where a column of written rows takes its text from. Found and ListName
/// columns read a find's rows: the row's `second` names its list, `first`
/// the hit in that list's store. Label: the writing's label that the row's
/// `second` picks. NumberLabel: the label that the writing's rowLabels give
/// the row's number (a pair row's certainty, which a sort keeps with it).
struct ColumnSource {
    enum Kind : unsigned char { Number, First, Second, Found, ListName, Label, NumberLabel };
    Kind kind = Number;
    ListField field = ListField::DriveLabel;
};

/// How the rows of one writing look. General alignment is the grid's own
/// (the writer set none); stripes go on every second row as shown (the 2nd, 4th, ...).
struct RowStyle {
    std::array<CellAlignment, gridColumnCount> alignments{};
    bool striped = false;
    int stripeFromColumn = 0;
    bool stripesByNumber = false; ///< by the number a row was written with (its group), not its place
    int rowHeightTwips = 0; ///< 0: the grid's default height, the first row keeping its own
    /// The background of a Label cell by its label; an invalid colour leaves the row's own.
    std::vector<QColor> labelBackgrounds;
};

/// One data row: the record (or pair) it shows and the number it was written with.
struct GridRow {
    static constexpr std::uint32_t blank = 0xFFFF'FFFFu;
    std::uint32_t first = blank;
    std::uint32_t second = blank;
    std::uint32_t number = 0;
};

/// One list a find's rows come from.
struct FoundList {
    QString path;
    /// The list column's text (UTF-8): the list's file name, its folder being the one searched.
    std::string name;
    std::shared_ptr<const RecordStore> hits = RecordStore::empty();
    /// Each hit's index in its list.
    std::vector<std::uint32_t> records;
};
using FoundLists = std::vector<FoundList>;

/// A find's hit, as a row of the grid names it.
struct FoundHit {
    QString path;
    std::uint32_t record = 0;
};

/// A writing of data rows: the stores, where each column comes from, the look.
struct RowWriting {
    std::shared_ptr<const RecordStore> first;
    std::shared_ptr<const RecordStore> second;
    std::shared_ptr<const FoundLists> found;
    /// A few texts that many rows share (a verification's statuses), UTF-8.
    std::shared_ptr<const std::vector<std::string>> labels;
    /// The label of each row by its number less one, for NumberLabel columns.
    std::shared_ptr<const std::vector<std::uint8_t>> rowLabels;
    std::array<ColumnSource, gridColumnCount> columns{};
    RowStyle style;

    /// Loaded-list rows: number, then the six fields in order; striped when asked.
    static RowWriting listRows(std::shared_ptr<const RecordStore> store, bool striped);
    /// Comparison rows: base name and folder, compared name and folder, base
    /// date and CRC, then the label `certainties` gives each pair (by its number).
    static RowWriting pairRows(std::shared_ptr<const RecordStore> base, std::shared_ptr<const RecordStore> compared,
                               std::shared_ptr<const std::vector<std::string>> certaintyLabels = {},
                               std::shared_ptr<const std::vector<std::uint8_t>> certainties = {});
    /// A find's rows: the list, then the hit's six fields in order.
    static RowWriting foundRows(std::shared_ptr<const FoundLists> lists);
    /// Copies' rows, a find's rows whose second column is the found list's
    /// label (how sure its copies are), striped by the row's number (its group).
    static RowWriting copyRows(std::shared_ptr<const FoundLists> lists,
                               std::shared_ptr<const std::vector<std::string>> labels);

    /// The bytes a column shows for a row that is not blank, for every source but Number.
    std::string_view bytes(const GridRow &row, const ColumnSource &source) const;
    /// Verification rows: the row's label (its status), then the six fields of its shown record.
    static RowWriting verifyRows(std::shared_ptr<const RecordStore> shown,
                                 std::shared_ptr<const std::vector<std::string>> labels);
};

/// The viewer's grid: a heading row (headingRow) over data rows 0 to
/// rows() - 1 that are a row view over record stores. Text, alignment and
/// background come from the row's record, its number and its writing's style;
/// only cells that were really written one by one (a renamed file) are
/// stored, sparsely. The Qt model's rows are the data rows, the headings its
/// horizontal header.
class GridModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int defaultRowHeightTwips = 240;
    static constexpr int emptyRowCount = 9;

    explicit GridModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    /// Data rows, the heading row not counted.
    int rows() const { return int(m_rows.size()); }
    /// The columns the present layout shows.
    int columns() const { return m_columnCount; }
    /// The number a data row was written with (0 for a blank row).
    std::uint32_t rowNumber(int row) const
    {
        return row >= 0 && row < rows() && m_rows[std::size_t(row)].first != GridRow::blank
                   ? m_rows[std::size_t(row)].number
                   : 0;
    }
    /// Replaces the labels of the NumberLabel columns (a confirmation changed some).
    void setRowLabels(std::shared_ptr<const std::vector<std::uint8_t>> rowLabels);
    /// Growing adds blank rows at the end; shrinking drops rows from the end.
    void setRows(int count);

    int currentRow() const { return m_currentRow; }
    int currentColumn() const { return m_currentColumn; }
    /// False, changing nothing, for a cell the grid does not have.
    bool setCurrentCell(int row, int column);

    bool contains(int row, int column) const;
    QString text(int row, int column) const;
    void setText(int row, int column, const QString &text);
    /// The cell's alignment: its column's in the writing, the heading's for the
    /// heading row, General for a blank row or a cell the grid does not have.
    CellAlignment alignment(int row, int column) const;
    /// How the cell's text is shown (General resolved by the cell's text).
    Qt::Alignment displayAlignment(int row, int column) const;
    QColor background(int row, int column) const;

    int rowHeightTwips(int row) const;
    int columnWidthTwips(int column) const { return m_widths[std::size_t(column)]; }
    void setColumnWidthTwips(int column, int twips);

    /// Headings, heading alignments and widths.
    void setLayout(const GridLayout &layout);
    /// Headings, heading alignments and the columns shown; the widths stay.
    void setHeadings(const GridLayout &layout);

    /// Every cell loses its text and formatting, the heading row's too; the
    /// numbers of rows and columns stay.
    void clear();

    /// Replaces the data rows by `rows`. Writing no rows leaves the grid as it is.
    void writeRows(RowWriting writing, std::vector<GridRow> rows);
    /// Rows showing records 0..n-1 of the store, numbered 1..n.
    static std::vector<GridRow> consecutiveRows(std::size_t count);
    /// Rows showing the given records of the store, numbered 1..n in their order.
    static std::vector<GridRow> recordRows(std::span<const std::uint32_t> records);
    /// Rows of every hit of the lists, list by list, numbered 1..n.
    static std::vector<GridRow> foundRows(const FoundLists &lists);
    /// The list and record a find's row shows; nothing for other rows.
    std::optional<FoundHit> foundHit(int row) const;

    /// Sorts the data rows stably on a column: sizes by their bytes, dates as
    /// dates, row numbers as numbers, every other column by the grid's generic
    /// comparison (compareGridTexts). Whole rows move, written cells with them.
    void sortRows(int column, Qt::SortOrder order);
    /// The column the rows were last sorted on (-1 when they were written
    /// since) and the order it was.
    int sortedColumn() const { return m_sortedColumn; }
    Qt::SortOrder sortedOrder() const { return m_sortedOrder; }
    /// A heading click's order: ascending, descending once the column was just sorted ascending.
    Qt::SortOrder nextSortOrder(int column) const;

signals:
    /// After a sort, and with -1 after rows were written or cleared.
    void sortChanged(int column, Qt::SortOrder order);
    void currentCellChanged(int row, int column);
    void columnWidthChanged(int column);
    void rowHeightsChanged();

private:
    struct CellOverride {
        std::optional<QString> text;
    };
    static quint64 key(int row, int column) { return quint64(row) << 8 | quint64(column); }
    const CellOverride *overrideAt(int row, int column) const;
    CellOverride &overrideFor(int row, int column);
    QString sourceText(int row, int column) const;
    void cellChanged(int row, int column, int role);
    /// Shows this many columns (at most gridColumnCount).
    void setColumnCount(int columns);
    void setHeightTwips(int firstRow, int otherRows);
    std::vector<std::uint32_t> sortOrder(int column, Qt::SortOrder order) const;
    void forgetSort();

    RowWriting m_writing;
    std::vector<GridRow> m_rows;
    QHash<quint64, CellOverride> m_overrides;
    std::array<QString, gridColumnCount> m_headings;
    std::array<CellAlignment, gridColumnCount> m_headingAlignments{};
    std::array<int, gridColumnCount> m_widths{};
    int m_firstRowHeightTwips = defaultRowHeightTwips;
    int m_rowHeightTwips = defaultRowHeightTwips;
    int m_sortedColumn = -1;
    Qt::SortOrder m_sortedOrder = Qt::AscendingOrder;
    int m_currentRow = headingRow;
    int m_currentColumn = 0;
    int m_columnCount = recordColumnCount;
};

} // namespace zorvik
