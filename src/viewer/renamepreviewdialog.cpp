/*
 * Builds and runs the rename preview: a table over the plan's rows behind a sorting and filtering
 * proxy, with a summary line, a filter box and the buttons. Both public entries end in show(),
 * which gets a null choices pointer for a fixed plan and a real one where rows can be ticked. With
 * choices, the table, the filter and the summary ask them for the current plan at each use. A tick
 * or a confirmation first changes the choices and then resets the model, and the reset signal
 * brings the summary, the buttons and the proxy up to date.
 */
#include "viewer/renamepreviewdialog.h"

#include "viewer/viewertexts.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace zorvik {

namespace {

/// The plan's rows as a table: No, old name, new name, folder, mark.
class PlanModel final : public QAbstractTableModel {
public:
    // Neither the plan nor the choices are copied, so both must outlive the model. In show() they
    // do: the model dies with the dialog, which is local to that call.
    PlanModel(const RenamePlan &plan, RenameChoices *choices, QObject *parent)
        : QAbstractTableModel(parent), m_fixed(plan), m_choices(choices)
    {
    }

    /// After a tick or a confirmation made the plan anew.
    void replanned()
    {
        // A full reset rather than a change of one cell, since a new plan may give other rows
        // another mark or status too. The modelReset signal is also what makes the dialog refresh
        // itself.
        beginResetModel();
        endResetModel();
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        // Without choices there is nowhere to record a tick, so the table of confirm() has no
        // checkable cell.
        if (index.column() == 0 && m_choices && plan().rows[std::size_t(index.row())].content.unconfirmed())
            f |= Qt::ItemIsUserCheckable;
        return f;
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::CheckStateRole || index.column() != 0 || !m_choices)
            return false;
        // Only Qt::Checked counts as a tick; any other value takes the tick away.
        m_choices->tick(std::size_t(index.row()), value.toInt() == Qt::Checked);
        // A reset invalidates the indexes handed out before it, so `index` must not be used after
        // this call.
        replanned();
        return true;
    }

    int rowCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : int(plan().rows.size());
    }
    int columnCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : viewertexts::previewColumnCount;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return viewertexts::previewHeading(section);
        return {};
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const PlannedRename &p = plan().rows[std::size_t(index.row())];
        const bool marked = isRefusedMark(p.mark);
        switch (role) {
        case Qt::CheckStateRole:
            // An empty variant draws no box at all, while Qt::Unchecked draws an empty one. Rows
            // that need no confirmation must therefore fall through to the empty variant.
            if (index.column() == 0 && m_choices && p.content.unconfirmed())
                return p.content.ticked ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::DisplayRole:
            switch (index.column()) {
            // A number rather than a text, so that the proxy sorts 10 after 9. It is the plan's
            // row number, which stays with its row when the view is sorted by another column.
            case 0: return index.row() + 1;
            case 1: return p.rename.oldName;
            case 2: return p.rename.newName;
            case 3: return p.rename.folder;
            default: return statusText(p);
            }
        case Qt::ForegroundRole:
            return marked ? QVariant(QColor(0x9C, 0x00, 0x06)) : QVariant();
        case Qt::BackgroundRole:
            return marked ? QVariant(QColor(0xFF, 0xE4, 0xE1)) : QVariant();
        case Qt::TextAlignmentRole:
            return index.column() == 0 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
        default:
            return {};
        }
    }

    // The order of the tests matters: a ticked, unconfirmed row says so even when it also waits
    // for another row. Static, so that fitColumns can measure the very texts the table shows.
    static QString statusText(const PlannedRename &p)
    {
        if (p.mark == RenameMark::Ready && p.content.unconfirmed())
            return viewertexts::tickedUnconfirmed();
        if (p.after != PlannedRename::noRow)
            return viewertexts::readyAfter(p.after + 1);
        // Unchanged with two names: an undo row whose rename was never made.
        if (p.mark == RenameMark::Unchanged && p.rename.oldName != p.rename.newName)
            return viewertexts::neverRenamed();
        return viewertexts::markText(p.mark);
    }

