/*
 * Shows a folder tree as an item model with its view, as tables of statistics and as a treemap
 * drawn into an image. Each view takes the tree through setTree() as a shared pointer and shows
 * nothing for null. FolderTreeModel keeps a folder's number in its indexes and orders children on
 * first use; TreemapView keeps a layout and its image and renews the two together in relayOut().
 * Folder numbers leave the widgets by signals: folderChosen from the pane, and folderShown from
 * the treemap, by which OverviewWindow keeps its heading and up button in step.
 */
#include "viewer/folderviews.h"

#include "overview/liststatistics.h"
#include "listfile/sizetext.h"
#include "viewer/discviewtexts.h"
#include "viewer/statisticstable.h"
#include "viewer/treemappainter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace zorvik {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString utf8(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

QString folderName(const FolderTree &tree, std::uint32_t folder)
{
    const FolderTree::Node &node = tree.node(folder);
    // The top item names its whole path; a folder below it its own name.
    if (folder == tree.root() || node.name.empty())
        return node.path.empty() ? discviewtexts::wholeList() : utf8(node.path);
    return utf8(node.name);
}

/// A figure's cell: its text, sorted by its number.
StatisticsCell figureCell(const QString &text, qlonglong key) { return {text, true, key}; }

// Needs three columns, since columns 1 and 2 are sized by number. The view comes back without a
// parent; adding it as a tab hands over its ownership, and its model goes with it as a child.
QTableView *statisticsView(QStringList headings, std::vector<std::vector<StatisticsCell>> rows, int sizeColumn)
{
    auto *view = new QTableView;
    view->setModel(new StatisticsTable(std::move(headings), std::move(rows), view));
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    // Turning sorting on sorts at once by the header's present indicator, so the wanted order is
    // set after this.
    view->setSortingEnabled(true);
    // The largest first, as the statistics list them.
    view->sortByColumn(sizeColumn, Qt::DescendingOrder);
    view->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    view->resizeColumnToContents(1);
    view->resizeColumnToContents(2);
    return view;
}

QTableView *groupTable(const std::vector<StatisticsGroup> &groups, const QString &nameHeading, bool extensions)
{
    std::vector<std::vector<StatisticsCell>> rows;
    rows.reserve(groups.size());
    for (const StatisticsGroup &g : groups) {
        QString name = utf8(g.name);
        // "txt" becomes ".txt", while an empty extension gets its own words instead of a lone dot.
        // Folder names pass unchanged.
        if (extensions)
            name = name.isEmpty() ? discviewtexts::noExtension() : QLatin1Char('.') + name;
        // The size counts as exact only when `approximate` is 0, so one estimated file marks the
        // sum of its whole group.
        rows.push_back({{name}, figureCell(QString::number(g.files), qlonglong(g.files)),
                        figureCell(windowSize(g.bytes, g.approximate == 0), g.bytes)});
    }
    return statisticsView({nameHeading, discviewtexts::filesHeading(), discviewtexts::sizeHeading()}, std::move(rows),
                          2);
}

} // namespace

FolderTreeModel::FolderTreeModel(QObject *parent) : QAbstractItemModel(parent) {}

// Gives the three caches one entry for each node, so that children() and parent() can index them
// by folder number without a check. This happens inside the model reset because indexes made
// earlier carry numbers of the old tree.
void FolderTreeModel::setTree(std::shared_ptr<const FolderTree> tree)
{
    beginResetModel();
    m_tree = std::move(tree);
    const std::size_t count = m_tree ? m_tree->nodes().size() : 0;
    m_children.assign(count, {});
    m_ordered.assign(count, false);
    m_row.assign(count, 0);
    endResetModel();
}

void FolderTreeModel::setOrder(FolderOrder order)
{
    if (order == m_order)
        return;
    m_order = order;
    // Setting the same tree again empties the cached child orders. The new order is stored first,
    // as children() reads it when it fills them anew.
    setTree(m_tree);
}

// Orders a folder's children on the first request and notes each child's row, so parent() needs no
// search. Children 7, 4 and 9 in that order give m_row[7] = 0, m_row[4] = 1 and m_row[9] = 2. The
// returned reference holds until the next setTree().
const std::vector<std::uint32_t> &FolderTreeModel::children(std::uint32_t folder) const
{
    if (!m_ordered[folder]) {
        m_children[folder] = m_tree->children(folder, m_order);
        for (std::size_t row = 0; row < m_children[folder].size(); ++row)
            m_row[m_children[folder][row]] = std::uint32_t(row);
        m_ordered[folder] = true;
    }
    return m_children[folder];
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!m_tree || row < 0 || column < 0 || column >= 3 || m_tree->nodes().empty())
        return {};
    // The view's invisible root has a single child, the tree's own root, at row 0.
    if (!parent.isValid())
        return row == 0 ? createIndex(0, column, quintptr(m_tree->root())) : QModelIndex();
    const std::vector<std::uint32_t> &below = children(folder(parent));
    return std::size_t(row) < below.size() ? createIndex(row, column, quintptr(below[std::size_t(row)]))
                                           : QModelIndex();
}

