#include "search/findinlists.h"

#include "platform/cores.h"
#include "platform/fileinfo.h"
#include "platform/regularfile.h"
#include "search/bytesearch.h"
#include "platform/parallel.h"
#include "platform/textcodec.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include <unistd.h>


namespace zorvik {

namespace {

ListReadTuning findTuning()
{
    // Many small lists are read side by side, one to a worker: each read on
    // one thread of its own, so they do not queue for each other's cores.
    ListReadTuning oneThread;
    oneThread.threads = 1;
    return oneThread;
}

} // namespace

ListRead readListForFind(const QString &path, Progress &progress)
{
    return readList(path, listRecordFieldCount, progress, findTuning());
}

namespace {

/// readListForFind, but a CP932 list keeps its own bytes, so that only the
/// hits are ever decoded.
ListRead readListBytesForFind(const QString &path, Progress &progress)
{
    ListReadTuning tuning = findTuning();
    tuning.keepCp932 = true;
    return readList(path, listRecordFieldCount, progress, tuning);
}

/// Lists up to this size are read whole at once for the search of their
/// bytes; a larger one is read by the list reader, on several cores.
constexpr std::int64_t wholeReadLimit = std::int64_t(64) << 20;

/// The file's bytes, read into `buffer` (kept from list to list, so no
/// memory is mapped and given back for each); nothing when the file cannot
/// be read whole so, which the list reader then reads and tells why.
std::optional<std::string_view> readWhole(const QString &path, std::string &buffer)
{
    RegularFile file;
    if (!file.open(path))
        return std::nullopt;
    const std::int64_t size = file.size();
    if (size <= 0 || size > wholeReadLimit)
        return std::nullopt;
    if (buffer.size() < std::size_t(size))
        buffer.resize(std::size_t(size));
    std::size_t done = 0;
    while (done < std::size_t(size)) {
        const ssize_t n = ::pread(file.fd(), buffer.data() + done, std::size_t(size) - done, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        done += std::size_t(n);
    }
    return std::string_view(buffer.data(), done);
}

} // namespace

namespace {

/// A store of the hit records alone, so a list's other records need not be
/// kept; the fields of a store of CP932 bytes are decoded here.
std::shared_ptr<const RecordStore> hitStore(const RecordStore &store, const std::vector<std::uint32_t> &hits,
                                            bool cp932)
{
    std::vector<ListRecord> records;
    records.reserve(hits.size());
    std::array<std::string_view, listRecordFieldCount> fields;
    std::string decoded;
    const auto text = [&](ListField which) {
        const std::string_view raw = fields[std::size_t(which)];
        decoded.resize(decodedCapacity(raw.size()));
        decoded.resize(decodeCp932Into(raw, decoded.data()));
        return QString::fromUtf8(decoded.data(), qsizetype(decoded.size()));
    };
    for (const std::uint32_t i : hits) {
        if (!cp932) {
            records.push_back(store.record(i));
            continue;
        }
        store.fields(i, fields);
        records.push_back({text(ListField::DriveLabel), text(ListField::FileName), text(ListField::SizeText),
                           text(ListField::Folder), text(ListField::DateText), text(ListField::CrcText)});
    }
    return RecordStore::fromRecords(records);
}

/// What the workers share with the thread that reports progress.
struct EachListShared {
    EachListShared(const QStringList &p, const std::vector<qint64> &l) : paths(p), lengths(l) {}

    const QStringList &paths;
    const std::vector<qint64> &lengths;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};

    std::mutex mutex;
    std::condition_variable changed;
    std::size_t finished = 0;
    qint64 bytesDone = 0;   ///< of the lists finished
    qint64 bytesInside = 0; ///< of the lists being read, as far as read
    std::uint64_t events = 0;
    QString current;
};

/// The progress one worker's list sees: it tells the reporting thread how
/// far the list has come, and stops the reading once everything is stopped.
class WorkerProgress final : public Progress {
public:
    WorkerProgress(EachListShared &shared, qint64 length) : m_shared(shared), m_length(length) {}

    bool step(qint64 done, qint64 total, const QString &currentName) override
    {
        if (m_shared.stop.load())
            return false;
        const qint64 bytes = total > 0 ? qint64(double(done) / double(total) * double(m_length)) : 0;
        {
            const std::lock_guard lock(m_shared.mutex);
            m_shared.bytesInside += bytes - m_reported;
            m_shared.current = currentName;
            ++m_shared.events;
        }
        m_reported = bytes;
        m_shared.changed.notify_one();
        return true;
    }

