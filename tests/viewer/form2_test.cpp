/*
 * Tests the viewer's main window as a user meets it: layout and resizing, loading with its
 * progress bar, clicks and keys, sorting, searching, comparing and renaming. Buttons and menu
 * actions are found by object name and triggered; scripted dialogs give the answers, which must be
 * queued before the press that asks for them. Results are read from the grid model, the view, the
 * status panels and the form's state. Much of it checks which controls are enabled, since
 * Command5, Command9 and several menu actions depend on what the grid currently holds.
 */
#include "viewer/form2.h"
#include "scripteddialogs.h"
#include "testfiles.h"
#include "viewerfixtures.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace zorvik;
using namespace zorvik::test;

namespace {

/// Runs the work in place and notes what the window showed meanwhile.
class ProbeRunner final : public WorkRunner {
public:
    QWidget *form = nullptr;
    // This and gridVisible start at the opposite of what a load should show, so a runner that was
    // never used cannot pass the check.
    bool barVisible = false;
    bool gridVisible = true;
    QRect barGeometry;

protected:
    // Looks at the window after it has prepared for the work and before the work starts, then runs
    // the work on the calling thread. A press therefore returns with everything done, and the
    // values noted here can be read afterwards.
    void execute(const QString &, const std::function<void(Progress &)> &work) override
    {
        if (form) {
            auto *bar = form->findChild<QProgressBar *>(QStringLiteral("ProgressBar1"));
            barVisible = bar->isVisible();
            barGeometry = bar->geometry();
            gridVisible = form->findChild<QTableView *>(QStringLiteral("MSFlexGrid1"))->isVisible();
        }
        NoProgress none;
        work(none);
    }
};

struct Window {
    ScriptedDialogs dialogs;
    ProbeRunner runner;
    RecordingServices services;
    ScriptedPreview preview;
    // Stands after the dialogs, runner, services and preview because it is given their addresses;
    // members are built in this order and destroyed in reverse.
    Form2 form{{&dialogs, &runner, &services, &preview}};
    int requests = 0;

    Window()
    {
        // The runner is built before the form, so it learns of the form here. Until then its null
        // pointer makes it skip the look at the window.
        runner.form = &form;
        QObject::connect(&form, &Form2::mainWindowRequested, [this] { ++requests; });
    }
    template <typename T = QWidget>
    T *child(const char *name) const
    {
        return form.findChild<T *>(QLatin1String(name));
    }
    void press(const char *button) { child<QToolButton>(button)->click(); }
    QTableView *view() const { return child<QTableView>("MSFlexGrid1"); }
    /// The designed layout stands below the menu bar.
    int menuHeight() const { return child<QMenuBar>("MenuBar")->height(); }
    QAction *action(const char *name) const { return child<QAction>(name); }
    // Emits the view's signal for a cell of the model, so it works without the window being shown
    // or the cell being in sight.
    void click(int row, int column) { emit view()->clicked(form.grid().index(row, column)); }
    void key(Qt::Key key)
    {
        // Goes to the grid's view and is handled before sendEvent returns, so the state can be
        // checked at once.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(view(), &press);
    }
};

} // namespace

