/*
 * Checks how Form2 shares the grid's width among its columns. Each test opens a window of a known
 * width, loads a CSV list through the window's own button and compares the header's section sizes
 * with the measured text and the viewport's width. Sizes are read straight after the click, so the
 * load has to be finished by the time the click returns. A column width set by hand outlives its
 * window, which is why the last test resets it.
 */
#include "viewer/form2.h"
#include "scripteddialogs.h"
#include "testfiles.h"
#include "viewerfixtures.h"

#include <QHeaderView>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace zorvik;
using namespace zorvik::test;

namespace {

struct FitWindow {
    ScriptedDialogs dialogs;
    InlineWorkRunner runner;
    RecordingServices services;
    ScriptedPreview preview;
    // Stays the last member: it is given the addresses of the four above, which are then built
    // before it and destroyed after it.
    Form2 form{{&dialogs, &runner, &services, &preview}};

    FitWindow(int width)
    {
        form.resize(width, 500);
        form.show();
    }
    QTableView *view() const { return form.findChild<QTableView *>(QStringLiteral("MSFlexGrid1")); }
    QHeaderView *header() const { return view()->horizontalHeader(); }
    void load(const QString &path)
    {
        dialogs.answerOpenFile(path);
        form.findChild<QToolButton *>(QStringLiteral("Command1"))->click();
    }
    // Measures text alone, in the view's own font and without cell margins, so it is a lower bound
    // for a column that shows its text whole. Gives 0 for no rows.
    int widest(int column, int rows)
    {
        int w = 0;
        for (int r = 0; r < rows; ++r)
            w = std::max(w, view()->fontMetrics().horizontalAdvance(form.grid().text(r, column)));
        return w;
    }
    // Sums every section up to gridColumnCount; a hidden one counts as 0.
    int columnsWidth() const
    {
        int sum = 0;
        for (int c = 0; c < gridColumnCount; ++c)
            sum += header()->sectionSize(c);
        return sum;
    }
};

QString longDatedList(int count)
{
    std::vector<ListRecord> records;
    for (int i = 0; i < count; ++i) {
        ListRecord r = numberedRecord(i, QStringLiteral("とても長い名前の写真ファイル🎵_%1_").arg(i).repeated(6) + QStringLiteral(".jpg"),
                                      QStringLiteral("/data/写真/2026年/十二月の旅行/%1").arg(i));
        r.DateText = QStringLiteral("2026/12/25 12:34:56");
        records.push_back(r);
    }
    // Static, so the folder object outlives this call and the returned path can still be opened by
    // the caller.
    static TempFolder folder;
    return folder.write(QStringLiteral("dated%1.csv").arg(count), listLines(records));
}

} // namespace

// At a narrow and a wide window the date, size and CRC show whole, and the
// columns end at the grid's right edge, the name columns giving way.
TEST(Form2Fit, AfterALoadTheColumnsFitTheRowsShownAndEndAtTheEdge)
{
    for (int width : {1024, 1600}) {
        SCOPED_TRACE(width);
        FitWindow w(width);
        w.load(longDatedList(50));
        for (int c : {columnIndex(ListColumn::SizeText), columnIndex(ListColumn::DateText),
                      columnIndex(ListColumn::CrcText)})
            EXPECT_GE(w.header()->sectionSize(c), w.widest(c, 50)) << c;
        EXPECT_EQ(w.columnsWidth(), w.view()->viewport()->width());
        // Without this the equality above could also hold for names that fit, and the test would
        // not show which column gave up room.
        EXPECT_LT(w.header()->sectionSize(2), w.widest(2, 50)) << "the long names give way";
    }
}

TEST(Form2Fit, AShortListLeavesTheRestToTheLastColumnAndAnEmptyGridKeepsItsLayout)
{
    FitWindow w(1600);
    EXPECT_EQ(w.header()->sectionSize(2), pixelsFromTwips(w.form.grid().columnWidthTwips(2))) << "the layout until rows come";
    TempFolder folder;
    w.load(folder.write(QStringLiteral("short.csv"), numberedList(3)));
    EXPECT_EQ(w.columnsWidth(), w.view()->viewport()->width());
    // The 100 pixels of slack separate a column stretched to the edge from one merely fitted to
    // its text.
    EXPECT_GT(w.header()->sectionSize(6), w.widest(6, 3) + 100) << "the CRC column reaches the edge";
    EXPECT_LT(w.header()->sectionSize(2), 200) << "a short name takes little room";
}

TEST(Form2Fit, AColumnTheUserWidenedKeepsItsWidthThroughLoadsAndTheNextWindow)
{
    TempFolder folder;
    const QString list = folder.write(QStringLiteral("l.csv"), numberedList(5));
    {
        FitWindow w(1024);
        w.load(list);
        w.header()->resizeSection(1, 240); // as a drag of its edge does
        w.load(list);
        EXPECT_EQ(w.header()->sectionSize(1), 240);
        EXPECT_EQ(w.columnsWidth(), w.view()->viewport()->width());
        w.form.resize(1300, 500);
        EXPECT_EQ(w.header()->sectionSize(1), 240) << "a resize keeps it too";
    }
    // The first window is gone by now, so the 240 can only come from what was remembered outside
    // it.
    FitWindow next(1024);
    next.load(list);
    EXPECT_EQ(next.header()->sectionSize(1), 240) << "remembered for the grid's kind";
    next.header()->resizeSection(1, 0); // back to fitting for the tests that follow
}
