#include "platform/zipcheck.h"

#include "platform/drivetype.h"
#include "platform/parallel.h"
#include "platform/regularfile.h"

#include <QFile>

#include <zip.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include <cerrno>
#include <sys/stat.h>

namespace zorvik {

namespace {

/// Every member streams through one buffer of this size, so memory stays
/// bounded whatever sizes an archive's directory claims.
constexpr std::size_t ReadBlockSize = 64 * 1024;

/// The disc failed to give the file's bytes (a scratch, a drive gone): they
/// were not seen. Other read and seek errors come from offsets an archive
/// made up, which is damage.
bool isReadError(const zip_error_t *error)
{
    if (error == nullptr || zip_error_code_zip(error) != ZIP_ER_READ)
        return false;
    const int system = zip_error_code_system(error);
    return system == EIO || system == ENXIO || system == ENOMEDIUM;
}

/// Reads one member to its end. libzip compares the CRC-32 and the length of
/// what it decompressed with the directory only when the end is reached, so
/// the whole member must be read, and a read error, a length other than the
/// stated one or an error on closing all mean damage.
/// An encrypted member cannot be verified without its password, and a check
/// that could not verify must not pass, so it counts as damaged; the same
/// holds for a compression method libzip cannot decode.
/// A member that gives more bytes than its stated length is damaged as soon as
/// the first byte too many arrives: read on, a few kilobytes that inflate to
/// gigabytes would keep the test busy for minutes.
/// A read error of the file itself says nothing of the archive: Unreadable.
/// `progress` is told the member begun of `members`.
Outcome<ZipVerdict> testMember(zip_t *archive, zip_uint64_t index, zip_uint64_t members, std::vector<char> &buffer,
                               Progress &progress)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0)
        return ZipVerdict::Damaged;
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
        return ZipVerdict::Damaged;

    zip_file_t *member = zip_fopen_index(archive, index, 0);
    if (member == nullptr)
        return isReadError(zip_get_error(archive)) ? ZipVerdict::Unreadable : ZipVerdict::Damaged;

    const bool sized = (stat.valid & ZIP_STAT_SIZE) != 0;
    bool sound = true;
    bool unreadable = false;
    bool stopped = false;
    zip_uint64_t total = 0;
    for (;;) {
        if (!progress.step(qint64(index), qint64(members), QString())) {
            stopped = true;
            break;
        }
        // Never more than one byte past the stated length is asked for.
        std::size_t wanted = buffer.size();
        if (sized && stat.size - total < wanted)
            wanted = static_cast<std::size_t>(stat.size - total) + 1;
        const zip_int64_t count = zip_fread(member, buffer.data(), wanted);
        if (count < 0) {
            sound = false;
            unreadable = isReadError(zip_file_get_error(member));
            break;
        }
        if (count == 0)
            break;
        total += static_cast<zip_uint64_t>(count);
        if (sized && total > stat.size) {
            sound = false;
            break;
        }
    }
    if (zip_fclose(member) != 0)
        sound = false;
    if (stopped)
        return Outcome<ZipVerdict>::cancelled();
    if (unreadable)
        return ZipVerdict::Unreadable;
    if (sound && sized && total != stat.size)
        sound = false;
    return sound ? ZipVerdict::Sound : ZipVerdict::Damaged;
}

/// Opens the path ourselves so that only a non-empty regular file reaches
/// libzip: an empty file is no archive (some libzip versions and flags take it
/// for an empty one), and a FIFO or a device named .zip would block or never end.
/// A regular file that the system will not open (no permission, a read error)
/// sets `unreadable`: it may be a sound archive.
FILE *openRegularFile(const QString &path, std::int64_t &size, bool &unreadable)
{
    RegularFile file;
    if (const Status opened = file.open(path); !opened) {
        const QByteArray name = QFile::encodeName(path);
        struct stat status {};
        if (!name.isEmpty())
            unreadable = ::stat(name.constData(), &status) == 0 ? S_ISREG(status.st_mode)
                                                                : errno == EACCES || errno == EPERM || errno == EIO;
        return nullptr;
    }
    if (file.size() <= 0)
        return nullptr;
    size = file.size();
    FILE *stream = ::fdopen(file.fd(), "rb");
    if (stream != nullptr)
        file.release();
    return stream;
}