TEST(Form2, OpensWithItsLayout)
{
    Window w;
    EXPECT_EQ(w.form.windowTitle(), QStringLiteral("ZorvikVer1.12"));
    ASSERT_GT(w.menuHeight(), 10);
    EXPECT_EQ(w.child("MenuBar")->geometry(), QRect(0, 0, 815, w.menuHeight()));
    EXPECT_EQ(w.child("Client")->geometry(), QRect(0, w.menuHeight(), 815, 378));
    // The menu bar's height depends on the platform's font, so it is added to the fixed 378 pixels
    // of the client area instead of being written as a number.
    EXPECT_EQ(w.form.size(), QSize(815, 378 + w.menuHeight()));
    const struct {
        const char *name;
        QRect geometry;
    } controls[] = {
        {"Frame1", QRect(8, 8, 801, 57)},     {"Command1", QRect(8, 11, 41, 41)},
        {"Command2", QRect(56, 11, 41, 41)},  {"Command3", QRect(344, 11, 41, 41)},
        {"Command5", QRect(416, 11, 41, 41)}, {"Label1", QRect(464, 12, 305, 17)},
        {"Text1", QRect(464, 32, 269, 18)},   {"UpdateButton", QRect(737, 30, 60, 22)},
        {"MSFlexGrid1", QRect(8, 72, 801, 289)},
        {"StatusBar1", QRect(0, 361, 815, 17)},
    };
    // Geometry is relative to each control's parent, so these are not all positions in the window.
    for (const auto &c : controls)
        EXPECT_EQ(w.child(c.name)->geometry(), c.geometry) << c.name;
    EXPECT_EQ(w.child<QLabel>("Label1")->text(), QStringLiteral("新しいファイル名　（出来るのは拡張子付きリストのみです）"));
    EXPECT_TRUE(w.child<QLineEdit>("Text1")->text().isEmpty());
    // These two start disabled as they need something to act on: Command5 a chosen file name,
    // Command9 the rows of a comparison.
    EXPECT_FALSE(w.child("Command9")->isEnabled());
    EXPECT_FALSE(w.child("Command5")->isEnabled());
    for (const char *name : {"Command1", "Command2", "Command3", "Command4", "Command6", "Command7", "Command8"})
        EXPECT_TRUE(w.child(name)->isEnabled()) << name;
    EXPECT_EQ(w.child<QToolButton>("Command1")->iconSize(), QSize(32, 32));
    EXPECT_FALSE(w.child<QToolButton>("Command1")->icon().isNull());
    EXPECT_FALSE(w.child<QToolButton>("Command1")->toolTip().isEmpty());
    EXPECT_TRUE(w.child("ProgressBar1")->isHidden());
    EXPECT_EQ(w.child("Progress")->geometry(), QRect(133, 0, 167, 17));
    EXPECT_EQ(w.child<QLabel>("Panel1")->text(), QString());

    QHeaderView *header = w.view()->horizontalHeader();
    // Pixels from the model's twips at 15 to the pixel, rounded to the nearest: 5200 / 15 = 346.7
    // gives 347, and 2800 / 15 = 186.7 gives 187.
    const int widths[] = {30, 120, 347, 53, 187, 80, 53};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(header->sectionSize(c), widths[c]) << c;
    EXPECT_EQ(w.form.grid().rows(), 9);
    EXPECT_EQ(w.form.grid().text(headingRow, 0), QStringLiteral("No"));
    EXPECT_EQ(w.form.grid().text(headingRow, 1), QStringLiteral("Drive/ラベル名"));
}

TEST(Form2, ResizeRuleWidensTheGridAndColumnsTwoAndFour)
{
    Window w;
    w.form.show(); // a hidden window gets its resize events only when shown
    // 828 px of client give an outer width of 12610 twips: grid 12210, extra 65.
    const int menu = w.menuHeight();
    w.form.resize(828, 400 + menu);
    // Column 2 takes the extra twice and column 4 once: 5200 + 2 × 65 = 5330 and 2800 + 65 = 2865.
    // In pixels column 2 is 5330 / 15 = 355.
    EXPECT_EQ(w.form.grid().columnWidthTwips(2), 5330);
    EXPECT_EQ(w.form.grid().columnWidthTwips(4), 2865);
    EXPECT_EQ(w.view()->horizontalHeader()->sectionSize(2), 355);
    // The width is 12210 / 15 = 814. The client area is 400 - 378 = 22 pixels taller than
    // designed, so the height is 289 + 22 = 311.
    EXPECT_EQ(w.view()->geometry(), QRect(8, 72, 814, 311));
    EXPECT_EQ(w.child("Frame1")->width(), 814);
    EXPECT_EQ(w.child("Command5")->pos(), QPoint(416, 11)) << "the buttons keep their places";
    // Narrower than the designed 815 pixels: the columns go back to their designed widths and do
    // not shrink below them.
    w.form.resize(700, 400 + menu);
    EXPECT_EQ(w.form.grid().columnWidthTwips(2), 5200);
    EXPECT_EQ(w.form.grid().columnWidthTwips(4), 2800);
    // Here the height rule would go below zero, so the grid's height has to stop at 0. The large
    // size that follows shows that the layout recovers.
    w.form.resize(10, 10); // a tiny window keeps running
    EXPECT_EQ(w.view()->height(), 0);
    w.form.resize(1600, 900 + menu);
    EXPECT_GT(w.view()->height(), 800);
    EXPECT_GT(w.form.grid().columnWidthTwips(2), 5200);
}

