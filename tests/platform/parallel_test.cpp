/*
 * Checks the splitting of items into ranges, the pool that runs pieces on several threads, and the
 * rule for how many workers to use. The pool tests record what each piece did in per-piece slots
 * or atomics and read them after `run` returns, so they rely on `run` waiting for its pieces.
 * Whether pieces overlap in time is shown by making them wait for each other, not by measuring
 * durations.
 */
#include "platform/parallel.h"

#include "platform/cores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace zorvik {
namespace {

/// Waits until `count` reaches `wanted`, a few seconds at most: pieces that
/// meet here ran at once.
bool meet(std::atomic<unsigned> &count, unsigned wanted)
{
    ++count;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (count.load() < wanted) {
        // The deadline turns pieces that run one after another into a failed expectation instead
        // of a hang.
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(Parallel, PiecesCoverEveryItemOnceInConsecutiveRanges)
{
    struct Case {
        std::size_t items;
        unsigned pieces;
    };
    for (const Case c : {Case{0, 1}, Case{0, 4}, Case{1, 1}, Case{5, 8}, Case{7, 3}, Case{10, 10}, Case{1000, 7}}) {
        std::vector<int> seen(c.items);
        // A piece that is never called keeps {0, 0}, which fails the `from == at` check below once
        // an earlier piece took an item. With 5 items in 8 pieces some ranges must be empty, yet
        // still start where the previous one ended.
        std::vector<std::pair<std::size_t, std::size_t>> ranges(c.pieces);
        forEachPiece(c.items, c.pieces, [&](unsigned piece, std::size_t from, std::size_t to) {
            ranges[piece] = {from, to};
            for (std::size_t i = from; i < to; ++i)
                ++seen[i];
        });
        std::size_t at = 0;
        for (const auto &[from, to] : ranges) {
            EXPECT_EQ(from, at) << c.items << " items in " << c.pieces;
            EXPECT_LE(from, to);
            at = to;
        }
        EXPECT_EQ(at, c.items);
        // Exactly one visit each: an item skipped or visited twice lowers this count.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), std::ptrdiff_t(c.items));
    }
}

TEST(Parallel, APoolRunsJobAfterJobItsPiecesAtOnceTheFirstOnTheCaller)
{
    WorkerPool pool(4);
    ASSERT_EQ(pool.workers(), 4u);
    const std::thread::id caller = std::this_thread::get_id();
    // Shrinking and growing jobs make workers sit out one run and join a later one.
    for (const unsigned pieces : {4u, 2u, 1u, 3u, 4u, 1u, 4u}) {
        std::atomic<unsigned> arrived{0};
        std::vector<int> ran(4);
        std::vector<char> met(4), onCaller(4); // not vector<bool>: each piece writes its own byte
        pool.run(pieces, [&](unsigned piece) {
            ++ran[piece];
            onCaller[piece] = std::this_thread::get_id() == caller;
            met[piece] = meet(arrived, pieces);
        });
        for (unsigned piece = 0; piece < 4; ++piece) {
            EXPECT_EQ(ran[piece], piece < pieces ? 1 : 0) << "piece " << piece << " of " << pieces;
            EXPECT_EQ(bool(met[piece]), piece < pieces);
            EXPECT_EQ(bool(onCaller[piece]), piece == 0);
        }
    }
}

TEST(Parallel, AFailureOfTheCallersPieceIsThrownOnceTheOthersHaveEnded)
{
    WorkerPool pool(3);
    std::atomic<unsigned> ended{0};
    const auto failing = [&](unsigned piece) {
        if (piece == 0)
            throw std::runtime_error("piece 0");
        // The delay keeps the other pieces busy while piece 0 throws; a `run` that rethrew at once
        // would leave `ended` below 2.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ++ended;
    };
    EXPECT_THROW(pool.run(3, failing), std::runtime_error);
    EXPECT_EQ(ended.load(), 2u);
    // The pool serves on.
    pool.run(3, [&](unsigned) { ++ended; });
    EXPECT_EQ(ended.load(), 5u);
}

TEST(Parallel, WorkersAreTheUsableCoresAtMostEightAndOnePerShareOfTheItems)
{
    const unsigned most = std::min(usableCores(), 8u);
    EXPECT_EQ(workerCount(), most);
    EXPECT_EQ(workerCount(0, lightItemsPerWorker), 1u);
    EXPECT_EQ(workerCount(lightItemsPerWorker - 1, lightItemsPerWorker), 1u);
    // Two shares allow two workers, but a single usable core still caps the result at 1.
    EXPECT_EQ(workerCount(2 * lightItemsPerWorker, lightItemsPerWorker), std::min(most, 2u));
    EXPECT_EQ(workerCount(100 * lightItemsPerWorker, lightItemsPerWorker), most);
}

} // namespace
} // namespace zorvik
