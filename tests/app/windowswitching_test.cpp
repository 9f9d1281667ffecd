/*
 * Drives real windows through the switcher, from the main window to the viewer and back, and reads
 * the viewer's button bar. The round trip runs once for each way of leaving the viewer, and
 * settle() lets pending events and deletions happen before windows are counted. A flag set by
 * lastWindowClosed covers the whole trip, so even a brief moment without a window is caught.
 */
#include "catalogue/form1.h"
#include "viewer/form2.h"
#include "app/windowswitcher.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QToolButton>

#include <gtest/gtest.h>


namespace zorvik::test {
namespace {

void settle()
{
    QCoreApplication::processEvents();
    // processEvents() alone need not carry out deleteLater(), so those deletions are sent by hand;
    // otherwise the QPointer checks could still see a closed window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int visibleMainWindows()
{
    int count = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        count += qobject_cast<Form1 *>(w) && w->isVisible() && !w->testAttribute(Qt::WA_WState_Hidden);
    return count;
}

/// Each way out of the real viewer brings back exactly one fresh main window,
/// and the program never finds itself without a window on the way.
enum class WayBack { Command3, CloseBox };
class ViewerWayBack : public ::testing::TestWithParam<WayBack> {};

TEST_P(ViewerWayBack, BringsBackOneFreshMainWindow)
{
    QApplication::setQuitOnLastWindowClosed(true);
    bool lastWindowClosed = false;
    // The lambda writes to a local and has no receiver object to end the connection, hence the
    // explicit disconnect at the end.
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, [&] { lastWindowClosed = true; });

    QPointer<Form2> viewer;
    WindowSwitcher switcher([&](WindowSwitcher &target) -> QWidget * {
        viewer = new Form2;
        // A direct connection means showMain() has run by the time the viewer's emit returns, not
        // at a later pass of the event loop.
        QObject::connect(viewer, &Form2::mainWindowRequested, &target, &WindowSwitcher::showMain,
                         Qt::DirectConnection);
        return viewer;
    });
    switcher.showMain();
    QPointer<Form1> first = qobject_cast<Form1 *>(switcher.currentWindow());
    ASSERT_TRUE(first);

    first->menuEntry(QStringLiteral("f0200"))->trigger();
    settle();
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_FALSE(first);
    EXPECT_EQ(visibleMainWindows(), 0);

    if (GetParam() == WayBack::Command3)
        viewer->findChild<QToolButton *>(QStringLiteral("Command3"))->click();
    else
        viewer->close();
    settle();

    EXPECT_FALSE(viewer);
    EXPECT_EQ(visibleMainWindows(), 1);
    EXPECT_NE(qobject_cast<Form1 *>(switcher.currentWindow()), nullptr);
    EXPECT_FALSE(lastWindowClosed);
    QObject::disconnect(qApp, &QGuiApplication::lastWindowClosed, nullptr, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    BackButtonAndCloseBox, ViewerWayBack,
    ::testing::Values(WayBack::Command3, WayBack::CloseBox),
    [](const auto &param) { return param.param == WayBack::Command3 ? std::string("Command3") : std::string("CloseBox"); });

TEST(Windows, EveryPictureButtonSaysWhatItDoes)
{
    Form2 viewer;
    // The button bar's buttons; the menu bar's own overflow button is Qt's.
    const QList<QToolButton *> buttons
        = viewer.findChild<QWidget *>(QStringLiteral("Frame1"))->findChildren<QToolButton *>();
    ASSERT_FALSE(buttons.isEmpty());
    QStringList tips;
    for (const QToolButton *button : buttons) {
        if (button->text().isEmpty() || button->toolButtonStyle() == Qt::ToolButtonIconOnly) {
            EXPECT_FALSE(button->toolTip().isEmpty()) << button->objectName().toStdString();
            tips << button->toolTip();
        }
    }
    tips.removeDuplicates();
    // Compared with the count of all buttons, so one that shows text and adds no tip fails here
    // too.
    EXPECT_EQ(tips.size(), buttons.size()); // no two buttons explained alike
}

} // namespace
} // namespace zorvik::test
