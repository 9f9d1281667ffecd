#include "platform/crcpool.h"

#include "platform/parallel.h"

#include <algorithm>
#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace zorvik {

namespace {

/// Small files are summed in a few tens of microseconds, less than putting a
/// thread to sleep and waking it again costs: a thread that runs out of work
/// first watches for more for about this long.
constexpr auto kSpinFor = std::chrono::microseconds(50);

template <typename Ready>
bool spinUntil(Ready &&ready)
{
    const auto until = std::chrono::steady_clock::now() + kSpinFor;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (ready())
                return true;
#if defined(__x86_64__) || defined(__i386__)
            _mm_pause();
#endif
        }
        if (std::chrono::steady_clock::now() >= until)
            return ready();
    }
}

} // namespace

int crcWorkersForDrive(int driveKind)
{
    // A removable or optical drive (and one we cannot name) reads one file at
    // a time: seeking between files would cost more than it saves.
    if (driveKind != DriveFixed && driveKind != DriveRamDisk)
        return 0;
    // More measured slower over many small files: the threads then contend
    // for the queue and for the cores, and a disk gains nothing past a few.
    return int(std::min(workerCount(), 4u));
}

CrcAhead::CrcAhead(PlatformServices &services, int workers, bool withHash)
    : m_services(services), m_withHash(withHash), m_lookAhead(workers > 0 ? 4 * std::size_t(workers) : 0)
{
    m_workers.reserve(std::size_t(std::max(workers, 0)));
    for (int i = 0; i < workers; ++i)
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
    {
        const std::lock_guard lock(m_mutex);
        if (m_workers.empty() || m_stopping)
            return;
        auto job = std::make_shared<Job>();
        job->path = path;
        m_jobs.push_back(std::move(job));
        m_given.fetch_add(1, std::memory_order_release);
    }
    m_jobGiven.notify_one();
}

void CrcAhead::work()
{
    /// What a worker's sum asks between its blocks: false once the look-ahead is stopped.
    class Stopped final : public Progress {
    public:
        explicit Stopped(const std::atomic<bool> &stopped) : m_stopped(stopped) {}
        bool step(qint64, qint64, const QString &) override { return !m_stopped.load(std::memory_order_relaxed); }

    private:
        const std::atomic<bool> &m_stopped;
    };
    Stopped stopped(m_stopped);
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_stopping)
            return;
        const auto waiting = std::find_if(m_jobs.begin(), m_jobs.end(), [](const auto &j) { return !j->started; });
        if (waiting == m_jobs.end()) {
            const std::uint64_t seen = m_given.load(std::memory_order_acquire);
            lock.unlock();
            const bool more = spinUntil([&] { return m_given.load(std::memory_order_acquire) != seen || m_stopped.load(); });
            lock.lock();
            if (!more)
                m_jobGiven.wait(lock, [&] { return m_stopping || m_given.load(std::memory_order_acquire) != seen; });
            continue;
        }
        const std::shared_ptr<Job> job = *waiting;
        job->started = true;
        lock.unlock();
        Outcome<FileSums> answer = sum(job->path, stopped);
        lock.lock();
        job->answer = std::move(answer);
        job->done = true;
        // Waking the caller only matters for the answer it waits for; a
        // notify with nobody waiting costs no system call.
        m_answerDone.notify_one();
    }
}

Outcome<FileSums> CrcAhead::take(const QString &path, Progress &progress)
{
    std::unique_lock lock(m_mutex);
    if (m_stopping)
        return Outcome<FileSums>::cancelled();
    const auto given = std::find_if(m_jobs.begin(), m_jobs.end(), [&](const auto &j) { return j->path == path; });
    if (given == m_jobs.end()) {
        lock.unlock();
        return sum(path, progress);
    }
    m_jobs.erase(m_jobs.begin(), given);
    const std::shared_ptr<Job> job = m_jobs.front();
    if (!job->done) {
        lock.unlock();
        (void)spinUntil([&] { return job->done.load(); });
        lock.lock();
    }
    // The caller's progress may only be asked on the caller's thread, so it
    // is asked here while the workers run, often enough for a prompt stop.
    while (!m_answerDone.wait_for(lock, std::chrono::milliseconds(10), [&] { return job->done.load(); })) {
        lock.unlock();
        const bool stopNow = !progress.step(0, 0, path);
        lock.lock();
        if (stopNow) {
            lock.unlock();
            stop();
            return Outcome<FileSums>::cancelled();
        }
    }
    m_jobs.pop_front();
    lock.unlock();
    return std::move(*job->answer);
}

} // namespace zorvik
