#include "platform/crcpool.h"

#include "platform/cores.h"
#include "platform/parallel.h"

#include <algorithm>
#include <chrono>

namespace zorvik {

int crcWorkersForDrive(int driveKind)
{
    // A removable or optical drive (and one we cannot name) reads one file at
    // a time: seeking between files would cost more than it saves.
    if (driveKind != DriveFixed && driveKind != DriveRamDisk)
        return 0;
    // On one core a worker could only take turns with the caller, paying a
    // hand-over each file: the caller sums each file itself.
    if (usableCores() <= 1)
        return 0;
    return int(workerCount());
}

CrcAhead::CrcAhead(PlatformServices &services, int workers)
    : m_services(services), m_lookAhead(workers > 0 ? 4 * std::size_t(workers) : 0)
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
    bool wake = false;
    {
        const std::lock_guard lock(m_mutex);
        if (m_workers.empty() || m_stopping)
            return;
        auto job = std::make_shared<Job>();
        job->path = path;
        m_jobs.push_back(std::move(job));
        wake = wakesWorker();
    }
    if (wake)
        m_jobGiven.notify_one();
}

bool CrcAhead::wakesWorker() const
{
    // A worker still summing takes the next job when it is done; one asleep
    // is woken only while the jobs waiting outnumber the workers awake.
    const std::size_t waiting = m_jobs.size() - m_begun;
    const std::size_t awake = m_workers.size() - std::size_t(m_sleeping);
    return m_sleeping > 0 && m_summing < m_workers.size() && waiting > awake;
}

void CrcAhead::dropFront(std::size_t count)
{
    m_jobs.erase(m_jobs.begin(), m_jobs.begin() + std::ptrdiff_t(count));
    m_begun -= std::min(m_begun, count);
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
        // The caller summing a file of its own holds one worker's share.
        if (m_begun == m_jobs.size() || m_summing >= m_workers.size()) {
            ++m_sleeping;
            m_jobGiven.wait(lock, [&] {
                return m_stopping || (m_begun < m_jobs.size() && m_summing < m_workers.size());
            });
            --m_sleeping;
            continue;
        }
        const std::shared_ptr<Job> job = m_jobs[m_begun++];
        job->started = true;
        ++m_summing;
        lock.unlock();
        Outcome<std::uint16_t> answer = m_services.crcOfFile(job->path, stopped);
        lock.lock();
        --m_summing;
        job->answer = std::move(answer);
        job->done = true;
        // Only the answer the caller sleeps on is worth a wake-up.
        if (m_awaited == job.get())
            m_answerDone.notify_one();
    }
}

Outcome<std::uint16_t> CrcAhead::take(const QString &path, Progress &progress)
{
    std::unique_lock lock(m_mutex);
    if (m_stopping)
        return Outcome<std::uint16_t>::cancelled();
    const auto given = std::find_if(m_jobs.begin(), m_jobs.end(), [&](const auto &j) { return j->path == path; });
    if (given == m_jobs.end()) {
        lock.unlock();
        return m_services.crcOfFile(path, progress);
    }
    dropFront(std::size_t(given - m_jobs.begin()));
    const std::shared_ptr<Job> job = m_jobs.front();
    if (!job->started && m_summing < m_workers.size()) {
        // A worker is free but asleep: rather than wake it and wait for the
        // hand-over, the caller sums its file itself, in that worker's share.
        job->started = true;
        ++m_begun;
        ++m_summing;
        lock.unlock();
        Outcome<std::uint16_t> answer = m_services.crcOfFile(path, progress);
        lock.lock();
        --m_summing;
        dropFront(1);
        const bool wake = wakesWorker();
        lock.unlock();
        if (answer.isCancelled())
            stop();
        else if (wake)
            m_jobGiven.notify_one();
        return answer;
    }
    // The caller's progress may only be asked on the caller's thread, so it
    // is asked here while the workers run, often enough for a prompt stop.
    m_awaited = job.get();
    while (!m_answerDone.wait_for(lock, std::chrono::milliseconds(10), [&] { return job->done.load(); })) {
        lock.unlock();
        const bool stopNow = !progress.step(0, 0, path);
        lock.lock();
        if (stopNow) {
            m_awaited = nullptr;
            lock.unlock();
            stop();
            return Outcome<std::uint16_t>::cancelled();
        }
    }
    m_awaited = nullptr;
    dropFront(1);
    lock.unlock();
    return std::move(*job->answer);
}

} // namespace zorvik
