/*
 * Drives a real Form1 window with simulated clicks, keys and menu triggers and checks what a user
 * would get: captions, geometry, file lists, messages and the bytes of the written lists. The
 * fixture builds each window on scripted dialogs, an inline runner and fake services, so results
 * can be read right after the click that started the work. A test puts files in one temporary
 * folder, enters it through Dir1, queues the dialog answers, triggers the action and reads the
 * output from a second temporary folder. Answers must be queued before the trigger, because the
 * dialogs are asked during it. The cancel tests swap in the background runner, and the last test
 * uses the live services to compare the window with the command line.
 */
#include "cataloguefixture.h"
#include "clirun.h"
#include "catalogue/filelist.h"
#include "catalogue/folderlist.h"
#include "catalogue/form1.h"
#include "listfile/listrecord.h"

#include "platform/ui/guiworkrunner.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>

#include "listfile/sizetext.h"
#include "platform/crc16.h"

#include <limits>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

#include <unistd.h>

namespace zorvik::test {
namespace {

using Messages = QList<RecordedMessage>;

/// Scripted dialogs that also note Command1's colour and File1's selection
/// whenever the write-out asks or tells something.
class ColourWatchingDialogs final : public Dialogs {
public:
    // Keeps a reference to the script and forwards each call to it, so the script has to outlive
    // this object.
    explicit ColourWatchingDialogs(ScriptedDialogs &script) : m_script(script) {}
    // Called once the window exists: Form1 needs its dialogs at construction, before there is a
    // button or a list to watch. Until then both pointers are null and nothing is noted. The
    // widgets stay owned by the window.
    void watch(QToolButton *button, FileList *list)
    {
        m_button = button;
        m_list = list;
    }
    // One entry for each noted call, in the order asked. A write-out that asks for a file name and
    // then reports its end adds two; a cancelled one adds one.
    QList<QColor> colours;
    // Filled in step with the colours, so the same position in both lists belongs to the same
    // dialog.
    QList<int> selections;

    QString saveFileName(const FileDialogRequest &request) override
    {
        // Noted before the script answers, so the entry shows the window as it stands while the
        // dialog is up.
        note();
        return m_script.saveFileName(request);
    }
    // Opening a file, choosing a folder and copying text are passed on without a note; they belong
    // to the other menu entries, not to the write-out.
    QString openFileName(const FileDialogRequest &request) override { return m_script.openFileName(request); }
    QString existingFolder(const QString &caption) override { return m_script.existingFolder(caption); }
    QString inputText(const QString &prompt, const QString &title) override
    {
        note();
        return m_script.inputText(prompt, title);
    }
    MessageAnswer message(const QString &text, const QString &title, MessageButtons buttons) override
    {
        note();
        return m_script.message(text, title, buttons);
    }
    void setClipboardText(const QString &text) override { m_script.setClipboardText(text); }

private:
    // Reads the live palette and selection at the moment of the call. The tests compare these
    // snapshots because both values may have changed again by the time the write-out returns.
    void note()
    {
        if (m_button)
            colours.append(m_button->palette().color(QPalette::Button));
        if (m_list)
            selections.append(m_list->selectedIndex());
    }
    ScriptedDialogs &m_script;
    QToolButton *m_button = nullptr;
    FileList *m_list = nullptr;
};

// Gives each test a fresh window and two temporary folders: `files` for what is listed and `out`
// for what is written. They are kept apart so that a written list never turns up among the files
// being catalogued.
class Form1Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<Form1>(dialogs, runner, services);
        // The widgets to watch come from the window itself, so this has to follow its
        // construction.
        dialogs.watch(form->Command1(), form->File1());
        form->show();
    }

    // Sets the file time after writing, since writing would set it to now and the date field would
    // no longer equal fixtureDate(). The name may hold a sub-folder, as in "sub/b.txt".
    void addFile(const QString &name, const QByteArray &bytes = {})
    {
        files.write(name, bytes);
        files.touch(name, fixtureTime);
    }

    // Goes through Dir1 as the window does, so the file list, the count in panel 1 and the chosen
    // file follow. A failed ASSERT leaves this helper but not the calling test, which runs on with
    // the failure recorded.
    void enter(const QString &folder) { ASSERT_TRUE(form->Dir1()->setPath(folder).ok()); }

    /// Shortcuts reach only the active window; offscreen, activation would otherwise come later as an event.
    void activate()
    {
        QApplication::setActiveWindow(form.get());
        form->Text1()->setFocus();
    }

    // The point is in viewport coordinates, which is why the clicks are sent to the list's
    // viewport and not to the list itself.
    QPoint fileCentre(int row) const
    {
        FileList *list = form->File1();
        return list->visualRect(list->model()->index(row, 0)).center();
    }
    void clickFile(int row) { QTest::mouseClick(form->File1()->viewport(), Qt::LeftButton, {}, fileCentre(row)); }

    // Types after whatever Text1 already holds: "tx" followed by "t" gives "txt". Without the
    // final Return the pattern stays as it was, and just the count is shown.
    void typeFilter(const QString &text, bool enter)
    {
        QTest::keyClicks(form->Text1(), text);
        if (enter)
            QTest::keyClick(form->Text1(), Qt::Key_Return);
    }

    // The record expected for a file lying directly in `files`, written without a CRC: the last of
    // its six fields is empty. Files in sub-folders need a record with their own folder field.
    QByteArray line(const QString &name, const QString &size) const
    {
        return recordLine({QStringLiteral("HDD"), name, size, folderText(files.path()), fixtureDate(), QString()});
    }
    // One fixed path for the whole test, so a second write-out replaces the first list and a test
    // reads just the latest result.
    QString listPath() const { return out.file(QStringLiteral("list.CSV")); }

    /// A CRC write-out of `files` in a window of its own behind the real
    /// background runner, with cancel pressed as soon as the dialog shows.
    /// Gives the entry the window selected last, -1 when the dialog never showed.
    int writeOutPressingCancel(std::promise<void> &pressed);

    // The order of these members matters. The script comes before the dialogs that refer to it,
    // and the window comes last, so it is destroyed first, while the dialogs, runner and services
    // it was given still exist.
    ScriptedDialogs script;
    ColourWatchingDialogs dialogs{script};
    InlineWorkRunner runner;
    FakeServices services;
    TempFolder files;
    TempFolder out;
    std::unique_ptr<Form1> form;
};

