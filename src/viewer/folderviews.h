#pragma once

#include "overview/foldertree.h"
#include "overview/treemappicture.h"

#include <QAbstractItemModel>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QTabWidget;
class QToolButton;
class QTreeView;

namespace zorvik {

/// The folder tree as an item model: the tree's root as the one top item,
/// each folder's subfolders in the order asked; columns folder, files, size.
/// A folder's children are ordered when first asked for.
class FolderTreeModel final : public QAbstractItemModel {
    Q_OBJECT

public:
    explicit FolderTreeModel(QObject *parent = nullptr);

    void setTree(std::shared_ptr<const FolderTree> tree);
    void setOrder(FolderOrder order);
    FolderOrder order() const { return m_order; }
    /// The folder an index shows.
    std::uint32_t folder(const QModelIndex &index) const { return std::uint32_t(index.internalId()); }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const std::vector<std::uint32_t> &children(std::uint32_t folder) const;

    std::shared_ptr<const FolderTree> m_tree;
    FolderOrder m_order = FolderOrder::Size;
    mutable std::vector<std::vector<std::uint32_t>> m_children;
    mutable std::vector<bool> m_ordered;
    mutable std::vector<std::uint32_t> m_row; ///< each folder's row under its parent, once its parent was ordered
};

/// The tree beside the grid, with its choice of order. A click on a folder chooses it.
class FolderTreePane final : public QWidget {
    Q_OBJECT

public:
    explicit FolderTreePane(QWidget *parent = nullptr);
    void setTree(std::shared_ptr<const FolderTree> tree);

signals:
    void folderChosen(std::uint32_t folder);

private:
    FolderTreeModel *m_model = nullptr;
    QTreeView *m_view = nullptr;   ///< the folders with their counts and sizes
    QComboBox *m_order = nullptr;  ///< by size or by name
};

/// The statistics of the loaded list: totals and dates above, then the
/// groups by extension and by top folder, and the largest files.
class StatisticsPane final : public QWidget {
    Q_OBJECT

public:
    explicit StatisticsPane(QWidget *parent = nullptr);
    void setTree(std::shared_ptr<const FolderTree> tree);

private:
    QLabel *m_totals = nullptr; ///< counts, bytes, dates and how exact the sizes are
    QTabWidget *m_tables = nullptr;
};

/// The treemap of one folder of the tree, painted from a picture made when
/// the layout changes (a new tree, a zoom, a size); a hover only repaints
/// the marks of the rectangles it leaves and enters.
class TreemapView final : public QWidget {
    Q_OBJECT

public:
    explicit TreemapView(QWidget *parent = nullptr);
    void setTree(std::shared_ptr<const FolderTree> tree);
    /// Shows `folder` of the tree (zoom in, or back up).
    void showFolder(std::uint32_t folder);
    /// One folder up, not above the tree's root.
    void up();
    std::uint32_t folder() const { return m_folder; }
    bool canGoUp() const;
    const TreemapPicture &picture() const { return m_picture; }

signals:
    /// The path and size of the rectangle under the pointer; empty when it leaves them.
    void hovered(const QString &text);
    void folderShown(std::uint32_t folder);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void relayOut();
    void setHovered(std::optional<std::size_t> rect);
    QRect markRect(std::size_t rect) const;

    std::shared_ptr<const FolderTree> m_tree;
    std::uint32_t m_folder = 0;
    TreemapPicture m_picture;
    QImage m_image;
    std::optional<std::size_t> m_hovered;
    /// A resize lays out again once the size rests; meanwhile the last picture is stretched.
    QTimer m_relayOut;
};

/// The window of the loaded list's statistics and treemap, one tab each.
class OverviewWindow final : public QWidget {
    Q_OBJECT

public:
    explicit OverviewWindow(QWidget *parent = nullptr);
    void setTree(std::shared_ptr<const FolderTree> tree);
    TreemapView &treemap() { return *m_treemap; }
    QTabWidget &tabs() { return *m_tabs; }

private:
    void folderShown(std::uint32_t folder);

    std::shared_ptr<const FolderTree> m_tree;
    QTabWidget *m_tabs = nullptr;
    StatisticsPane *m_statistics = nullptr;
    TreemapView *m_treemap = nullptr;
    QToolButton *m_up = nullptr;    ///< back to the folder above
    QLabel *m_folder = nullptr;     ///< the folder the treemap shows
    QLabel *m_hover = nullptr;      ///< what lies under the pointer
};

} // namespace zorvik
