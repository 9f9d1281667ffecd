/*
 * Lists one folder's files under a pattern and reports which row the user picked. Changing the
 * folder or the pattern stores the value and relists through refresh(), which rebuilds the names,
 * the shown entries and the model together, so a row number indexes them all alike.
 */
#include "catalogue/filelist.h"

#include "platform/fileinfo.h"

#include <QKeyEvent>
#include <QStringListModel>

namespace zorvik {

FileList::FileList(QWidget *parent) : QListView(parent), m_model(new QStringListModel(this))
{
    setModel(m_model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) { emit userSelected(index.row()); });
    connect(this, &QListView::doubleClicked, this,
            [this](const QModelIndex &index) { emit userOpened(index.row()); });
}

Status FileList::setFolder(const QString &folder)
{
    m_folder = folder;
    return refresh();
}

void FileList::setPattern(const QString &pattern)
{
    // The stored folder is relisted at once, and a failure shows only as an empty list.
    m_pattern = pattern;
    (void)refresh();
}

Status FileList::refresh()
{
    Result<FolderFiles> files = listFolderFilesWithUnnamable(m_folder, m_pattern);
    // A failed listing empties all three lists, so no entries of the former folder remain.
    m_names = files ? std::move(files.value().names) : NameList();
    m_entries = m_names.toStringList();
    m_unnamable = files ? files.value().unnamable : QList<QByteArray>();
    // This resets the model, which drops the selection; selectedIndex() then gives -1.
    m_model->setStringList(m_entries);
    if (!files)
        return files.failure();
    return {};
}

int FileList::selectedIndex() const
{
    const QModelIndex current = currentIndex();
    // The current entry can be unselected, so both are checked.
    return current.isValid() && selectionModel()->isSelected(current) ? current.row() : -1;
}

void FileList::selectQuietly(int index)
{
    if (index < 0 || index >= count())
        return;
    const QModelIndex entry = m_model->index(index);
    // Emits no userSelected, which comes only from clicks and keyPressEvent().
    setCurrentIndex(entry);
    scrollTo(entry);
}

void FileList::keyPressEvent(QKeyEvent *event)
{
    // Only a key that moved the selection counts as the user's choice; the
    // view's own selection when it gains focus does not.
    const QModelIndex before = currentIndex();
    QListView::keyPressEvent(event);
    const QModelIndex after = currentIndex();
    if (after.isValid() && after != before)
        emit userSelected(after.row());
}

} // namespace zorvik
