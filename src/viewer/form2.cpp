#include "viewer/form2.h"

#include "viewer/columnfitter.h"
#include "viewer/comparelists.h"
#include "viewer/copiesview.h"
#include "viewer/discviews.h"
#include "viewer/form2opening.h"
#include "viewer/gridactions.h"
#include "platform/ui/guiworkrunner.h"
#include "viewer/loadlist.h"
#include "viewer/onlyin.h"
#include "platform/ui/qtdialogs.h"
#include "viewer/renamefromcomparison.h"
#include "viewer/renamepreviewdialog.h"
#include "viewer/renameselectedfile.h"
#include "viewer/searchalllists.h"
#include "viewer/searchlist.h"
#include "viewer/updateloaded.h"
#include "viewer/verifyloaded.h"
#include "viewer/viewertexts.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QThread>
#include <QToolButton>

#include <climits>
#include <functional>

/// The icons live in a static library, so its resources are registered by hand.
static void initViewerResources() { Q_INIT_RESOURCE(viewer); }

namespace zorvik {

namespace {

int px(double twips) { return pixelsFromTwips(twips); }

QRect twipsRect(int left, int top, int width, int height) { return QRect(px(left), px(top), px(width), px(height)); }

/// Designed client size, and what the resize rule adds to it for the outer
/// size: the frame the layout was drawn for, so the grid ends just above the
/// status bar whatever frame the window manager draws.
constexpr int clientWidthTwips = 12225;
constexpr int clientHeightTwips = 5670;
constexpr int frameWidthTwips = 190;
constexpr int frameHeightTwips = 520;
constexpr int statusBarHeightTwips = 255;

/// Draws cells without the focus rectangle around the current one.
class NoFocusDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem plain(option);
        plain.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, plain, index);
    }
};

/// The grid's view. A move of the current cell by the keyboard counts as a
/// click on the cell it reaches, so the copy and rename buttons work on the
/// cell the user sees highlighted, however it was reached.
class GridView final : public QTableView {
public:
    using QTableView::QTableView;
    std::function<void(const QModelIndex &)> movedByKeyboard;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const QPersistentModelIndex before(currentIndex());
        QTableView::keyPressEvent(event);
        const QModelIndex now = currentIndex();
        if (now.isValid() && now != before && movedByKeyboard)
            movedByKeyboard(now);
    }
};

} // namespace

Form2::Form2(ViewerSeams seams, QWidget *parent)
    : QWidget(parent)
    , m_ownDialogs(seams.dialogs ? nullptr : std::make_unique<QtDialogs>(this))
    , m_ownRunner(seams.runner ? nullptr : std::make_unique<GuiWorkRunner>(this))
    , m_ownPreview(seams.preview ? nullptr : std::make_unique<RenamePreviewDialog>(this))
    , m_dialogs(seams.dialogs ? *seams.dialogs : *m_ownDialogs)
    , m_runner(seams.runner ? *seams.runner : *m_ownRunner)
    , m_services(seams.services ? *seams.services : systemServices())
    , m_preview(seams.preview ? *seams.preview : *m_ownPreview)
{
    build();
}

Form2::~Form2() = default;

ViewerContext Form2::context() { return {m_dialogs, m_runner, m_services, m_state, *m_grid, *this}; }

QToolButton *Form2::addButton(const char *name, int left, const char *icon)
{
    auto *button = new QToolButton(m_frame);
    button->setObjectName(QLatin1String(name));
    const QString base = QStringLiteral(":/icons/viewer/") + QLatin1String(icon);
    QIcon picture(base + QStringLiteral(".png"));
    button->setIcon(picture);
    button->setIconSize(QSize(32, 32));
    button->setGeometry(twipsRect(left, 160, 615, 615));
    return button;
}