TEST_F(Form1Test, StartsWithItsCaptionsAndStartValues)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("ZorvikVer1.12"));
    EXPECT_EQ(form->Combo1()->count(), 2);
    EXPECT_EQ(form->Combo1()->itemText(0), QStringLiteral("拡張子なし"));
    EXPECT_EQ(form->Combo1()->itemText(1), QStringLiteral("拡張子あり"));
    EXPECT_EQ(form->Combo1()->currentText(), QStringLiteral("拡張子あり"));
    EXPECT_TRUE(form->Combo1()->isEditable());
    // Alt and the underlined letter reach each check box; the note of a DLL this system never needs is gone.
    EXPECT_EQ(form->Check1()->text(), QStringLiteral("&CRC16出力する　"));
    EXPECT_EQ(form->Check2()->text(), QStringLiteral("&ZIPの破損チェックをする　"));
    EXPECT_FALSE(form->Check1()->isChecked());
    EXPECT_FALSE(form->Check2()->isChecked());
    EXPECT_TRUE(form->Text1()->text().isEmpty());
    EXPECT_EQ(form->Command1()->text(), QStringLiteral("書き出し"));
    EXPECT_EQ(form->Command1()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_TRUE(form->statusPanel(1)->text().isEmpty());
    EXPECT_EQ(form->statusPanel(2)->text(), QStringLiteral("バイト表示は四捨五入です。"));
    // These labels are looked up by object name, so renaming one in the window fails here with its
    // name in the message.
    for (const auto &[name, text] : {std::pair{"Label3", "拡張子オプション"}, std::pair{"Label2_0", "フィルター"},
                                     std::pair{"Label2_1", "出力"}, std::pair{"Label1", "（時間が掛かる場合があります）"}}) {
        const QLabel *label = form->findChild<QLabel *>(QLatin1String(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->text(), QString::fromUtf8(text));
    }

    // With no folder given, the window starts in the current folder of the process, and the file
    // list has to start on the same one.
    EXPECT_EQ(form->Dir1()->path(), folderText(QDir::currentPath()));
    EXPECT_EQ(form->File1()->folder(), form->Dir1()->path());
    EXPECT_EQ(form->File1()->pattern(), QStringLiteral("*.*"));
    EXPECT_FALSE(form->oneFileChosen());
    EXPECT_FALSE(form->Drive1()->currentText().isEmpty());

    // Each caption, then the key that reaches it ("(&F)": Alt+F on the bar, F in the open menu).
    const std::pair<const char *, const char *> menus[] = {
        {"f0100", "ファイル(&F)"}, {"f0101", "CSVで出力(&O)"}, {"f0102", "CSVを結合(&J)"},
        {"f0104", "1.08から1.09にコンバート(&1)"}, {"f0105", "1.10から1.11にコンバート(&2)"},
        {"f0107", "終了(&X)"}, {"f0200", "&VIEW"},
    };
    for (const auto &[name, caption] : menus) {
        const QAction *entry = form->menuEntry(QLatin1String(name));
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(entry->text(), QString::fromUtf8(caption)) << name;
    }
    EXPECT_FALSE(form->Command1()->toolTip().isEmpty());
    EXPECT_TRUE(form->menuEntry(QStringLiteral("f0103"))->isSeparator());
    EXPECT_TRUE(form->menuEntry(QStringLiteral("f0106"))->isSeparator());
    // This entry sits on the menu bar without a menu of its own, so choosing it acts at once
    // instead of opening a list of entries.
    EXPECT_EQ(form->menuEntry(QStringLiteral("f0200"))->menu(), nullptr);
    const QList<QAction *> bar = form->menuBar()->actions();
    // The size is asserted, not merely expected, because the lines below index into the list.
    ASSERT_EQ(bar.size(), 2);
    EXPECT_EQ(bar.at(0)->objectName(), QStringLiteral("f0100"));
    EXPECT_EQ(bar.at(1)->objectName(), QStringLiteral("f0200"));
}

TEST_F(Form1Test, AStartFolderThatCannotBeReadGivesWayToOneThatCan)
{
    // A process whose current folder was removed has no readable current folder at all.
    const QString before = QDir::currentPath();
    // The order is what makes the case: the process has to be standing in the folder when it is
    // removed, and the window has to be built before the process moves back out.
    const QString doomed = files.file(QStringLiteral("doomed"));
    ASSERT_TRUE(QDir().mkpath(doomed));
    ASSERT_TRUE(QDir::setCurrent(doomed));
    ASSERT_TRUE(QDir().rmdir(doomed));
    Form1 window(dialogs, runner, services);
    // The current folder belongs to the whole process, so it is put back at once; other tests read
    // it for the start folder and must not inherit a removed one.
    ASSERT_TRUE(QDir::setCurrent(before));

    // The root is the fallback, and it has to be usable: the folder list shows more than the root
    // itself, and the user sees no message about the change.
    EXPECT_EQ(window.Dir1()->path(), QStringLiteral("/"));
    EXPECT_GT(window.Dir1()->count(), 1);
    EXPECT_EQ(window.File1()->folder(), QStringLiteral("/"));
    EXPECT_TRUE(window.statusPanel(1)->text().isEmpty());
    EXPECT_TRUE(script.messages().isEmpty());
}

// Pins the layout in pixels at the designed size, then checks how a larger window shares out the
// extra room and that a smaller one is refused.
TEST_F(Form1Test, PlacesEveryControlAtFifteenTwipsAPixelAndGrowsItsLists)
{
    const struct {
        const char *name;
        QRect rect; ///< in its parent, pixels
    } places[] = {
        {"Drive1", {8, 8, 153, 20}},      {"Dir1", {8, 36, 153, 216}},     {"File1", {168, 8, 313, 246}},
        {"Frame1", {8, 256, 473, 73}},    {"Label3", {8, 8, 105, 17}},     {"Label2_0", {8, 27, 57, 17}},
        {"Label2_1", {8, 50, 33, 17}},    {"Text1", {72, 280, 41, 18}},    {"Combo1", {72, 304, 89, 20}},
        {"Check2", {160, 16, 249, 17}},   {"Check1", {160, 32, 121, 17}},  {"Label1", {176, 53, 185, 17}},
        {"Command1", {416, 269, 57, 52}},
    };
    for (const auto &place : places) {
        const QWidget *widget = form->findChild<QWidget *>(QLatin1String(place.name));
        ASSERT_NE(widget, nullptr) << place.name;
        EXPECT_EQ(widget->geometry(), place.rect) << place.name;
    }
    // Text1 and Combo1 stand on the window over the frame, not inside it.
    EXPECT_EQ(form->Text1()->parentWidget(), form->centralWidget());
    EXPECT_EQ(form->Combo1()->parentWidget(), form->centralWidget());
    EXPECT_EQ(form->Check1()->parentWidget(), form->Frame1());

    // The heights add up below: 332 for the central area and 17 for the status bar make the 349
    // that, with the menu bar, is the height of the window.
    EXPECT_EQ(form->centralWidget()->size(), QSize(487, 332));
    EXPECT_EQ(form->statusBar()->height(), 17);
    // Panel 1 holds the largest count it can show, however wide the font draws it; panel 2 its text.
    for (int number : {1, 2}) {
        // Panel 1 is still empty at this point, so its room is measured against the text for the
        // largest int instead of its own text.
        const QLabel *panel = form->statusPanel(number);
        const QString longest = number == 1 ? countText(std::numeric_limits<int>::max()) : panel->text();
        EXPECT_LE(panel->fontMetrics().horizontalAdvance(longest), panel->contentsRect().width()) << number;
    }
    EXPECT_GE(form->statusPanel(1)->width(), 133);
    EXPECT_GE(form->statusPanel(2)->width(), 160);
    EXPECT_LT(form->statusPanel(1)->x(), form->statusPanel(2)->x());
    EXPECT_LE(form->statusPanel(2)->geometry().right(), form->width());
    EXPECT_EQ(form->width(), 487);
    EXPECT_EQ(form->height(), form->menuBar()->height() + 349);

    // The designed size is the least; a larger window grows both lists and keeps the options below them.
    const QSize designed = form->size();
    EXPECT_EQ(form->minimumSize(), designed);
    form->show();
    // The 300 extra pixels of width are shared as 100 for Dir1 and 200 for File1, whose left edge
    // moves by Dir1's 100. Both lists take the full 200 of height, which pushes the frame and the
    // controls on it down by 200.
    form->resize(designed + QSize(300, 200));
    // Lets pending resize and layout events run before the geometry is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(form->size(), designed + QSize(300, 200));
    EXPECT_EQ(form->Dir1()->geometry(), QRect(8, 36, 153 + 100, 216 + 200));
    EXPECT_EQ(form->File1()->geometry(), QRect(168 + 100, 8, 313 + 200, 246 + 200));
    EXPECT_EQ(form->Frame1()->geometry(), QRect(8, 256 + 200, 473 + 300, 73));
    // The button keeps its size and follows the right and bottom edges, while Text1 below keeps
    // its distance from the left and moves down only.
    EXPECT_EQ(form->Command1()->geometry(), QRect(416 + 300, 269 + 200, 57, 52));
    EXPECT_EQ(form->Text1()->geometry().topLeft(), QPoint(72, 280 + 200));
    // Asks for 100 pixels less than the minimum in both directions; the window has to stop at the
    // designed size and the lists have to return to their first geometry.
    form->resize(designed - QSize(100, 100));
    QCoreApplication::processEvents();
    EXPECT_EQ(form->size(), designed) << "never smaller than designed";
    EXPECT_EQ(form->File1()->geometry(), QRect(168, 8, 313, 246));
}

/// The width a control has for its caption.
int captionRoom(const QWidget *widget)
{
    // A check box loses room to its indicator, so the style is asked for the part left over for
    // the contents. For "other widgets", here the tool button, the frame is taken off on both
    // sides.
    if (const auto *box = qobject_cast<const QCheckBox *>(widget)) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).width();
    }
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->contentsRect().width();
    return widget->width() - 2 * widget->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, widget);
}

