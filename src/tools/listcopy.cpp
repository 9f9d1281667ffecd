#include "tools/listcopy.h"

#include "listfile/listreader.h"
#include "platform/parallel.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zorvik {

namespace {

Failure noFieldsFailure()
{
    return {FailureNumber::InvalidArgument, QStringLiteral("a record has at least one field")};
}

/// Records handed on at once: enough for the writer to share out among threads.
constexpr std::size_t rangeRecords = std::size_t(128) << 10;

/// How a list's reading ended, as the tools answer it.
Outcome<void> endOf(const ListRead &read)
{
    if (read.end == WorkEnd::Cancelled)
        return Outcome<void>::cancelled();
    if (read.end == WorkEnd::Failed)
        return *read.failure;
    return {};
}

/// Hands on the records of a list read whole, a range at a time.
Outcome<void> handOn(const ListRead &read, Progress &progress, const RecordRangeBytesSink &take)
{
    const RecordStore &store = *read.store;
    for (std::size_t first = 0; first < store.count(); first += rangeRecords) {
        const std::size_t count = std::min(rangeRecords, store.count() - first);
        if (!progress.step(qint64(first), qint64(store.count()), QString()))
            return Outcome<void>::cancelled();
        if (Status taken = take(RecordRange{store, first, count, read.cp932Text}); !taken)
            return taken.failure();
    }
    return endOf(read);
}

ListReadTuning tuningFor(bool keepCp932)
{
    ListReadTuning tuning;
    tuning.keepCp932 = keepCp932;
    return tuning;
}

/// The ranges of decoded stores, as the readers without bytes hand them on.
RecordRangeBytesSink decodedSink(const RecordRangeSink &take)
{
    return [&take](const RecordRange &range) { return take(range.store, range.first, range.count); };
}

Outcome<void> readRecordsKeeping(const QString &path, int fieldCount, bool keepCp932, Progress &progress,
                                 const RecordRangeBytesSink &take)
{
    if (fieldCount < 1)
        return noFieldsFailure();
    return handOn(readList(path, fieldCount, progress, tuningFor(keepCp932)), progress, take);
}

Outcome<void> readListsInOrderKeeping(const QStringList &paths, int fieldCount, bool keepCp932,
                                      const ListStart &starting, Progress &progress, const RecordRangeBytesSink &take);

} // namespace

Outcome<void> readRecords(const QString &path, int fieldCount, Progress &progress, const RecordRangeSink &take)
{
    return readRecordsKeeping(path, fieldCount, false, progress, decodedSink(take));
}

Outcome<void> readRecordBytes(const QString &path, int fieldCount, Progress &progress,
                              const RecordRangeBytesSink &take)
{
    return readRecordsKeeping(path, fieldCount, true, progress, take);
}

Outcome<void> readListsInOrder(const QStringList &paths, int fieldCount, const ListStart &starting,
                               Progress &progress, const RecordRangeSink &take)
{
    return readListsInOrderKeeping(paths, fieldCount, false, starting, progress, decodedSink(take));
}

Outcome<void> readListBytesInOrder(const QStringList &paths, int fieldCount, const ListStart &starting,
                                   Progress &progress, const RecordRangeBytesSink &take)
{
    return readListsInOrderKeeping(paths, fieldCount, true, starting, progress, take);
}

namespace {

Outcome<void> readListsInOrderKeeping(const QStringList &paths, int fieldCount, bool keepCp932,
                                      const ListStart &starting, Progress &progress, const RecordRangeBytesSink &take)
{
    if (fieldCount < 1)
        return noFieldsFailure();
    // List i is read on the pool's thread while the caller hands on list i - 1,
    // is told of list i and then waits for it, asking `progress` meanwhile
    // (only the caller's thread may ask it); a list no longer wanted is not
    // read to its end.
    WorkerPool reader(2);
    StopSwitch stop;
    ListRead current;
    for (qsizetype i = 0; i <= paths.size(); ++i) {
        ListRead next;
        bool nextRead = false; // under `readLock`
        std::mutex readLock;
        std::condition_variable readDone;
        Outcome<void> copied;
        bool started = true;
        const bool reading = i < paths.size();
        reader.run(reading ? 2 : 1, [&](unsigned piece) {
            if (piece == 1) {
                next = readList(paths.at(i), fieldCount, stop, tuningFor(keepCp932));
                const std::lock_guard lock(readLock);
                nextRead = true;
                readDone.notify_one();
                return;
            }
            if (i > 0)
                copied = handOn(current, progress, take);
            if (copied.done() && reading)
                started = !starting || starting(i);
            // Woken as soon as the list is read, asking `progress` every 10 ms until then.
            std::unique_lock lock(readLock);
            while (copied.done() && started && reading
                   && !readDone.wait_for(lock, std::chrono::milliseconds(10), [&] { return nextRead; })) {
                lock.unlock();
                started = progress.step(0, 0, QString());
                lock.lock();
            }
            lock.unlock();
            if (!copied.done() || !started)
                stop.stop();
        });
        if (!copied.done())
            return copied;
        if (!started)
            return Outcome<void>::cancelled();
        current = std::move(next);
    }
    return {};
}

} // namespace

} // namespace zorvik