private:
    // Fetched at each call and never kept, because the plan can be made anew between two calls.
    // m_fixed is read only when there are no choices.
    const RenamePlan &plan() const { return m_choices ? m_choices->plan() : m_fixed; }
    const RenamePlan &m_fixed;
    RenameChoices *m_choices;
};

/// The rows in the order of the heading last clicked, and on request only
/// the rows that will be renamed.
class PlanFilter final : public QSortFilterProxyModel {
public:
    // Takes a function rather than a plan, so that each filtering reads the plan as it stands
    // then.
    PlanFilter(std::function<const RenamePlan &()> plan, QObject *parent)
        : QSortFilterProxyModel(parent), m_plan(std::move(plan))
    {
    }
    void showReadyOnly(bool only)
    {
        m_readyOnly = only;
        // The proxy remembers which rows it let through; without this the new flag would not reach
        // them.
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &) const override
    {
        // A source row is also an index into the plan's rows: PlanModel keeps the plan's order,
        // and sorting happens in the proxy alone.
        return !m_readyOnly || m_plan().rows[std::size_t(sourceRow)].mark == RenameMark::Ready;
    }

private:
    std::function<const RenamePlan &()> m_plan;
    bool m_readyOnly = false;
};

/// Widths that show each column's texts whole: the heading and the widest
/// text, the names and the folder up to a limit (a long one is cut, and can
/// be widened), the status always whole.
void fitColumns(QTableView &view, const RenamePlan &plan)
{
    const QFontMetrics metrics = view.fontMetrics();
    constexpr int padding = 24;
    constexpr int nameLimit = 360;
    constexpr std::size_t measuredRows = 2000; // enough to size the names by; every status is measured
    int widths[viewertexts::previewColumnCount] = {};
    for (int c = 0; c < viewertexts::previewColumnCount; ++c)
        widths[c] = metrics.horizontalAdvance(viewertexts::previewHeading(c));
    // The number of rows is also the last row number, so none has more digits.
    widths[0] = std::max(widths[0], metrics.horizontalAdvance(QString::number(plan.rows.size())));
    // A set, so that a status shared by thousands of rows is measured once.
    QSet<QString> statuses;
    for (std::size_t i = 0; i < plan.rows.size(); ++i) {
        const PlannedRename &p = plan.rows[i];
        // Rows that wait for another are left out here, since each may carry its own number; one
        // text with the highest number is measured for them all below.
        if (p.after == PlannedRename::noRow)
            statuses.insert(PlanModel::statusText(p));
        if (i < measuredRows) {
            widths[1] = std::max(widths[1], metrics.horizontalAdvance(p.rename.oldName));
            widths[2] = std::max(widths[2], metrics.horizontalAdvance(p.rename.newName));
            widths[3] = std::max(widths[3], metrics.horizontalAdvance(p.rename.folder));
        }
    }
    // The longest row number gives the widest "after row n".
    if (std::any_of(plan.rows.begin(), plan.rows.end(), [](const PlannedRename &p) { return p.after != PlannedRename::noRow; }))
        statuses.insert(viewertexts::readyAfter(plan.rows.size()));
    // An unconfirmed row may be ticked later: its tick box and its ticked status must fit too.
    if (std::any_of(plan.rows.begin(), plan.rows.end(), [](const PlannedRename &p) { return p.content.unconfirmed(); })) {
        statuses.insert(viewertexts::tickedUnconfirmed());
        statuses.insert(viewertexts::unconfirmedMark());
        // The box stands beside the row number, so its width is added and not merely compared.
        widths[0] += view.style()->pixelMetric(QStyle::PM_IndicatorWidth) + 8;
    }
    for (const QString &status : std::as_const(statuses))
        widths[4] = std::max(widths[4], metrics.horizontalAdvance(status));
    // Only the names and the folder are capped: a folder measured at 500 gets 360 + 24 = 384, a
    // status of 500 gets 524.
    for (int c = 0; c < viewertexts::previewColumnCount; ++c)
        view.setColumnWidth(c, (c >= 1 && c <= 3 ? std::min(widths[c], nameLimit) : widths[c]) + padding);
}

} // namespace

bool RenamePreviewDialog::confirm(const RenamePlan &plan, const QString &title)
{
    return show(plan, nullptr, title);
}