QModelIndex FolderTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || !m_tree)
        return {};
    const std::uint32_t at = folder(child);
    if (at == m_tree->root())
        return {};
    // m_row[up] is already filled: an index below `up` comes from index(), which was given an
    // index of `up`, and that one came from ordering the folder above it. The tree's root is no
    // one's child, so its row is written as 0.
    const std::uint32_t up = m_tree->node(at).parent;
    return createIndex(up == m_tree->root() ? 0 : int(m_row[up]), 0, quintptr(up));
}

int FolderTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!m_tree || m_tree->nodes().empty())
        return 0;
    if (!parent.isValid())
        return 1;
    // By Qt's convention for tree models only column 0 has children; the figures beside it have
    // none.
    if (parent.column() != 0)
        return 0;
    // Counted from the node itself, so asking for the number of rows does not order the children.
    // The count has to agree with what children() gives.
    return int(m_tree->node(folder(parent)).children.size());
}

int FolderTreeModel::columnCount(const QModelIndex &) const { return 3; }

QVariant FolderTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_tree)
        return {};
    const FolderTree::Node &node = m_tree->node(folder(index));
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0: return folderName(*m_tree, folder(index));
        case 1: return QString::number(node.files);
        default: return windowSize(node.bytes, node.approximate == 0);
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() > 0)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    // The whole path, in each of the three columns, since a folder below the top shows only its
    // own name.
    if (role == Qt::ToolTipRole)
        return utf8(node.path);
    return {};
}

QVariant FolderTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0: return discviewtexts::folderHeading();
    case 1: return discviewtexts::filesHeading();
    default: return discviewtexts::sizeHeading();
    }
}

FolderTreePane::FolderTreePane(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FolderTree"));
    m_model = new FolderTreeModel(this);
    m_order = new QComboBox(this);
    m_order->setObjectName(QStringLiteral("FolderOrder"));
    // The items go in before the handler is connected, so the first choice, index 0, calls
    // nothing: the model has to start out in size order by itself. The handler also reads index 0
    // as size, so the order of these two lines matters.
    m_order->addItem(discviewtexts::bySize());
    m_order->addItem(discviewtexts::byName());
    m_view = new QTreeView(this);
    m_view->setObjectName(QStringLiteral("FolderTreeView"));
    m_view->setModel(m_model);
    // Lets the view take one row's height for the rest instead of measuring them one by one.
    m_view->setUniformRowHeights(true);
    m_view->header()->setStretchLastSection(false);
    m_view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_view->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_view->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_order);
    layout->addWidget(m_view);
    connect(m_order, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_model->setOrder(index == 0 ? FolderOrder::Size : FolderOrder::Name);
        // A changed order resets the model and collapses the view, so the top folder is opened
        // again.
        m_view->expand(m_model->index(0, 0));
    });
    connect(m_view, &QTreeView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit folderChosen(m_model->folder(index));
    });
}

void FolderTreePane::setTree(std::shared_ptr<const FolderTree> tree)
{
    m_model->setTree(std::move(tree));
    m_view->expand(m_model->index(0, 0));
}

StatisticsPane::StatisticsPane(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Statistics"));
    m_totals = new QLabel(this);
    m_totals->setObjectName(QStringLiteral("StatisticsTotals"));
    m_totals->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_tables = new QTabWidget(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_totals);
    layout->addWidget(m_tables, 1);
}