TEST_F(Form1Test, NoCaptionIsClipped)
{
    // Text widths depend on the font drawn. Without this one the captions would be measured in
    // some substitute, and the result would say nothing about the layout.
    if (!QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK JP")))
        GTEST_SKIP() << "no Japanese font installed";
    for (const QWidget *widget : form->findChildren<QWidget *>()) {
        QString caption;
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            caption = label->text();
        else if (const auto *box = qobject_cast<const QCheckBox *>(widget))
            caption = box->text();
        else if (const auto *button = qobject_cast<const QToolButton *>(widget))
            caption = button->text();
        // A trailing ideographic space shows nothing, so it may run over the edge; '&' only underlines.
        caption = caption.trimmed().remove(QLatin1Char('&'));
        // Widgets of other kinds, and labels without text, leave the caption empty and are passed
        // over.
        if (!caption.isEmpty()) {
            EXPECT_LE(widget->fontMetrics().horizontalAdvance(caption), captionRoom(widget))
                << caption.toStdString();
        }
    }
    const QToolButton *button = form->Command1();
    // The caption stands under the icon, so height counts as well as width. Command1 is 52 high,
    // which leaves 48 after the margin of 4; with 6 more for spacing, icon and text line together
    // may take at most 42.
    EXPECT_LE(button->iconSize().height() + button->fontMetrics().height() + 6, button->height() - 4);
}

TEST_F(Form1Test, AFolderChangeListsItsFilesShowsTheCountAndClearsTheChoice)
{
    addFile(QStringLiteral("b.txt"));
    addFile(QStringLiteral("A.doc"));
    addFile(QStringLiteral("readme"));
    addFile(QStringLiteral(".hidden"));
    files.write(QStringLiteral("sub/x.txt"), "");
    enter(files.path());
    // The order ignores case, so "A.doc" precedes "b.txt". The hidden file and the sub-folder are
    // neither listed nor counted, which gives 3 in panel 1.
    EXPECT_EQ(form->File1()->entries(), (QStringList{"A.doc", "b.txt", "readme"}));
    EXPECT_EQ(form->File1()->folder(), folderText(files.path()));
    EXPECT_EQ(form->statusPanel(1)->text(), QStringLiteral("3 個のオブジェクト"));

    clickFile(1);
    EXPECT_TRUE(form->oneFileChosen());
    EXPECT_EQ(form->chosenFileIndex(), 1);

    // Entering the sub-folder through the folder list, as a double click does.
    const int subRow = form->Dir1()->count() - 1;
    EXPECT_EQ(form->Dir1()->entryPath(subRow), folderText(files.file(QStringLiteral("sub"))));
    // Emits the signal directly instead of simulating the double click, so the test depends on
    // what the window does with an activation and not on where the row is drawn.
    emit form->Dir1()->itemActivated(form->Dir1()->item(subRow));
    EXPECT_EQ(form->Dir1()->path(), folderText(files.file(QStringLiteral("sub"))));
    EXPECT_FALSE(form->oneFileChosen());
    EXPECT_EQ(form->statusPanel(1)->text(), QStringLiteral("1 個のオブジェクト"));

    // The ancestors lead back up.
    const int parentRow = form->Dir1()->currentRow() - 1;
    emit form->Dir1()->itemActivated(form->Dir1()->item(parentRow));
    EXPECT_EQ(form->Dir1()->path(), folderText(files.path()));
}

TEST_F(Form1Test, AClickThenAFolderChangeWritesEveryFileOfTheNewFolder)
{
    addFile(QStringLiteral("a.txt"), "1");
    addFile(QStringLiteral("sub/b.txt"), "22");
    addFile(QStringLiteral("sub/c.txt"), "333");
    enter(files.path());
    // Chooses a.txt at row 0. If that choice survived the folder change, row 0 would now mean
    // b.txt and the list below would hold one record instead of two.
    clickFile(0);
    enter(files.file(QStringLiteral("sub")));
    script.answerSaveFile(listPath());
    QTest::mouseClick(form->Command1(), Qt::LeftButton);
    const QString sub = folderText(files.file(QStringLiteral("sub")));
    EXPECT_EQ(readAll(listPath()), recordLine({"HDD", "b.txt", "2B", sub, fixtureDate(), ""})
                                       + recordLine({"HDD", "c.txt", "3B", sub, fixtureDate(), ""}));
}

TEST_F(Form1Test, AOneFileWriteOutWritesTheClickedFileThenTheNextWritesAll)
{
    addFile(QStringLiteral("a.txt"), "1");
    addFile(QStringLiteral("b.txt"), "22");
    addFile(QStringLiteral("c.txt"), "333");
    enter(files.path());
    clickFile(1);
    script.answerSaveFile(listPath());
    QTest::mouseClick(form->Command1(), Qt::LeftButton);
    EXPECT_EQ(readAll(listPath()), line("b.txt", "2B"));
    // The chosen file is used up by one write-out, though the list still highlights its row.
    // Choice and selection are separate states: the choice decides what is written, the selection
    // is what the user sees.
    EXPECT_FALSE(form->oneFileChosen());
    EXPECT_EQ(form->File1()->selectedIndex(), 1);

    // Drops the notes of the first write-out, so the check below covers the second alone.
    dialogs.selections.clear();
    script.answerSaveFile(listPath());
    form->menuEntry(QStringLiteral("f0101"))->trigger();
    EXPECT_EQ(readAll(listPath()), line("a.txt", "1B") + line("b.txt", "2B") + line("c.txt", "3B"));
    // The list shows the last entry written by the time the closing message is up.
    EXPECT_EQ(dialogs.selections, (QList<int>{1, 2}));
    // The write-out's own selection is no click.
    EXPECT_EQ(form->File1()->selectedIndex(), 2);
    EXPECT_FALSE(form->oneFileChosen());
    EXPECT_EQ(script.messages(), (Messages{finishedMessage(), finishedMessage()}));
}

TEST_F(Form1Test, SubFoldersAreIncludedOnlyWhileTheirBoxIsCheckedAndAClickStillWritesOneFile)
{
    QCheckBox *box = form->Check3();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("サブフォルダを含む"));
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(box->parentWidget(), form->Frame1());
    addFile(QStringLiteral("a.txt"), "1");
    addFile(QStringLiteral("b.doc"), "22");
    addFile(QStringLiteral("sub/c.txt"), "333");
    addFile(QStringLiteral("sub/d.doc"), "4444");
    enter(files.path());
    // Built by hand because the folder field of a file in a sub-folder names that sub-folder,
    // which line() cannot give.
    const QByteArray inSub = recordLine({QStringLiteral("HDD"), QStringLiteral("c.txt"), QStringLiteral("3B"),
                                         folderText(files.path()) + QStringLiteral("/sub"), fixtureDate(), QString()});

    // First run with the box unchecked: the sub-folder's files stay out although they exist.
    script.answerSaveFile(listPath());
    form->menuEntry(QStringLiteral("f0101"))->trigger();
    EXPECT_EQ(readAll(listPath()), line("a.txt", "1B") + line("b.doc", "2B"));

    // The filter narrows the folders below as it narrows the file list.
    box->click();
    typeFilter(QStringLiteral("txt"), true);
    script.answerSaveFile(listPath());
    form->menuEntry(QStringLiteral("f0101"))->trigger();
    // Both .doc files drop out, the one in the opened folder and the one in the sub-folder. The
    // opened folder's own record comes before that of the sub-folder.
    EXPECT_EQ(readAll(listPath()), line("a.txt", "1B") + inSub);

    // The box is still checked here. A clicked file takes precedence over it, so a.txt is written
    // and c.txt is not.
    clickFile(0);
    script.answerSaveFile(listPath());
    form->menuEntry(QStringLiteral("f0101"))->trigger();
    EXPECT_EQ(readAll(listPath()), line("a.txt", "1B"));
    EXPECT_FALSE(form->oneFileChosen());
}

