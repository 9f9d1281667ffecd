#include "compare/confirmpairs.h"

#include "platform/fileinfo.h"
#include "platform/parallel.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvik {

namespace {

/// Bytes read from each file at a time: large enough that the system calls
/// cost little against the copy, small enough for two to stay in cache.
constexpr std::size_t blockSize = 256 * 1024;

class OpenFile {
public:
    explicit OpenFile(const QString &path) : m_path(path)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (m_fd < 0)
            m_failure = failureFromErrno(errno, QStringLiteral("open ") + path);
    }
    ~OpenFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;

    const std::optional<Failure> &failure() const { return m_failure; }
    int fd() const { return m_fd; }
    const QString &path() const { return m_path; }

    /// Fills `buffer` as far as the file goes; the bytes read, or why not.
    Result<std::size_t> readBlock(char *buffer, std::size_t size) const
    {
        std::size_t got = 0;
        while (got < size) {
            const ssize_t n = ::read(m_fd, buffer + got, size - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return failureFromErrno(errno, QStringLiteral("read ") + m_path);
            if (n == 0)
                break;
            got += std::size_t(n);
        }
        return got;
    }

private:
    QString m_path;
    int m_fd = -1;
    std::optional<Failure> m_failure;
};

Failure notAFile(const QString &path)
{
    return Failure{FailureNumber::Other, path + QStringLiteral(": not a regular file")};
}

QString placed(const FolderOnDisk &where, const QString &folder, bool &reachable)
{
    if (!where)
        return folder;
    const std::optional<QString> onDisk = where(folder);
    reachable = onDisk.has_value();
    return onDisk.value_or(QString());
}

} // namespace

