/*
 * Checks that GuiWorkRunner runs work on another thread, returns its result or exception to the
 * caller, and keeps a progress dialog up to date during long work. The tests call run on the GUI
 * thread, whose events must go on being handled meanwhile. DialogWatch reacts to the dialog being
 * shown, and onGuiThread lets the work look at the dialog from the worker side. Long tests make
 * the work wait for the dialog itself, not for a fixed time, so they do not depend on how soon it
 * appears.
 */
#include "platform/ui/guiworkrunner.h"
#include "platform/texts.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace zorvik {
namespace {

// Touches widgets, so it may be called on the GUI thread only; work goes through onGuiThread. A
// dialog that exists but is hidden counts as none.
QProgressDialog *shownProgressDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QProgressDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

/// Runs `action` on the GUI thread, from the worker, and waits for it: the
/// worker sees the dialog as the user does while the work is still running.
template <typename Action>
auto onGuiThread(Action action) -> decltype(action())
{
    // The queued call uses this promise and `action` by reference, which holds because get()
    // blocks until the call has run. Calling this from the GUI thread would deadlock, as that
    // thread would wait for an event only it can handle. `action` must return a value, since
    // set_value is given its result.
    std::promise<decltype(action())> answer;
    QMetaObject::invokeMethod(
        qApp, [&] { answer.set_value(action()); }, Qt::QueuedConnection);
    return answer.get_future().get();
}

/// Counts progress dialogs shown and runs `onShow` (queued) on each.
class DialogWatch final : public QObject {
public:
    explicit DialogWatch(std::function<void(QProgressDialog *)> onShow = {}) : m_onShow(std::move(onShow))
    {
        // A filter on the application sees the events of widgets the test has no pointer to, such
        // as the dialog that the runner creates itself.
        qApp->installEventFilter(this);
    }
    ~DialogWatch() override { qApp->removeEventFilter(this); }

    int shown = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The dialog first: events posted from the worker are not to be read here.
        auto *dialog = qobject_cast<QProgressDialog *>(watched);
        if (dialog && event->type() == QEvent::Show) {
            ++shown;
            // Queued so that the callback runs after the show event has been dealt with. With the
            // dialog as context, the call is dropped if the dialog is destroyed first.
            if (m_onShow)
                QMetaObject::invokeMethod(dialog, [this, dialog] { m_onShow(dialog); }, Qt::QueuedConnection);
        }
        // Watching only: false lets every event go on to its receiver.
        return false;
    }

private:
    std::function<void(QProgressDialog *)> m_onShow;
};

class GuiWorkRunnerTest : public ::testing::Test {
protected:
    // Must stay declared before the runner, which is given its address, so that the window is also
    // destroyed after it.
    QWidget window;
    GuiWorkRunner runner{&window};

    void SetUp() override { window.show(); }
};

