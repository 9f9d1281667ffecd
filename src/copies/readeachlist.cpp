#include "copies/readeachlist.h"

#include "platform/parallel.h"
#include "search/findinlists.h"

#include <QFileInfo>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace zorvik {

namespace {

/// What the reading threads share with the thread that reports progress.
struct ReadShared {
    ReadShared(const QStringList &p, const std::vector<qint64> &l) : paths(p), lengths(l) {}

    const QStringList &paths;
    const std::vector<qint64> &lengths;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};

    std::mutex mutex;
    std::condition_variable changed;
    std::size_t finished = 0;
    qint64 bytesDone = 0;
    qint64 bytesInside = 0;
    std::uint64_t events = 0;
    QString current;
};

/// The progress one list's reading sees: it tells the reporting thread how
/// far the list has come, and stops the reading once everything is stopped.
class ReadProgress final : public Progress {
public:
    ReadProgress(ReadShared &shared, qint64 length) : m_shared(shared), m_length(length) {}

    bool step(qint64 done, qint64 total, const QString &currentName) override
    {
        if (m_shared.stop.load())
            return false;
        const qint64 bytes = total > 0 ? qint64(double(done) / double(total) * double(m_length)) : 0;
        {
            const std::lock_guard lock(m_shared.mutex);
            m_shared.bytesInside += bytes - m_reported;
            m_shared.current = currentName;
            ++m_shared.events;
        }
        m_reported = bytes;
        m_shared.changed.notify_one();
        return true;
    }
    qint64 reported() const { return m_reported; }

private:
    ReadShared &m_shared;
    qint64 m_length;
    qint64 m_reported = 0;
};

} // namespace

bool readEachList(const QStringList &paths, Progress &progress, unsigned workers, const OnList &onList)
{
    const std::size_t n = std::size_t(paths.size());
    std::vector<qint64> lengths(n);
    qint64 total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        lengths[i] = QFileInfo(paths[qsizetype(i)]).size();
        total += lengths[i];
    }
    ReadShared shared(paths, lengths);
    bool cancelled = false;
    forkJoin(workers + 1, [&](unsigned worker) {
        if (worker > 0) {
            for (;;) {
                const std::size_t i = shared.next.fetch_add(1);
                if (i >= n || shared.stop.load())
                    return;
                ReadProgress read(shared, lengths[i]);
                ListRead list = readListForFind(paths[qsizetype(i)], read);
                if (list.end == WorkEnd::Cancelled && shared.stop.load())
                    return;
                // Facts are trusted only for a list read whole: they name its every record.
                const LoadedFacts facts = list.failure ? LoadedFacts{}
                                                       : loadFactsBeside(paths[qsizetype(i)], list.store->count());
                onList(worker - 1, i, std::move(list), facts);
                {
                    const std::lock_guard lock(shared.mutex);
                    shared.bytesInside -= read.reported();
                    shared.bytesDone += lengths[i];
                    ++shared.finished;
                    ++shared.events;
                }
                shared.changed.notify_one();
            }
        }
        cancelled = !progress.step(0, total, {});
        std::uint64_t seen = 0;
        while (!cancelled) {
            std::unique_lock lock(shared.mutex);
            shared.changed.wait(lock, [&] { return shared.events != seen || shared.finished == n; });
            seen = shared.events;
            const bool allDone = shared.finished == n;
            const qint64 done = shared.bytesDone + shared.bytesInside;
            const QString current = shared.current;
            lock.unlock();
            if (!progress.step(done, total, current))
                cancelled = true;
            if (allDone)
                break;
        }
        if (cancelled)
            shared.stop.store(true);
    });
    return !cancelled;
}

} // namespace zorvik
