/*
 * Shows record lists as a Qt table without copying their text into cells. A RowWriting says which
 * store field or label feeds each column, and a GridRow holds the indices and number that pick the
 * text for one row. Painting goes from data() through text(), which tries a cell's own written
 * text before reading the bytes from the stores. writeRows() replaces the writing and the rows
 * together, and sortRows() then permutes the small GridRow entries while the stores stay
 * untouched. Written cells are keyed by row and column, so whatever moves or drops rows or columns
 * must also move or drop their keys.
 */
#include "viewer/gridmodel.h"

#include "platform/parallel.h"

#include <QBrush>

#include <algorithm>
#include <unordered_map>

namespace zorvik {

namespace {

// Left and Right are taken as they are; General falls out of the switch and is settled by
// `numeric`, numbers to the right and other text to the left.
Qt::Alignment qtAlignment(CellAlignment a, bool numeric)
{
    switch (a) {
    case CellAlignment::Left:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case CellAlignment::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case CellAlignment::General:
        break;
    }
    return (numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

bool textReadsAsNumber(const QString &text)
{
    // The array is named because the view passed on points into it and must stay valid during the
    // call.
    const QByteArray utf8 = text.toUtf8();
    return readsAsNumber(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

} // namespace

// Gives a view into a store, a list name or a label, so it holds only while the writing keeps its
// shared pointers. The row must not be blank: its indices go unchecked into the found lists and
// labels.
std::string_view RowWriting::bytes(const GridRow &row, const ColumnSource &source) const
{
    switch (source.kind) {
    case ColumnSource::First:
        return first->field(row.first, source.field);
    case ColumnSource::Second:
        return second->field(row.second, source.field);
    case ColumnSource::Found:
        return (*found)[row.second].hits->field(row.first, source.field);
    case ColumnSource::ListName:
        return (*found)[row.second].name;
    case ColumnSource::Label:
        return (*labels)[row.second];
    case ColumnSource::NumberLabel:
        // Row numbers start at 1 and the table at 0: number 3 reads rowLabels[2], and if that is 1
        // the text is labels[1]. Number 0, a number past the table or no table gives empty text.
        if (!rowLabels || row.number == 0 || row.number > rowLabels->size())
            return {};
        return (*labels)[(*rowLabels)[row.number - 1]];
    case ColumnSource::Number:
        // A number has no stored bytes to view; sourceText() and sortOrder() format it themselves.
        break;
    }
    return {};
}

RowWriting RowWriting::listRows(std::shared_ptr<const RecordStore> store, bool striped)
{
    using C = ColumnSource;
    using A = CellAlignment;
    RowWriting w;
    w.first = std::move(store);
    w.columns = {C{C::Number}, C{C::First, ListField::DriveLabel}, C{C::First, ListField::FileName},
                 C{C::First, ListField::SizeText}, C{C::First, ListField::Folder}, C{C::First, ListField::DateText},
                 C{C::First, ListField::CrcText}};
    // Without stripes the style keeps its defaults, row height 0 included, which makes writeRows()
    // leave the first row's height alone.
    if (striped) {
        w.style.alignments = {A::General, A::Left, A::Left, A::General, A::Left, A::Left, A::Left};
        w.style.striped = true;
        w.style.stripeFromColumn = 0;
        w.style.rowHeightTwips = 350;
    }
    return w;
}

// Each row's `first` is a record in `base` and its `second` one in `compared`. The certainty hangs
// on the row's number, not its position, so sorting the rows needs no change to `certainties`.
RowWriting RowWriting::pairRows(std::shared_ptr<const RecordStore> base, std::shared_ptr<const RecordStore> compared,
                                 std::shared_ptr<const std::vector<std::string>> certaintyLabels,
                                 std::shared_ptr<const std::vector<std::uint8_t>> certainties)
{
    using C = ColumnSource;
    using A = CellAlignment;
    RowWriting w;
    w.first = std::move(base);
    w.second = std::move(compared);
    w.labels = std::move(certaintyLabels);
    w.rowLabels = std::move(certainties);
    // The last column shows the row's number again when no labels were given. The test reads
    // w.labels because certaintyLabels has already been moved from.
    w.columns = {C{C::Number}, C{C::First, ListField::FileName}, C{C::First, ListField::Folder},
                 C{C::Second, ListField::FileName}, C{C::Second, ListField::Folder}, C{C::First, ListField::DateText},
                 C{C::First, ListField::CrcText}, C{w.labels ? C::NumberLabel : C::Number}};
    w.style.alignments = {A::General, A::Left, A::Left, A::General, A::Left, A::Left, A::Left, A::Left};
    w.style.striped = true;
    w.style.stripeFromColumn = 1;
    w.style.rowHeightTwips = 350;
    return w;
}

RowWriting RowWriting::foundRows(std::shared_ptr<const FoundLists> lists)
{
    using C = ColumnSource;
    using A = CellAlignment;
    RowWriting w;
    w.found = std::move(lists);
    w.columns = {C{C::ListName}, C{C::Found, ListField::DriveLabel}, C{C::Found, ListField::FileName},
                 C{C::Found, ListField::SizeText}, C{C::Found, ListField::Folder}, C{C::Found, ListField::DateText},
                 C{C::Found, ListField::CrcText}};
    w.style.alignments = {A::Left, A::Left, A::Left, A::General, A::Left, A::Left, A::Left};
    return w;
}

// The label column looks up labels[row.second], and in found rows `second` is the list's index, so
// `labels` needs one entry per list in the same order.
RowWriting RowWriting::copyRows(std::shared_ptr<const FoundLists> lists,
                                std::shared_ptr<const std::vector<std::string>> labels)
{
    RowWriting w = foundRows(std::move(lists));
    w.labels = std::move(labels);
    w.columns[std::size_t(columnIndex(CopyColumn::Certainty))] = ColumnSource{ColumnSource::Label};
    w.style.striped = true;
    w.style.stripeFromColumn = 0;
    // Rows sharing a number get the same shade: groups 2, 4 and so on are striped, however many
    // rows each has.
    w.style.stripesByNumber = true;
    return w;
}

// Here a row's `second` is the index of its label, so the rows must be built with it set; `first`
// is the record in `shown`.
RowWriting RowWriting::verifyRows(std::shared_ptr<const RecordStore> shown,
                                  std::shared_ptr<const std::vector<std::string>> labels)
{
    // A striped list row whose first column holds its status.
    RowWriting w = listRows(std::move(shown), true);
    w.labels = std::move(labels);
    // Replaces the number column that listRows() set up; the other columns and the striping stay.
    w.columns[0] = ColumnSource{ColumnSource::Label};
    w.style.alignments[0] = CellAlignment::Left;
    return w;
}

// Starts with blank rows and the list layout's widths only; the headings stay empty until a layout
// is set.
GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent), m_rows(emptyRowCount)
{
    m_widths = listLayout().widths;
}

// Cells of a table have no children, so a valid parent has 0 rows; columnCount() follows the same
// rule.
int GridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int GridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_columnCount; }

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return text(row, index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(displayAlignment(row, index.column()));
    case Qt::BackgroundRole:
        return QBrush(background(row, index.column()));
    case Qt::ToolTipRole:
        // The list column shows a list's name; its whole path is a pointer's rest away.
        if (m_writing.columns[std::size_t(index.column())].kind == ColumnSource::ListName)
            if (const std::optional<FoundHit> hit = foundHit(row))
                return hit->path;
        return {};
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the horizontal header has content; its text is the heading row that text() and
    // setText() reach through headingRow.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columnCount)
        return {};
    if (role == Qt::DisplayRole)
        return m_headings[std::size_t(section)];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(displayAlignment(headingRow, section));
    return {};
}

// A negative count is taken as 0. Qt wants the first and last row affected, both included: going
// from 9 rows to 5 removes rows 5 to 8.
void GridModel::setRows(int count)
{
    count = std::max(count, 0);
    const int now = rows();
    if (count > now) {
        beginInsertRows({}, now, count - 1);
        m_rows.resize(std::size_t(count));
        endInsertRows();
    } else if (count < now) {
        beginRemoveRows({}, count, now - 1);
        m_rows.resize(std::size_t(count));
        m_rows.shrink_to_fit();
        // The key's bits above the low 8 are the row. Texts of dropped rows must go too, or they
        // would reappear when the grid grows again.
        m_overrides.removeIf([count](const auto &entry) { return int(entry.key() >> 8) >= count; });
        endRemoveRows();
    }
}

// The heading row counts as contained, so callers must deal with headingRow before they use the
// row as an index into m_rows.
bool GridModel::contains(int row, int column) const
{
    return row >= headingRow && row < rows() && column >= 0 && column < m_columnCount;
}

// True means that the cell exists, even if it was current already; the signal goes out only on a
// real change.
bool GridModel::setCurrentCell(int row, int column)
{
    if (!contains(row, column))
        return false;
    if (row != m_currentRow || column != m_currentColumn) {
        m_currentRow = row;
        m_currentColumn = column;
        emit currentCellChanged(row, column);
    }
    return true;
}

// The pointer leads into the hash, so it must not be kept across a change to m_overrides.
const GridModel::CellOverride *GridModel::overrideAt(int row, int column) const
{
    if (m_overrides.isEmpty())
        return nullptr;
    const auto it = m_overrides.constFind(key(row, column));
    return it == m_overrides.constEnd() ? nullptr : &it.value();
}

// Creates an empty entry when there is none, so reading goes through overrideAt() instead.
GridModel::CellOverride &GridModel::overrideFor(int row, int column) { return m_overrides[key(row, column)]; }

QString GridModel::sourceText(int row, int column) const
{
    const GridRow &r = m_rows[std::size_t(row)];
    // Must come before any lookup: a blank row's indices are 0xFFFFFFFF and would reach far
    // outside the lists and labels.
    if (r.first == GridRow::blank)
        return {};
    const ColumnSource source = m_writing.columns[std::size_t(column)];
    if (source.kind == ColumnSource::Number)
        return QString::number(r.number);
    const std::string_view bytes = m_writing.bytes(r, source);
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

QString GridModel::text(int row, int column) const
{
    if (!contains(row, column))
        return {};
    if (row == headingRow)
        return m_headings[std::size_t(column)];
    // A written text wins even when it is empty, and it shows on blank rows too.
    if (const CellOverride *o = overrideAt(row, column); o && o->text)
        return *o->text;
    return sourceText(row, column);
}

// The heading row is no row of the Qt model, so it has no index and its change is announced
// through the header's signal.
void GridModel::cellChanged(int row, int column, int role)
{
    if (row == headingRow) {
        emit headerDataChanged(Qt::Horizontal, column, column);
        return;
    }
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at, {role});
}

// A data cell's text is laid over the record's and leaves the store unchanged. It follows its row
// through sorts and lasts until rows are written, the grid is cleared, or its row or column is
// dropped.
void GridModel::setText(int row, int column, const QString &text)
{
    if (!contains(row, column))
        return;
    if (row == headingRow)
        m_headings[std::size_t(column)] = text;
    else
        overrideFor(row, column).text = text;
    cellChanged(row, column, Qt::DisplayRole);
}

CellAlignment GridModel::alignment(int row, int column) const
{
    if (!contains(row, column))
        return CellAlignment::General;
    if (row == headingRow)
        return m_headingAlignments[std::size_t(column)];
    if (m_rows[std::size_t(row)].first == GridRow::blank)
        return CellAlignment::General;
    return m_writing.style.alignments[std::size_t(column)];
}

// General is decided by the text as shown, written cells included, so setText() can move a cell to
// the other side. The text is parsed for General cells only.
Qt::Alignment GridModel::displayAlignment(int row, int column) const
{
    const CellAlignment a = alignment(row, column);
    return qtAlignment(a, a == CellAlignment::General && textReadsAsNumber(text(row, column)));
}

// A valid label colour comes first, then the stripe, then white. Blank rows and the heading row
// are white throughout.
QColor GridModel::background(int row, int column) const
{
    const QColor white(Qt::white);
    if (!contains(row, column) || row == headingRow)
        return white;
    const GridRow &r = m_rows[std::size_t(row)];
    const RowStyle &style = m_writing.style;
    // The size check lets a style give colours for only some labels, or none; the rest fall
    // through to the stripes.
    if (r.first != GridRow::blank && m_writing.columns[std::size_t(column)].kind == ColumnSource::Label
        && r.second < style.labelBackgrounds.size() && style.labelBackgrounds[r.second].isValid())
        return style.labelBackgrounds[r.second];
    // Stripes go by the row's place on screen, so they alternate after a sort or a search too;
    // rows that stand in groups are striped by their group's number instead.
    const bool stripe = style.stripesByNumber ? r.number % 2 == 0 : row % 2 == 1;
    // Rows count from 0, so the odd ones are the 2nd, 4th and so on as seen. With stripeFromColumn
    // 1, as in pairRows(), the first column stays white.
    if (r.first != GridRow::blank && style.striped && stripe && column >= style.stripeFromColumn)
        return stripeColour();
    return white;
}

int GridModel::rowHeightTwips(int row) const
{
    if (row == headingRow)
        return defaultRowHeightTwips;
    return row == 0 ? m_firstRowHeightTwips : m_rowHeightTwips;
}

void GridModel::setHeightTwips(int firstRow, int otherRows)
{
    if (firstRow == m_firstRowHeightTwips && otherRows == m_rowHeightTwips)
        return;
    m_firstRowHeightTwips = firstRow;
    m_rowHeightTwips = otherRows;
    emit rowHeightsChanged();
}

void GridModel::setColumnWidthTwips(int column, int twips)
{
    // Checked against gridColumnCount, not the columns shown, so hidden columns have widths as
    // well.
    if (column < 0 || column >= gridColumnCount || m_widths[std::size_t(column)] == twips)
        return;
    m_widths[std::size_t(column)] = twips;
    emit columnWidthChanged(column);
}

void GridModel::setLayout(const GridLayout &layout)
{
    setColumnCount(layout.columns);
    for (int c = 0; c < gridColumnCount; ++c)
        setColumnWidthTwips(c, layout.widths[std::size_t(c)]);
    // Sets the column count once more, which changes nothing because it already matches.
    setHeadings(layout);
}

void GridModel::setColumnCount(int wanted)
{
    const int columns = std::clamp(wanted, 1, gridColumnCount);
    if (columns > m_columnCount) {
        beginInsertColumns({}, m_columnCount, columns - 1);
        m_columnCount = columns;
        endInsertColumns();
    } else if (columns < m_columnCount) {
        beginRemoveColumns({}, columns, m_columnCount - 1);
        m_columnCount = columns;
        // The key's low 8 bits are the column; texts in removed columns go so that they cannot
        // return with the column.
        m_overrides.removeIf([columns](const auto &entry) { return int(entry.key() & 0xFF) >= columns; });
        endRemoveColumns();
        // Runs after the new count is in place, since setCurrentCell() checks against it; the
        // current cell moves to the last column left.
        if (m_currentColumn >= columns)
            setCurrentCell(m_currentRow, columns - 1);
    }
}

void GridModel::setHeadings(const GridLayout &layout)
{
    // Comes first so that the header signal below covers the new set of columns.
    setColumnCount(layout.columns);
    m_headings = layout.headings;
    m_headingAlignments = layout.headingAlignments;
    emit headerDataChanged(Qt::Horizontal, 0, m_columnCount - 1);
}

// Replacing the writing releases its hold on the stores, and blank rows fill the old places.
// Widths, row heights and the current cell stay as they are.
void GridModel::clear()
{
    beginResetModel();
    m_writing = RowWriting{};
    std::fill(m_rows.begin(), m_rows.end(), GridRow{});
    m_overrides.clear();
    m_headings = {};
    m_headingAlignments = {};
    endResetModel();
    emit headerDataChanged(Qt::Horizontal, 0, m_columnCount - 1);
    forgetSort();
}

// Listeners hear of it only if a sort was in force.
void GridModel::forgetSort()
{
    if (m_sortedColumn == -1)
        return;
    m_sortedColumn = -1;
    m_sortedOrder = Qt::AscendingOrder;
    emit sortChanged(m_sortedColumn, m_sortedOrder);
}

// Repeated clicks on one heading alternate: ascending, descending, ascending again. Another column
// starts ascending.
Qt::SortOrder GridModel::nextSortOrder(int column) const
{
    return column == m_sortedColumn && m_sortedOrder == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                           : Qt::AscendingOrder;
}

// `first` is the hit within its list, `second` the list, and the number runs on across lists. With
// lists of 2 and 3 hits, the second list's first hit becomes {0, 1, 3}.
std::vector<GridRow> GridModel::foundRows(const FoundLists &lists)
{
    std::size_t total = 0;
    for (const FoundList &list : lists)
        total += list.hits->count();
    std::vector<GridRow> rows;
    rows.reserve(total);
    for (std::size_t l = 0; l < lists.size(); ++l)
        for (std::size_t h = 0; h < lists[l].hits->count(); ++h)
            rows.push_back({std::uint32_t(h), std::uint32_t(l), std::uint32_t(rows.size() + 1)});
    return rows;
}

// Goes from the hit's place among the list's hits to its record in the list itself: a row with
// second 1 and first 4 gives records[4] of list 1. Each list's `records` must therefore run
// parallel to its hits.
std::optional<FoundHit> GridModel::foundHit(int row) const
{
    if (!m_writing.found || row < 0 || row >= rows())
        return std::nullopt;
    const GridRow &r = m_rows[std::size_t(row)];
    if (r.first == GridRow::blank)
        return std::nullopt;
    const FoundList &list = (*m_writing.found)[r.second];
    return FoundHit{list.path, list.records[r.first]};
}

// `second` stays blank, so these rows do not suit writings that read it, such as pairRows() or
// verifyRows().
std::vector<GridRow> GridModel::consecutiveRows(std::size_t count)
{
    std::vector<GridRow> rows(count);
    for (std::size_t i = 0; i < count; ++i)
        rows[i] = {std::uint32_t(i), GridRow::blank, std::uint32_t(i + 1)};
    return rows;
}

// Records {7, 2} become {7, blank, 1} and {2, blank, 2}: the number tells the place in the given
// order, not the record.
std::vector<GridRow> GridModel::recordRows(std::span<const std::uint32_t> records)
{
    std::vector<GridRow> rows(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        rows[i] = {records[i], GridRow::blank, std::uint32_t(i + 1)};
    return rows;
}

void GridModel::writeRows(RowWriting writing, std::vector<GridRow> rows)
{
    if (rows.empty())
        return;
    beginResetModel();
    // Read before `writing` is moved from; the heights are set only after the reset, when the new
    // rows are in place.
    const int height = writing.style.rowHeightTwips;
    m_writing = std::move(writing);
    m_rows = std::move(rows);
    // The keys name row positions, so old texts would otherwise land on the new records.
    m_overrides.clear();
    endResetModel();
    // With height 0 the first row keeps what it had: after a writing of 350, row 0 stays at 350
    // and the others go back to 240.
    if (height > 0)
        setHeightTwips(height, height);
    else
        setHeightTwips(m_firstRowHeightTwips, defaultRowHeightTwips);
    forgetSort();
}

// Entry i of the result is the present row that belongs at place i. Nothing is moved here;
// sortRows() applies the order.
std::vector<std::uint32_t> GridModel::sortOrder(int column, Qt::SortOrder order) const
{
    const std::size_t n = m_rows.size();
    const ColumnSource source = m_writing.columns[std::size_t(column)];
    // Cells written one by one sort by the text they show.
    std::unordered_map<std::size_t, std::string> written;
    for (auto it = m_overrides.cbegin(); it != m_overrides.cend(); ++it)
        if (int(it.key() & 0xFF) == column && it.value().text)
            written.emplace(std::size_t(it.key() >> 8), it.value().text->toStdString());

    // Plain numbers are compared as numbers. A single written text in the column turns the whole
    // sort into one by text, since the two kinds cannot be mixed.
    if (source.kind == ColumnSource::Number && written.empty()) {
        std::vector<std::uint32_t> numbers(n);
        for (std::size_t i = 0; i < n; ++i)
            numbers[i] = m_rows[i].first == GridRow::blank ? noNumber : m_rows[i].number;
        return zorvik::sortedOrderByNumber(numbers, order);
    }
    // Label and list name columns carry a default `field` that means nothing for them, so it must
    // not choose the kind of comparison.
    const bool fromField = source.kind != ColumnSource::Number && source.kind != ColumnSource::ListName
                           && source.kind != ColumnSource::Label && source.kind != ColumnSource::NumberLabel;
    const SortKind kind = fromField ? sortKindOf(source.field) : SortKind::Generic;
    // Built beforehand because the callback returns views, and these need strings that outlive
    // each call.
    std::vector<std::string> numberTexts(source.kind == ColumnSource::Number ? n : 0);
    for (std::size_t i = 0; i < numberTexts.size(); ++i)
        numberTexts[i] = std::to_string(m_rows[i].number);
    return zorvik::sortedOrder(
        n, kind,
        [&](std::size_t i) -> std::string_view {
            // Looked up before the blank test, so a blank row with a written cell sorts by that
            // text.
            if (!written.empty())
                if (const auto it = written.find(i); it != written.end())
                    return it->second;
            const GridRow &r = m_rows[i];
            if (r.first == GridRow::blank)
                return {};
            if (source.kind == ColumnSource::Number)
                return numberTexts[i];
            return m_writing.bytes(r, source);
        },
        order);
}

// The rows keep their numbers and order, even when they were sorted on this column; only the text
// looked up through the numbers changes.
void GridModel::setRowLabels(std::shared_ptr<const std::vector<std::uint8_t>> rowLabels)
{
    m_writing.rowLabels = std::move(rowLabels);
    // Without rows there is no valid index to report.
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rows() - 1, m_columnCount - 1), {Qt::DisplayRole});
}

// With fewer than two rows nothing moves, but the sort is still recorded and announced. The
// current cell keeps its position and does not follow its record.
void GridModel::sortRows(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_columnCount)
        return;
    if (m_rows.size() >= 2) {
        const std::vector<std::uint32_t> placed = sortOrder(column, order);
        const std::size_t n = m_rows.size();
        beginResetModel();
        std::vector<GridRow> sorted(n);
        // The inverse of `placed`, needed only to move written cells. With placed {2, 0, 1}, old
        // row 2 goes to place 0 and old row 0 to place 1, so newPlace is {1, 2, 0}.
        std::vector<std::uint32_t> newPlace(m_overrides.isEmpty() ? 0 : n);
        for (std::size_t i = 0; i < n; ++i) {
            sorted[i] = m_rows[placed[i]];
            if (!newPlace.empty())
                newPlace[placed[i]] = std::uint32_t(i);
        }
        m_rows = std::move(sorted);
        if (!m_overrides.isEmpty()) {
            // Filled as a separate hash, because changing keys in place could overwrite an entry
            // that has not moved yet.
            QHash<quint64, CellOverride> moved;
            for (auto it = m_overrides.cbegin(); it != m_overrides.cend(); ++it) {
                const int row = int(it.key() >> 8);
                const int col = int(it.key() & 0xFF);
                moved.insert(key(int(newPlace[std::size_t(row)]), col), it.value());
            }
            m_overrides = std::move(moved);
        }
        endResetModel();
    }
    m_sortedColumn = column;
    m_sortedOrder = order;
    emit sortChanged(column, order);
}

} // namespace zorvik
