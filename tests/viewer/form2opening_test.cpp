/*
 * Covers the ways a list gets into Form2 and what can be done with it there: opening by path, drop
 * or the recent menu, filtering by name, copying cells and the remembered dialog folders. The
 * tests drive the real widgets, found by object name, and read the outcome back from the grid
 * model, the count label and the recorded clipboard texts. Recent lists are kept in the
 * application settings, which all windows and tests share, so tests that compare them clear them
 * first and again at the end.
 */
#include "viewer/filterlist.h"
#include "viewer/form2.h"
#include "viewer/form2opening.h"
#include "platform/remembered.h"
#include "scripteddialogs.h"
#include "testfiles.h"
#include "viewerfixtures.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

using namespace zorvik;
using namespace zorvik::test;

namespace {

struct OpenWindow {
    ScriptedDialogs dialogs;
    InlineWorkRunner runner;
    RecordingServices services;
    ScriptedPreview preview;
    // Built last and destroyed first, since it holds on to the addresses of the members above.
    Form2 form{{&dialogs, &runner, &services, &preview}};

    // findChild gives null when no child has both this name and this type, so callers that use the
    // result directly rely on the names set in the form.
    template <typename T = QWidget>
    T *child(const char *name) const
    {
        return form.findChild<T *>(QLatin1String(name));
    }
    QTableView *view() const { return child<QTableView>("MSFlexGrid1"); }
    QStringList column(int c)
    {
        QStringList out;
        for (int r = 0; r < form.grid().rows(); ++r)
            out << form.grid().text(r, c);
        return out;
    }
};

QByteArray namedList(const QStringList &names)
{
    std::vector<ListRecord> records;
    for (int i = 0; i < names.size(); ++i)
        records.push_back(numberedRecord(i, names[i]));
    return listLines(records);
}

// Removes the whole settings key, so leftovers of an earlier run cannot upset the exact counts and
// orders expected below.
void clearRecentLists() { appSettings()->remove(QStringLiteral("recentLists")); }

} // namespace

TEST(RecentLists, TheNewestFirstEachOnceAtMostTen)
{
    clearRecentLists();
    // Twelve paths go in, 0 to 11, and the limit of ten leaves 11 down to 2. Remembering 5 again
    // moves it to the front instead of adding it, giving 5, 11, 10 and so on to 2, still ten.
    for (int i = 0; i < 12; ++i)
        rememberRecentList(QStringLiteral("/lists/%1.csv").arg(i));
    rememberRecentList(QStringLiteral("/lists/5.csv"));
    const QStringList lists = recentLists();
    ASSERT_EQ(lists.size(), 10);
    EXPECT_EQ(lists.first(), QStringLiteral("/lists/5.csv"));
    EXPECT_EQ(lists.count(QStringLiteral("/lists/5.csv")), 1);
    EXPECT_EQ(lists[1], QStringLiteral("/lists/11.csv"));
    EXPECT_FALSE(lists.contains(QStringLiteral("/lists/1.csv"))) << "the oldest went";
    clearRecentLists();
}

TEST(Form2Opening, AListOpenedByPathOrDropIsLoadedAndListedAmongTheRecentOnes)
{
    clearRecentLists();
    TempFolder folder;
    const QString first = folder.write(QStringLiteral("a.csv"), namedList({"x.jpg", "y.jpg"}));
    const QString second = folder.write(QStringLiteral("B.CSV"), namedList({"z.jpg"}));
    OpenWindow w;
    w.form.openList(first);
    EXPECT_EQ(w.column(2), (QStringList{"x.jpg", "y.jpg"}));
    EXPECT_EQ(w.child<QLabel>("Panel1")->text(), QStringLiteral("2 個のオブジェクト"));

    QMimeData data;
    // One local file with an upper-case extension and one web address ending in .csv: only the
    // first may come through.
    data.setUrls({QUrl::fromLocalFile(second), QUrl(QStringLiteral("https://example.org/c.csv"))});
    EXPECT_EQ(droppedLists(data), QStringList{second}) << "local lists only, any letter case";
    w.form.show();
    // The events keep only a pointer to the mime data, so it has to live until both have been
    // sent. sendEvent delivers at once, and the result can be checked on the next line.
    QDragEnterEvent enter(QPoint(50, 150), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w.form, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 150), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w.form, &drop);
    EXPECT_EQ(w.column(2), QStringList{"z.jpg"});

    EXPECT_EQ(recentLists(), (QStringList{second, first}));
    auto *recent = w.child<QMenu>("RecentLists");
    // Emitted by hand in place of opening the menu; the entries are read only after this signal.
    emit recent->aboutToShow();
    ASSERT_EQ(recent->actions().size(), 2);
    EXPECT_TRUE(recent->actions()[1]->text().endsWith(first));
    recent->actions()[1]->trigger();
    EXPECT_EQ(w.column(2), (QStringList{"x.jpg", "y.jpg"}));
    EXPECT_EQ(recentLists().first(), first);

    QMimeData other;
    other.setText(QStringLiteral("no file"));
    EXPECT_TRUE(droppedLists(other).isEmpty());
    clearRecentLists();
}