TEST(Form2, LoadShowsTheProgressBarOverPanelTwoThenTheList)
{
    TempFolder folder;
    Window w;
    // A size other than the designed one, so that the bar's place must follow the moved status
    // bar.
    w.form.resize(1200, 600 + w.menuHeight());
    w.form.show();
    w.dialogs.answerOpenFile(folder.write(QStringLiteral("l.csv"), numberedList(3)));
    w.press("Command1");
    EXPECT_TRUE(w.runner.barVisible);
    EXPECT_FALSE(w.runner.gridVisible) << "the grid is hidden while the list is read";
    // The status bar is the last 17 of 600 pixels, so it starts at 583. The bar lies 2 pixels
    // lower, at 585, and is 15 high. Its left edge and width are those of panel 2.
    EXPECT_EQ(w.runner.barGeometry, QRect(133, 600 - 17 + 2, 167, 17 - 2));
    EXPECT_TRUE(w.child("ProgressBar1")->isHidden());
    EXPECT_TRUE(w.view()->isVisible());
    EXPECT_EQ(w.child<QLabel>("Panel1")->text(), QStringLiteral("3 個のオブジェクト"));
    // After a load the current cell is the first row's column 1, not the number column.
    EXPECT_EQ(w.view()->currentIndex(), w.form.grid().index(0, 1));
    EXPECT_GT(w.form.grid().columnWidthTwips(2), 5200) << "the window's width still rules column 2";
}

// With the window's own runner the list is read on a worker thread, whose
// progress reaches the bar on the window's thread (under ThreadSanitizer this
// shows the hand-over is one it can see).
TEST(Form2, ProgressFromTheWorkersThreadReachesTheBar)
{
    TempFolder folder;
    ScriptedDialogs dialogs;
    RecordingServices services;
    ScriptedPreview preview;
    // The null runner makes the form use its own, which is what this test is about.
    Form2 form{{&dialogs, nullptr, &services, &preview}};
    form.show();
    // Long enough for the reading to report at least one step on its way; a list of a few lines
    // might finish without one.
    dialogs.answerOpenFile(folder.write(QStringLiteral("l.csv"), numberedList(20000)));
    form.findChild<QToolButton *>(QStringLiteral("Command1"))->click();
    // A step handed over from the worker may still wait in the event queue when the click returns,
    // so the queue is emptied before the bar is read.
    QCoreApplication::processEvents();
    const auto *bar = form.findChild<QProgressBar *>(QStringLiteral("ProgressBar1"));
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("Panel1"))->text(), QStringLiteral("20000 個のオブジェクト"));
    // Range and value can still be read after the load has finished.
    EXPECT_GT(bar->maximum(), 1) << "a step of the reading was shown";
    EXPECT_GT(bar->value(), 0);
}

TEST(Form2, ClickCopySortAndRenameThroughTheWindow)
{
    Window w;
    std::vector<ListRecord> records{numberedRecord(0, QStringLiteral("c.txt")), numberedRecord(1, QStringLiteral("a")),
                                    numberedRecord(2, QStringLiteral("b.txt"))};
    const auto store = RecordStore::fromRecords(records);
    // Puts the rows straight into the grid, without a file or dialog, so that the single message
    // counted at the end is the rename's.
    w.form.grid().writeRows(RowWriting::listRows(store, true), GridModel::consecutiveRows(3));

    w.press("Command4");
    // value() gives an empty string for an index outside the list, so if nothing was copied the
    // comparison fails instead of the test crashing.
    EXPECT_EQ(w.dialogs.clipboardTexts().value(w.dialogs.clipboardTexts().size() - 1), QStringLiteral("No")) << "nothing clicked yet";

    w.click(1, 2);
    EXPECT_FALSE(w.child("Command5")->isEnabled()) << "a name without extension";
    // Command5 needs both conditions: a cell in the name column and a name with an extension. Row
    // 0 has c.txt, so column 2 turns it on and the size in column 3 turns it off again.
    w.click(0, 2);
    EXPECT_TRUE(w.child("Command5")->isEnabled());
    w.click(0, 3);
    EXPECT_FALSE(w.child("Command5")->isEnabled());
    w.click(0, 2);

    w.press("Command6");
    // Ascending order is a, b.txt, c.txt. The numbers travel with their records, so the first row
    // now shows 2.
    EXPECT_EQ(w.form.grid().text(0, 2), QStringLiteral("a"));
    EXPECT_EQ(w.form.grid().text(2, 2), QStringLiteral("c.txt"));
    EXPECT_EQ(w.form.grid().text(0, 0), QStringLiteral("2"));
    EXPECT_EQ(w.form.grid().currentColumn(), 2);
    // Descending order puts c.txt back in row 0, under the remembered cell. What is remembered is
    // a position, not a record: after Command6 the same cell held \"a\".
    w.press("Command7");
    EXPECT_EQ(w.form.grid().text(0, 2), QStringLiteral("c.txt"));
    EXPECT_EQ(w.form.grid().text(0, 0), QStringLiteral("1"));
    EXPECT_EQ(w.form.state().SelectedRow, 0) << "sorting leaves the remembered cell";

    w.press("Command4");
    EXPECT_EQ(w.dialogs.clipboardTexts().value(w.dialogs.clipboardTexts().size() - 1), QStringLiteral("c.txt"));

    w.child<QLineEdit>("Text1")->setText(QStringLiteral("d.txt"));
    w.press("Command5");
    ASSERT_EQ(w.services.calls.size(), 1);
    // The new path is the record's folder plus the text from Text1; the folder itself does not
    // change.
    EXPECT_EQ(w.services.calls[0], (QStringList{"/data/c.txt", "/data/d.txt"}));
    EXPECT_EQ(w.form.grid().text(0, 2), QStringLiteral("d.txt"));
    EXPECT_EQ(w.dialogs.messages().size(), 1);
}

