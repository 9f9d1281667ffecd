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
    void mainWindowRequested();
};

void settle()
{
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
    QPointer<Form1> first = qobject_cast<Form1 *>(switcher.currentWindow());
    ASSERT_TRUE(first);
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

} // namespace
} // namespace zorvik::test

#include "windowswitcher_test.moc"
