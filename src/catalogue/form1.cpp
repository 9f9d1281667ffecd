#include "catalogue/form1.h"

#include "catalogue/filelist.h"
#include "catalogue/folderlist.h"
#include "catalogue/form1texts.h"
#include "catalogue/growinglayout.h"
#include "platform/ui/qtdialogs.h"
#include "platform/twips.h"
#include "tools/convertoldlist.h"
#include "tools/mergelists.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolButton>

#include <limits>

namespace zorvik {

namespace {

/// The client area, status bar included, and the two status panels, in twips.
constexpr int clientWidth = 7305;
constexpr int clientHeight = 5235;
constexpr int statusBarTop = 4980;
constexpr int statusBarHeight = 255;
constexpr int panel1Width = 2001;
constexpr int panel2Width = 2401;

template <typename Widget>
Widget *place(Widget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(Form1::px(left), Form1::px(top), Form1::px(width), Form1::px(height));
    return widget;
}

/// The classic UI font has narrower kana and Latin letters than today's CJK
/// fonts; the two longest captions get the pixel back between their letters
/// so they fit the places they were drawn for.
template <typename Widget>
Widget *tightened(Widget *widget)
{
    QFont narrower = widget->font();
    narrower.setLetterSpacing(QFont::AbsoluteSpacing, -1);
    widget->setFont(narrower);
    return widget;
}

/// A sunken panel at least `widthTwips` wide, and wide enough for `longest`.
QLabel *statusPanelLabel(QWidget *parent, int widthTwips, const QString &longest)
{
    auto *label = new QLabel(parent);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setContentsMargins(2, 0, 2, 0);
    const QMargins room = label->contentsMargins();
    const int needed = label->fontMetrics().horizontalAdvance(longest) + room.left() + room.right()
                       + 2 * label->frameWidth() + 2 * label->margin();
    label->setFixedWidth(std::max(Form1::px(widthTwips), needed));
    return label;
}

} // namespace

QIcon zorvikIcon()
{
    QIcon icon(QStringLiteral(":/icons/zorvik.png"));
    icon.addFile(QStringLiteral(":/icons/zorvik.svg"));
    return icon;
}

int Form1::px(int twips)
{
    return pixelsFromTwips(twips);
}

Form1::Form1(Dialogs &dialogs, WorkRunner &runner, PlatformServices &services, QWidget *parent)
    : QMainWindow(parent), m_dialogs(dialogs), m_runner(runner), m_services(services),
      m_openDocument(&openWithAssociatedProgram)
{
    setWindowTitle(common_text::windowTitle());
    setWindowIcon(zorvikIcon());

    // The layout was drawn for a 12-pixel Japanese UI font; a larger default would clip the captions.
    QFont uiFont = font();
    uiFont.setFamilies({QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAGothic"), uiFont.family()});
    uiFont.setPixelSize(12);
    setFont(uiFont);

    buildControls();
    buildMenus();
    buildStatusBar();
    buildShortcuts();

    // The designed layout is the start and least size; a larger window grows the two lists.
    const QSize designed(px(clientWidth), menuBar()->sizeHint().height() + px(clientHeight));
    setMinimumSize(designed);
    resize(designed);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));

    load();
}

Form1::~Form1() = default;

void Form1::buildControls()
{
    auto *client = new QWidget(this);
    client->resize(px(clientWidth), px(statusBarTop));
    client->setMinimumSize(px(clientWidth), px(statusBarTop));
    client->installEventFilter(this);
    setCentralWidget(client);

    m_drive1 = place(new QComboBox(client), 120, 120, 2295, 300);
    m_drive1->setObjectName(QStringLiteral("Drive1"));
    m_dir1 = place(new FolderList(client), 120, 540, 2295, 3240);
    m_dir1->setObjectName(QStringLiteral("Dir1"));
    m_file1 = place(new FileList(client), 2520, 120, 4695, 3690);
    m_file1->setObjectName(QStringLiteral("File1"));

    m_frame1 = place(new QFrame(client), 120, 3840, 7095, 1095);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    place(new QLabel(form1_text::extensionOptions(), m_frame1), 120, 120, 1575, 255)
        ->setObjectName(QStringLiteral("Label3"));
    tightened(place(new QLabel(form1_text::filterLabel(), m_frame1), 120, 400, 855, 255))
        ->setObjectName(QStringLiteral("Label2_0"));
    place(new QLabel(form1_text::outputLabel(), m_frame1), 120, 750, 495, 255)
        ->setObjectName(QStringLiteral("Label2_1"));
    m_check2 = place(new QCheckBox(form1_text::zipCheckBox(), m_frame1), 2400, 240, 3735, 255);
    m_check2->setObjectName(QStringLiteral("Check2"));
    m_check1 = place(new QCheckBox(form1_text::crcCheckBox(), m_frame1), 2400, 480, 1815, 255);
    m_check1->setObjectName(QStringLiteral("Check1"));
    // Beside Check1, up to the button: the one free place in the frame.
    m_check3 = tightened(place(new QCheckBox(form1_text::includeSubfolders(), m_frame1), 4260, 480, 1860, 255));
    m_check3->setObjectName(QStringLiteral("Check3"));
    place(new QLabel(form1_text::mayTakeTime(), m_frame1), 2640, 795, 2775, 255)
        ->setObjectName(QStringLiteral("Label1"));

    // These two stand on the window, over the frame.
    m_text1 = place(new QLineEdit(client), 1080, 4200, 615, 270);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->installEventFilter(this);
    m_combo1 = place(new QComboBox(client), 1080, 4560, 1335, 300);
    m_combo1->setObjectName(QStringLiteral("Combo1"));
    m_combo1->setEditable(true);
    m_combo1->setInsertPolicy(QComboBox::NoInsert);

    m_command1 = place(new QToolButton(client), 6240, 4030, 855, 780);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setText(form1_text::writeOutButton());
    m_command1->setToolTip(form1_text::writeOutTip());
    m_command1->setIcon(QIcon(QStringLiteral(":/icons/write.png")));
    m_command1->setIconSize(QSize(24, 24));
    m_command1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_command1->setAutoFillBackground(true);

    // Beyond the designed size the folder list takes a third of the extra width, the file list the rest;
    // both take the extra height, and the options' box with what stands on it moves down below them.
    m_growing = std::make_unique<GrowingLayout>(client->size());
    using F = GrowingLayout::Follow;
    m_growing->add(m_drive1, F{0, 0, 1.0 / 3, 0});
    m_growing->add(m_dir1, F{0, 0, 1.0 / 3, 1});
    m_growing->add(m_file1, F{1.0 / 3, 0, 2.0 / 3, 1});
    m_growing->add(m_frame1, F{0, 1, 1, 0});
    m_growing->add(m_text1, F{0, 1, 0, 0});
    m_growing->add(m_combo1, F{0, 1, 0, 0});
    m_growing->add(m_command1, F{1, 1, 0, 0});

    connect(m_drive1, &QComboBox::currentIndexChanged, this, &Form1::onDriveChange);
    connect(m_dir1, &FolderList::pathChanged, this, &Form1::onFolderChange);
    connect(m_file1, &FileList::userSelected, this, &Form1::onFileClick);
    connect(m_file1, &FileList::userOpened, this, &Form1::onFileDoubleClick);
    connect(m_command1, &QToolButton::clicked, this, &Form1::writeOutFromButton);
}

void Form1::buildMenus()
{
    QMenu *file = menuBar()->addMenu(form1_text::fileMenu());
    file->menuAction()->setObjectName(QStringLiteral("f0100"));
    auto entry = [file](const char *name, const QString &caption) {
        QAction *action = file->addAction(caption);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    connect(entry("f0101", form1_text::writeOutEntry()), &QAction::triggered, this, &Form1::writeOutFromMenu);
    connect(entry("f0102", form1_text::mergeEntry()), &QAction::triggered, this, &Form1::mergeLists);
    file->addSeparator()->setObjectName(QStringLiteral("f0103"));
    connect(entry("f0104", form1_text::convert108Entry()), &QAction::triggered, this,
            [this] { convertOldList(oldLayout108Fields); });
    connect(entry("f0105", form1_text::convert110Entry()), &QAction::triggered, this,
            [this] { convertOldList(oldLayout110Fields); });
    file->addSeparator()->setObjectName(QStringLiteral("f0106"));
    connect(entry("f0107", form1_text::endEntry()), &QAction::triggered, this, &Form1::endRequested);

    QAction *view = menuBar()->addAction(form1_text::viewEntry());
    view->setObjectName(QStringLiteral("f0200"));
    connect(view, &QAction::triggered, this, &Form1::viewRequested);
}

void Form1::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    bar->setFixedHeight(px(statusBarHeight));
    bar->setContentsMargins(0, 0, 0, 0);
    m_panel1 = statusPanelLabel(bar, panel1Width, countText(std::numeric_limits<int>::max()));
    m_panel2 = statusPanelLabel(bar, panel2Width, form1_text::roundedBytes());
    m_panel2->setText(form1_text::roundedBytes());
    bar->addWidget(m_panel1);
    bar->addWidget(m_panel2);
}

void Form1::buildShortcuts()
{
    // F10 opens the first menu, as on the desktops this window's users come from.
    auto *menuKey = new QAction(this);
    menuKey->setObjectName(QStringLiteral("menuKey"));
    menuKey->setShortcut(QKeySequence(Qt::Key_F10));
    addAction(menuKey);
    connect(menuKey, &QAction::triggered, this, &Form1::openFirstMenu);

    // A window action rather than the button's own shortcut, which would click it only after an animation.
    auto *writeKey = new QAction(this);
    writeKey->setObjectName(QStringLiteral("writeKey"));
    writeKey->setShortcut(QKeySequence(Qt::ALT | Qt::Key_W));
    addAction(writeKey);
    connect(writeKey, &QAction::triggered, this, &Form1::writeOutFromButton);

    auto *refresh = new QAction(this);
    refresh->setObjectName(QStringLiteral("refresh"));
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    addAction(refresh);
    connect(refresh, &QAction::triggered, this, &Form1::refresh);
}

void Form1::openFirstMenu()
{
    const QList<QAction *> entries = menuBar()->actions();
    if (!entries.isEmpty())
        menuBar()->setActiveAction(entries.constFirst());
}

void Form1::refresh()
{
    fillDrives();
    // The folder may have gone meanwhile: the nearest one above it that can be read takes its place.
    enterNearestReadable(m_dir1->path());
    const QStringList before = m_file1->entries();
    (void)m_file1->setFolder(m_dir1->path());
    // A choice by position means another file once the entries changed.
    if (m_file1->entries() != before)
        m_oneFileChosen = false;
    if (!m_panel1->text().isEmpty())
        showObjectCount();
    showDriveOf(m_dir1->path());
}

void Form1::fillDrives()
{
    const QSignalBlocker quiet(m_drive1);
    m_drive1->clear();
    for (const MountEntry &volume : mountedVolumes())
        m_drive1->addItem(volume.mountPoint, volume.mountPoint);
}

void Form1::enterNearestReadable(QString folder)
{
    while (!m_dir1->setPath(folder.isEmpty() ? QStringLiteral("/") : folder)) {
        if (folder.isEmpty() || folder == QLatin1String("/"))
            break;
        folder = QFileInfo(folder).path();
    }
}

void Form1::load()
{
    m_combo1->addItem(catalogue_text::noNameExtension());
    m_combo1->addItem(catalogue_text::withNameExtension());
    m_combo1->setCurrentIndex(m_combo1->findText(catalogue_text::withNameExtension()));

    fillDrives();
    // The lists start at the process's current folder; that is no change of
    // folder. One that cannot be read (removed, no permission) gives way to
    // the nearest folder above it that can, so the lists never start empty.
    {
        const QSignalBlocker quiet(m_dir1);
        enterNearestReadable(QDir::currentPath());
    }
    (void)m_file1->setFolder(m_dir1->path());
    showDriveOf(m_dir1->path());
}

QAction *Form1::menuEntry(const QString &name) const
{
    return findChild<QAction *>(name);
}

CatalogueRequest Form1::catalogueRequest() const
{
    CatalogueRequest request;
    request.folder = m_dir1->path();
    request.fileFolder = m_file1->folder();
    request.entries = m_file1->names();
    request.unnamableEntries = m_file1->unnamableEntries();
    request.oneFileChosen = m_oneFileChosen;
    request.chosenFileIndex = m_chosenFileIndex;
    request.crcOutput = m_check1->isChecked();
    request.archiveCheck = m_check2->isChecked();
    request.keepExtensions = keepsExtensions(m_combo1->currentText());
    request.includeSubfolders = m_check3->isChecked();
    request.pattern = m_file1->pattern();
    return request;
}

void Form1::onDriveChange(int index)
{
    if (index < 0)
        return;
    // A mount point that cannot be read is a drive that is not ready; the lists keep their folder.
    if (!m_dir1->setPath(m_drive1->itemData(index).toString()))
        m_dialogs.message(form1_text::driveNotReady(), common_text::errorTitle());
}

void Form1::onFolderChange()
{
    (void)m_file1->setFolder(m_dir1->path());
    m_oneFileChosen = false;
    showObjectCount();
    showDriveOf(m_dir1->path());
}

void Form1::onFileClick(int index)
{
    m_chosenFileIndex = index;
    m_oneFileChosen = true;
}

void Form1::onFileDoubleClick(int index)
{
    if (index < 0 || index >= m_file1->count())
        return;
    m_openDocument(joinPath(m_dir1->path(), m_file1->entries().at(index)));
}

void Form1::onFilterKey(bool isEnter)
{
    if (isEnter) {
        // "*.zip" and ".zip" name the extension as "zip" does.
        QString typed = m_text1->text();
        if (typed.startsWith(QLatin1String("*.")))
            typed.remove(0, 2);
        else if (typed.startsWith(QLatin1Char('.')))
            typed.remove(0, 1);
        m_file1->setPattern(typed.isEmpty() ? QStringLiteral("*.*") : QStringLiteral("*.") + typed);
    }
    showObjectCount();
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == centralWidget() && event->type() == QEvent::Resize && m_growing)
        m_growing->apply(centralWidget()->size());
    if (watched == m_text1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        onFilterKey(key == Qt::Key_Return || key == Qt::Key_Enter);
    }
    return QMainWindow::eventFilter(watched, event); // the key goes on to the text box
}

