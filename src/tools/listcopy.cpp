#include "tools/listcopy.h"

#include "listfile/listreader.h"
#include "platform/parallel.h"

#include <algorithm>
#include <atomic>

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
    // List i is read on the pool's thread while the caller hands on list i - 1
    // and is told of list i; a list not wanted any more is not read to its end.
    WorkerPool reader(2);
    StopFlag stop;
    ListRead current;
    for (qsizetype i = 0; i <= paths.size(); ++i) {
        ListRead next;
        RecordsCopied copied;
        bool started = true;
        reader.run(i < paths.size() ? 2 : 1, [&](unsigned piece) {
            if (piece == 1) {
                next = readList(paths.at(i), fieldCount, stop);
                return;
            }
            if (i > 0)
                copied = handOn(current, cancelled, take);
            if (copied.end == WorkEnd::Done && i < paths.size())
                started = !starting || starting(i);
            if (copied.end != WorkEnd::Done || !started)
                stop.stop();
        });
        if (copied.end != WorkEnd::Done)
            return copied;
        if (!started)
            return {WorkEnd::Cancelled, std::nullopt};
        current = std::move(next);
    }
    return {};
}

} // namespace zorvik