void Form2::buildCompareMenu()
{
    QMenu *menu = menus()->addMenu(viewertexts::compareMenu());
    menu->setObjectName(QStringLiteral("CompareMenu"));
    m_onlyInBase = menu->addAction(viewertexts::onlyInBaseItem());
    m_onlyInBase->setObjectName(QStringLiteral("OnlyInBase"));
    m_onlyInOther = menu->addAction(viewertexts::onlyInOtherItem());
    m_onlyInOther->setObjectName(QStringLiteral("OnlyInOther"));
    QAction *copies = menu->addAction(viewertexts::copiesItem());
    copies->setObjectName(QStringLiteral("CopiesAcrossLists"));
    connect(copies, &QAction::triggered, this, [this] {
        ViewerContext c = context();
        if (ShowCopies(c)) {
            applyResizeRule();
            m_command9->setEnabled(false);
        }
    });
    menu->addSeparator();
    m_undoRename = menu->addAction(viewertexts::undoRenameItem());
    m_undoRename->setObjectName(QStringLiteral("UndoRename"));
    for (const auto &[action, side] : {std::pair{m_onlyInBase, OnlyIn::Base}, {m_onlyInOther, OnlyIn::Other}}) {
        connect(action, &QAction::triggered, this, [this, side = side] {
            ViewerContext c = context();
            ShowOnlyIn(c, side);
            // The list layout's widths are back; the window's width still rules columns 2 and 4.
            applyResizeRule();
            m_command9->setEnabled(false);
        });
    }
    connect(m_undoRename, &QAction::triggered, this, [this] {
        ViewerContext c = context();
        UndoRenames(c, m_preview);
    });
}

void Form2::setComparedViewsEnabled(bool enabled)
{
    m_onlyInBase->setEnabled(enabled);
    m_onlyInOther->setEnabled(enabled);
}

void Form2::build()
{
    initViewerResources();
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(common_text::windowTitle());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("Client"));
    buildFileMenu();
    buildSearchMenu();
    buildCompareMenu();
    layOutClient();
    resize(px(clientWidthTwips), px(clientHeightTwips) + m_client->y());
    layOutClient();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect r(QPoint(), size());
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }

    m_grid = new GridModel(this);

    buildToolbar();
    buildGrid();
    buildStatusBar();
    connectToolbar();
    connectGrid();
    buildDiscViews();
    buildFilterBox();
    buildShortcuts();

    windowLoad();
}

void Form2::buildDiscViews()
{
    m_discViews = new DiscViews(m_client, [this] { return context(); }, this);
    m_discViews->addMenu(menus());
    connect(m_discViews, &DiscViews::layoutChanged, this, &Form2::applyResizeRule);
    connect(m_grid, &QAbstractItemModel::modelReset, m_discViews, &DiscViews::listMayHaveChanged);
}

void Form2::placeFolderTree()
{
    if (m_discViews)
        m_view->setGeometry(m_discViews->placeBeside(m_view->geometry()));
}

