#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace zorvik {

/// Light items (a row, a name) below which a further thread costs more than it saves.
inline constexpr std::size_t lightItemsPerWorker = 64 * 1024;

/// Threads worth giving one job: the cores this process may use, but at most
/// eight, and no more than one for each `perWorker` of its `items` (at least one).
unsigned workerCount(std::size_t items = std::numeric_limits<std::size_t>::max(), std::size_t perWorker = 1);

/// Threads that live as long as the pool and run one job at a time: the
/// job's first piece on the calling thread, the others at once on the pool's
/// own threads. Work that comes in batches keeps one pool rather than
/// starting threads for every batch.
class WorkerPool {
public:
    /// A pool for jobs of up to `workers` pieces (it starts workers - 1 threads).
    explicit WorkerPool(unsigned workers);
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    /// The most pieces one job may have.
    unsigned workers() const { return unsigned(m_threads.size()) + 1; }

    /// Runs `work(piece)` for every piece in [0, pieces), pieces at most
    /// workers(), and returns when all have ended. One job at a time.
    void run(unsigned pieces, const std::function<void(unsigned)> &work);

private:
    void serve(unsigned piece);
    void awaitPieces(std::unique_lock<std::mutex> &lock);

    std::mutex m_mutex;
    std::condition_variable m_given;
    std::condition_variable m_ended;
    const std::function<void(unsigned)> *m_work = nullptr;
    unsigned m_pieces = 0;
    unsigned m_running = 0;
    std::uint64_t m_job = 0; ///< counts jobs given, so each thread takes each job once
    bool m_closing = false;
    std::vector<std::thread> m_threads;
};

/// Runs `work(worker)` for every worker in [0, workers) at once, worker 0 on
/// the calling thread, and returns when all have ended.
template <typename Work>
void forkJoin(unsigned workers, Work &&work)
{
    if (workers <= 1) {
        work(0u);
        return;
    }
    WorkerPool pool(workers);
    pool.run(workers, std::function<void(unsigned)>(std::ref(work)));
}

/// Runs `work(piece, from, to)` on `pool` over [0, n) cut into `pieces`
/// consecutive pieces of (nearly) one size, pieces at most pool.workers().
template <typename Work>
void forEachPiece(WorkerPool &pool, std::size_t n, unsigned pieces, Work &&work)
{
    const std::size_t size = (n + pieces - 1) / pieces;
    pool.run(pieces, [&work, n, size](unsigned piece) {
        const std::size_t from = std::min(n, piece * size);
        work(piece, from, std::min(n, from + size));
    });
}

/// The same on threads of their own, for work that comes once.
template <typename Work>
void forEachPiece(std::size_t n, unsigned pieces, Work &&work)
{
    WorkerPool pool(pieces);
    forEachPiece(pool, n, pieces, work);
}

} // namespace zorvik
