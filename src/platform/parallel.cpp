/*
 * Runs a job as numbered pieces, piece 0 on the calling thread and the rest on threads that sleep
 * between jobs. The caller publishes the job under one mutex, wakes the threads and waits until
 * the count of running pieces falls to zero. The pieces themselves run unlocked.
 */
#include "platform/parallel.h"

#include "platform/cores.h"

#include <algorithm>

namespace zorvik {

unsigned workerCount(std::size_t items, std::size_t perWorker)
{
    // More measured no faster: past eight the memory, not the cores, sets the pace.
    constexpr unsigned mostWorkers = 8;
    const unsigned most = std::min(usableCores(), mostWorkers);
    // Rounds down: 200000 items at 65536 per worker give 3, if the cap allows it.
    return unsigned(std::clamp<std::size_t>(items / std::max<std::size_t>(perWorker, 1), 1, most));
}

WorkerPool::WorkerPool(unsigned workers)
{
    m_threads.reserve(workers > 1 ? workers - 1 : 0);
    for (unsigned piece = 1; piece < workers; ++piece)
        m_threads.emplace_back([this, piece] { serve(piece); });
}

WorkerPool::~WorkerPool()
{
    {
        const std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_given.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
}

void WorkerPool::run(unsigned pieces, const std::function<void(unsigned)> &work)
{
    pieces = std::min(pieces, workers());
    if (pieces == 0)
        return;
    std::unique_lock lock(m_mutex);
    m_work = &work;
    m_pieces = pieces;
    m_running = pieces - 1;
    // The number, not the pointer, marks a new job, so the same function can be given twice
    // running.
    ++m_job;
    lock.unlock();
    if (pieces > 1)
        m_given.notify_all();
    try {
        work(0);
    } catch (...) {
        // The other pieces still hold `work`: they end before it goes.
        lock.lock();
        awaitPieces(lock);
        throw;
    }
    lock.lock();
    awaitPieces(lock);
}

void WorkerPool::awaitPieces(std::unique_lock<std::mutex> &lock)
{
    m_ended.wait(lock, [this] { return m_running == 0; });
    m_work = nullptr;
}

void WorkerPool::serve(unsigned piece)
{
    std::uint64_t taken = 0;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_given.wait(lock, [&] { return m_closing || m_job != taken; });
        if (m_closing)
            return;
        taken = m_job;
        // This thread has no piece in the job and was not counted in m_running, so it must not
        // decrement it.
        if (piece >= m_pieces)
            continue;
        const std::function<void(unsigned)> &work = *m_work;
        lock.unlock();
        work(piece);
        lock.lock();
        if (--m_running == 0)
            m_ended.notify_one();
    }
}

} // namespace zorvik