/// The arrow keys move the highlighted cell; copy and rename then work on
/// that cell, as on a clicked one.
TEST(Form2, AKeyboardMoveCountsAsAClick)
{
    Window w;
    w.form.show();
    std::vector<ListRecord> records{numberedRecord(0, QStringLiteral("a.txt")), numberedRecord(1, QStringLiteral("b")),
                                    numberedRecord(2, QStringLiteral("c.txt"))};
    w.form.grid().writeRows(RowWriting::listRows(RecordStore::fromRecords(records), true),
                            GridModel::consecutiveRows(3));
    // The keys start from this cell, so each line of the table below depends on the lines before
    // it.
    w.click(0, 2);
    // Key, the cell it leads to, and whether Command5 is on there. Row 1 holds \"b\", which has no
    // extension, and column 3 is not the name column, so both turn it off.
    const struct {
        Qt::Key key;
        int row, column;
        bool command5;
    } moves[] = {
        {Qt::Key_Down, 1, 2, false}, {Qt::Key_Down, 2, 2, true}, {Qt::Key_Right, 2, 3, false},
        {Qt::Key_Left, 2, 2, true},  {Qt::Key_Up, 1, 2, false},
    };
    for (const auto &m : moves) {
        w.key(m.key);
        EXPECT_EQ(w.form.state().SelectedRow, m.row);
        EXPECT_EQ(w.form.state().SelectedCol, m.column);
        EXPECT_EQ(w.child("Command5")->isEnabled(), m.command5) << m.row << "," << m.column;
    }
    w.press("Command4");
    EXPECT_EQ(w.dialogs.clipboardTexts().value(w.dialogs.clipboardTexts().size() - 1), QStringLiteral("b"));

    w.key(Qt::Key_A); // no move: nothing changes
    EXPECT_EQ(w.form.state().SelectedRow, 1);
    w.press("Command6"); // the program moving the current cell is no click
    EXPECT_EQ(w.form.state().SelectedCol, 2);
    EXPECT_EQ(w.form.state().SelectedRow, 1);
}

/// A load gives every row 350 twips, and a search's rows keep that height.
TEST(Form2, RowsKeepTheirHeightThroughASearch)
{
    TempFolder folder;
    Window w;
    w.form.show();
    const int least = w.view()->fontMetrics().height() + 2;
    // The view cannot make a row lower than its text needs. The expected height is thus the larger
    // of 350 twips, which is 23 pixels, and the font's own minimum, and the test holds for any
    // font.
    auto shown = [&](int twips) { return std::max(pixelsFromTwips(twips), least); };
    w.dialogs.answerOpenFile(folder.write(QStringLiteral("l.csv"), numberedList(5)));
    w.press("Command1");
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(w.view()->rowHeight(r), shown(350)) << r;
    // All five names contain this text, so the search writes all five rows anew and each height
    // can be checked again.
    w.dialogs.answerInput(QStringLiteral("file"));
    w.press("Command2");
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(w.view()->rowHeight(r), shown(350)) << r;
}