TEST_F(Form1Test, NarrowingKeepsAStaleChoiceAndTheWriteOutSaysThereIsNoFile)
{
    addFile(QStringLiteral("a.txt"));
    addFile(QStringLiteral("b.doc"));
    addFile(QStringLiteral("c.txt"));
    enter(files.path());
    // Row 2 is c.txt. After the filter the list has one row, so the remembered index 2 no longer
    // names an entry.
    clickFile(2);
    typeFilter(QStringLiteral("doc"), true);
    EXPECT_EQ(form->File1()->entries(), QStringList{"b.doc"});
    EXPECT_TRUE(form->oneFileChosen());
    EXPECT_EQ(form->chosenFileIndex(), 2);

    script.answerSaveFile(listPath());
    QTest::mouseClick(form->Command1(), Qt::LeftButton);
    EXPECT_EQ(script.messages(), Messages{noFilesMessage()});
    // A write-out that finds nothing must not leave an empty list behind, even with a file name
    // ready for it.
    EXPECT_FALSE(QFile::exists(listPath()));
    // The stale choice is dropped by the failed attempt too, so the next write-out is not caught
    // by it again.
    EXPECT_FALSE(form->oneFileChosen());
}

TEST_F(Form1Test, TheFilterChangesThePatternOnEnterAndEveryKeyShowsTheCount)
{
    addFile(QStringLiteral("a.txt"));
    addFile(QStringLiteral("b.doc"));
    addFile(QStringLiteral("readme"));
    {
        // The blocker is confined to this block; beyond it Dir1 signals again. File1 is then set
        // by hand because it was not told of the change.
        const QSignalBlocker quiet(form->Dir1()); // a folder set without a change event keeps panel 1 empty
        enter(files.path());
    }
    (void)form->File1()->setFolder(folderText(files.path()));
    ASSERT_TRUE(form->statusPanel(1)->text().isEmpty());

    // Two keys without Enter: the count appears, and it is still 3 because the pattern has not
    // changed.
    typeFilter(QStringLiteral("tx"), false);
    EXPECT_EQ(form->File1()->pattern(), QStringLiteral("*.*"));
    EXPECT_EQ(form->statusPanel(1)->text(), QStringLiteral("3 個のオブジェクト"));
    EXPECT_EQ(form->Text1()->text(), QStringLiteral("tx"));

    typeFilter(QStringLiteral("t"), true);
    EXPECT_EQ(form->File1()->pattern(), QStringLiteral("*.txt"));
    EXPECT_EQ(form->statusPanel(1)->text(), QStringLiteral("1 個のオブジェクト"));

    // setText replaces the text without any key event, so it is the Enter below that applies it.
    // The prefix is put in front once, for the whole text: "txt;doc" becomes "*.txt;doc".
    form->Text1()->setText(QStringLiteral("txt;doc"));
    QTest::keyClick(form->Text1(), Qt::Key_Enter);
    EXPECT_EQ(form->File1()->pattern(), QStringLiteral("*.txt;doc"));

    // The extension typed as a pattern, or with its dot, is the same extension.
    for (const char *typed : {"*.txt", ".txt"}) {
        form->Text1()->setText(QLatin1String(typed));
        QTest::keyClick(form->Text1(), Qt::Key_Enter);
        EXPECT_EQ(form->File1()->pattern(), QStringLiteral("*.txt")) << typed;
        EXPECT_EQ(form->statusPanel(1)->text(), QStringLiteral("1 個のオブジェクト")) << typed;
    }

    // An empty filter goes back to "*.*", which here also takes in "readme", a name without a dot;
    // hence 3 again.
    form->Text1()->clear();
    QTest::keyClick(form->Text1(), Qt::Key_Return);
    EXPECT_EQ(form->File1()->pattern(), QStringLiteral("*.*"));
    EXPECT_EQ(form->statusPanel(1)->text(), QStringLiteral("3 個のオブジェクト"));
}