Result<bool> sameBytes(const QString &first, const QString &second, const std::function<bool(qint64)> &goOn)
{
    const OpenFile a(first);
    if (a.failure())
        return *a.failure();
    const OpenFile b(second);
    if (b.failure())
        return *b.failure();
    struct stat sa {};
    struct stat sb {};
    if (::fstat(a.fd(), &sa) != 0)
        return failureFromErrno(errno, QStringLiteral("stat ") + first);
    if (::fstat(b.fd(), &sb) != 0)
        return failureFromErrno(errno, QStringLiteral("stat ") + second);
    if (!S_ISREG(sa.st_mode))
        return notAFile(first);
    if (!S_ISREG(sb.st_mode))
        return notAFile(second);
    if (sa.st_size != sb.st_size)
        return false;
    if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino)
        return true;
    (void)::posix_fadvise(a.fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
    (void)::posix_fadvise(b.fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
    const std::unique_ptr<char[]> buffers(new char[2 * blockSize]);
    char *const bufA = buffers.get();
    char *const bufB = bufA + blockSize;
    for (qint64 compared = 0;;) {
        if (!goOn(compared))
            return Failure{FailureNumber::Other, QStringLiteral("stopped")};
        const Result<std::size_t> gotA = a.readBlock(bufA, blockSize);
        if (!gotA)
            return gotA.failure();
        const Result<std::size_t> gotB = b.readBlock(bufB, blockSize);
        if (!gotB)
            return gotB.failure();
        // A file that grew or shrank while read differs all the same.
        if (*gotA != *gotB || std::memcmp(bufA, bufB, *gotA) != 0)
            return false;
        if (*gotA < blockSize)
            return true;
        compared += qint64(*gotA);
    }
}

PairConfirmation confirmPairs(std::span<ListPair> pairs, const RecordStore &base, const RecordStore &compared,
                              const PairPlaces &places, PlatformServices &services, Progress &progress)
{
    PairConfirmation result;
    struct Job {
        std::size_t pair = 0;
        QString first;
        QString second;
        bool reachable = true;
        qint64 length = 0; ///< the first file's, for the bar: 0 when it cannot be had
    };
    qint64 bytesTotal = 0;
    std::vector<Job> jobs;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        if (pairs[k].certainty != PairCertainty::Unconfirmed)
            continue;
        Job job;
        job.pair = k;
        const QString baseFolder = placed(places.base, base.text(pairs[k].base, ListField::Folder), job.reachable);
        const QString comparedFolder
            = placed(places.compared, compared.text(pairs[k].compared, ListField::Folder), job.reachable);
        job.first = joinPath(baseFolder, base.text(pairs[k].base, ListField::FileName));
        job.second = joinPath(comparedFolder, compared.text(pairs[k].compared, ListField::FileName));
        // A stat costs little beside the read it counts: the bar goes by the
        // bytes compared, and moves inside one large pair.
        struct stat facts {};
        if (job.reachable && ::stat(QFile::encodeName(job.first).constData(), &facts) == 0 && S_ISREG(facts.st_mode))
            job.length = qint64(facts.st_size);
        bytesTotal += job.length;
        jobs.push_back(std::move(job));
    }
    if (jobs.empty())
        return result;

    // Both drives must take files side by side; a disc or a removable drive is read one file at a time.
    const QString firstFolder = jobs.front().first.left(jobs.front().first.lastIndexOf(QLatin1Char('/')) + 1);
    const QString secondFolder = jobs.front().second.left(jobs.front().second.lastIndexOf(QLatin1Char('/')) + 1);
    const int side = std::min(services.crcWorkers(services.driveKind(firstFolder)),
                              services.crcWorkers(services.driveKind(secondFolder)));
    const unsigned workers = unsigned(std::clamp<int>(side, 1, int(std::min<std::size_t>(jobs.size(), 64))));

    std::vector<std::optional<Result<bool>>> answers(jobs.size());
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::atomic<bool> stopped{false};
    std::atomic<qint64> bytesDone{0}; ///< of the first files, from every thread
    const qint64 total = qint64(jobs.size());
    ProgressThrottle shown(progress, 8);
    // Asked once before any file is opened, so a stop already given is seen
    // whatever the threads' timing: otherwise the helpers could compare every
    // pair before the calling thread reached its first ask.
    if (!shown.force(0, total, QString()))
        stopped.store(true);
    forkJoin(workers, [&](unsigned worker) {
        qint64 counted = 0; ///< of this thread's pair, added to bytesDone
        // Only the calling thread asks the progress; the others see its stop.
        const auto goOn = [&](qint64 comparedSoFar) {
            bytesDone.fetch_add(comparedSoFar - counted, std::memory_order_relaxed);
            counted = comparedSoFar;
            if (stopped.load(std::memory_order_relaxed))
                return false;
            if (worker == 0) {
                shown.bytes(bytesDone.load(std::memory_order_relaxed), bytesTotal);
                if (!shown.step(qint64(done.load()), total, QString()))
                    stopped.store(true);
            }
            return !stopped.load(std::memory_order_relaxed);
        };
        for (;;) {
            const std::size_t k = next.fetch_add(1);
            if (k >= jobs.size() || stopped.load())
                return;
            const Job &job = jobs[k];
            counted = 0;
            if (!job.reachable) {
                answers[k] = Result<bool>(Failure{FailureNumber::Other,
                                                  job.first + QStringLiteral(", ") + job.second
                                                      + QStringLiteral(": outside the folder given")});
            } else {
                Result<bool> answer = sameBytes(job.first, job.second, goOn);
                if (stopped.load())
                    return;
                answers[k] = std::move(answer);
            }
            // A pair told apart early counts whole, as its first file was counted.
            bytesDone.fetch_add(job.length - counted, std::memory_order_relaxed);
            done.fetch_add(1);
        }
    });
    if (stopped.load())
        result.end = WorkEnd::Cancelled;
    for (std::size_t k = 0; k < jobs.size(); ++k) {
        if (!answers[k])
            continue;
        ListPair &pair = pairs[jobs[k].pair];
        if (!*answers[k]) {
            result.unreachable.emplace_back(jobs[k].pair, answers[k]->failure().reason);
        } else if (answers[k]->value()) {
            pair.certainty = PairCertainty::SameOnDisk;
            ++result.same;
        } else {
            pair.certainty = PairCertainty::DifferentOnDisk;
            ++result.different;
        }
    }
    return result;
}

} // namespace zorvik