TEST(Form2Opening, TheFilterBoxShowsTheMatchingNamesAsTheyAreTypedAndAllWhenEmptied)
{
    TempFolder folder;
    OpenWindow w;
    w.form.show();
    auto *filter = w.child<QLineEdit>("FilterBox");
    ASSERT_NE(filter, nullptr);
    // The box stands whole at the right end of the menu bar, at every width.
    for (int width : {815, 1024, 1600}) {
        w.form.resize(width, 500);
        // Lets pending layout work run before positions are read.
        QCoreApplication::processEvents();
        auto *bar = w.child<QWidget>("MenuBar");
        const QRect box(filter->mapTo(&w.form, QPoint(0, 0)), filter->size());
        // The box is mapped to the form's coordinates while the bar's rectangle starts at 0,0, so
        // the check counts on the bar standing in the form's top left corner.
        EXPECT_TRUE(QRect(QPoint(0, 0), bar->size()).contains(box)) << width << " " << box.x() << "+" << box.width()
                                                                     << " in " << bar->width() << "x" << bar->height()
                                                                     << " box h " << box.height();
    }
    QTest::keyClicks(filter, QStringLiteral("ph"));
    EXPECT_EQ(w.form.grid().rows(), 9) << "without a list the grid stays as it is";
    w.form.openList(folder.write(QStringLiteral("l.csv"), namedList({"photo1.jpg", "memo.txt", "Photo2.jpg", "holiday.jpg"})));
    // The keys are the same as before the load, and "phph" would match no name, so the box has to
    // be empty again once a list is opened. Photo2.jpg stays out because the match minds letter
    // case.
    QTest::keyClicks(filter, QStringLiteral("ph"));
    EXPECT_EQ(w.column(2), QStringList{"photo1.jpg"});
    EXPECT_EQ(w.column(0), QStringList{"1"}) << "numbered afresh";
    EXPECT_EQ(w.child<QLabel>("Panel1")->text(), QStringLiteral("1 個のオブジェクト"));
    // Typed after the "ph" already there, so the filter is now "phzz". The label counts 0 matches
    // while the grid still keeps its emptyRowCount blank rows; the row count is therefore no
    // measure of the matches.
    QTest::keyClicks(filter, QStringLiteral("zz"));
    EXPECT_EQ(w.child<QLabel>("Panel1")->text(), QStringLiteral("0 個のオブジェクト"));
    EXPECT_EQ(w.form.grid().rows(), GridModel::emptyRowCount);
    filter->clear();
    // Found at the end of the stem "holiday", so a match may lie anywhere in the name.
    QTest::keyClicks(filter, QStringLiteral("day"));
    EXPECT_EQ(w.column(2), QStringList{"holiday.jpg"});
    // One key for each letter of "day"; the last one empties the box and brings back all four
    // names in file order.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(filter, Qt::Key_Backspace);
    EXPECT_EQ(w.column(2), (QStringList{"photo1.jpg", "memo.txt", "Photo2.jpg", "holiday.jpg"}));
    EXPECT_EQ(w.form.grid().background(1, 2), stripeColour()) << "shown as a load shows them";
}

TEST(Form2Opening, CtrlCCopiesTheSelectedCellsTabSeparatedAndCtrlFFocusesTheFilter)
{
    TempFolder folder;
    OpenWindow w;
    w.form.show();
    w.form.openList(folder.write(QStringLiteral("l.csv"), namedList({"a.txt", "b.txt", "c.txt"})));
    QItemSelectionModel *selection = w.view()->selectionModel();
    const GridModel &grid = w.form.grid();
    // Two rows by two columns: a tab goes between columns and a line break between rows, with none
    // after the last.
    selection->select(QItemSelection(grid.index(0, 2), grid.index(1, 3)), QItemSelectionModel::ClearAndSelect);
    auto *copy = w.child<QAction>("CopyCells");
    EXPECT_EQ(copy->shortcut(), QKeySequence(QKeySequence::Copy));
    copy->trigger();
    ASSERT_FALSE(w.dialogs.clipboardTexts().isEmpty());
    EXPECT_EQ(w.dialogs.clipboardTexts().last(), QStringLiteral("a.txt\t0KB\nb.txt\t1KB"));

    // Cells apart: a gap of an unselected column stays empty between them.
    const QModelIndexList apart{grid.index(2, 4), grid.index(0, 2), grid.index(2, 2)};
    // The cells are handed over out of order and come out by row, then column. Row 1 and column 3
    // hold no chosen cell and are left out altogether, while row 0 lacks column 4 and so ends in a
    // tab with nothing after it.
    EXPECT_EQ(selectedCellsText(grid, apart), QStringLiteral("a.txt\t\nc.txt\t/data"));
    EXPECT_EQ(selectedCellsText(grid, {grid.index(1, 2)}), QStringLiteral("b.txt"));

    auto *find = w.child<QAction>("FocusFilter");
    EXPECT_EQ(find->shortcut(), QKeySequence(QKeySequence::Find));
    w.form.activateWindow();
    // QApplication reports a focus widget only while one of its windows is active, so the wait
    // must succeed before focus is tested.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.form));
    find->trigger();
    EXPECT_EQ(QApplication::focusWidget(), w.child<QLineEdit>("FilterBox"));
    EXPECT_EQ(w.child<QAction>("OpenList")->shortcut(), QKeySequence(QKeySequence::Open));
}

TEST(Form2Opening, TheUndoDialogOpensWhereTheUndoFileWasWritten)
{
    // A file's path goes in, but only its folder is expected back.
    rememberUndoFolder(QStringLiteral("/discs/lists/base.csv"));
    EXPECT_EQ(lastFolder(fileDialogKey({QString(), QStringLiteral("undo"), QString()}, false)),
              QStringLiteral("/discs/lists"));
    // The flag alone has to change the key, or the two dialogs would share one remembered folder.
    EXPECT_NE(fileDialogKey(listFileDialogRequest(), false), fileDialogKey(listFileDialogRequest(), true));
}