TEST_F(Form1Test, Command1IsRedWhileItRunsAndTheMenuEntryLeavesItAlone)
{
    addFile(QStringLiteral("a.txt"));
    enter(files.path());
    const QColor face = form->Command1()->palette().color(QPalette::Button);
    const QColor red(0xFF, 0x00, 0x00);
    // If the button were red to begin with, the checks for red would prove nothing.
    ASSERT_NE(face, red);

    script.answerSaveFile(listPath());
    QTest::mouseClick(form->Command1(), Qt::LeftButton);
    // Two notes, one from the save dialog and one from the closing message: the colour has to be
    // set before the first question and last until after the final message.
    EXPECT_EQ(dialogs.colours, (QList<QColor>{red, red}));
    EXPECT_EQ(form->Command1()->palette().color(QPalette::Button), face);

    dialogs.colours.clear();
    // An empty name is a cancelled save dialog. The write-out ends after that one question, and
    // the button has to get its colour back on this early way out as well.
    script.answerSaveFile(QString());
    QTest::mouseClick(form->Command1(), Qt::LeftButton);
    EXPECT_EQ(dialogs.colours, QList<QColor>{red});
    EXPECT_EQ(form->Command1()->palette().color(QPalette::Button), face);

    dialogs.colours.clear();
    script.answerSaveFile(listPath());
    // The same write-out started from the menu: the button was not pressed, so it keeps its own
    // colour at both dialogs.
    form->menuEntry(QStringLiteral("f0101"))->trigger();
    EXPECT_EQ(dialogs.colours, (QList<QColor>{face, face}));
}

TEST_F(Form1Test, ADriveThatIsNotReadyLeavesTheListsWhereTheyWere)
{
    addFile(QStringLiteral("a.txt"));
    enter(files.path());
    const QString missing = files.file(QStringLiteral("no-medium"));
    // A path that does not exist stands in for a drive without a medium. It is given as both the
    // text and the data of the entry, and making that entry current sets off the change.
    form->Drive1()->addItem(missing, missing);
    form->Drive1()->setCurrentIndex(form->Drive1()->count() - 1);
    EXPECT_EQ(script.messages(), (Messages{{QStringLiteral("ディバイスが用意されていません"), QStringLiteral("エラー"),
                                            MessageButtons::Ok}}));
    EXPECT_EQ(form->Dir1()->path(), folderText(files.path()));
    EXPECT_EQ(form->File1()->entries(), QStringList{"a.txt"});
    // The drive box keeps the entry the user picked even though the lists stay on the old folder.
    EXPECT_EQ(form->Drive1()->currentText(), missing);
}

TEST_F(Form1Test, ChoosingADriveGoesToItsMountPoint)
{
    // An ordinary folder plays the mounted volume, so the test needs no second drive. Its single
    // file shows that the file list has followed.
    addFile(QStringLiteral("volume/inside.txt"));
    enter(files.path());
    clickFile(0);
    const QString volume = folderText(files.file(QStringLiteral("volume")));
    form->Drive1()->addItem(volume, volume);
    form->Drive1()->setCurrentIndex(form->Drive1()->count() - 1);
    EXPECT_EQ(form->Dir1()->path(), volume);
    EXPECT_EQ(form->File1()->entries(), QStringList{"inside.txt"});
    EXPECT_FALSE(form->oneFileChosen());
    EXPECT_TRUE(script.messages().isEmpty());
}