/// Frame1: the picture buttons, the new-name label and its text box.
void Form2::buildToolbar()
{
    m_frame = new QFrame(m_client);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    m_frame->setFrameShape(QFrame::StyledPanel);
    m_frame->setFrameShadow(QFrame::Sunken);
    m_frame->setGeometry(twipsRect(120, 120, 12015, 855));
    m_command1 = addButton("Command1", 120, "load");
    m_command2 = addButton("Command2", 840, "search");
    m_command4 = addButton("Command4", 1560, "copy");
    m_command6 = addButton("Command6", 2280, "sortup");
    m_command7 = addButton("Command7", 3000, "sortdown");
    m_command8 = addButton("Command8", 3720, "compare");
    m_command9 = addButton("Command9", 4440, "renamepairs");
    m_command3 = addButton("Command3", 5160, "back");
    m_command5 = addButton("Command5", 6240, "rename");
    // The one free place in the bar, between back and rename, is narrower than the others.
    m_command10 = addButton("Command10", 5805, "verify");
    m_command10->setGeometry(twipsRect(5805, 160, 405, 615));
    m_command10->setIconSize(QSize(24, 24));
    // The buttons show only pictures: each says what it does when the pointer rests on it.
    m_command1->setToolTip(viewertexts::loadTip());
    m_command2->setToolTip(viewertexts::searchTip());
    m_command4->setToolTip(viewertexts::copyTip());
    m_command6->setToolTip(viewertexts::ascendingTip());
    m_command7->setToolTip(viewertexts::descendingTip());
    m_command8->setToolTip(viewertexts::compareTip());
    m_command9->setToolTip(viewertexts::renamePairsTip());
    m_command3->setToolTip(viewertexts::backTip());
    m_command5->setToolTip(viewertexts::renameTip());
    m_command10->setToolTip(viewertexts::verifyTip());
    m_label1 = new QLabel(viewertexts::newNameLabel(), m_frame);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setGeometry(twipsRect(6960, 180, 4575, 255));
    // The label keeps its designed width; CJK fonts here run wider than the
    // one it was drawn for, so its font shrinks until the whole text shows.
    QFont labelFont = m_label1->font();
    while (labelFont.pointSizeF() > 6.0 && QFontMetrics(labelFont).horizontalAdvance(m_label1->text()) > m_label1->width())
        labelFont.setPointSizeF(labelFont.pointSizeF() - 0.25);
    m_label1->setFont(labelFont);
    m_text1 = new QLineEdit(m_frame);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setGeometry(twipsRect(6960, 480, 4935, 270));
    // The update has a word for a face, under the label's end, where the new name's box is shortened for it.
    m_update = new QToolButton(m_frame);
    m_update->setObjectName(QStringLiteral("UpdateButton"));
    m_update->setText(viewertexts::updateButton());
    m_update->setToolTip(viewertexts::updateTip());
    m_text1->setGeometry(twipsRect(6960, 480, 4035, 270));
    m_update->setGeometry(twipsRect(11055, 450, 900, 330));
}

void Form2::buildGrid()
{
    auto *view = new GridView(m_client);
    view->movedByKeyboard = [this](const QModelIndex &index) { gridClicked(index); };
    m_view = view;
    m_view->setObjectName(QStringLiteral("MSFlexGrid1"));
    m_view->setModel(m_grid);
    m_view->setGeometry(twipsRect(120, 1080, 12015, 4335));
    m_view->setItemDelegate(new NoFocusDelegate(m_view));
    // Several cells may be selected for Ctrl+C; a click still picks the one cell the buttons act on.
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setWordWrap(false);
    m_view->setTextElideMode(Qt::ElideNone);
    m_view->setCornerButtonEnabled(false);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setMinimumSectionSize(1);
    // The user may drag a column wider; the window still sets the widths its layouts give.
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // A click on a heading sorts on its column.
    m_view->horizontalHeader()->setSectionsClickable(true);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->horizontalHeader()->setMinimumSectionSize(1);
    m_view->horizontalHeader()->setStretchLastSection(false);
    // Written rows set the widths from what they show; the fitter stretches the last column itself.
    m_fitter = new ColumnFitter(*m_view, *m_grid, this);
}

void Form2::buildStatusBar()
{
    m_progressBar = new QProgressBar(m_client);
    m_progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar->setTextVisible(false);
    m_progressBar->setGeometry(twipsRect(7440, 4920, 2295, 255));

    m_statusBar = new QFrame(m_client);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar->setAutoFillBackground(true);
    m_panel1 = new QLabel(m_statusBar);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel2 = new QLabel(m_statusBar);
    for (QLabel *panel : {m_panel1, m_panel2}) {
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setIndent(3);
    }
}

