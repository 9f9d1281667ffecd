#pragma once

#include "platform/platformservices.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zorvik {

/// Sums files on a few threads ahead of the caller and hands the answers back
/// in the order the paths were given, so a list keeps its record order while
/// several files are read at once. Only a bounded number of paths wait at a
/// time, so memory stays flat however long the list. Threads that run out of
/// work sleep rather than watch for more: where threads outnumber the free
/// cores, a watching thread holds the core the others need.
class CrcAhead {
public:
    /// `workers` files are summed at once, one of them by the caller while it
    /// waits in take. With no workers nothing is read ahead: each take sums
    /// its file in place. With `withHash` every answer holds the file's
    /// content hash too, from the same read.
    /// `share` paths wait ahead for each worker (0: the usual few); a worker
    /// asleep is woken once that many wait for each worker awake, so a larger
    /// share costs the caller fewer wake-ups where each file is quickly read.
    CrcAhead(PlatformServices &services, int workers, bool withHash = false, std::size_t share = 0);
    CrcAhead(const CrcAhead &) = delete;
    CrcAhead &operator=(const CrcAhead &) = delete;
    /// Stops the files still being summed and waits for the workers.
    ~CrcAhead();

    /// True while another path may be given without going past the look-ahead.
    bool wantsMore() const;
    void submit(const QString &path);
    /// submit, the file's facts (fileFactsAt by its whole path) read first
    /// by the same worker: a list's stat and sum of a file on one thread,
    /// off the caller's.
    void submitWithFacts(const QString &path);
    /// Whether paths given are summed ahead at all.
    bool readsAhead() const { return m_lookAhead > 0; }

    /// The answer for `path`. Paths given before it and not taken are dropped;
    /// a path never given is summed here. Cancelled once `progress` said
    /// stop, which also stops every worker: the object is spent after that.
    Outcome<FileSums> take(const QString &path, Progress &progress);
    /// take, with the file's facts set in `facts` where they were asked for:
    /// a path never given has its facts read here before its sums. Facts that
    /// failed leave the sums unread: the answer is their failure.
    Outcome<FileSums> take(const QString &path, Progress &progress, std::optional<Result<FileFacts>> &facts);

private:
    struct Job {
        QString path;
        bool withFacts = false;
        bool started = false;
        std::atomic<bool> done{false};
        /// How far a worker has read the file, for the caller to tell its own
        /// progress while it waits: a worker never asks the caller's.
        std::atomic<qint64> read{0};
        std::atomic<qint64> length{0};
        std::optional<Outcome<FileSums>> answer;
        std::optional<Result<FileFacts>> facts; ///< read before the sums when `withFacts`
    };

    void work();
    void stop();
    Outcome<FileSums> sum(const QString &path, Progress &progress);
    /// A job's facts when it asks for them, then its sums unless they failed.
    Outcome<FileSums> answer(const Job &job, Progress &progress, std::optional<Result<FileFacts>> &facts);
    void give(const QString &path, bool withFacts);
    Outcome<FileSums> takeJob(const QString &path, Progress &progress, std::optional<Result<FileFacts>> *facts);
    /// Drops the first `count` jobs of the queue.
    void dropFront(std::size_t count);
    /// Whether a job given now should wake a sleeping worker (with the lock held).
    bool wakesWorker() const;

    PlatformServices &m_services;
    const bool m_withHash;
    const std::size_t m_share;
    const std::size_t m_lookAhead;
    mutable std::mutex m_mutex;
    std::condition_variable m_jobGiven;   ///< workers wait here, woken one per job
    std::condition_variable m_answerDone; ///< only the caller waits here
    std::deque<std::shared_ptr<Job>> m_jobs; ///< in the order given; workers hold the ones they sum
    /// Jobs are begun in the order given, so the first m_begun of m_jobs are
    /// the ones begun and a worker takes the next one without a search.
    std::size_t m_begun = 0;
    int m_sleeping = 0;                ///< workers waiting for a job: a job given wakes one only then
    const Job *m_awaited = nullptr;    ///< the job the caller sleeps on: only its end wakes the caller
    bool m_stopping = false;
    std::atomic<bool> m_stopped{false};
    std::vector<std::thread> m_workers; ///< one fewer than the workers: the caller is the last
};

} // namespace zorvik