TEST_F(Form1Test, ADoubleClickOpensTheFileUnderTheFolderListsPath)
{
    addFile(QStringLiteral("a.txt"));
    addFile(QStringLiteral("b.txt"));
    enter(files.path());
    QStringList opened;
    // Replaces the real opener with one that notes the path, so no program is started. It refers
    // to a local list, so the form must not open anything after this test's body ends.
    form->setDocumentOpener([&](const QString &path) { opened.append(path); });
    // A real double click: its first click selects, then the double click event.
    clickFile(1);
    QTest::mouseDClick(form->File1()->viewport(), Qt::LeftButton, {}, fileCentre(1));
    EXPECT_EQ(opened, QStringList{folderText(files.path()) + QStringLiteral("/b.txt")});
    EXPECT_TRUE(form->oneFileChosen());
}

TEST_F(Form1Test, TheMenuAsksForTheViewerAndTheEnd)
{
    // The window does not open the viewer or quit by itself; it sends a signal for each, and the
    // spies count them. Choosing the viewer must not also ask for the end.
    QSignalSpy view(form.get(), &Form1::viewRequested);
    QSignalSpy end(form.get(), &Form1::endRequested);
    form->menuEntry(QStringLiteral("f0200"))->trigger();
    EXPECT_EQ(view.count(), 1);
    EXPECT_EQ(end.count(), 0);
    form->menuEntry(QStringLiteral("f0107"))->trigger();
    EXPECT_EQ(end.count(), 1);
    EXPECT_TRUE(script.questions().isEmpty());
}

TEST_F(Form1Test, TheKeyboardReachesTheMenusAndTheWriteOut)
{
    addFile(QStringLiteral("a.txt"), "1");
    enter(files.path());
    // Needed before the Alt key below: without an active window the shortcut would not be
    // delivered.
    activate();
    script.answerSaveFile(listPath());
    QTest::keyClick(form->Text1(), Qt::Key_W, Qt::AltModifier);
    EXPECT_EQ(readAll(listPath()), line("a.txt", "1B"));
    EXPECT_EQ(script.messages(), Messages{finishedMessage()});

    QTest::keyClick(form.get(), Qt::Key_F10);
    EXPECT_EQ(form->menuBar()->activeAction(), form->menuEntry(QStringLiteral("f0100")));
    // Asserted because the next line uses the pointer.
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    // An open popup would keep taking the input meant for other windows, so it is closed before
    // the test ends.
    QApplication::activePopupWidget()->close();
}

TEST_F(Form1Test, F5ReadsTheFolderAndItsFilesAnew)
{
    addFile(QStringLiteral("a.txt"));
    addFile(QStringLiteral("sub/b.txt"));
    enter(files.file(QStringLiteral("sub")));
    ASSERT_EQ(form->statusPanel(1)->text(), QStringLiteral("1 個のオブジェクト"));
    // Chooses b.txt at row 0. The file added next is "0.txt", which sorts before it and takes over
    // that row.
    clickFile(0);
    ASSERT_TRUE(form->oneFileChosen());
    addFile(QStringLiteral("sub/0.txt"));
    ASSERT_TRUE(QDir().mkpath(files.file(QStringLiteral("sub/new"))));
    activate();
    QTest::keyClick(form.get(), Qt::Key_F5);
    EXPECT_EQ(form->File1()->entries(), (QStringList{"0.txt", "b.txt"}));
    EXPECT_EQ(form->statusPanel(1)->text(), QStringLiteral("2 個のオブジェクト"));
    // The reread folder list has the new sub-folder as its last row, so F5 refreshes the folders
    // as well as the files.
    EXPECT_EQ(form->Dir1()->entryPath(form->Dir1()->count() - 1), folderText(files.file(QStringLiteral("sub/new"))));
    // The chosen position would now name another file.
    EXPECT_FALSE(form->oneFileChosen());

    // A folder that went meanwhile gives way to the nearest one above it.
    ASSERT_TRUE(QDir(files.file(QStringLiteral("sub"))).removeRecursively());
    QTest::keyClick(form.get(), Qt::Key_F5);
    EXPECT_EQ(form->Dir1()->path(), folderText(files.path()));
    EXPECT_EQ(form->File1()->entries(), QStringList{"a.txt"});
    EXPECT_TRUE(script.messages().isEmpty());
}

TEST_F(Form1Test, TheMergeLeavesTheFileListOnItsFolderAndTheRestAsItWas)
{
    addFile(QStringLiteral("x.txt"));
    addFile(QStringLiteral("y.txt"));
    enter(files.path());
    // Sets up state that the merge must leave alone: a chosen file, a typed but not applied
    // filter, and the count in panel 1.
    clickFile(1);
    typeFilter(QStringLiteral("t"), false); // shows the count, changes no pattern
    const QString panel = form->statusPanel(1)->text();
    const QByteArray a = recordLine({"HDD", "a.txt", "1KB", "/d", "2003/02/05", ""});
    const QByteArray b = recordLine({"HDD", "b.txt", "2KB", "/d", "2003/02/05", "1A"});
    out.write(QStringLiteral("a.csv"), a);
    out.write(QStringLiteral("B.CSV"), b);
    // Lies in the same folder but is no .csv file, so it counts neither as a list nor as a record
    // in the message below.
    out.write(QStringLiteral("c.txt"), "not a list");

    script.answerFolder(out.path());
    form->menuEntry(QStringLiteral("f0102"))->trigger();

    EXPECT_EQ(script.messages(), (Messages{{QStringLiteral("結合完了\rリスト2個の2件を結合しました。"), QStringLiteral("終了"),
                                            MessageButtons::Ok}}));
    // The merged list is the two inputs end to end, in the order of the file list, which puts
    // "a.csv" before "B.CSV".
    EXPECT_EQ(readAll(out.file(QStringLiteral("結合.csv"))), a + b);
    FileList *list = form->File1();
    EXPECT_EQ(list->folder(), out.path());
    EXPECT_EQ(list->pattern(), QStringLiteral("*.csv"));
    // The merged file is not among the entries, though its own name would fit the pattern.
    EXPECT_EQ(list->entries(), (QStringList{QStringLiteral("a.csv"), QStringLiteral("B.CSV")}));
    // The last list merged, at row 1, is left selected. The choice checked below is also 1, but
    // that one comes from the click made before the merge.
    EXPECT_EQ(list->selectedIndex(), 1);
    EXPECT_TRUE(form->oneFileChosen());
    EXPECT_EQ(form->chosenFileIndex(), 1);
    // Folder list and file list now stand on different folders: the merge moves File1 and leaves
    // Dir1 where it was.
    EXPECT_EQ(form->Dir1()->path(), files.path());
    EXPECT_EQ(form->statusPanel(1)->text(), panel);
    EXPECT_EQ(form->Text1()->text(), QStringLiteral("t"));
}

