#pragma once

#include "overview/foldertree.h"
#include "viewer/viewercontext.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QMenuBar;
class QWidget;

namespace zorvik {

class FolderTreePane;
class OverviewWindow;

/// The loaded list seen as a disc: the folder tree beside the grid (a click
/// narrows the grid to a folder), and the window of its statistics and
/// treemap. The tree is built when one of them is shown, again for each
/// list loaded since.
class DiscViews final : public QObject {
    Q_OBJECT

public:
    /// `paneParent` holds the grid; `context` gives the window's actions' context.
    DiscViews(QWidget *paneParent, std::function<ViewerContext()> context, QObject *parent = nullptr);
    ~DiscViews() override;

    /// Adds the 表示 menu to `menus`.
    void addMenu(QMenuBar *menus);
    /// Whether the tree stands beside the grid.
    bool treeShown() const;
    /// Puts the tree at the left of the grid's place `grid` and gives what is left to the grid.
    QRect placeBeside(const QRect &grid);
    /// Called when the grid's rows were replaced: another list may be loaded.
    void listMayHaveChanged();

    FolderTreePane *pane() const { return m_pane; }
    OverviewWindow *overview() const;
    void showTree(bool shown);
    void showOverview();

signals:
    /// The tree was shown or hidden: the grid's place changes.
    void layoutChanged();

private:
    std::shared_ptr<const FolderTree> tree();

    std::function<ViewerContext()> m_context;
    std::shared_ptr<const FolderTree> m_tree;
    FolderTreePane *m_pane = nullptr;
    QPointer<OverviewWindow> m_overview;
    QAction *m_treeAction = nullptr;
    bool m_refreshing = false;
};

} // namespace zorvik