void StatisticsPane::setTree(std::shared_ptr<const FolderTree> tree)
{
    // removeTab() takes a page out without deleting it, so the page is deleted here, and its table
    // model with it.
    while (m_tables->count() > 0) {
        QWidget *page = m_tables->widget(0);
        m_tables->removeTab(0);
        delete page;
    }
    if (!tree) {
        m_totals->clear();
        return;
    }
    const ListStatistics stats = listStatistics(*tree, {}, 100);
    const RecordStore &store = tree->store();
    // Dates appear as the list writes them, taken from the record's own text; without a record the
    // no-date words stand in.
    const auto dateOf = [&](const std::optional<RecordWhen> &when) {
        return when ? store.text(when->record, ListField::DateText) : discviewtexts::noDate();
    };
    m_totals->setText(discviewtexts::totalsText(stats.files, stats.folders, windowSize(stats.bytes, stats.approximate == 0))
                      + QLatin1Char('\n') + discviewtexts::datesText(dateOf(stats.oldest), dateOf(stats.newest))
                      + QLatin1Char('\n')
                      + (stats.approximate == 0 ? discviewtexts::exactNote()
                                                : discviewtexts::approximateNote(stats.approximate)));
    QTableView *extensions = groupTable(stats.byExtension, discviewtexts::extensionHeading(), true);
    QTableView *folders = groupTable(stats.byTopFolder, discviewtexts::folderHeading(), false);
    std::vector<std::vector<StatisticsCell>> largestRows;
    largestRows.reserve(stats.largest.size());
    for (const std::uint32_t record : stats.largest)
        largestRows.push_back({{store.text(record, ListField::FileName)},
                               figureCell(windowSize(tree->bytes(record), !tree->isApproximate(record)),
                                          tree->bytes(record)),
                               {store.text(record, ListField::Folder)}});
    // The size is column 1 in this table, not 2 as in the group tables, so the sort column
    // differs.
    QTableView *largest = statisticsView(
        {discviewtexts::fileHeading(), discviewtexts::sizeHeading(), discviewtexts::folderHeading()},
        std::move(largestRows), 1);
    // Undoes the stretch that statisticsView() gave column 0. The mode changes first, because a
    // stretched section takes its width from the header and not from setColumnWidth(); the folder
    // column gets the spare width instead.
    largest->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
    largest->setColumnWidth(0, 260);
    largest->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_tables->addTab(extensions, discviewtexts::byExtensionTab());
    m_tables->addTab(folders, discviewtexts::byFolderTab());
    m_tables->addTab(largest, discviewtexts::largestTab());
}

TreemapView::TreemapView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Treemap"));
    // Without tracking, moves would arrive only while a button is held, and nothing would be
    // marked on hover.
    setMouseTracking(true);
    // Qt no longer clears the background, so paintEvent() has to cover the whole exposed area,
    // also when there is no image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 150);
    // Starting a running timer begins its wait anew, so dragging the window's edge lays the
    // treemap out once, 80 ms after the last step.
    m_relayOut.setSingleShot(true);
    m_relayOut.setInterval(80);
    connect(&m_relayOut, &QTimer::timeout, this, &TreemapView::relayOut);
}

void TreemapView::setTree(std::shared_ptr<const FolderTree> tree)
{
    m_tree = std::move(tree);
    m_folder = m_tree && !m_tree->nodes().empty() ? m_tree->root() : 0;
    relayOut();
    // Sent even when the folder number is the same as before, since it now belongs to another
    // tree. showFolder() would stay silent in that case.
    emit folderShown(m_folder);
}

void TreemapView::showFolder(std::uint32_t folder)
{
    // A number beyond the tree is ignored, and so is the folder already shown, which saves a
    // needless layout.
    if (!m_tree || folder >= m_tree->nodes().size() || folder == m_folder)
        return;
    m_folder = folder;
    relayOut();
    emit folderShown(m_folder);
}

bool TreemapView::canGoUp() const { return m_tree && !m_tree->nodes().empty() && m_folder != m_tree->root(); }

void TreemapView::up()
{
    if (canGoUp())
        showFolder(m_tree->node(m_folder).parent);
}

void TreemapView::relayOut()
{
    // The hovered index points into the old layout's rects, so it is dropped before that layout is
    // replaced. The empty text tells listeners that nothing is marked.
    if (m_hovered) {
        m_hovered.reset();
        emit hovered({});
    }
    if (!m_tree || m_tree->nodes().empty()) {
        m_picture = {};
        m_image = QImage();
    } else {
        m_picture = treemapPicture(*m_tree, m_folder, width(), height());
        m_image = treemapImage(m_picture);
    }
    update();
}

void TreemapView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (m_image.isNull()) {
        painter.fillRect(event->rect(), Qt::white);
        return;
    }
    // Between a resize and the delayed layout the old image is stretched over the widget. The mark
    // is left out meanwhile, as its rect is in the old image's coordinates.
    if (m_image.size() == size())
        painter.drawImage(event->rect(), m_image, event->rect());
    else
        painter.drawImage(rect(), m_image);
    if (m_hovered && m_image.size() == size())
        paintTreemapMark(painter, m_picture.layout.rects[*m_hovered]);
}

void TreemapView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_hovered.reset();
    m_relayOut.start();
}