/// Members of a sound archive lie apart inside the file, so their compressed
/// sizes add up to no more than its length. Members that overlap (the
/// non-recursive bomb: thousands of entries whose data all runs into one
/// kernel) would make the test inflate the same bytes once per entry, so they
/// count as damage before any member is read. Gives the members' compressed
/// bytes, or nothing when they do not fit.
std::optional<zip_uint64_t> compressedBytesFitting(zip_t *archive, zip_uint64_t count, std::int64_t fileSize)
{
    const auto length = static_cast<zip_uint64_t>(fileSize);
    zip_uint64_t room = length;
    for (zip_uint64_t index = 0; index < count; ++index) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_COMP_SIZE)
            || stat.comp_size > room)
            return std::nullopt;
        room -= stat.comp_size;
    }
    return length - room;
}

struct ArchiveCloser {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

/// Opens with the consistency checks (`flags`); nothing for what is no
/// archive, and then `unreadable` tells a file that could not be read.
Archive openArchive(const QString &path, std::int64_t &fileSize, bool &unreadable,
                    int flags = ZIP_CHECKCONS | ZIP_RDONLY)
{
    FILE *file = openRegularFile(path, fileSize, unreadable);
    if (file == nullptr)
        return nullptr;

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_filep_create(file, 0, -1, &error);
    if (source == nullptr) {
        zip_error_fini(&error);
        std::fclose(file);
        return nullptr;
    }
    // The source now owns the file: freeing the source or the archive closes it.
    zip_t *archive = zip_open_from_source(source, flags, &error);
    if (archive == nullptr) {
        unreadable = isReadError(&error);
        zip_source_free(source);
    }
    zip_error_fini(&error);
    return Archive(archive);
}

/// Archives with fewer members are tested one member at a time: threads and
/// extra handles would cost more than they save.
constexpr zip_int64_t ParallelFromMembers = 16;
constexpr zip_uint64_t ParallelFromBytes = 8u << 20;

/// How many threads test the members of `archive` at once: one unless it is
/// large and on a fixed or RAM disk (seeks between members would cost a
/// removable or optical drive more than they save).
unsigned testThreads(zip_int64_t count, zip_uint64_t compressedBytes, const QString &path)
{
    if (count < ParallelFromMembers || compressedBytes < ParallelFromBytes)
        return 1;
    const int kind = driveKindOf(path);
    if (kind != DriveFixed && kind != DriveRamDisk)
        return 1;
    return workerCount();
}

/// Members tested by several threads, each with its own handle on the
/// archive, taking the next untested member in turn. The first damaged member
/// ends the test for every thread, as one at a time it would end the loop.
class ParallelTest {
public:
    ParallelTest(const QString &path, zip_uint64_t count) : m_path(path), m_count(count) {}

    Outcome<ZipVerdict> run(zip_t *archive, unsigned threads, Progress &progress)
    {
        m_running = threads - 1;
        forkJoin(threads, [&](unsigned worker) {
            if (worker > 0) {
                std::int64_t size = 0;
                bool unreadable = false;
                // The first handle has checked the archive's consistency already.
                Ended ended(*this, nullptr);
                if (const Archive own = openArchive(m_path, size, unreadable, ZIP_RDONLY))
                    testMembers(own.get(), ended);
                const std::lock_guard lock(m_mutex);
                --m_running;
                m_helperDone.notify_all();
                return;
            }
            Ended askingCaller(*this, &progress);
            testMembers(archive, askingCaller);
            // Only this thread may ask `progress`, so it keeps asking while the helpers finish.
            std::unique_lock lock(m_mutex);
            while (!m_helperDone.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_running == 0; })) {
                lock.unlock();
                (void)askingCaller.step(qint64(m_next.load()), qint64(m_count), QString());
                lock.lock();
            }
        });
        if (m_damaged)
            return ZipVerdict::Damaged;
        if (m_unreadable)
            return ZipVerdict::Unreadable;
        if (m_stopped)
            return Outcome<ZipVerdict>::cancelled();
        return ZipVerdict::Sound;
    }