/// Panel 1 is drawn 2000 twips wide; a count of five digits or more must
/// still show whole, with panel 2 moved along behind it.
TEST(Form2, PanelOneShowsItsWholeCount)
{
    TempFolder folder;
    Window w;
    w.form.show();
    w.dialogs.answerOpenFile(folder.write(QStringLiteral("l.csv"), numberedList(40000)));
    w.press("Command1");
    auto *panel1 = w.child<QLabel>("Panel1");
    ASSERT_EQ(panel1->text(), QStringLiteral("40000 個のオブジェクト"));
    // The text needs its own width plus the indent on both sides; with less room the count would
    // be cut off.
    EXPECT_GE(panel1->contentsRect().width(), panel1->fontMetrics().horizontalAdvance(panel1->text()) + 2 * panel1->indent());
    // The panel may grow but must not become narrower than designed: 2000 twips are 133 pixels.
    EXPECT_GE(panel1->width(), 133);
    // QRect's right() is the last pixel inside the rectangle, so + 1 is the first one behind it: a
    // panel over 0 to 132 puts its neighbour at 133.
    EXPECT_EQ(w.child("Progress")->x(), panel1->geometry().right() + 1);
}

TEST(Form2, BackAndCloseRequestTheMainWindowExactlyOnce)
{
    {
        Window w;
        w.form.show();
        w.press("Command3");
        EXPECT_EQ(w.requests, 1);
        EXPECT_FALSE(w.form.isVisible());
        // Command3 has already hidden the window and asked for the main one. Closing it afterwards
        // must not ask a second time, or the count would be 2.
        w.form.close();
        EXPECT_EQ(w.requests, 1);
    }
    {
        Window w;
        w.form.show();
        // Closing the window directly has to make the same request as the button, as nothing else
        // would bring the main window back.
        w.form.close();
        EXPECT_EQ(w.requests, 1);
    }
}

TEST(Form2, SearchThroughTheWindow)
{
    TempFolder folder;
    Window w;
    w.dialogs.answerOpenFile(folder.write(QStringLiteral("l.csv"), numberedList(12)));
    w.press("Command1");
    w.dialogs.answerInput(QStringLiteral("file1"));
    w.press("Command2");
    EXPECT_EQ(w.child<QLabel>("Panel1")->text(), QStringLiteral("3 個のオブジェクト")); // file1, file10, file11
    EXPECT_EQ(w.form.grid().rows(), 3);
    EXPECT_FALSE(w.child("Command9")->isEnabled());
}

/// Command9 renames from the comparison's rows; once a load or a search has
/// replaced those rows it must be off again, while a cancelled load keeps it.
TEST(Form2, LoadAndSearchThatReplaceTheRowsDisableCommand9)
{
    TempFolder folder;
    Window w;
    QWidget *command9 = w.child("Command9");

    command9->setEnabled(true); // as a finished comparison leaves it
    // An empty path is how the scripted dialog says cancelled.
    w.dialogs.answerOpenFile(QString());
    w.press("Command1");
    EXPECT_TRUE(command9->isEnabled()) << "a cancelled load replaces nothing";

    w.dialogs.answerOpenFile(folder.file(QStringLiteral("missing.csv")));
    w.press("Command1");
    EXPECT_FALSE(command9->isEnabled()) << "the old rows go before the reading, also of a list that cannot be read";
    // Turned on again by hand, so that the next load is seen to turn it off and not merely to
    // leave it off.
    command9->setEnabled(true);

    w.dialogs.answerOpenFile(folder.write(QStringLiteral("l.csv"), numberedList(3)));
    w.press("Command1");
    EXPECT_FALSE(command9->isEnabled());

    command9->setEnabled(true);
    // A search without a single hit replaces the pair rows too.
    w.dialogs.answerInput(QStringLiteral("nothing like this"));
    w.press("Command2");
    EXPECT_FALSE(command9->isEnabled());
}

