#include "catalogue/form1.h"

#include "catalogue/filelist.h"
#include "catalogue/folderlist.h"
#include "platform/ui/qtdialogs.h"
#include "platform/twips.h"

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
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolButton>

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

QLabel *statusPanelLabel(QWidget *parent, int widthTwips)
{
    auto *label = new QLabel(parent);
    label->setFixedWidth(Form1::px(widthTwips));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setContentsMargins(2, 0, 2, 0);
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
    setWindowTitle(QStringLiteral("ZorvikVer1.12"));
    setWindowIcon(zorvikIcon());
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);

    // The layout was drawn for a 12-pixel Japanese UI font; a larger default would clip the captions.
    QFont uiFont = font();
    uiFont.setFamilies({QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAGothic"), uiFont.family()});
    uiFont.setPixelSize(12);
    setFont(uiFont);

    buildControls();
    buildMenus();
    buildStatusBar();

    // Every change of size by the user is undone: the window keeps its one size.
    setFixedSize(px(clientWidth), menuBar()->sizeHint().height() + px(clientHeight));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));

    load();
}

Form1::~Form1() = default;

void Form1::buildControls()
{
    auto *client = new QWidget(this);
    client->setFixedSize(px(clientWidth), px(statusBarTop));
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
    place(new QLabel(QStringLiteral("拡張子オプション"), m_frame1), 120, 120, 1575, 255)
        ->setObjectName(QStringLiteral("Label3"));
    tightened(place(new QLabel(QStringLiteral("フィルター"), m_frame1), 120, 400, 855, 255))
        ->setObjectName(QStringLiteral("Label2_0"));
    place(new QLabel(QStringLiteral("出力"), m_frame1), 120, 750, 495, 255)
        ->setObjectName(QStringLiteral("Label2_1"));
    m_check2 = tightened(place(new QCheckBox(QStringLiteral("ZIPの破損チェックをする　※要UNZIP32.DLL"), m_frame1),
                               2400, 240, 3735, 255));
    m_check2->setObjectName(QStringLiteral("Check2"));
    m_check1 = place(new QCheckBox(QStringLiteral("CRC16出力する　"), m_frame1), 2400, 480, 1815, 255);
    m_check1->setObjectName(QStringLiteral("Check1"));
    // Beside Check1, up to the button: the one free place in the frame.
    m_check3 = tightened(place(new QCheckBox(catalogue_text::includeSubfolders(), m_frame1), 4260, 480, 1860, 255));
    m_check3->setObjectName(QStringLiteral("Check3"));
    place(new QLabel(QStringLiteral("（時間が掛かる場合があります）"), m_frame1), 2640, 795, 2775, 255)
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
    m_command1->setText(QStringLiteral("書き出し"));
    m_command1->setIcon(QIcon(QStringLiteral(":/icons/write.png")));
    m_command1->setIconSize(QSize(24, 24));
    m_command1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_command1->setAutoFillBackground(true);

    connect(m_drive1, &QComboBox::currentIndexChanged, this, &Form1::onDriveChange);
    connect(m_dir1, &FolderList::pathChanged, this, &Form1::onFolderChange);
    connect(m_file1, &FileList::userSelected, this, &Form1::onFileClick);
    connect(m_file1, &FileList::userOpened, this, &Form1::onFileDoubleClick);
    connect(m_command1, &QToolButton::clicked, this, [this] { writeOut(true); });
}

void Form1::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("ファイル"));
    file->menuAction()->setObjectName(QStringLiteral("f0100"));
    auto entry = [file](const char *name, const QString &caption) {
        QAction *action = file->addAction(caption);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    connect(entry("f0101", QStringLiteral("CSVで出力")), &QAction::triggered, this, [this] { writeOut(false); });
    // The merge and the two conversions get their tools in a later step; until then they do nothing.
    entry("f0102", QStringLiteral("CSVを結合"));
    file->addSeparator()->setObjectName(QStringLiteral("f0103"));
    entry("f0104", QStringLiteral("1.08から1.09にコンバート"));
    entry("f0105", QStringLiteral("1.10から1.11にコンバート"));
    file->addSeparator()->setObjectName(QStringLiteral("f0106"));
    connect(entry("f0107", QStringLiteral("終了")), &QAction::triggered, this, &Form1::endRequested);

    QAction *view = menuBar()->addAction(QStringLiteral("VIEW"));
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
    m_panel1 = statusPanelLabel(bar, panel1Width);
    m_panel2 = statusPanelLabel(bar, panel2Width);
    m_panel2->setText(QStringLiteral("バイト表示は四捨五入です。"));
    bar->addWidget(m_panel1);
    bar->addWidget(m_panel2);
}

void Form1::load()
{
    m_combo1->addItem(catalogue_text::noNameExtension());
    m_combo1->addItem(catalogue_text::withNameExtension());
    m_combo1->setCurrentIndex(m_combo1->findText(catalogue_text::withNameExtension()));

    {
        const QSignalBlocker quiet(m_drive1);
        for (const MountEntry &volume : mountedVolumes())
            m_drive1->addItem(volume.mountPoint, volume.mountPoint);
    }
    // The lists start at the process's current folder; that is no change of
    // folder. One that cannot be read (removed, no permission) gives way to
    // the nearest folder above it that can, so the lists never start empty.
    {
        const QSignalBlocker quiet(m_dir1);
        QString start = QDir::currentPath();
        while (!m_dir1->setPath(start.isEmpty() ? QStringLiteral("/") : start)) {
            if (start.isEmpty() || start == QLatin1String("/"))
                break;
            start = QFileInfo(start).path();
        }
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
    request.nameOutput = m_combo1->currentText();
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
        m_dialogs.message(QStringLiteral("ディバイスが用意されていません"), catalogue_text::errorTitle());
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
        const QString typed = m_text1->text();
        m_file1->setPattern(typed.isEmpty() ? QStringLiteral("*.*") : QStringLiteral("*.") + typed);
    }
    showObjectCount();
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        onFilterKey(key == Qt::Key_Return || key == Qt::Key_Enter);
    }
    return QMainWindow::eventFilter(watched, event); // the key goes on to the text box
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
