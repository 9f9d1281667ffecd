#include "platform/crcpool.h"

#include "platform/cores.h"
#include "platform/parallel.h"

#include <algorithm>
#include <chrono>

#include <QFile>

#include <fcntl.h>

namespace zorvik {

namespace {

/// Paths given ahead for each worker, unless the caller asks for more.
constexpr std::size_t kShare = 4;

} // namespace

int crcWorkersForDrive(int driveKind)
{
    // A removable or optical drive (and one we cannot name) reads one file at
    // a time: seeking between files would cost more than it saves.
    if (driveKind != DriveFixed && driveKind != DriveRamDisk)
        return 0;
    // One file per core at once, the caller's among them. On one core a
    // second thread could only take turns with the caller, paying a
    // hand-over each file: the caller sums each file itself.
    return usableCores() > 1 ? int(workerCount()) : 0;
}

CrcAhead::CrcAhead(PlatformServices &services, int workers, bool withHash, std::size_t share)
    : m_services(services), m_withHash(withHash), m_share(share > 0 ? share : kShare),
      m_lookAhead(workers > 0 ? m_share * std::size_t(workers) : 0)
{
    // The caller sums files too, while it waits: it is one of the workers.
    const int threads = std::max(workers - 1, 0);
    m_workers.reserve(std::size_t(threads));
    for (int i = 0; i < threads; ++i)
        m_workers.emplace_back([this] { work(); });
}

CrcAhead::~CrcAhead()
{
    stop();
    for (std::thread &worker : m_workers)
        worker.join();
}

Outcome<FileSums> CrcAhead::sum(const QString &path, Progress &progress)
{
    return m_withHash ? m_services.sumsOfFile(path, progress) : sumsOfCrc(m_services.crcOfFile(path, progress));
}

Outcome<FileSums> CrcAhead::answer(const Job &job, Progress &progress, std::optional<Result<FileFacts>> &facts)
{
    if (job.withFacts) {
        facts.emplace(m_services.factsAt(AT_FDCWD, QFile::encodeName(job.path).constData(), job.path));
        if (!*facts)
            return facts->failure();
    }
    return sum(job.path, progress);
}

void CrcAhead::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_stopped = true;
    }
    m_jobGiven.notify_all();
    m_answerDone.notify_all();
}

bool CrcAhead::wantsMore() const
{
    const std::lock_guard lock(m_mutex);
    return !m_stopping && m_jobs.size() < m_lookAhead;
}

void CrcAhead::submit(const QString &path)
{
    give(path, false);
}

void CrcAhead::submitWithFacts(const QString &path)
{
    give(path, true);
}

void CrcAhead::give(const QString &path, bool withFacts)
{
    bool wake = false;
    {
        const std::lock_guard lock(m_mutex);
        if (m_lookAhead == 0 || m_stopping)
            return;
        auto job = std::make_shared<Job>();
        job->path = path;
        job->withFacts = withFacts;
        m_jobs.push_back(std::move(job));
        wake = wakesWorker();
    }
    if (wake)
        m_jobGiven.notify_one();
}

bool CrcAhead::wakesWorker() const
{
    // A worker still summing takes the next job when it is done, and the
    // caller sums the first one waiting when its own is not ready: a worker
    // asleep is woken only once a worker's share of the look-ahead waits for
    // each of those awake. Woken for every job, it would sum one or two and
    // sleep again, and the wake-ups would cost the caller more than the sums.
    const std::size_t waiting = m_jobs.size() - m_begun;
    const std::size_t awake = m_workers.size() - std::size_t(m_sleeping) + 1;
    return m_sleeping > 0 && waiting >= m_share * awake;
}

void CrcAhead::dropFront(std::size_t count)
{
    m_jobs.erase(m_jobs.begin(), m_jobs.begin() + std::ptrdiff_t(count));
    m_begun -= std::min(m_begun, count);
}

void CrcAhead::work()
{
    /// What a worker's sum asks between its blocks: false once the look-ahead
    /// is stopped. It notes how far the file is read, for the caller to show.
    class Stopped final : public Progress {
    public:
        explicit Stopped(const std::atomic<bool> &stopped) : m_stopped(stopped) {}
        bool step(qint64 done, qint64 total, const QString &) override
        {
            if (m_job) {
                m_job->read.store(done, std::memory_order_relaxed);
                m_job->length.store(total, std::memory_order_relaxed);
            }
            return !m_stopped.load(std::memory_order_relaxed);
        }
        Job *m_job = nullptr;

    private:
        const std::atomic<bool> &m_stopped;
    };
    Stopped stopped(m_stopped);
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_stopping)
            return;
        if (m_begun == m_jobs.size()) {
            ++m_sleeping;
            m_jobGiven.wait(lock, [&] { return m_stopping || m_begun < m_jobs.size(); });
            --m_sleeping;
            continue;
        }
        const std::shared_ptr<Job> job = m_jobs[m_begun++];
        job->started = true;
        lock.unlock();
        stopped.m_job = job.get();
        std::optional<Result<FileFacts>> facts;
        Outcome<FileSums> sums = answer(*job, stopped, facts);
        stopped.m_job = nullptr;
        lock.lock();
        job->facts = std::move(facts);
        job->answer = std::move(sums);
        job->done = true;
        // Only the answer the caller sleeps on is worth a wake-up.
        if (m_awaited == job.get())
            m_answerDone.notify_one();
    }
}