TEST_F(Form1Test, ACancelledMergeLeavesTheFileListAndAFolderWithoutListsIsShownEmpty)
{
    addFile(QStringLiteral("x.txt"));
    enter(files.path());
    // An empty folder name is a cancelled folder dialog; the merge must stop before it touches the
    // file list.
    script.answerFolder(QString());
    form->menuEntry(QStringLiteral("f0102"))->trigger();
    EXPECT_EQ(form->File1()->folder(), files.path());
    EXPECT_EQ(form->File1()->entries(), QStringList{QStringLiteral("x.txt")});
    EXPECT_TRUE(script.messages().isEmpty());

    out.write(QStringLiteral("c.txt"), "not a list");
    script.answerFolder(out.path());
    form->menuEntry(QStringLiteral("f0102"))->trigger();
    EXPECT_EQ(script.messages(), (Messages{noFilesMessage()}));
    // Here the folder was chosen, so File1 has moved to it even though it holds no list to merge
    // and no merged file is made.
    EXPECT_EQ(form->File1()->folder(), out.path());
    EXPECT_TRUE(form->File1()->entries().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(out.file(QStringLiteral("結合.csv"))));
}

TEST_F(Form1Test, TheConversionEntriesReadFourAndFiveFieldsARecord)
{
    const QString path = out.write(QStringLiteral("old.csv"), recordLine({"a", "b", "c", "d", "e"}));
    // The order matters. The first entry reads the five fields and adds an empty sixth, leaving a
    // line that ends in "e" and a comma. The second then meets six fields and refuses, so the same
    // file covers both a conversion and a rejection.
    for (const char *entry : {"f0105", "f0104"}) {
        script.answerOpenFile(path);
        form->menuEntry(QLatin1String(entry))->trigger();
    }
    // Five fields and an absent one; then a line of six fields is no 1.08 record: the list is left as it is.
    EXPECT_EQ(readAll(path), "\"a\",\"b\",\"c\",\"d\",\"e\",\r\n");
    EXPECT_EQ(script.messages(),
              (Messages{{QStringLiteral("変換終了"), QStringLiteral("終了"), MessageButtons::Ok},
                        {QStringLiteral("このリストは 1.11 の形式（1行に6項目）のようです。\r"
                                        "変換の必要はないため、変換しませんでした。"),
                         QStringLiteral("エラー"), MessageButtons::Ok}}));
    // Each entry asked for its file once; the refusal comes after the question, not instead of it.
    EXPECT_EQ(script.questions().size(), 2);
    EXPECT_EQ(script.questions().at(0).kind, RecordedQuestion::OpenFile);
}

/// The list a stopped write-out must leave as it was.
QByteArray earlierList()
{
    // The name "earlier" belongs to no file these tests create, so finding this record means the
    // old list was not replaced.
    return recordLine({"HDD", "earlier", "1B", "/", "2003/02/05", ""});
}

/// Presses a progress dialog's cancel as soon as it shows, as a user would,
/// then lets the held worker go on.
class PressCancelWhenShown final : public QObject {
public:
    // The promise is borrowed from the test and must outlive this object and the call it queues.
    explicit PressCancelWhenShown(std::promise<void> &pressed) : m_pressed(pressed) {}
    // Guards the promise, which throws when set a second time, and tells the caller afterwards
    // whether the dialog was seen at all.
    bool pressedOnce = false;

protected:
    // Installed on the application, so it sees events on their way to many objects. The cast sorts
    // out the dialogs, and the window check keeps out one embedded in another widget.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QDialog *>(watched);
        // The dialog first: events posted from the worker are not to be read here.
        if (dialog && event->type() == QEvent::Show && dialog->isWindow() && !pressedOnce) {
            // Set here and not in the queued call, so a second Show event arriving in between
            // cannot queue another press.
            pressedOnce = true;
            // Queued because the dialog is still being shown at this point; the press runs once
            // control is back in the event loop.
            QMetaObject::invokeMethod(
                dialog,
                [this, dialog] {
                    // Cancel first, then release the worker. The other way round, the worker could
                    // run on before the stop had been asked for.
                    dialog->reject();
                    m_pressed.set_value();
                },
                Qt::QueuedConnection);
        }
        // The event is watched, not consumed, so the dialog shows as usual.
        return false;
    }

private:
    std::promise<void> &m_pressed;
};

