/*
 * Drives the viewer's window to test two folder views over a loaded list: the tree pane beside the
 * grid and the treemap in a window of its own. Both tests load the same four records through the
 * Command1 button, then act on a view and read back the grid, the geometry or the treemap's
 * current folder.
 */
#include "viewer/folderviews.h"
#include "viewer/form2.h"
#include "scripteddialogs.h"
#include "testfiles.h"
#include "viewerfixtures.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QLabel>
#include <QMouseEvent>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace zorvik;
using namespace zorvik::test;

namespace {

struct Window {
    ScriptedDialogs dialogs;
    InlineWorkRunner runner;
    RecordingServices services;
    ScriptedPreview preview;
    // Declared last because it takes pointers to the members above: they exist before the form is
    // built and are destroyed after it.
    Form2 form{{&dialogs, &runner, &services, &preview}};

    template <typename T = QWidget>
    T *child(const char *name) const
    {
        return form.findChild<T *>(QLatin1String(name));
    }
    QTableView *grid() const { return child<QTableView>("MSFlexGrid1"); }
};

QByteArray discList()
{
    // The folder counts follow from these paths: /disc holds 4 files in all, and /disc/a holds 2,
    // its own file0 and file2 in the folder below it.
    return listLines({
        numberedRecord(0, {}, QStringLiteral("/disc/a")),
        numberedRecord(1, {}, QStringLiteral("/disc/b")),
        numberedRecord(2, {}, QStringLiteral("/disc/a/deeper")),
        numberedRecord(3, {}, QStringLiteral("/disc/b")),
    });
}

OverviewWindow *overviewWindow()
{
    // Returns the first such window, or null when there is none. A test that opens one has to
    // close it, so that a later search does not find the old one.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *overview = qobject_cast<OverviewWindow *>(w))
            return overview;
    }
    return nullptr;
}

void clickAt(QWidget *widget, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    // Sends just the press, without a release, straight to the widget; sendEvent returns after it
    // has been handled.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), widget->mapToGlobal(QPointF(at)), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

} // namespace

TEST(DiscViews, TheTreeStandsBesideTheGridAndNarrowsIt)
{
    TempFolder folder;
    Window w;
    w.form.resize(1200, 700);
    w.form.show();
    w.dialogs.answerOpenFile(folder.write(QStringLiteral("disc.csv"), discList()));
    w.child<QToolButton>("Command1")->click();
    ASSERT_EQ(w.form.grid().rows(), 4);
    // Taken before the pane opens, to show that hiding it gives the grid back exactly this place.
    const QRect whole = w.grid()->geometry();

    w.child<QAction>("ShowFolderTree")->setChecked(true);
    auto *pane = w.child("FolderTree");
    ASSERT_TRUE(pane && pane->isVisible());
    EXPECT_EQ(pane->geometry().left(), whole.left());
    EXPECT_GT(w.grid()->geometry().left(), pane->geometry().right());
    EXPECT_EQ(w.grid()->geometry().right(), whole.right());

    auto *tree = w.child<QTreeView>("FolderTreeView");
    const QModelIndex top = tree->model()->index(0, 0);
    EXPECT_EQ(top.data().toString(), QStringLiteral("/disc"));
    EXPECT_EQ(tree->model()->index(0, 1).data().toString(), QStringLiteral("4"));
    QModelIndex a;
    for (int row = 0; row < tree->model()->rowCount(top); ++row) {
        const QModelIndex at = tree->model()->index(row, 0, top);
        // The order of the child rows is not assumed: the loop keeps the row named \"a\" and stays
        // invalid if there is none.
        a = at.data().toString() == QStringLiteral("a") ? at : a;
    }
    ASSERT_TRUE(a.isValid());
    // Emits the view's signal directly, so no mouse position is needed. The grid narrows to the
    // folder and what lies below it.
    emit tree->clicked(a);
    EXPECT_EQ(w.form.grid().rows(), 2);
    EXPECT_EQ(w.form.grid().text(0, 2), QStringLiteral("file0.txt"));
    EXPECT_EQ(w.form.grid().text(1, 2), QStringLiteral("file2.txt"));
    EXPECT_EQ(w.child<QLabel>("Panel1")->text(), countText(2));

    w.child<QAction>("ShowFolderTree")->setChecked(false);
    EXPECT_FALSE(pane->isVisible());
    EXPECT_EQ(w.grid()->geometry(), whole);
}

TEST(DiscViews, TheTreemapZoomsIntoAFolderAndGoesBackUp)
{
    TempFolder folder;
    Window w;
    w.dialogs.answerOpenFile(folder.write(QStringLiteral("disc.csv"), discList()));
    w.child<QToolButton>("Command1")->click();
    w.child<QAction>("ShowOverview")->trigger();
    OverviewWindow *overview = overviewWindow();
    ASSERT_TRUE(overview);
    TreemapView &map = overview->treemap();
    map.resize(800, 500);
    // The new size is laid out once it rests.
    QElapsedTimer waited;
    waited.start();
    // Layout happens later than the resize, so events must be processed while waiting. The loop
    // gives up after five seconds and the check below then fails instead of hanging.
    while (map.picture().width != 800 && waited.elapsed() < 5000) {
        QApplication::processEvents();
        QThread::msleep(5);
    }
    ASSERT_EQ(map.picture().width, 800);
    ASSERT_FALSE(map.picture().layout.rects.empty());
    const std::uint32_t root = map.folder();
    EXPECT_FALSE(map.canGoUp());

    // A click on a file goes to the folder that holds it; right button or 上へ back up.
    const TreemapRect *file = nullptr;
    // Keeps the first rectangle that is no folder.
    for (const TreemapRect &r : map.picture().layout.rects)
        file = !file && !r.folder ? &r : file;
    ASSERT_TRUE(file);
    const PixelRect p = pixelRect(*file);
    clickAt(&map, QPoint((p.x0 + p.x1) / 2, (p.y0 + p.y1) / 2));
    EXPECT_NE(map.folder(), root);
    EXPECT_TRUE(map.canGoUp());
    auto *up = overview->findChild<QToolButton *>(QStringLiteral("TreemapUp"));
    ASSERT_TRUE(up->isEnabled());
    // One click on a file can go down several levels, so the number of steps back is not fixed.
    while (map.canGoUp())
        up->click();
    EXPECT_EQ(map.folder(), root);
    EXPECT_FALSE(up->isEnabled());
    overview->close();
}