Outcome<FileSums> CrcAhead::take(const QString &path, Progress &progress)
{
    return takeJob(path, progress, nullptr);
}

Outcome<FileSums> CrcAhead::take(const QString &path, Progress &progress, std::optional<Result<FileFacts>> &facts)
{
    return takeJob(path, progress, &facts);
}

Outcome<FileSums> CrcAhead::takeJob(const QString &path, Progress &progress,
                                    std::optional<Result<FileFacts>> *facts)
{
    /// What the caller's sum of a file after its own asks: the caller's
    /// progress, as it is asked while the caller waits for its own file, with
    /// how far a worker has read that one; once that is read, with how far
    /// the caller has, so a large file moves the bar while the caller reads it.
    class ForCaller final : public Progress {
    public:
        ForCaller(Progress &caller, const QString &path, const Job &awaited)
            : m_caller(caller), m_path(path), m_awaited(awaited)
        {
        }
        bool step(qint64 done, qint64 total, const QString &) override
        {
            if (m_awaited.done.load())
                return m_caller.step(done, total, m_path);
            return askCaller(m_caller, m_awaited, m_path);
        }
        static bool askCaller(Progress &caller, const Job &awaited, const QString &path)
        {
            return caller.step(awaited.read.load(std::memory_order_relaxed),
                               awaited.length.load(std::memory_order_relaxed), path);
        }

    private:
        Progress &m_caller;
        const QString &m_path;
        const Job &m_awaited;
    };

    std::unique_lock lock(m_mutex);
    if (m_stopping)
        return Outcome<FileSums>::cancelled();
    const auto given = std::find_if(m_jobs.begin(), m_jobs.end(), [&](const auto &j) { return j->path == path; });
    if (given == m_jobs.end()) {
        lock.unlock();
        if (!facts)
            return sum(path, progress);
        Job inPlace;
        inPlace.path = path;
        inPlace.withFacts = true;
        return answer(inPlace, progress, *facts);
    }
    dropFront(std::size_t(given - m_jobs.begin()));
    const std::shared_ptr<Job> job = m_jobs.front();
    ForCaller forCaller(progress, path, *job);
    while (!job->done) {
        const std::size_t waiting = m_jobs.size() - m_begun;
        if (waiting > 0 && m_sleeping > 0) {
            // The workers fell behind while some slept: those are woken for
            // the jobs waiting, and take them in order, the caller's first.
            const std::size_t wake = std::min(waiting, std::size_t(m_sleeping));
            lock.unlock();
            for (std::size_t i = 0; i < wake; ++i)
                m_jobGiven.notify_one();
            lock.lock();
        } else if (waiting > 0) {
            // Every worker is busy: jobs are begun in order, so the first
            // not begun is the caller's own or one after it, which the
            // caller sums rather than sleep.
            const std::shared_ptr<Job> next = m_jobs[m_begun++];
            next->started = true;
            lock.unlock();
            std::optional<Result<FileFacts>> nextFacts;
            Outcome<FileSums> sums =
                answer(*next, next == job ? progress : static_cast<Progress &>(forCaller), nextFacts);
            lock.lock();
            const bool cancelled = sums.isCancelled();
            next->facts = std::move(nextFacts);
            next->answer = std::move(sums);
            next->done = true;
            if (cancelled) {
                lock.unlock();
                stop();
                return Outcome<FileSums>::cancelled();
            }
            continue;
        }
        // The caller's progress may only be asked on the caller's thread, so it
        // is asked here while the workers run, often enough for a prompt stop.
        m_awaited = job.get();
        const bool done = m_answerDone.wait_for(lock, std::chrono::milliseconds(10), [&] { return job->done.load(); });
        m_awaited = nullptr;
        if (done)
            break;
        lock.unlock();
        const bool stopNow = !ForCaller::askCaller(progress, *job, path);
        lock.lock();
        if (stopNow) {
            lock.unlock();
            stop();
            return Outcome<FileSums>::cancelled();
        }
    }
    dropFront(1);
    lock.unlock();
    if (facts)
        *facts = std::move(job->facts);
    return std::move(*job->answer);
}

} // namespace zorvik
