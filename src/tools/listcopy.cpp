#include "tools/listcopy.h"

#include "listfile/listreader.h"

#include <algorithm>
#include <atomic>
#include <future>

namespace zorvik {

namespace {

Failure noFieldsFailure()
{
    return {FailureNumber::InvalidArgument, QStringLiteral("a record has at least one field")};
}

/// Records handed on at once: enough for the writer to share out among threads.
constexpr std::size_t rangeRecords = std::size_t(128) << 10;

/// Hands on the records of a list read whole, a range at a time.
RecordsCopied handOn(const ListRead &read, const CancelCheck &cancelled, const RecordRangeSink &take)
{
    const RecordStore &store = *read.store;
    for (std::size_t first = 0; first < store.count(); first += rangeRecords) {
        const std::size_t count = std::min(rangeRecords, store.count() - first);
        for (std::size_t i = 0; i < count; ++i) {
            if (cancelled && cancelled())
                return {WorkEnd::Cancelled, std::nullopt};
        }
        if (Status taken = take(store, first, count); !taken)
            return {WorkEnd::Failed, taken.failure()};
    }
    return {read.end, read.failure};
}

/// Stops a read in the background once its list is no longer wanted.
class StopFlag final : public Progress {
public:
    bool step(qint64, qint64, const QString &) override { return !m_stopped.load(std::memory_order_relaxed); }
    void stop() { m_stopped.store(true, std::memory_order_relaxed); }

private:
    std::atomic<bool> m_stopped{false};
};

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
    ListRead take() { return m_read.get(); }

private:
    StopFlag m_stop;
    std::future<ListRead> m_read;
};

} // namespace

RecordsCopied readRecords(const QString &path, int fieldCount, const CancelCheck &cancelled, const RecordRangeSink &take)
{
    if (fieldCount < 1)
        return {WorkEnd::Failed, noFieldsFailure()};
    NoProgress quiet;
    return handOn(readList(path, fieldCount, quiet), cancelled, take);
}

RecordsCopied readListsInOrder(const QStringList &paths, int fieldCount, const ListStart &starting,
                               const CancelCheck &cancelled, const RecordRangeSink &take)
{
    if (fieldCount < 1)
        return {WorkEnd::Failed, noFieldsFailure()};
    std::unique_ptr<ReadAhead> next;
    if (!paths.isEmpty())
        next = std::make_unique<ReadAhead>(paths.first(), fieldCount);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (starting && !starting(i))
            return {WorkEnd::Cancelled, std::nullopt};
        const ListRead read = next->take();
        next.reset();
        if (i + 1 < paths.size())
            next = std::make_unique<ReadAhead>(paths.at(i + 1), fieldCount);
        if (RecordsCopied copied = handOn(read, cancelled, take); copied.end != WorkEnd::Done)
            return copied;
    }
    return {};
}

} // namespace zorvik
