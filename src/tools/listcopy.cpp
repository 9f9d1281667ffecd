#include "tools/listcopy.h"

#include "listfile/listreader.h"

#include <algorithm>
#include <chrono>
#include <future>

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
Outcome<void> handOn(const ListRead &read, Progress &progress, const RecordRangeSink &take)
{
    const RecordStore &store = *read.store;
    for (std::size_t first = 0; first < store.count(); first += rangeRecords) {
        const std::size_t count = std::min(rangeRecords, store.count() - first);
        if (!progress.step(qint64(first), qint64(store.count()), QString()))
            return Outcome<void>::cancelled();
        if (Status taken = take(store, first, count); !taken)
            return taken.failure();
    }
    return endOf(read);
}

/// One list read on a thread of its own while the caller hands on the one before.
class ReadAhead {
public:
    ReadAhead(const QString &path, int fieldCount)
        : m_read(std::async(std::launch::async, [this, path, fieldCount] { return readList(path, fieldCount, m_stop); }))
    {
    }
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;
    /// A list not taken is not read to its end.
    ~ReadAhead()
    {
        if (m_read.valid()) {
            m_stop.stop();
            m_read.wait();
        }
    }
    /// Waits for the list, asking `progress` meanwhile on the caller's thread;
    /// false once it said stop (the reading is then stopped with this object).
    bool awaited(Progress &progress)
    {
        while (m_read.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
            if (!progress.step(0, 0, QString()))
                return false;
        }
        return true;
    }
    ListRead take() { return m_read.get(); }

private:
    StopSwitch m_stop;
    std::future<ListRead> m_read;
};

} // namespace

Outcome<void> readRecords(const QString &path, int fieldCount, Progress &progress, const RecordRangeSink &take)
{
    if (fieldCount < 1)
        return noFieldsFailure();
    return handOn(readList(path, fieldCount, progress), progress, take);
}

Outcome<void> readListsInOrder(const QStringList &paths, int fieldCount, const ListStart &starting,
                               Progress &progress, const RecordRangeSink &take)
{
    if (fieldCount < 1)
        return noFieldsFailure();
    std::unique_ptr<ReadAhead> next;
    if (!paths.isEmpty())
        next = std::make_unique<ReadAhead>(paths.first(), fieldCount);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (starting && !starting(i))
            return Outcome<void>::cancelled();
        if (!next->awaited(progress))
            return Outcome<void>::cancelled();
        const ListRead read = next->take();
        next.reset();
        if (i + 1 < paths.size())
            next = std::make_unique<ReadAhead>(paths.at(i + 1), fieldCount);
        if (Outcome<void> copied = handOn(read, progress, take); !copied.done())
            return copied;
    }
    return {};
}

} // namespace zorvik
