// The viewer's ways to open a list besides Command1 (the File menu, the recent
// lists, a drop, the command line), its filter box and its keys.
#include "viewer/form2.h"
#include "viewer/form2opening.h"

#include "platform/remembered.h"
#include "viewer/filterlist.h"
#include "viewer/gridactions.h"
#include "viewer/loadlist.h"
#include "viewer/viewertexts.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTableView>
#include <QToolButton>
#include <QUrl>

namespace zorvik {

void rememberUndoFolder(const QString &baseListPath)
{
    if (!baseListPath.isEmpty())
        rememberFolder(fileDialogKey(viewertexts::undoFileDialogRequest(), false),
                       QFileInfo(baseListPath).absolutePath());
}

QStringList droppedLists(const QMimeData &data)
{
    QStringList lists;
    for (const QUrl &url : data.urls())
        if (url.isLocalFile() && url.toLocalFile().endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
            lists << url.toLocalFile();
    return lists;
}

void Form2::buildFileMenu()
{
    QMenu *menu = menus()->addMenu(viewertexts::fileMenu());
    menu->setObjectName(QStringLiteral("FileMenu"));
    QAction *open = menu->addAction(viewertexts::openListItem());
    open->setObjectName(QStringLiteral("OpenList"));
    open->setShortcut(QKeySequence::Open);
    connect(open, &QAction::triggered, this, [this] { m_command1->click(); });
    m_recentMenu = menu->addMenu(viewertexts::recentListsMenu());
    m_recentMenu->setObjectName(QStringLiteral("RecentLists"));
    connect(m_recentMenu, &QMenu::aboutToShow, this, &Form2::fillRecentMenu);
    fillRecentMenu();
    setAcceptDrops(true);
}

void Form2::fillRecentMenu()
{
    m_recentMenu->clear();
    const QStringList lists = recentLists();
    for (int i = 0; i < lists.size(); ++i) {
        const QString path = lists[i];
        // The digit is the item's key; the whole path says which list it is.
        QAction *item = m_recentMenu->addAction(QStringLiteral("&%1 %2").arg((i + 1) % 10).arg(path));
        connect(item, &QAction::triggered, this, [this, path] { openList(path); });
    }
    if (lists.isEmpty())
        m_recentMenu->addAction(viewertexts::noRecentLists())->setEnabled(false);
}

void Form2::buildFilterBox()
{
    // The menu bar sizes its corner by the size hint alone: a holder with a
    // layout gives one that keeps the box's width, room for the hint and the clear button.
    auto *holder = new QWidget(m_menuBar);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 2, 0);
    m_filter = new QLineEdit(holder);
    m_filter->setObjectName(QStringLiteral("FilterBox"));
    m_filter->setPlaceholderText(viewertexts::filterPlaceholder());
    m_filter->setClearButtonEnabled(true);
    m_filter->setFixedWidth(m_filter->fontMetrics().horizontalAdvance(m_filter->placeholderText()) + 48);
    row->addWidget(m_filter);
    m_menuBar->setCornerWidget(holder, Qt::TopRightCorner);
    connect(m_filter, &QLineEdit::textEdited, this, [this](const QString &text) {
        ViewerContext c = context();
        if (FilterList(c, text)) {
            m_command9->setEnabled(false);
            setComparedViewsEnabled(false);
        }
    });
    layOutClient();
}

void Form2::buildShortcuts()
{
    auto *find = new QAction(this);
    find->setObjectName(QStringLiteral("FocusFilter"));
    find->setShortcut(QKeySequence::Find);
    addAction(find);
    connect(find, &QAction::triggered, this, [this] {
        m_filter->setFocus(Qt::ShortcutFocusReason);
        m_filter->selectAll();
    });
    // On the grid only: in a text box Ctrl+C copies the box's own text.
    auto *copy = new QAction(m_view);
    copy->setObjectName(QStringLiteral("CopyCells"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    m_view->addAction(copy);
    connect(copy, &QAction::triggered, this, &Form2::copySelectedCells);
}

void Form2::copySelectedCells()
{
    const QModelIndexList selected = m_view->selectionModel()->selectedIndexes();
    if (!selected.isEmpty())
        m_dialogs.setClipboardText(selectedCellsText(*m_grid, selected));
}

void Form2::listLoaded(bool rowsReplaced)
{
    // Loading puts back the list layout's widths; the window's width still rules columns 2 and 4.
    applyResizeRule();
    // The comparison's pair rows are gone, so nothing is left to rename from.
    if (rowsReplaced) {
        m_command9->setEnabled(false);
        m_filter->clear();
        if (m_state.List1Count() > 0)
            rememberRecentList(m_state.List1Path);
    }
    setComparedViewsEnabled(false);
}

void Form2::openList(const QString &path)
{
    ViewerContext c = context();
    listLoaded(loadListFile(c, path));
}

void Form2::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData() && !droppedLists(*event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void Form2::dropEvent(QDropEvent *event)
{
    const QStringList lists = event->mimeData() ? droppedLists(*event->mimeData()) : QStringList();
    if (lists.isEmpty())
        return;
    event->acceptProposedAction();
    openList(lists.constFirst());
}

} // namespace zorvik
