/*
 * Checks which window WindowSwitcher shows and when the old one goes. Each test hands it a
 * function that makes the viewer or returns null, calls showMain and then picks an entry of the
 * main window's menu by name. A viewer takes the place of the main window, and its signal calls
 * showMain again, which builds a new one. Replaced windows are deleted through the event queue, so
 * settle has to run between such an action and the checks.
 */
#include "catalogue/filelist.h"
#include "catalogue/form1.h"
#include "app/windowswitcher.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

namespace zorvik::test {
namespace {

/// Stands in for the viewer: a window that asks for the main window back.
class FakeViewer final : public QWidget {
    Q_OBJECT
signals:
    // Q_OBJECT in a source file needs the moc output included at the end of that file.
    void mainWindowRequested();
};

void settle()
{
    // processEvents leaves deferred deletions in the queue when no event loop runs, so they are
    // sent by hand; without that an unloaded window would still exist.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(WindowSwitcher, WithoutAViewerVIEWLeavesTheMainWindow)
{
    WindowSwitcher switcher([](WindowSwitcher &) -> QWidget * { return nullptr; });
    switcher.showMain();
    auto *form = qobject_cast<Form1 *>(switcher.currentWindow());
    ASSERT_NE(form, nullptr);
    form->menuEntry(QStringLiteral("f0200"))->trigger();
    settle();
    EXPECT_EQ(switcher.currentWindow(), form);
    EXPECT_TRUE(form->isVisible());
}

TEST(WindowSwitcher, TheViewerReplacesTheMainWindowAndBringsBackAFreshOne)
{
    QPointer<FakeViewer> viewer;
    WindowSwitcher switcher([&](WindowSwitcher &target) -> QWidget * {
        viewer = new FakeViewer;
        QObject::connect(viewer, &FakeViewer::mainWindowRequested, &target, &WindowSwitcher::showMain,
                         Qt::DirectConnection);
        return viewer;
    });
    switcher.showMain();
    // A QPointer turns null once its object is deleted, which is how the unloading is seen below.
    QPointer<Form1> first = qobject_cast<Form1 *>(switcher.currentWindow());
    ASSERT_TRUE(first);
    // Marks this form: the empty text later proves that a new one was built.
    first->Text1()->setText(QStringLiteral("txt"));

    first->menuEntry(QStringLiteral("f0200"))->trigger();
    settle();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(switcher.currentWindow(), viewer.data());
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_FALSE(first); // unloaded

    emit viewer->mainWindowRequested();
    settle();
    EXPECT_FALSE(viewer);
    auto *second = qobject_cast<Form1 *>(switcher.currentWindow());
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isVisible());
    EXPECT_TRUE(second->Text1()->text().isEmpty());
    EXPECT_EQ(second->File1()->pattern(), QStringLiteral("*.*"));
}

/// Notes the quit request the application receives.
class QuitWatcher final : public QObject {
public:
    bool quitSeen = false;

protected:
    // A filter on the application object sees the events of other objects too, hence the test of
    // watched. Returning false lets the quit go on and end the loop.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == qApp && event->type() == QEvent::Quit)
            quitSeen = true;
        return false;
    }
};

TEST(WindowSwitcher, EndEndsTheProgram)
{
    WindowSwitcher switcher([](WindowSwitcher &) -> QWidget * { return nullptr; });
    switcher.showMain();
    QPointer<Form1> form = qobject_cast<Form1 *>(switcher.currentWindow());
    ASSERT_TRUE(form);
    QuitWatcher watcher;
    qApp->installEventFilter(&watcher);
    // 終了 is chosen once the event loop runs. The check behind it is queued
    // after the quit the choice queues: had no quit come by then, it ends the
    // loop itself with another status.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            form->menuEntry(QStringLiteral("f0107"))->trigger();
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    if (!watcher.quitSeen)
                        QCoreApplication::exit(7);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    const int status = QCoreApplication::exec();
    qApp->removeEventFilter(&watcher);
    EXPECT_TRUE(watcher.quitSeen);
    EXPECT_EQ(status, 0);
}

} // namespace
} // namespace zorvik::test

#include "windowswitcher_test.moc"
