#include "platform/ui/guiworkrunner.h"

#include <QFutureWatcher>
#include <QMutex>
#include <QMutexLocker>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zorvik {

namespace {

/// Progress shared between the worker (writes) and the dialog (reads).
class SharedProgress final : public Progress {
public:
    bool step(qint64 done, qint64 total, const QString &currentName) override
    {
        m_done.store(done, std::memory_order_relaxed);
        m_total.store(total, std::memory_order_relaxed);
        {
            QMutexLocker lock(&m_nameMutex);
            m_name = currentName;
        }
        return !m_cancelled.load(std::memory_order_relaxed);
    }

    void cancel() { m_cancelled.store(true); }
    qint64 done() const { return m_done.load(std::memory_order_relaxed); }
    qint64 total() const { return m_total.load(std::memory_order_relaxed); }
    QString name() const
    {
        QMutexLocker lock(&m_nameMutex);
        return m_name;
    }

private:
    std::atomic<qint64> m_done{0};
    std::atomic<qint64> m_total{0};
    std::atomic<bool> m_cancelled{false};
    mutable QMutex m_nameMutex;
    QString m_name;
};

/// A progress dialog whose Escape and close ask the work to stop instead of hiding it.
class WorkDialog final : public QDialog {
public:
    explicit WorkDialog(QWidget *owner, std::function<void()> onCancel)
        : QDialog(owner), m_onCancel(std::move(onCancel)) {}
    void reject() override { m_onCancel(); }

private:
    std::function<void()> m_onCancel;
};

/// Lets the GUI thread wait a short while for quick work before any dialog shows.
struct Completion {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
};

} // namespace

void GuiWorkRunner::execute(const QString &title, const std::function<void(Progress &)> &work)
{
    SharedProgress progress;
    auto completion = std::make_shared<Completion>();

    QFuture<void> future = QtConcurrent::run([&work, &progress, completion] {
        work(progress);
        std::lock_guard lock(completion->mutex);
        completion->done = true;
        completion->finished.notify_all();
    });

    {
        std::unique_lock lock(completion->mutex);
        if (completion->finished.wait_for(lock, std::chrono::milliseconds(500), [&] { return completion->done; })) {
            lock.unlock();
            future.waitForFinished();
            return;
        }
    }

    QLabel *label = nullptr;
    QDialogButtonBox *buttons = nullptr;
    auto cancel = [&] {
        progress.cancel();
        buttons->setEnabled(false);
        label->setText(QStringLiteral("中断しています…"));
    };
    WorkDialog dialog(m_owner, cancel);
    dialog.setWindowTitle(title);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumWidth(420);
    label = new QLabel(&dialog);
    auto *bar = new QProgressBar(&dialog);
    buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, &dialog);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(bar);
    layout->addWidget(buttons);

    // The timer only repaints the numbers; the end of the work closes the dialog.
    QTimer refresh;
    refresh.setInterval(100);
    auto show = [&] {
        const qint64 total = progress.total();
        const qint64 done = progress.done();
        // No total yet (a walk still finding files): a busy bar and the count so far.
        if (total <= 0) {
            bar->setRange(0, 0);
            label->setText(QStringLiteral("%1\n%2").arg(done).arg(progress.name()));
            return;
        }
        // QProgressBar holds ints: scale large totals down.
        const int shift = total > (qint64(1) << 30) ? 20 : 0;
        bar->setRange(0, int(qMax<qint64>(total >> shift, 1)));
        bar->setValue(int(qMin<qint64>(done >> shift, bar->maximum())));
        label->setText(QStringLiteral("%1 / %2\n%3").arg(done).arg(total).arg(progress.name()));
    };
    QObject::connect(&refresh, &QTimer::timeout, &dialog, show);
    // Cancel asks the worker to stop; the dialog stays until the work has really ended.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, cancel);

    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &dialog, [&] { dialog.done(QDialog::Accepted); });
    watcher.setFuture(future);

    show();
    refresh.start();
    if (!future.isFinished())
        dialog.exec();
    refresh.stop();
    future.waitForFinished();
}

} // namespace zorvik
