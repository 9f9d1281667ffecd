#pragma once

#include "platform/cores.h"

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace zorvik {

/// How many threads share work over `items` items: one for small work, at most eight.
inline unsigned workerCount(std::size_t items)
{
    // Below this a thread costs more than it saves.
    constexpr std::size_t perThread = 64 * 1024;
    const unsigned cores = usableCores();
    return unsigned(std::clamp<std::size_t>(items / perThread, 1, std::min(cores, 8u)));
}

/// Runs `work(piece, from, to)` over [0, n) cut into `pieces` consecutive pieces, one thread each.
template <typename Work>
void inPieces(std::size_t n, unsigned pieces, Work &&work)
{
    const std::size_t size = (n + pieces - 1) / pieces;
    auto run = [&work, n, size](unsigned piece) {
        const std::size_t from = std::min(n, piece * size);
        work(piece, from, std::min(n, from + size));
    };
    std::vector<std::thread> pool;
    for (unsigned p = 1; p < pieces; ++p)
        pool.emplace_back(run, p);
    run(0);
    for (std::thread &t : pool)
        t.join();
}

} // namespace zorvik
