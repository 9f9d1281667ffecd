/*
 * Measures the texts of the rows on screen and turns them, together with widths kept for each kind
 * of grid in the settings, into column widths for a table view. fit() does the measuring and
 * leaves its result in m_content and m_least; spread() only reuses those numbers, so it needs an
 * earlier fit(). Both end in apply(), which raises m_applying so that the header's own signal is
 * not taken for a user's drag. While no rows are written, m_fitted is false and followModel() puts
 * the model's widths on the header instead.
 */
#include "viewer/columnfitter.h"

#include "platform/twips.h"
#include "platform/ui/appsettings.h"
#include "viewer/gridmodel.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace zorvik {

namespace {

/// The most rows one measure reads: a screenful on the tallest display, whatever the list's length.
constexpr int measuredRowLimit = 200;

QString kindKey(GridKind kind) { return QStringLiteral("grid/columns%1").arg(int(kind)); }

} // namespace

ColumnFitter::ColumnFitter(QTableView &view, GridModel &grid, QObject *parent)
    : QObject(parent), m_view(view), m_grid(grid)
{
    loadKept();
    m_view.viewport()->installEventFilter(this);
    connect(m_view.horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int newSize) { userResized(column, newSize); });
}

void ColumnFitter::loadKept()
{
    const std::unique_ptr<QSettings> settings = appSettings();
    for (int k = 0; k < gridKindCount; ++k) {
        // A missing key gives an empty list and leaves the zeros in place. A list shorter than
        // gridColumnCount fills only the first columns, and a negative or non-numeric entry
        // becomes 0.
        const QList<QVariant> widths = settings->value(kindKey(GridKind(k))).toList();
        for (int c = 0; c < gridColumnCount && c < widths.size(); ++c)
            m_kept[std::size_t(k)][std::size_t(c)] = std::max(0, widths[c].toInt());
    }
}

void ColumnFitter::saveKept(GridKind kind) const
{
    QList<QVariant> widths;
    for (int w : m_kept[std::size_t(kind)])
        widths << w;
    appSettings()->setValue(kindKey(kind), widths);
}

void ColumnFitter::fit()
{
    // The first cell speaks for the whole grid: rows whose cell (0, 0) is empty count as not
    // written.
    const bool written = m_grid.rows() > 0 && !m_grid.text(0, 0).isEmpty();
    m_kind = gridKindOf(m_grid);
    if (!written || m_kind == GridKind::None) {
        if (m_fitted) {
            // The flag has to drop before the loop, since followModel() returns at once while it
            // is set.
            m_fitted = false;
            for (int c = 0; c < gridColumnCount; ++c)
                followModel(c);
        }
        return;
    }
    m_fitted = true;
    const QFontMetrics cells = m_view.fontMetrics();
    const QFontMetrics headings = m_view.horizontalHeader()->fontMetrics();
    const QStyle *style = m_view.style();
    // With a focus margin of 2, a cell gets 2 * (2 + 1) + 4 = 10 pixels beyond its text.
    const int cellRoom = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &m_view) + 1) + 4;
    const int headingRoom = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &m_view)
                            + style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, &m_view) + 6;
    const int rowHeight = std::max(1, m_view.verticalHeader()->defaultSectionSize());
    // rowAt() gives -1 when no row lies at the top edge; measuring then starts at row 0.
    const int first = std::max(0, m_view.rowAt(0));
    // A viewport 600 high with rows of 20 gives 600 / 20 + 2 = 32 rows, which leaves room for rows
    // cut at the top and bottom edges.
    const int shown = std::clamp(m_view.viewport()->height() / rowHeight + 2, 1, measuredRowLimit);
    // An empty cell measures 0, without the room added, so it asks for no width at all.
    m_content = widestTexts(
        m_grid, first, shown, [&](const QString &t) { return t.isEmpty() ? 0 : cells.horizontalAdvance(t) + cellRoom; },
        [&](const QString &t) { return headings.horizontalAdvance(t) + headingRoom; });
    for (int c = 0; c < gridColumnCount; ++c)
        m_least[std::size_t(c)] = headings.horizontalAdvance(m_grid.text(headingRow, c)) + headingRoom;
    spread();
}

void ColumnFitter::spread()
{
    if (!m_fitted)
        return;
    const std::array<bool, gridColumnCount> flexible = flexibleColumns(m_kind);
    ColumnNeeds needs{};
    // A column without a stored drag passes 0 as its kept width.
    for (std::size_t c = 0; c < needs.size(); ++c)
        needs[c] = {m_content[c], m_least[c], flexible[c], m_kept[std::size_t(m_kind)][c]};
    apply(fitColumnWidths(needs, m_view.viewport()->width(), m_grid.columns()));
}

void ColumnFitter::followModel(int column)
{
    if (m_fitted)
        return;
    m_applying = true;
    m_view.horizontalHeader()->resizeSection(column, pixelsFromTwips(m_grid.columnWidthTwips(column)));
    m_applying = false;
}

void ColumnFitter::apply(const ColumnWidths &widths)
{
    // resizeSection() emits sectionResized before it returns. Without the flag each fitted width
    // would be stored and saved as if the user had dragged it.
    m_applying = true;
    for (int c = 0; c < gridColumnCount; ++c)
        m_view.horizontalHeader()->resizeSection(c, widths[std::size_t(c)]);
    m_applying = false;
}

void ColumnFitter::userResized(int column, int newSize)
{
    if (m_applying || !m_fitted || m_kind == GridKind::None || column < 0 || column >= gridColumnCount)
        return;
    // A drag sends a signal at each step, so the width of the last step is the one that stays
    // stored.
    m_kept[std::size_t(m_kind)][std::size_t(column)] = newSize;
    saveKept(m_kind);
}

bool ColumnFitter::eventFilter(QObject *watched, QEvent *event)
{
    // A view being destroyed still resizes its viewport, but is no scroll area
    // any more by then: only a whole view is fitted.
    // A taller view shows rows that were not measured: they are measured
    // again with the rest (a few hundred cells at most).
    if (event->type() == QEvent::Resize && qobject_cast<QAbstractScrollArea *>(watched->parent())
        && watched == m_view.viewport()) {
        if (m_fitted)
            fit();
        else
            spread();
    }
    // The base class answers false, so the viewport still handles its own resize.
    return QObject::eventFilter(watched, event);
}

} // namespace zorvik