private:
    /// What a member's test asks between blocks: false once the test is over
    /// for every thread. On the caller's thread it asks the caller's progress too.
    class Ended final : public Progress {
    public:
        Ended(ParallelTest &test, Progress *caller) : m_test(test), m_caller(caller) {}
        bool step(qint64 done, qint64 total, const QString &name) override
        {
            if (m_test.m_end)
                return false;
            if (m_caller && !m_caller->step(done, total, name)) {
                m_test.m_stopped = true;
                m_test.m_end = true;
            }
            return !m_test.m_end;
        }

    private:
        ParallelTest &m_test;
        Progress *m_caller;
    };

    void testMembers(zip_t *archive, Progress &ended)
    {
        std::vector<char> buffer(ReadBlockSize);
        while (!m_end) {
            const zip_uint64_t index = m_next.fetch_add(1);
            if (index >= m_count)
                return;
            const Outcome<ZipVerdict> verdict = testMember(archive, index, m_count, buffer, ended);
            if (verdict.done() && (*verdict == ZipVerdict::Damaged || *verdict == ZipVerdict::Unreadable)) {
                (*verdict == ZipVerdict::Damaged ? m_damaged : m_unreadable) = true;
                m_end = true;
            }
        }
    }

    const QString m_path;
    const zip_uint64_t m_count;
    std::atomic<zip_uint64_t> m_next{0};
    std::atomic<bool> m_end{false};
    std::atomic<bool> m_damaged{false};
    std::atomic<bool> m_unreadable{false};
    std::atomic<bool> m_stopped{false};
    std::mutex m_mutex;
    std::condition_variable m_helperDone;
    unsigned m_running = 0;
};

} // namespace

namespace {

Outcome<ZipVerdict> testArchive(const QString &path, Progress &progress, bool membersAtOnce)
{
    std::int64_t fileSize = 0;
    bool unreadable = false;
    const Archive archive = openArchive(path, fileSize, unreadable);
    if (!archive)
        return unreadable ? ZipVerdict::Unreadable : ZipVerdict::Damaged;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0)
        return ZipVerdict::Damaged;
    const std::optional<zip_uint64_t> compressed
        = compressedBytesFitting(archive.get(), static_cast<zip_uint64_t>(count), fileSize);
    if (!compressed)
        return ZipVerdict::Damaged;

    if (const unsigned threads = membersAtOnce ? testThreads(count, *compressed, path) : 1; threads > 1) {
        // The helpers may take every member before this thread asks between
        // blocks: a stop asked for already is seen here, whatever their pace.
        if (!progress.step(0, count, path))
            return Outcome<ZipVerdict>::cancelled();
        return ParallelTest(path, static_cast<zip_uint64_t>(count)).run(archive.get(), threads, progress);
    }

    Outcome<ZipVerdict> verdict = ZipVerdict::Sound;
    std::vector<char> buffer(ReadBlockSize);
    const auto members = static_cast<zip_uint64_t>(count);
    for (zip_uint64_t index = 0; verdict.done() && *verdict == ZipVerdict::Sound && index < members; ++index)
        verdict = testMember(archive.get(), index, members, buffer, progress);
    return verdict;
}

} // namespace

Outcome<ZipVerdict> testZipArchive(const QString &path, Progress &progress)
{
    return testArchive(path, progress, true);
}

ZipVerdict testZipArchive(const QString &path)
{
    NoProgress none;
    return *testZipArchive(path, none);
}

ZipVerdict testZipArchiveOnOneThread(const QString &path)
{
    NoProgress none;
    return *testArchive(path, none, false);
}

} // namespace zorvik
