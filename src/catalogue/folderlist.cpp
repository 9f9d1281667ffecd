#include "catalogue/folderlist.h"

#include "platform/fileinfo.h"
#include "catalogue/writecatalogue.h"

#include <QDir>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>

namespace zorvik {

namespace {

constexpr int pathRole = Qt::UserRole;
constexpr int depthRole = Qt::UserRole + 1;
constexpr int indentPixels = 8;

/// Moves each entry right by its depth, as a classic folder list draws its tree.
class IndentDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem shifted(option);
        shifted.rect.setLeft(option.rect.left() + index.data(depthRole).toInt() * indentPixels);
        QStyledItemDelegate::paint(painter, shifted, index);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.rwidth() += index.data(depthRole).toInt() * indentPixels;
        return size;
    }
};

/// The folders from the root down to `path` itself.
QStringList ancestorsOf(const QString &path)
{
    QStringList chain{QStringLiteral("/")};
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString built;
    for (const QString &part : parts) {
        built += QLatin1Char('/') + part;
        chain.append(built);
    }
    return chain;
}

} // namespace

FolderList::FolderList(QWidget *parent) : QListWidget(parent)
{
    setItemDelegate(new IndentDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        // A folder that vanished meanwhile is simply not entered.
        (void)setPath(item->data(pathRole).toString());
    });
}

Status FolderList::setPath(const QString &requested)
{
    const QString path = folderText(requested);
    Result<QStringList> subFolders = listSubFolders(path);
    if (!subFolders)
        return subFolders.failure();

    const QStyle *style = this->style();
    const QIcon openIcon = style->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style->standardIcon(QStyle::SP_DirClosedIcon);

    const QStringList chain = ancestorsOf(path);
    QStringList shown;
    shown.reserve(chain.size() + subFolders->size());
    for (qsizetype depth = 0; depth < chain.size(); ++depth)
        shown.append(depth == 0 ? chain.at(depth) : chain.at(depth).section(QLatin1Char('/'), -1));
    shown.append(*subFolders);

    // One insertion for all rows and no signal per item's data: a folder of
    // many thousand sub-folders costs time in proportion to their number.
    clear();
    addItems(shown);
    {
        // The view lays the new rows out later, after this data is in place.
        const QSignalBlocker quiet(model());
        const int subDepth = int(chain.size());
        for (int row = 0; row < count(); ++row) {
            QListWidgetItem *entry = item(row);
            const bool above = row < subDepth;
            entry->setIcon(above ? openIcon : closedIcon);
            entry->setData(pathRole, above ? chain.at(row) : childPath(path, shown.at(row)));
            entry->setData(depthRole, above ? row : subDepth);
        }
    }
    scheduleDelayedItemsLayout();
    const int currentRow = int(chain.size()) - 1;
    setCurrentRow(currentRow);

    const bool changed = path != m_path;
    m_path = path;
    if (changed)
        emit pathChanged(m_path);
    return {};
}

QString FolderList::entryPath(int row) const
{
    const QListWidgetItem *entry = item(row);
    return entry ? entry->data(pathRole).toString() : QString();
}

} // namespace zorvik