TEST(Form2, CompareEnablesCommand9WhichRenamesFromThePairRows)
{
    TempFolder folder;
    Window w;
    QWidget *command9 = w.child("Command9");
    // Both lists hold the same numbered record, so the CRCs match and give one pair. Name and
    // folder differ, which shows in the rename below which list each part of the new path comes
    // from.
    const QString base = folder.write(QStringLiteral("base.csv"), listLine(numberedRecord(1, QStringLiteral("a.txt"))));
    const QString other = folder.write(QStringLiteral("other.csv"), listLine(numberedRecord(1, QStringLiteral("b.txt"), QStringLiteral("/cd"))));

    // The base is chosen and the second dialog cancelled. The headings are the comparison's by
    // then, so they are no sign that there are pairs to rename.
    w.dialogs.answerOpenFile(base).answerOpenFile(QString());
    w.press("Command8");
    EXPECT_FALSE(command9->isEnabled()) << "a cancelled comparison enables nothing";
    EXPECT_EQ(w.form.grid().text(headingRow, 1), QStringLiteral("ファイル名1"));

    w.dialogs.answerOpenFile(base).answerOpenFile(other);
    w.press("Command8");
    EXPECT_TRUE(command9->isEnabled());
    EXPECT_EQ(w.form.grid().rows(), 1);
    EXPECT_EQ(w.form.state().PairCount, 1);
    EXPECT_EQ(w.form.grid().columnWidthTwips(1), 2300) << "the layout's widths stay the model's";
    EXPECT_EQ(w.form.grid().columnWidthTwips(2), 1800);
    ASSERT_EQ(w.view()->model()->columnCount(), 8);
    EXPECT_EQ(w.form.grid().columnWidthTwips(7), 1600) << "the certainty column";
    EXPECT_EQ(w.form.grid().text(0, 7), QStringLiteral("未確認"));

    // Only the old path is entered as taken. The new one is not, so nothing stands in the way of
    // the rename.
    w.services.taken = {QStringLiteral("/data/a.txt")};
    // The pair is unconfirmed, so the script ticks row 0 itself before accepting the preview.
    w.preview.tick({0}).answer(true);
    w.dialogs.answerMessage(MessageAnswer::Yes);
    w.press("Command9");
    ASSERT_EQ(w.services.calls.size(), 1);
    // The new name comes from the compared list, the folder from the base record: /data, not /cd.
    EXPECT_EQ(w.services.calls[0], (QStringList{"/data/a.txt", "/data/b.txt"}));
    EXPECT_EQ(w.dialogs.messages().last(), (RecordedMessage{QStringLiteral("ファイル名を変更しました"), QStringLiteral("完了")}));
    EXPECT_TRUE(command9->isEnabled()) << "the same pairs may be renamed again";
}

TEST(Form2, TheCompareMenuShowsWhatIsOnlyInOneListAfterAComparison)
{
    TempFolder folder;
    Window w;
    auto *onlyBase = w.form.findChild<QAction *>(QStringLiteral("OnlyInBase"));
    auto *onlyOther = w.form.findChild<QAction *>(QStringLiteral("OnlyInOther"));
    auto *undo = w.form.findChild<QAction *>(QStringLiteral("UndoRename"));
    ASSERT_TRUE(onlyBase && onlyOther && undo);
    EXPECT_FALSE(onlyBase->isEnabled());
    EXPECT_FALSE(onlyOther->isEnabled());
    // Undo does not depend on a comparison in this window, unlike the two actions above.
    EXPECT_TRUE(undo->isEnabled());

    ListRecord lone = numberedRecord(2, QStringLiteral("lone.txt"));
    // A CRC that the other list does not have, so this record finds no partner and is the one row
    // OnlyInBase shows.
    lone.CrcText = QStringLiteral("FFFF");
    const QString base = folder.write(QStringLiteral("base.csv"),
                                      listLine(numberedRecord(1, QStringLiteral("a.txt"))) + listLine(lone));
    const QString other
        = folder.write(QStringLiteral("other.csv"), listLine(numberedRecord(1, QStringLiteral("b.txt"), QStringLiteral("/cd"))));
    w.dialogs.answerOpenFile(base).answerOpenFile(other);
    w.press("Command8");
    ASSERT_TRUE(w.child("Command9")->isEnabled());
    EXPECT_TRUE(onlyBase->isEnabled());
    EXPECT_TRUE(onlyOther->isEnabled());

    // Shows ordinary list rows in place of the pairs, so the headings go back to the list layout
    // and Command9 has nothing left to rename from.
    onlyBase->trigger();
    EXPECT_EQ(w.form.grid().rows(), 1);
    EXPECT_EQ(w.form.grid().text(0, 2), QStringLiteral("lone.txt"));
    EXPECT_EQ(w.form.grid().text(headingRow, 2), listLayout().headings[2]);
    EXPECT_EQ(w.child<QLabel>("Panel1")->text(), QStringLiteral("1 個のオブジェクト"));
    EXPECT_FALSE(w.child("Command9")->isEnabled()) << "the pair rows are gone";
    EXPECT_TRUE(onlyOther->isEnabled()) << "the other side can still be shown";

    // Loading the same base file again still ends the comparison, because its results belonged to
    // the earlier reading.
    w.dialogs.answerOpenFile(base);
    w.press("Command1");
    EXPECT_FALSE(onlyBase->isEnabled()) << "a new list ends the comparison";
    EXPECT_FALSE(onlyOther->isEnabled());
}

