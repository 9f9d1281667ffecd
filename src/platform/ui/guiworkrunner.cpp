#include "platform/ui/guiworkrunner.h"

#include "platform/progressestimate.h"
#include "platform/texts.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPromise>
#include <QPushButton>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <limits>

namespace zorvik {

namespace {

/// The worker's side: reports go into the future, where the dialog's watcher
/// picks them up (Qt sends at most a few dozen a second); the stop request
/// comes back through one flag.
class PromiseProgress final : public Progress {
public:
    PromiseProgress(QPromise<void> &promise, const std::atomic<bool> &stopRequested)
        : m_promise(promise), m_stopRequested(stopRequested) {}

    void bytes(qint64 done, qint64 total) override { m_estimate.noteBytes(done, total); }

    bool step(qint64 done, qint64 total, const QString &currentName) override
    {
        if (m_stopRequested.load(std::memory_order_relaxed))
            return false;
        m_estimate.noteStep(done, total);
        // The bar goes by the bytes where their total is known (a single large
        // file moves it too), else by the count; with neither, or before
        // anything is done, it is a busy bar rather than a still 0%.
        const std::optional<double> part = m_estimate.fraction();
        if (part && *part > 0) {
            setRange(barSteps);
            const int value = int(std::clamp<qint64>(qint64(*part * barSteps), 0, barSteps));
            m_promise.setProgressValueAndText(value, m_estimate.text(currentName));
        } else {
            setRange(0);
            m_promise.setProgressValueAndText(0, m_estimate.text(currentName));
        }
        return !m_stopRequested.load(std::memory_order_relaxed);
    }

private:
    /// The bar's resolution: fine enough for a pixel on any dialog, far within an int.
    static constexpr int barSteps = 10000;

    void setRange(int maximum)
    {
        if (maximum == m_maximum)
            return;
        m_maximum = maximum;
        m_promise.setProgressRange(0, maximum);
    }

    QPromise<void> &m_promise;
    const std::atomic<bool> &m_stopRequested;
    ProgressEstimate m_estimate;
    int m_maximum = -1;
};

/// A progress dialog whose cancel, Escape and close only ask the work to stop:
/// it stays, saying so, until the work has really ended.
class WorkDialog final : public QProgressDialog {
public:
    WorkDialog(QWidget *owner, std::atomic<bool> &stopRequested)
        : QProgressDialog(owner), m_stopRequested(stopRequested), m_bar(new QProgressBar(this))
    {
        // QProgressDialog::setValue runs the event loop from inside itself
        // when modal; the bar is moved directly instead.
        setBar(m_bar);
        // The dialog's own cancel would hide and reset it at once.
        disconnect(this, &QProgressDialog::canceled, this, nullptr);
        connect(this, &QProgressDialog::canceled, this, &WorkDialog::requestStop);
        setAutoClose(false);
        setAutoReset(false);
        setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
        setMinimumWidth(420);
        // Stops the dialog's own show timer: only the runner decides when it shows.
        reset();
    }

    QProgressBar *bar() const { return m_bar; }

    void requestStop()
    {
        if (m_stopRequested.exchange(true))
            return;
        setLabelText(common_text::stopping());
        if (auto *button = findChild<QPushButton *>())
            button->setEnabled(false);
    }

    /// Progress texts from the work, until a stop was asked for.
    void showProgressText(const QString &text)
    {
        if (!m_stopRequested.load())
            setLabelText(text);
    }

    void reject() override { requestStop(); }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        event->ignore();
        requestStop();
    }

private:
    std::atomic<bool> &m_stopRequested;
    QProgressBar *m_bar;
};

} // namespace

GuiWorkRunner::GuiWorkRunner(QWidget *owner) : m_owner(owner)
{
    // More than one, so work started while other work shows its dialog still runs.
    m_pool.setMaxThreadCount(4);
}

void GuiWorkRunner::execute(const QString &title, const std::function<void(Progress &)> &work)
{
    std::atomic<bool> stopRequested{false};
    // Kept so ThreadSanitizer sees the hand-over of what the work wrote: Qt
    // publishes it through the future, but behind futex-based mutexes the
    // sanitizer cannot see, and it then reports a race on every result.
    // Not dead code: the work's thread stores it last, this thread loads it
    // after the future has finished.
    std::atomic<bool> workReturned{false};

    WorkDialog dialog(m_owner, stopRequested);
    dialog.setWindowTitle(title);
    // Shown so until the work's first report: a busy bar that says it has begun.
    dialog.setLabelText(common_text::progressStarting());
    dialog.setRange(0, 0);

    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcher<void>::progressRangeChanged, &dialog, &QProgressDialog::setRange);
    QObject::connect(&watcher, &QFutureWatcher<void>::progressValueChanged, dialog.bar(), &QProgressBar::setValue);
    QObject::connect(&watcher, &QFutureWatcher<void>::progressTextChanged, &dialog, &WorkDialog::showProgressText);

    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    QTimer showLater;
    showLater.setSingleShot(true);
    QObject::connect(&showLater, &QTimer::timeout, &loop, [&dialog, &loop] {
        dialog.show();
        loop.quit();
    });

    QFuture<void> future = QtConcurrent::run(&m_pool, [&work, &stopRequested, &workReturned](QPromise<void> &promise) {
        // Stored when the work ends, by a return or by a throw.
        struct Published {
            std::atomic<bool> &flag;
            ~Published() { flag.store(true, std::memory_order_release); }
        } published{workReturned};
        PromiseProgress progress(promise, stopRequested);
        work(progress);
    });
    watcher.setFuture(future);

    // Until the dialog shows, clicks and keys wait: the window must not start
    // another action under running work.
    showLater.start(quietMilliseconds);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    showLater.stop();
    if (!future.isFinished())
        loop.exec();
    dialog.hide();

    // Rethrows what the work threw; what the work wrote is seen here once it
    // has finished. The flag is loaded on the way out, a throw included.
    struct Received {
        const std::atomic<bool> &flag;
        ~Received() { (void)flag.load(std::memory_order_acquire); }
    } received{workReturned};
    future.waitForFinished();
}

} // namespace zorvik
