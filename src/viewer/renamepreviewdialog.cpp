#include "viewer/renamepreviewdialog.h"

#include "viewer/viewertexts.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace zorvik {

namespace {

/// The plan's rows as a table: No, old name, new name, folder, mark.
class PlanModel final : public QAbstractTableModel {
public:
    PlanModel(const RenamePlan &plan, QObject *parent) : QAbstractTableModel(parent), m_plan(plan) {}

    int rowCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : int(m_plan.rows.size());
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
        const PlannedRename &p = m_plan.rows[std::size_t(index.row())];
        const bool marked = p.mark != RenameMark::Ready && p.mark != RenameMark::Unchanged;
        switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
            case 0: return index.row() + 1;
            case 1: return p.rename.oldName;
            case 2: return p.rename.newName;
            case 3: return p.rename.folder;
            default:
                return p.after != PlannedRename::noRow ? viewertexts::readyAfter(p.after + 1)
                                                       : viewertexts::markText(p.mark);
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

private:
    const RenamePlan &m_plan;
};

} // namespace

bool RenamePreviewDialog::confirm(const RenamePlan &plan, const QString &title)
{
    QDialog dialog(m_owner);
    dialog.setObjectName(QStringLiteral("RenamePreview"));
    dialog.setWindowTitle(title);
    auto *layout = new QVBoxLayout(&dialog);
    auto *summary = new QLabel(viewertexts::previewSummary(plan.readyCount(), plan.markedCount(), plan.unchangedCount()), &dialog);
    layout->addWidget(summary);

    auto *view = new QTableView(&dialog);
    view->setModel(new PlanModel(plan, view));
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->horizontalHeader()->setStretchLastSection(true);
    for (const auto &[column, width] : {std::pair{0, 50}, {1, 220}, {2, 220}, {3, 280}})
        view->setColumnWidth(column, width);
    layout->addWidget(view);

    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *start = buttons->addButton(viewertexts::previewStart(), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(viewertexts::previewCancel(), QDialogButtonBox::RejectRole);
    start->setEnabled(plan.readyCount() > 0);
    cancel->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(1000, 480);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace zorvik