void Form2::connectToolbar()
{
    connect(m_command1, &QToolButton::clicked, this, [this] {
        ViewerContext c = context();
        listLoaded(LoadList(c));
    });
    connect(m_command2, &QToolButton::clicked, this, [this] {
        ViewerContext c = context();
        if (SearchList(c))
            m_command9->setEnabled(false);
    });
    connect(m_command3, &QToolButton::clicked, this, [this] {
        requestMainWindow();
        close();
    });
    connect(m_command4, &QToolButton::clicked, this, [this] {
        CopySelectedCell(m_state, *m_grid, m_dialogs);
    });
    connect(m_command5, &QToolButton::clicked, this, [this] {
        ViewerContext c = context();
        RenameSelectedFile(c, m_text1->text());
    });
    connect(m_command8, &QToolButton::clicked, this, [this] {
        ViewerContext c = context();
        // The comparison's own widths stand until the window is next resized.
        setComparedViewsEnabled(false);
        if (CompareLists(c)) {
            m_command9->setEnabled(true);
            setComparedViewsEnabled(true);
        }
    });
    connect(m_command9, &QToolButton::clicked, this, [this] {
        ViewerContext c = context();
        RenameFromComparison(c, m_preview);
        // The undo file was written beside the base list: its dialog opens there.
        rememberUndoFolder(m_state.BaseListPath);
    });
    connect(m_command10, &QToolButton::clicked, this, [this] {
        ViewerContext c = context();
        // The verification's own widths stand until the window is next resized, as a comparison's do;
        // no pair rows are left to rename from.
        if (VerifyLoadedList(c))
            m_command9->setEnabled(false);
    });
    connect(m_update, &QToolButton::clicked, this, [this] {
        ViewerContext c = context();
        // Shown as a verification is: no pair rows are left to rename from.
        if (UpdateLoadedList(c))
            m_command9->setEnabled(false);
    });
    connect(m_command6, &QToolButton::clicked, this, [this] { SortOnFileNames(*m_grid, Qt::AscendingOrder); });
    connect(m_command7, &QToolButton::clicked, this, [this] { SortOnFileNames(*m_grid, Qt::DescendingOrder); });
}

/// The grid view and the grid model kept in step both ways.
void Form2::connectGrid()
{
    connect(m_view, &QTableView::clicked, this, &Form2::gridClicked);
    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            openFoundList(index.row());
    });
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { SortOnHeading(*m_grid, column); });
    connect(m_grid, &GridModel::sortChanged, this, [this](int column, Qt::SortOrder order) {
        QHeaderView *header = m_view->horizontalHeader();
        header->setSortIndicatorShown(column >= 0);
        if (column >= 0)
            header->setSortIndicator(column, order);
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (!m_syncingCurrent && current.isValid())
                    m_grid->setCurrentCell(current.row(), current.column());
            });
    connect(m_grid, &GridModel::currentCellChanged, this, [this] {
        showModelCurrentCell();
        updateOpenFoundList();
    });
    connect(m_grid, &QAbstractItemModel::modelReset, this, [this] {
        showModelCurrentCell();
        applyRowHeight();
        m_fitter->fit();
        updateOpenFoundList();
    });
    connect(m_grid, &GridModel::columnWidthChanged, this, [this](int column) { m_fitter->followModel(column); });
    connect(m_grid, &GridModel::rowHeightsChanged, this, [this] { applyRowHeight(); });
}

QMenuBar *Form2::menus()
{
    if (!m_menuBar) {
        m_menuBar = new QMenuBar(this);
        m_menuBar->setObjectName(QStringLiteral("MenuBar"));
        m_menuBar->setNativeMenuBar(false);
        layOutClient();
    }
    return m_menuBar;
}

void Form2::layOutClient()
{
    const int top = m_menuBar ? m_menuBar->sizeHint().height() : 0;
    if (m_menuBar)
        m_menuBar->setGeometry(0, 0, width(), top);
    m_client->setGeometry(0, top, width(), std::max(height() - top, 0));
}

