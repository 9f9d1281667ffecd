/*
 * Ties the folder tree pane and the overview window to the loaded list. Both get their tree from
 * tree(), which offers the one it holds to loadedListTree() and passes the answer on only when the
 * pointer changed. A chosen folder goes the other way, through ShowFolder() to the grid, with
 * m_refreshing raised so that the row change does not come back as a new list.
 */
#include "viewer/discviews.h"

#include "viewer/discviewtexts.h"
#include "viewer/folderviews.h"
#include "viewer/showfolder.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace zorvik {

DiscViews::DiscViews(QWidget *paneParent, std::function<ViewerContext()> context, QObject *parent)
    : QObject(parent), m_context(std::move(context))
{
    m_pane = new FolderTreePane(paneParent);
    m_pane->hide();
    connect(m_pane, &FolderTreePane::folderChosen, this, [this](std::uint32_t folder) {
        ViewerContext c = m_context();
        // Folder numbers belong to one tree. When another list has been loaded since, the number
        // means nothing for it and the click is dropped.
        if (!m_tree || m_tree->sharedStore() != c.state.List1)
            return;
        m_refreshing = true;
        ShowFolder(c, *m_tree, folder);
        m_refreshing = false;
    });
}

DiscViews::~DiscViews()
{
    // The window has no parent to delete it. If it was closed, it has deleted itself and the
    // QPointer is null.
    if (m_overview)
        delete m_overview.data();
}

void DiscViews::addMenu(QMenuBar *menus)
{
    QMenu *menu = menus->addMenu(discviewtexts::viewMenu());
    menu->setObjectName(QStringLiteral("ViewMenu"));
    m_treeAction = menu->addAction(discviewtexts::folderTreeItem());
    m_treeAction->setObjectName(QStringLiteral("ShowFolderTree"));
    m_treeAction->setCheckable(true);
    connect(m_treeAction, &QAction::toggled, this, &DiscViews::showTree);
    QAction *overview = menu->addAction(discviewtexts::overviewItem());
    overview->setObjectName(QStringLiteral("ShowOverview"));
    connect(overview, &QAction::triggered, this, &DiscViews::showOverview);
}

OverviewWindow *DiscViews::overview() const { return m_overview.data(); }

// Asked relative to the parent, so the answer holds even while the main window itself is not yet
// on screen.
bool DiscViews::treeShown() const { return m_pane->isVisibleTo(m_pane->parentWidget()); }

std::shared_ptr<const FolderTree> DiscViews::tree()
{
    const std::shared_ptr<const FolderTree> before = m_tree;
    m_tree = loadedListTree(m_context().state, m_tree);
    // Setting the same tree again would reset the pane's model and collapse the folders the user
    // has opened.
    if (m_tree != before) {
        m_pane->setTree(m_tree);
        if (m_overview)
            m_overview->setTree(m_tree);
    }
    return m_tree;
}

void DiscViews::showTree(bool shown)
{
    // A call from code brings the menu's tick along. setChecked() emits toggled and so enters this
    // method again, where the states match and the recursion ends.
    if (m_treeAction && m_treeAction->isChecked() != shown)
        m_treeAction->setChecked(shown);
    if (shown)
        tree();
    m_pane->setVisible(shown);
    emit layoutChanged();
}

void DiscViews::showOverview()
{
    if (!m_overview) {
        m_overview = new OverviewWindow;
        m_overview->setAttribute(Qt::WA_DeleteOnClose);
        // tree() hands on only a changed tree, so a new window has to be given the present one
        // explicitly.
        m_overview->setTree(tree());
    } else {
        tree();
    }
    m_overview->show();
    m_overview->raise();
    m_overview->activateWindow();
}

void DiscViews::listMayHaveChanged()
{
    // The tree's own narrowing replaces the rows too; only another list makes a new tree.
    if (m_refreshing || (!treeShown() && !m_overview))
        return;
    tree();
}

QRect DiscViews::placeBeside(const QRect &grid)
{
    if (!treeShown())
        return grid;
    // A place 900 wide gives the tree 300 and the grid 900 - 300 - 4 = 596, starting 304 further
    // right. Where nothing would be left, the grid keeps a width of 1.
    const int width = std::clamp(grid.width() / 3, 120, 360);
    constexpr int gap = 4;
    m_pane->setGeometry(grid.x(), grid.y(), width, grid.height());
    return QRect(grid.x() + width + gap, grid.y(), std::max(grid.width() - width - gap, 1), grid.height());
}

} // namespace zorvik