TEST(Form2, TheSearchMenuHoldsTheOptionsAllOffAtFirst)
{
    TempFolder folder;
    Window w;
    const char *options[] = {"IgnoreCase", "IgnoreWidth", "IgnoreKana", "Wildcards"};
    for (const char *name : options) {
        ASSERT_TRUE(w.action(name)) << name;
        EXPECT_TRUE(w.action(name)->isCheckable());
        EXPECT_FALSE(w.action(name)->isChecked()) << "the plain search is the default";
    }
    EXPECT_EQ(w.form.state().searchOptions, SearchOptions{});
    EXPECT_FALSE(w.action("OpenFoundList")->isEnabled());

    QByteArray list;
    for (const QString &name : {QStringLiteral("File1.TXT"), QStringLiteral("file2.txt"), QStringLiteral("b.txt")})
        list += listLine(numberedRecord(0, name));
    w.dialogs.answerOpenFile(folder.write(QStringLiteral("l.csv"), list));
    w.press("Command1");
    // The plain search tells upper case from lower, so it finds file2.txt but not File1.TXT.
    w.dialogs.answerInput(QStringLiteral("file"));
    w.press("Command2");
    EXPECT_EQ(w.form.grid().rows(), 1);

    w.action("IgnoreCase")->trigger();
    w.action("Wildcards")->trigger();
    EXPECT_TRUE(w.form.state().searchOptions.ignoreCase);
    EXPECT_TRUE(w.form.state().searchOptions.wildcards);
    // Needs both options: the question mark stands for one character, and ignoring case lets
    // File1.TXT match beside file2.txt.
    w.dialogs.answerInput(QStringLiteral("file?.txt"));
    w.press("Command2");
    EXPECT_EQ(w.child<QLabel>("Panel1")->text(), QStringLiteral("2 個のオブジェクト"));
    EXPECT_EQ(w.dialogs.questions().last().prompt, QStringLiteral("検索文字列を入力してください"));
    EXPECT_EQ(w.dialogs.questions().last().title, QStringLiteral("Zorvik"));

    // The actions are toggles, so a second trigger takes both options out and the state equals the
    // default again.
    w.action("IgnoreCase")->trigger();
    w.action("Wildcards")->trigger();
    EXPECT_EQ(w.form.state().searchOptions, SearchOptions{});
}