void Form1::writeOutFromButton()
{
    writeOut(true);
}

void Form1::writeOutFromMenu()
{
    writeOut(false);
}

void Form1::writeOut(bool paintButton)
{
    const QColor face = palette().color(QPalette::Button);
    if (paintButton)
        paintCommand1(QColor(0xFF, 0x00, 0x00));
    const CatalogueOutcome outcome = WriteCatalogue(catalogueRequest(), m_dialogs, m_runner, m_services,
                                                    [this](int index) { m_file1->selectQuietly(index); });
    if (outcome.clearOneFileChoice)
        m_oneFileChosen = false;
    if (paintButton)
        paintCommand1(face);
}

void Form1::mergeLists()
{
    // The file list shows the merged folder afterwards; the folder list, the
    // pattern box and the count stay as they were, and no choice is made.
    MergeRequest request;
    request.showFolderFiles = [this](const QString &folder, const QString &pattern) -> Result<QStringList> {
        m_file1->setPattern(pattern);
        if (Status shown = m_file1->setFolder(folder); !shown)
            return shown.failure();
        m_file1->selectQuietly(0);
        return m_file1->entries();
    };
    request.selectEntry = [this](int index) { m_file1->selectQuietly(index); };
    (void)MergeLists(request, m_dialogs, m_runner);
}

void Form1::convertOldList(int fieldCount)
{
    (void)ConvertOldList(ConvertRequest{fieldCount}, m_dialogs, m_runner);
}

void Form1::paintCommand1(const QColor &colour)
{
    QPalette palette = m_command1->palette();
    palette.setColor(QPalette::Button, colour);
    m_command1->setPalette(palette);
    m_command1->repaint();
}

void Form1::showObjectCount()
{
    m_panel1->setText(countText(m_file1->count()));
}

void Form1::showDriveOf(const QString &folder)
{
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < m_drive1->count(); ++i) {
        const QString mount = m_drive1->itemData(i).toString();
        const bool holds = mount == QLatin1String("/") || folder == mount
                           || folder.startsWith(mount + QLatin1Char('/'));
        if (holds && mount.size() > bestLength) {
            best = i;
            bestLength = mount.size();
        }
    }
    const QSignalBlocker quiet(m_drive1);
    m_drive1->setCurrentIndex(best);
}

} // namespace zorvik