void Form2::buildSearchMenu()
{
    QMenu *menu = menus()->addMenu(viewertexts::searchMenu());
    menu->setObjectName(QStringLiteral("SearchMenu"));
    // Each option changes how Command2 and the find match names; all off is the plain search.
    const struct {
        const char *name;
        QString text;
        bool SearchOptions::*option;
    } options[] = {
        {"IgnoreCase", viewertexts::ignoreCaseOption(), &SearchOptions::ignoreCase},
        {"IgnoreWidth", viewertexts::ignoreWidthOption(), &SearchOptions::ignoreWidth},
        {"IgnoreKana", viewertexts::ignoreKanaOption(), &SearchOptions::ignoreKana},
        {"Wildcards", viewertexts::wildcardsOption(), &SearchOptions::wildcards},
    };
    for (const auto &o : options) {
        QAction *action = menu->addAction(o.text);
        action->setObjectName(QLatin1String(o.name));
        action->setCheckable(true);
        action->setChecked(m_state.searchOptions.*o.option);
        connect(action, &QAction::toggled, this,
                [this, option = o.option](bool on) { m_state.searchOptions.*option = on; });
    }
    menu->addSeparator();
    QAction *find = menu->addAction(viewertexts::findInListsItem());
    find->setObjectName(QStringLiteral("FindInLists"));
    connect(find, &QAction::triggered, this, [this] {
        ViewerContext c = context();
        if (SearchAllLists(c)) {
            applyResizeRule();
            m_command9->setEnabled(false);
        }
    });
    m_openFoundList = menu->addAction(viewertexts::openFoundListItem());
    m_openFoundList->setObjectName(QStringLiteral("OpenFoundList"));
    m_openFoundList->setEnabled(false);
    connect(m_openFoundList, &QAction::triggered, this, [this] { openFoundList(m_grid->currentRow()); });
}

void Form2::openFoundList(int row)
{
    ViewerContext c = context();
    if (!m_grid->foundHit(row))
        return;
    const bool rowsReplaced = OpenFoundList(c, row);
    applyResizeRule();
    if (rowsReplaced)
        m_command9->setEnabled(false);
}

void Form2::updateOpenFoundList()
{
    if (m_openFoundList)
        m_openFoundList->setEnabled(m_grid->foundHit(m_grid->currentRow()).has_value());
}

void Form2::windowLoad()
{
    m_grid->setCurrentCell(headingRow, m_grid->currentColumn());
    m_grid->setLayout(listLayout());
    for (int c = 0; c < gridColumnCount; ++c)
        m_view->horizontalHeader()->resizeSection(c, px(m_grid->columnWidthTwips(c)));
    // The selection shows also while the grid has no focus.
    QPalette palette = m_view->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    m_view->setPalette(palette);
    applyRowHeight();

    m_panel2->setObjectName(QStringLiteral("Progress"));
    layOutPanels();

    m_progressBar->hide();
    m_command9->setEnabled(false);
    setComparedViewsEnabled(false);
    // Only a click on a file name with its extension qualifies Command5.
    m_command5->setEnabled(false);
    applyResizeRule();
}

void Form2::applyRowHeight()
{
    // Rows are never sized to their contents: the first row has its own height (a
    // search keeps the one a load gave it), every other row the common one.
    // The font sets the least height a row needs to stay readable.
    const int least = m_view->fontMetrics().height() + 2;
    QHeaderView *rows = m_view->verticalHeader();
    rows->setDefaultSectionSize(std::max(px(m_grid->rowHeightTwips(1)), least));
    if (m_grid->rows() > 0)
        rows->resizeSection(0, std::max(px(m_grid->rowHeightTwips(0)), least));
}

void Form2::applyResizeRule()
{
    // The designed layout stands below the menu bar: the client widget is its window.
    const float outerWidth = float(m_client->width() * twipsPerPixel + frameWidthTwips);
    const float outerHeight = float(m_client->height() * twipsPerPixel + frameHeightTwips);
    const ResizeGeometry g = resizeGeometry(outerWidth, outerHeight);
    m_view->setGeometry(px(120), px(1080), px(g.gridWidth), px(g.gridHeight));
    m_frame->setGeometry(px(120), px(120), px(g.frameWidth), px(855));
    m_grid->setColumnWidthTwips(2, g.fileNameColumnWidth);
    m_grid->setColumnWidthTwips(4, g.folderColumnWidth);
    const int statusHeight = px(statusBarHeightTwips);
    m_statusBar->setGeometry(0, m_client->height() - statusHeight, m_client->width(), statusHeight);
    if (m_progressBar->isVisible())
        placeProgressBar();
    placeFolderTree();
}

void Form2::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOutClient();
    applyResizeRule();
}