TEST(Form2, FindInEveryListThenOpenAHitsListByDoubleClickOrMenu)
{
    TempFolder folder;
    folder.write(QStringLiteral("disc1.csv"), listLine(numberedRecord(0, QStringLiteral("a.jpg")))
                                                  + listLine(numberedRecord(1, QStringLiteral("b.txt"))));
    // The capital letters in the extension are on purpose: the find has to take this file for a
    // list as well.
    folder.write(QStringLiteral("disc2.CSV"), listLine(numberedRecord(0, QStringLiteral("c.txt")))
                                                  + listLine(numberedRecord(1, QStringLiteral("d.jpg"))));
    Window w;
    w.form.show();
    QWidget *command9 = w.child("Command9");
    command9->setEnabled(true);
    // Queued in the order asked: the folder first, then the text to look for.
    w.dialogs.answerFolder(folder.path()).answerInput(QStringLiteral(".jpg"));
    w.action("FindInLists")->trigger();
    EXPECT_EQ(w.dialogs.questions()[0].kind, RecordedQuestion::Folder);
    GridModel &grid = w.form.grid();
    ASSERT_EQ(grid.rows(), 2);
    // Column 0 holds the name of the list a hit came from, where a loaded list has its numbers.
    EXPECT_EQ(grid.text(0, 0), QStringLiteral("disc1.csv"));
    EXPECT_EQ(grid.text(1, 0), QStringLiteral("disc2.CSV"));
    EXPECT_EQ(grid.text(1, 2), QStringLiteral("d.jpg"));
    EXPECT_EQ(w.child<QLabel>("Panel1")->text(), QStringLiteral("2 個のオブジェクト"));
    EXPECT_FALSE(command9->isEnabled()) << "the pair rows are gone";
    EXPECT_TRUE(w.runner.barVisible);
    EXPECT_TRUE(w.action("OpenFoundList")->isEnabled());

    // The clicked column does not matter, just the row: row 1 is the hit in disc2.CSV, and that
    // whole list of two records is loaded.
    emit w.view()->doubleClicked(grid.index(1, 3));
    EXPECT_EQ(w.form.state().List1Count(), 2);
    EXPECT_EQ(grid.text(headingRow, 0), QStringLiteral("No"));
    EXPECT_EQ(grid.text(1, 2), QStringLiteral("d.jpg"));
    EXPECT_EQ(grid.currentRow(), 1) << "the hit's record is the current row";
    EXPECT_FALSE(w.action("OpenFoundList")->isEnabled()) << "a loaded list's rows are no find's";
    // The grid now holds a loaded list, so its rows no longer lead to other lists. The first row
    // must stay as it was.
    emit w.view()->doubleClicked(grid.index(0, 2));
    EXPECT_EQ(grid.text(0, 2), QStringLiteral("c.txt")) << "a double click elsewhere opens nothing";

    w.dialogs.answerFolder(folder.path()).answerInput(QStringLiteral(".jpg"));
    w.action("FindInLists")->trigger();
    // The menu action has no cell of its own to go by and takes the clicked row: row 0 is the hit
    // in disc1.csv.
    w.click(0, 2);
    w.action("OpenFoundList")->trigger();
    EXPECT_EQ(grid.text(0, 2), QStringLiteral("a.jpg"));
    EXPECT_EQ(grid.text(1, 2), QStringLiteral("b.txt"));
    EXPECT_EQ(w.child<QLabel>("Panel1")->text(), QStringLiteral("2 個のオブジェクト"));
    // Opening a hit asks no question, since the list's path is known from the find.
    EXPECT_TRUE(w.dialogs.allAnswersUsed());
}

TEST(Form2, AHeadingClickSortsItsColumnAscendingThenDescending)
{
    TempFolder folder;
    // Chosen so that sorting as text would give another order: 2MB, 3KB, 512B. By real size it is
    // 512B, 3KB, 2MB.
    const QString sizes[] = {QStringLiteral("2MB"), QStringLiteral("512B"), QStringLiteral("3KB")};
    QByteArray list;
    for (int i = 0; i < 3; ++i) {
        ListRecord r = numberedRecord(i);
        r.SizeText = sizes[i];
        list += listLine(r);
    }
    Window w;
    w.dialogs.answerOpenFile(folder.write(QStringLiteral("l.csv"), list));
    w.press("Command1");
    GridModel &grid = w.form.grid();
    QHeaderView *header = w.view()->horizontalHeader();
    EXPECT_TRUE(header->sectionsClickable());
    auto sizesShown = [&] { return QStringList{grid.text(0, 3), grid.text(1, 3), grid.text(2, 3)}; };

    emit header->sectionClicked(3);
    EXPECT_EQ(sizesShown(), (QStringList{"512B", "3KB", "2MB"}));
    EXPECT_EQ(grid.currentColumn(), 3);
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), 3);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // The same heading again turns the direction round, whereas the first click on a column gives
    // ascending order.
    emit header->sectionClicked(3);
    EXPECT_EQ(sizesShown(), (QStringList{"2MB", "3KB", "512B"}));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(grid.text(0, 0), QStringLiteral("1")) << "the numbers move with their rows";

    // The buttons still sort on column 2 by the generic comparison.
    w.press("Command7");
    EXPECT_EQ(grid.text(0, 2), QStringLiteral("file2.txt"));
    EXPECT_EQ(header->sortIndicatorSection(), 2);
    emit header->sectionClicked(2);
    EXPECT_EQ(grid.text(0, 2), QStringLiteral("file0.txt"));

    // The file was written at the start of the test, so its path is enough here.
    w.dialogs.answerOpenFile(folder.file(QStringLiteral("l.csv")));
    w.press("Command1");
    EXPECT_FALSE(header->isSortIndicatorShown()) << "rows written anew are in no sorted order";
}
