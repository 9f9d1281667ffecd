#include "platform/crcpool.h"

#include <algorithm>
#include <chrono>

namespace zorvik {

int crcWorkersForDrive(int driveKind)
{
    // A removable or optical drive (and one we cannot name) reads one file at
    // a time: seeking between files would cost more than it saves.
    if (driveKind != DriveFixed && driveKind != DriveRamDisk)
        return 0;
    const unsigned cores = std::thread::hardware_concurrency();
    return int(std::clamp(cores, 2u, 8u));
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
    {
        const std::lock_guard lock(m_mutex);
        if (m_workers.empty() || m_stopping)
            return;
        auto job = std::make_shared<Job>();
        job->path = path;
        m_jobs.push_back(std::move(job));
    }
    m_jobGiven.notify_one();
}

void CrcAhead::work()
{
    const CancelCheck stopped = [this] { return m_stopped.load(std::memory_order_relaxed); };
    std::unique_lock lock(m_mutex);
    for (;;) {
        std::shared_ptr<Job> job;
        m_jobGiven.wait(lock, [&] {
            if (m_stopping)
                return true;
            const auto waiting = std::find_if(m_jobs.begin(), m_jobs.end(), [](const auto &j) { return !j->started; });
            if (waiting == m_jobs.end())
                return false;
            job = *waiting;
            return true;
        });
        if (m_stopping)
            return;
        job->started = true;
        lock.unlock();
        std::optional<Result<std::uint16_t>> answer = m_services.crcOfFile(job->path, stopped);
        lock.lock();
        job->answer = std::move(answer);
        job->done = true;
        // Waking the caller only matters for the answer it waits for; a
        // notify with nobody waiting costs no system call.
        m_answerDone.notify_one();
    }
}

std::optional<Result<std::uint16_t>> CrcAhead::take(const QString &path, const CancelCheck &cancelled)
{
    std::unique_lock lock(m_mutex);
    if (m_stopping)
        return std::nullopt;
    const auto given = std::find_if(m_jobs.begin(), m_jobs.end(), [&](const auto &j) { return j->path == path; });
    if (given == m_jobs.end()) {
        lock.unlock();
        return m_services.crcOfFile(path, cancelled);
    }
    m_jobs.erase(m_jobs.begin(), given);
    const std::shared_ptr<Job> job = m_jobs.front();
    // The caller's check may only be asked on the caller's thread, so it is
    // asked here while the workers run, often enough for a prompt stop.
    while (!m_answerDone.wait_for(lock, std::chrono::milliseconds(10), [&] { return job->done; })) {
        lock.unlock();
        const bool stopNow = cancelled && cancelled();
        lock.lock();
        if (stopNow) {
            lock.unlock();
            stop();
            return std::nullopt;
        }
    }
    m_jobs.pop_front();
    lock.unlock();
    return std::move(job->answer);
}

} // namespace zorvik