void Form2::requestMainWindow()
{
    if (m_mainWindowRequested)
        return;
    m_mainWindowRequested = true;
    emit mainWindowRequested();
}

void Form2::closeEvent(QCloseEvent *event)
{
    requestMainWindow();
    event->accept();
}

void Form2::gridClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    m_command5->setEnabled(GridClicked(m_state, *m_grid, index.row(), index.column()));
}

void Form2::showModelCurrentCell()
{
    // The grid's current cell moves without scrolling, as the grid's own would.
    m_syncingCurrent = true;
    const bool autoScroll = m_view->hasAutoScroll();
    m_view->setAutoScroll(false);
    const int row = m_grid->currentRow();
    if (row != headingRow) {
        m_view->selectionModel()->setCurrentIndex(m_grid->index(row, m_grid->currentColumn()),
                                                  QItemSelectionModel::ClearAndSelect);
    } else {
        m_view->selectionModel()->clear();
    }
    m_view->setAutoScroll(autoScroll);
    m_syncingCurrent = false;
}

void Form2::placeProgressBar()
{
    m_progressBar->setVisible(true);
    const int statusTop = m_statusBar->y();
    m_progressBar->setGeometry(m_panel2->x(), statusTop + px(35), m_panel2->width(),
                               m_statusBar->height() - px(35));
    m_progressBar->raise();
}

void Form2::setProgress(qint64 value, qint64 maximum)
{
    if (QThread::currentThread() == thread()) {
        showProgress(value, maximum);
        return;
    }
    // Nothing of this thread's goes into the posted call: the step is taken
    // from under the lock on this window's thread.
    const std::lock_guard lock(m_progressMutex);
    m_pendingProgress.value = value;
    m_pendingProgress.maximum = maximum;
    if (!m_pendingProgress.posted) {
        m_pendingProgress.posted = true;
        QMetaObject::invokeMethod(this, "showPendingProgress", Qt::QueuedConnection);
    }
}

void Form2::showPendingProgress()
{
    qint64 value = 0;
    qint64 maximum = 0;
    {
        const std::lock_guard lock(m_progressMutex);
        value = m_pendingProgress.value;
        maximum = m_pendingProgress.maximum;
        m_pendingProgress.posted = false;
    }
    showProgress(value, maximum);
}

void Form2::showProgress(qint64 value, qint64 maximum)
{
    // QProgressBar holds ints; a value past the maximum stays at the maximum.
    const qint64 scale = maximum > INT_MAX ? maximum / INT_MAX + 1 : 1;
    m_progressBar->setRange(0, int(std::max<qint64>(maximum / scale, 1)));
    m_progressBar->setValue(int(std::min(value, maximum) / scale));
}

void Form2::hideProgressBar() { m_progressBar->hide(); }

void Form2::setCountText(const QString &text)
{
    m_panel1->setText(text);
    layOutPanels();
}

void Form2::layOutPanels()
{
    // Panel 1 is 2000 twips wide, but counts are not capped at five digits,
    // and a wide CJK font clips even those: it widens to show its whole text,
    // and panel 2, with the progress bar laid over it, moves along.
    const int height = px(statusBarHeightTwips);
    const int textWidth = m_panel1->fontMetrics().horizontalAdvance(m_panel1->text()) + 2 * m_panel1->frameWidth()
        + 2 * m_panel1->indent() + 4;
    const int panel1Width = std::max(px(2000), textWidth);
    m_panel1->setGeometry(0, 0, panel1Width, height);
    m_panel2->setGeometry(panel1Width, 0, px(2500), height);
    if (m_progressBar->isVisible())
        placeProgressBar();
}

void Form2::setGridVisible(bool visible)
{
    m_view->setVisible(visible);
    if (visible && isVisible())
        m_view->setFocus();
}

void Form2::setFirstVisibleRow(int row)
{
    if (row <= 0)
        m_view->scrollToTop();
    else
        m_view->scrollTo(m_grid->index(row, 0), QAbstractItemView::PositionAtTop);
    // The widths go by the rows now on screen.
    m_fitter->fit();
}

} // namespace zorvik