bool RenamePreviewDialog::choose(RenameChoices &choices, const QString &title)
{
    // With choices set, the plan passed first only binds the model's reference; every reading goes
    // through the choices.
    return show(choices.plan(), &choices, title);
}

bool RenamePreviewDialog::show(const RenamePlan &fixedPlan, RenameChoices *choices, const QString &title)
{
    const auto plan = [&]() -> const RenamePlan & { return choices ? choices->plan() : fixedPlan; };
    // Declared after the plan function and destroyed before it, so the filter and the model never
    // outlive what they read from.
    QDialog dialog(m_owner);
    dialog.setObjectName(QStringLiteral("RenamePreview"));
    dialog.setWindowTitle(title);
    auto *layout = new QVBoxLayout(&dialog);
    auto *summary = new QLabel(&dialog);
    const auto summarise = [&] {
        const RenamePlan &p = plan();
        summary->setText(viewertexts::previewSummary(p.readyCount(), p.markedCount(), p.unchangedCount(),
                                                     p.count(RenameMark::Duplicate)));
    };
    summarise();
    layout->addWidget(summary);

    auto *readyOnly = new QCheckBox(viewertexts::previewReadyOnly(), &dialog);
    layout->addWidget(readyOnly);

    auto *view = new QTableView(&dialog);
    // The view owns the proxy and the proxy owns the model, so all of them go with the dialog.
    auto *rows = new PlanFilter(plan, view);
    auto *model = new PlanModel(fixedPlan, choices, rows);
    rows->setSourceModel(model);
    rows->setSortCaseSensitivity(Qt::CaseInsensitive);
    view->setModel(rows);
    view->setSortingEnabled(true);
    // Enabling sorting sorts at once by whatever the header indicates; this puts the rows in plan
    // order, by their number.
    view->sortByColumn(0, Qt::AscendingOrder);
    QObject::connect(readyOnly, &QCheckBox::toggled, rows, &PlanFilter::showReadyOnly);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->horizontalHeader()->setStretchLastSection(false);
    fitColumns(*view, plan());
    layout->addWidget(view);

    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *start = buttons->addButton(viewertexts::previewStart(), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(viewertexts::previewCancel(), QDialogButtonBox::RejectRole);
    QPushButton *confirmButton = nullptr;
    if (choices) {
        confirmButton = buttons->addButton(viewertexts::previewConfirm(), QDialogButtonBox::ActionRole);
        confirmButton->setObjectName(QStringLiteral("ConfirmOnDisk"));
        confirmButton->setEnabled(choices->canConfirm());
    }
    start->setEnabled(plan().readyCount() > 0);
    // With Cancel as the default, Enter pressed away from the other buttons closes the dialog
    // without starting.
    cancel->setDefault(true);
    const auto refresh = [&] {
        summarise();
        start->setEnabled(plan().readyCount() > 0);
        if (confirmButton)
            confirmButton->setEnabled(choices->canConfirm());
        rows->invalidate();
    };
    // Ticks arrive through setData and confirmations through the button, but both call
    // replanned(), so this one connection serves them both.
    QObject::connect(model, &QAbstractItemModel::modelReset, &dialog, refresh);
    if (confirmButton)
        QObject::connect(confirmButton, &QPushButton::clicked, &dialog, [&] {
            // The choices must change before the reset, or the refresh it sets off would show the
            // old plan.
            choices->confirmOnDisk();
            model->replanned();
        });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Wide enough for every column as fitted, as far as the screen allows.
    int width = 0;
    // Relies on fitColumns having set the widths already.
    for (int c = 0; c < viewertexts::previewColumnCount; ++c)
        width += view->columnWidth(c);
    width += 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width() + 40;
    if (const QScreen *screen = dialog.screen())
        width = std::min(width, screen->availableGeometry().width() - 40);
    // The lower bound is applied last, so it prevails over the screen's limit; columns adding up
    // to 500 still open a dialog 640 wide.
    dialog.resize(std::max(width, 640), 480);
    // Cancel, Escape and closing the window all end as rejected, so they give false.
    return dialog.exec() == QDialog::Accepted;
}

} // namespace zorvik