TEST_F(GuiWorkRunnerTest, ShortWorkReturnsItsValueFromAWorkerThreadWithoutADialog)
{
    DialogWatch watch;
    std::thread::id workThread;
    const int answer = runner.run(QStringLiteral("t"), [&workThread](Progress &progress) {
        workThread = std::this_thread::get_id();
        // step returns true while the work may go on, so -1 would mean a stop nobody asked for.
        return progress.step(1, 2, QStringLiteral("a")) ? 42 : -1;
    });
    EXPECT_EQ(answer, 42);
    EXPECT_NE(workThread, std::this_thread::get_id());

    // Values that can only be moved come back too, and void work runs.
    const std::unique_ptr<QString> moved =
        runner.run(QStringLiteral("t"), [](Progress &) { return std::make_unique<QString>(QStringLiteral("x")); });
    ASSERT_TRUE(moved);
    EXPECT_EQ(*moved, QStringLiteral("x"));
    bool ran = false;
    runner.run(QStringLiteral("t"), [&ran](Progress &) { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(watch.shown, 0);
}

TEST_F(GuiWorkRunnerTest, LongWorkShowsTitleCountAndNameThenReturnsItsValue)
{
    std::promise<void> shown;
    // A promise can be set only once, so this callback fits a run that shows its dialog a single
    // time.
    DialogWatch watch([&shown](QProgressDialog *) { shown.set_value(); });
    struct Seen {
        bool visible = false;
        bool modal = false;
        QString title;
        QString label;
        int value = 0;
        int maximum = 0;
    };
    Seen seen;
    const QString answer = runner.run(QStringLiteral("書き出し"), [&](Progress &progress) {
        progress.step(0, 10, QStringLiteral("first.txt"));
        // Holds the work until the dialog is on screen, so the next step is reported to a visible
        // dialog.
        shown.get_future().wait();
        progress.step(5, 10, QStringLiteral("ファイル.txt"));
        seen = onGuiThread([] {
            Seen now;
            if (QProgressDialog *dialog = shownProgressDialog()) {
                now = {true, dialog->isModal(), dialog->windowTitle(), dialog->labelText(), dialog->value(),
                       dialog->maximum()};
            }
            return now;
        });
        return QStringLiteral("done");
    });
    EXPECT_EQ(answer, QStringLiteral("done"));
    EXPECT_EQ(watch.shown, 1);
    EXPECT_TRUE(seen.visible);
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.title, QStringLiteral("書き出し"));
    EXPECT_EQ(seen.label, QStringLiteral("5 / 10（50%）\nファイル.txt"));
    // Half of whatever maximum the dialog uses, so its scale stays open.
    EXPECT_EQ(seen.value, seen.maximum / 2);
    EXPECT_EQ(shownProgressDialog(), nullptr); // gone once the work ended
}

TEST_F(GuiWorkRunnerTest, TotalsPastAnIntStillMoveTheBar)
{
    std::promise<void> shown;
    DialogWatch watch([&shown](QProgressDialog *) { shown.set_value(); });
    // 6 GiB is 6442450944, and even the half reported below, 3221225472, is above the int limit of
    // 2147483647. The bar works with int, so the values have to be scaled down for it.
    const qint64 total = qint64(6) << 30;
    int value = -1;
    int maximum = -1;
    runner.run(QStringLiteral("t"), [&](Progress &progress) {
        progress.step(0, total, QString());
        shown.get_future().wait();
        progress.step(total / 2, total, QString());
        onGuiThread([&] {
            QProgressDialog *dialog = shownProgressDialog();
            value = dialog ? dialog->value() : -1;
            maximum = dialog ? dialog->maximum() : -1;
            // The value has no use; onGuiThread just cannot take an action that returns void.
            return 0;
        });
    });
    ASSERT_GT(maximum, 0);
    EXPECT_EQ(value, maximum / 2);
}

struct StopWay {
    const char *name;
    std::function<void(QProgressDialog *)> press;
};

class GuiWorkRunnerStopTest : public GuiWorkRunnerTest, public ::testing::WithParamInterface<StopWay> {};

TEST_P(GuiWorkRunnerStopTest, SaysItIsStoppingAtOnceAndUntilTheWorkHasStopped)
{
    QString labelAtOnce;
    // Starts as true so that a dialog without a button fails the test.
    bool cancelEnabledAfter = true;
    DialogWatch watch([&](QProgressDialog *dialog) {
        GetParam().press(dialog);
        // Read in the same call as the press, so the text must change at once and not only when
        // the work next reports progress.
        labelAtOnce = dialog->labelText();
        if (auto *button = dialog->findChild<QPushButton *>())
            cancelEnabledAfter = button->isEnabled();
    });
    struct Seen {
        bool visible = false;
        QString label;
    };
    Seen afterStop;
    // Bounded so that a stop that never arrives fails the test instead of hanging it.
    const bool sawStop = runner.run(QStringLiteral("t"), [&](Progress &progress) {
        // 60000 rounds of at least 1 ms give the stop a minute or more to arrive.
        for (int i = 0; i < 60000; ++i) {
            if (!progress.step(i, 60000, QStringLiteral("name"))) {
                // Still working: the dialog must be there and say so.
                afterStop = onGuiThread([] {
                    QProgressDialog *dialog = shownProgressDialog();
                    return dialog ? Seen{true, dialog->labelText()} : Seen{};
                });
                // Progress reported while stopping must not cover the text.
                progress.step(i + 1, 60000, QStringLiteral("later"));
                // Replaces the label read before the extra step, so the check at the end sees the
                // text that was there after it.
                afterStop.label = onGuiThread([] {
                    QProgressDialog *dialog = shownProgressDialog();
                    return dialog ? dialog->labelText() : QString();
                });
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    });
    EXPECT_TRUE(sawStop);
    EXPECT_EQ(labelAtOnce, common_text::stopping());
    EXPECT_FALSE(cancelEnabledAfter);
    EXPECT_TRUE(afterStop.visible);
    EXPECT_EQ(afterStop.label, common_text::stopping());
    EXPECT_EQ(shownProgressDialog(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, GuiWorkRunnerStopTest,
    ::testing::Values(StopWay{"CancelButton",
                              [](QProgressDialog *dialog) {
                                  QTest::mouseClick(dialog->findChild<QPushButton *>(), Qt::LeftButton);
                              }},
                      StopWay{"Escape", [](QProgressDialog *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }},
                      StopWay{"Close", [](QProgressDialog *dialog) { dialog->close(); }}),
    [](const ::testing::TestParamInfo<StopWay> &way) { return std::string(way.param.name); });

TEST_F(GuiWorkRunnerTest, WorkLeavesQtsGlobalPoolToThePainting)
{
    // As on a one-core machine: Qt's painting hands parts of its drawing to
    // the global pool's one thread and waits for them, the whole work long
    // if the work held that thread.
    QThreadPool *global = QThreadPool::globalInstance();
    const int threadsBefore = global->maxThreadCount();
    global->setMaxThreadCount(1);
    const bool paintingRan = runner.run(QStringLiteral("t"), [global](Progress &) {
        // Shared with the task, which may still be waiting in the pool when the wait gives up
        // after 20 seconds and this function returns.
        auto ran = std::make_shared<std::promise<void>>();
        global->start([ran] { ran->set_value(); });
        return ran->get_future().wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    });
    // The pool belongs to the whole process, so its size is restored before the result is checked.
    global->setMaxThreadCount(threadsBefore);
    EXPECT_TRUE(paintingRan);
}

TEST_F(GuiWorkRunnerTest, WhatTheWorkThrowsReachesTheCaller)
{
    // The exception starts on the worker thread and has to be carried over to the thread that
    // called run. The stated int is needed because a lambda that only throws would otherwise
    // return void.
    EXPECT_ANY_THROW(runner.run(QStringLiteral("t"), [](Progress &) -> int { throw std::runtime_error("x"); }));
}

} // namespace
} // namespace zorvik