QRect TreemapView::markRect(std::size_t rect) const
{
    const PixelRect p = pixelRect(m_picture.layout.rects[rect]);
    // x1 and y1 lie just past the last pixel, so the plain difference is the size: from 10 to 25
    // is 15 wide.
    return QRect(p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0);
}

void TreemapView::setHovered(std::optional<std::size_t> rect)
{
    if (rect == m_hovered)
        return;
    // The old place is repainted to wipe the mark and the new one to draw it. update() only
    // schedules the painting, so both are drawn with the new m_hovered.
    if (m_hovered)
        update(markRect(*m_hovered));
    m_hovered = rect;
    if (m_hovered)
        update(markRect(*m_hovered));
    emit hovered(m_hovered ? treemapItemText(*m_tree, m_picture.layout.rects[*m_hovered]) : QString());
}

void TreemapView::mouseMoveEvent(QMouseEvent *event)
{
    // While the image has another size than the widget, a position would be looked up in a layout
    // that does not match what is on screen.
    if (!m_tree || m_image.size() != size())
        return;
    const QPointF at = event->position();
    setHovered(treemapHit(m_picture.layout, at.x(), at.y()));
}

void TreemapView::mousePressEvent(QMouseEvent *event)
{
    if (!m_tree || m_image.size() != size())
        return;
    if (event->button() == Qt::RightButton) {
        up();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF at = event->position();
    const std::optional<std::size_t> hit = treemapHit(m_picture.layout, at.x(), at.y());
    if (!hit)
        return;
    // A click on a file zooms into the folder that holds it.
    const TreemapRect &rect = m_picture.layout.rects[*hit];
    // `item` is a folder's number when `folder` is set and a record's number otherwise. A file
    // lying directly in the folder shown leads back to that folder, which showFolder() ignores.
    showFolder(rect.folder ? rect.item : m_tree->folderOf(rect.item));
}

void TreemapView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // No more moves arrive once the mouse is outside, so without this the last mark would stay.
    setHovered(std::nullopt);
}

OverviewWindow::OverviewWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Overview"));
    setWindowTitle(discviewtexts::overviewTitle());
    m_tabs = new QTabWidget(this);
    // Made without a parent; addTab() below takes ownership, as it does for the treemap's page.
    m_statistics = new StatisticsPane;
    auto *page = new QWidget;
    m_up = new QToolButton(page);
    m_up->setObjectName(QStringLiteral("TreemapUp"));
    m_up->setText(discviewtexts::upButton());
    m_up->setToolTip(discviewtexts::upTip());
    m_folder = new QLabel(page);
    m_folder->setObjectName(QStringLiteral("TreemapFolder"));
    m_treemap = new TreemapView(page);
    m_hover = new QLabel(page);
    m_hover->setObjectName(QStringLiteral("TreemapHover"));
    m_hover->setText(discviewtexts::treemapHint());
    auto *bar = new QHBoxLayout;
    bar->addWidget(m_up);
    bar->addWidget(m_folder, 1);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(bar);
    layout->addWidget(m_treemap, 1);
    layout->addWidget(m_hover);
    // Added first, so the treemap is the tab that is open at the start.
    m_tabs->addTab(page, discviewtexts::treemapTab());
    m_tabs->addTab(m_statistics, discviewtexts::statisticsTab());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->addWidget(m_tabs);
    connect(m_up, &QToolButton::clicked, m_treemap, &TreemapView::up);
    connect(m_treemap, &TreemapView::folderShown, this, &OverviewWindow::folderShown);
    connect(m_treemap, &TreemapView::hovered, this, [this](const QString &text) {
        // An empty text means that nothing is marked, and the hint comes back instead of a blank
        // label.
        m_hover->setText(text.isEmpty() ? discviewtexts::treemapHint() : text);
    });
    resize(1100, 760);
}

void OverviewWindow::setTree(std::shared_ptr<const FolderTree> tree)
{
    // Has to be set before the treemap gets the tree: TreemapView::setTree() emits folderShown at
    // once, and folderShown() looks its number up in m_tree.
    m_tree = tree;
    m_statistics->setTree(tree);
    m_treemap->setTree(std::move(tree));
}

void OverviewWindow::folderShown(std::uint32_t folder)
{
    m_up->setEnabled(m_treemap->canGoUp());
    // Without nodes the treemap reports folder 0, which must not be looked up; the heading is
    // emptied instead.
    if (!m_tree || m_tree->nodes().empty()) {
        m_folder->clear();
        return;
    }
    const FolderTree::Node &node = m_tree->node(folder);
    m_folder->setText((node.path.empty() ? discviewtexts::wholeList() : utf8(node.path)) + QStringLiteral("　")
                      + windowSize(node.bytes, node.approximate == 0));
}

} // namespace zorvik