    qint64 reported() const { return m_reported; }

private:
    EachListShared &m_shared;
    qint64 m_length;
    qint64 m_reported = 0;
};

void eachListWorker(EachListShared &shared, unsigned worker, const ListWork &work)
{
    for (;;) {
        const std::size_t i = shared.next.fetch_add(1);
        if (i >= std::size_t(shared.paths.size()) || shared.stop.load())
            return;
        WorkerProgress progress(shared, shared.lengths[i]);
        work(worker, i, progress);
        if (shared.stop.load())
            return;
        {
            const std::lock_guard lock(shared.mutex);
            shared.bytesInside -= progress.reported();
            shared.bytesDone += shared.lengths[i];
            ++shared.finished;
            ++shared.events;
        }
        shared.changed.notify_one();
    }
}

/// One list searched: in its own bytes where it has the writers' shape, else read whole.
void findInOneList(const QString &path, const SearchMatcher &matcher, Progress &progress, std::string &bytes,
                   NameVerdicts &verdicts, ListHits &hits)
{
    hits.path = path;
    if (!progress.step(0, 1, path))
        return;
    std::optional<ByteSearchHits> searched;
    if (const std::optional<std::string_view> file = readWhole(path, bytes))
        searched = searchListBytes(*file, matcher, verdicts);
    if (searched) {
        hits.records = std::move(searched->records);
        hits.hits = std::move(searched->hits);
        return;
    }
    ListRead read = readListBytesForFind(path, progress);
    if (read.end == WorkEnd::Cancelled)
        return;
    hits.records = read.cp932Text ? filterCp932FileNames(*read.store, matcher) : filterFileNames(*read.store, matcher);
    if (!hits.records.empty())
        hits.hits = hitStore(*read.store, hits.records, read.cp932Text);
    hits.failure = std::move(read.failure);
}

} // namespace

std::size_t FindResult::hitCount() const
{
    std::size_t n = 0;
    for (const ListHits &list : lists)
        n += list.records.size();
    return n;
}

Result<QStringList> listFilesIn(const QString &folder)
{
    Result<QStringList> files = listFolderFiles(folder, QStringLiteral("*.csv"));
    if (!files)
        return files.failure();
    // A link that leads nowhere stays among the lists: its reading fails, and
    // it is named with the other lists that could not be read.
    const Result<QList<QByteArray>> links = listBrokenLinks(folder, QStringLiteral("*.csv"));
    QStringList names = files.value();
    if (links && !links.value().isEmpty()) {
        NameList all(names);
        for (const QByteArray &link : links.value())
            (void)all.append(QByteArrayView(link));
        all.sortByName();
        names = all.toStringList();
    }
    QStringList paths;
    paths.reserve(names.size());
    for (const QString &name : names)
        paths.push_back(joinPath(folder, name));
    return paths;
}

bool forEachListFile(const QStringList &paths, Progress &progress, unsigned workers, const ListWork &work)
{
    const std::size_t n = std::size_t(paths.size());
    std::vector<qint64> lengths(n);
    qint64 total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        lengths[i] = QFileInfo(paths[qsizetype(i)]).size();
        total += lengths[i];
    }
    EachListShared shared(paths, lengths);
    bool cancelled = false;
    forkJoin(workers + 1, [&](unsigned worker) {
        if (worker > 0) {
            eachListWorker(shared, worker - 1, work);
            return;
        }
        // This thread only reports: the Progress belongs to it, not to the workers.
        // The count is of lists, the bar goes by the bytes read of them all.
        progress.bytes(0, total);
        cancelled = !progress.step(0, qint64(n), {});
        std::uint64_t seen = 0;
        while (!cancelled) {
            std::unique_lock lock(shared.mutex);
            shared.changed.wait(lock, [&] { return shared.events != seen || shared.finished == n; });
            seen = shared.events;
            const bool allDone = shared.finished == n;
            const qint64 done = shared.bytesDone + shared.bytesInside;
            const qint64 listsDone = qint64(shared.finished);
            const QString current = shared.current;
            lock.unlock();
            progress.bytes(done, total);
            if (!progress.step(listsDone, qint64(n), current))
                cancelled = true;
            if (allDone)
                break;
        }
        if (cancelled)
            shared.stop.store(true);
    });
    return !cancelled;
}

FindResult findInListFiles(const QStringList &paths, const SearchMatcher &matcher, Progress &progress)
{
    const std::size_t n = std::size_t(paths.size());
    FindResult result;
    result.listCount = n;
    std::vector<ListHits> found(n);
    // Each list is read whole by one worker and searched in its bytes, so
    // every core the process may use takes one; each keeps its buffer.
    const auto workers = unsigned(std::min(std::size_t(usableCores()), n));
    std::vector<std::string> buffers(workers);
    std::vector<NameVerdicts> verdicts(workers);
    const bool done = forEachListFile(paths, progress, workers, [&](unsigned worker, std::size_t i, Progress &list) {
        findInOneList(paths[qsizetype(i)], matcher, list, buffers[worker], verdicts[worker], found[i]);
    });
    if (!done) {
        result.end = WorkEnd::Cancelled;
        return result;
    }
    for (ListHits &list : found)
        if (!list.records.empty() || list.failure)
            result.lists.push_back(std::move(list));
    return result;
}

FindResult findInLists(const QString &folder, const SearchMatcher &matcher, Progress &progress)
{
    Result<QStringList> paths = listFilesIn(folder);
    if (!paths) {
        FindResult result;
        result.end = WorkEnd::Failed;
        result.failure = paths.failure();
        return result;
    }
    return findInListFiles(paths.value(), matcher, progress);
}

} // namespace zorvik