TEST_F(Form1Test, CancelInTheProgressDialogStopsAWriteOutOnTheWorkerThread)
{
    // Two digits with a leading zero give "f00.txt" to "f39.txt", so sorting by name keeps the
    // order of creation and the third file, "f02.txt", is at row 2.
    for (int i = 0; i < 40; ++i)
        addFile(QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0')), "x");
    // The third file's CRC holds the worker until cancel has been pressed,
    // so the write-out is still running when the dialog shows.
    std::promise<void> pressed;
    std::shared_future<void> cancelPressed = pressed.get_future().share();
    int crcs = 0;
    // Runs at the start of each CRC in the fake services. Two files pass freely; the third waits
    // for the press, which fixes the place of the stop whatever the speed of the machine.
    services.onCrc = [&](const QString &) {
        if (++crcs == 3)
            cancelPressed.wait();
    };
    const int selected = writeOutPressingCancel(pressed);

    // The helper returns -1 when no dialog was pressed; the checks below would then be about a
    // write-out that was never cancelled.
    ASSERT_NE(selected, -1);
    EXPECT_EQ(script.messages(), (Messages{{QStringLiteral("中断しました"), QStringLiteral("終了"), MessageButtons::Ok}}));
    // The third file's CRC sees the stop itself, and no part list takes the earlier one's place.
    EXPECT_EQ(services.crcsStopped, 1);
    EXPECT_EQ(readAll(listPath()), earlierList());
    EXPECT_EQ(selected, 2); // the entry that was being summed when it stopped
}

TEST_F(Form1Test, CancelInTheProgressDialogStopsTheCrcInsideOneLargeFile)
{
    // Sparse, so it costs no disk: summed whole it would take a minute or more.
    addFile(QStringLiteral("huge.bin"), "x");
    // Extends the one-byte file to 256 times 2^30 bytes. The cast comes before the shift because
    // the result does not fit in a 32-bit int.
    ASSERT_EQ(::truncate(QFile::encodeName(files.file(QStringLiteral("huge.bin"))).constData(), off_t(256) << 30), 0);
    // Nothing waits for this promise; the helper needs one to set. Here the size of the file is
    // what keeps the worker busy until the press.
    std::promise<void> pressed;
    ASSERT_NE(writeOutPressingCancel(pressed), -1);

    EXPECT_EQ(services.crcsStopped, 1); // the file's own loop saw the stop, before its end
    EXPECT_EQ(script.messages(), (Messages{{QStringLiteral("中断しました"), QStringLiteral("終了"), MessageButtons::Ok}}));
    EXPECT_EQ(readAll(listPath()), earlierList());
}

// Uses its own window because the fixture's was built with the inline runner. The click returns
// once the write-out is over, so the selection can be read straight afterwards. Fails with -1 also
// when the folder cannot be entered.
int Form1Test::writeOutPressingCancel(std::promise<void> &pressed)
{
    // Declared before the window, so the runner is destroyed after the window that uses it.
    GuiWorkRunner gui(form.get());
    Form1 window(dialogs, gui, services);
    window.show();
    if (!window.Dir1()->setPath(files.path()).ok())
        return -1;
    // Without the CRC option no file would be summed, and neither the hook nor the stop inside a
    // file would come into play.
    window.Check1()->setChecked(true);
    // Puts an older list at the very path the write-out is given, so the test can see whether a
    // stopped run leaves it alone.
    out.write(QFileInfo(listPath()).fileName(), earlierList());

    PressCancelWhenShown user(pressed);
    // Installed just before the click and removed right after it, so that no dialog outside this
    // write-out is cancelled.
    qApp->installEventFilter(&user);
    script.answerSaveFile(listPath());
    QTest::mouseClick(window.Command1(), Qt::LeftButton);
    qApp->removeEventFilter(&user);
    return user.pressedOnce ? window.File1()->selectedIndex() : -1;
}

TEST_F(Form1Test, TheWindowAndTheCommandLineWriteTheSameBytes)
{
    addFile(QStringLiteral("a.txt"), "123456789");
    addFile(QStringLiteral("日本語の名前.txt"), QByteArray(2048, 'y'));
    addFile(QStringLiteral("a,b.dat"), QByteArray(1536000, 'z'));
    addFile(QStringLiteral("bad.zip"), "no archive");
    addFile(QStringLiteral("name ü€.txt"), "utf");
    // The live system this time, on both sides.
    ScriptedDialogs live;
    // Built on its own scripted dialogs and the live services, because the command line runs on
    // the real system and the fixture's fakes would give other values.
    Form1 window(live, runner, systemServices());
    ASSERT_TRUE(window.Dir1()->setPath(files.path()).ok());
    window.Check1()->setChecked(true);
    window.Check2()->setChecked(true);
    window.Combo1()->setCurrentText(QStringLiteral("拡張子なし"));
    const QString guiList = out.file(QStringLiteral("gui.CSV"));
    live.answerSaveFile(guiList);
    // Whether a label is asked for depends on the drive holding the temporary folder. The answer
    // is queued only when it will be used; otherwise the check for unused answers below would
    // fail.
    if (asksForLabel(driveKindOf(files.path())))
        live.answerInput(QStringLiteral("LABEL"));
    QTest::mouseClick(window.Command1(), Qt::LeftButton);
    ASSERT_TRUE(live.allAnswersUsed());

    const QString cliList = out.file(QStringLiteral("cli.CSV"));
    // The options mirror the window: CRC and ZIP check on, names without extension, and the same
    // label.
    const CliRun run = cli({"write", files.path(), "-o", cliList, "--crc", "--zip-check", "--no-ext", "--label",
                            "LABEL"});
    // The run reports 1 and still writes its list, which is compared below.
    EXPECT_EQ(run.status, 1);

    // One name CP932 cannot hold makes the whole list UTF-8 behind a byte-order mark.
    const QString drive = asksForLabel(driveKindOf(files.path())) ? QStringLiteral("LABEL")
                                                                   : driveText(driveKindOf(files.path()));
    const QString folder = folderText(files.path());
    // Builds a record independently of the code under test. The expression matches the start and
    // the end of a field, so each one gets a quote on both sides: a becomes "a". The quotes keep
    // the comma of "a,b" inside its field.
    const auto record = [&](const QString &name, const QByteArray &bytes) {
        return (QStringList{drive, name, sizeText(bytes.size()), folder, fixtureDate(),
                            crcText(crc16Arc(bytes.constData(), std::size_t(bytes.size())))}
                    .replaceInStrings(QRegularExpression(QStringLiteral("^|$")), QStringLiteral("\""))
                    .join(QLatin1Char(','))
                + QStringLiteral("\r\n"))
            .toUtf8();
    };
    // The order follows the full file names, not the shortened ones: "a,b.dat" precedes "a.txt"
    // because a comma sorts before a dot, although "a" alone would precede "a,b".
    const QByteArray expected = QByteArray("\xEF\xBB\xBF") + record(QStringLiteral("a,b"), QByteArray(1536000, 'z'))
                                + record(QStringLiteral("a"), "123456789")
                                + record(QStringLiteral("bad"), "no archive")
                                + record(QStringLiteral("name ü€"), "utf")
                                + record(QStringLiteral("日本語の名前"), QByteArray(2048, 'y'));
    const QByteArray gui = readAll(guiList);
    // Compared as text first, so that a difference is printed readably; the comparison with the
    // command line after it is on the raw bytes.
    EXPECT_EQ(QString::fromUtf8(gui).toStdString(), QString::fromUtf8(expected).toStdString());
    EXPECT_EQ(gui, readAll(cliList));
    // The log lies beside the list under the same base name, "gui.CSV" giving "gui.log". It is
    // checked for content first, since two missing logs could otherwise pass as equal.
    EXPECT_FALSE(readAll(out.file(QStringLiteral("gui.log"))).isEmpty());
    EXPECT_EQ(readAll(out.file(QStringLiteral("gui.log"))), readAll(out.file(QStringLiteral("cli.log"))));
}

} // namespace
} // namespace zorvik::test
