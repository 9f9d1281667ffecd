#include "listfile/listfilewriter.h"

#include "listfile/cp932records.h"
#include "listfile/listshape.h"
#include "listfile/recordencoding.h"
#include "listfile/recordstore.h"
#include "platform/parallel.h"
#include "listfile/hiddentemporary.h"
#include "platform/temporaryfiles.h"
#include "platform/textcodec.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvik {

namespace {

/// Written to disk in blocks of about this size, so long lists cost few system calls.
constexpr std::size_t flushThreshold = 1 << 20;

Failure notOpenFailure()
{
    return {FailureNumber::Other, QStringLiteral("the list file is not open for writing")};
}

Failure refusedFailure()
{
    return {FailureNumber::RecordRefused,
            QStringLiteral("a field holds a double quote, which a list cannot hold: the record is not written")};
}

} // namespace

struct ListFileWriter::Impl {
    QString path;
    QByteArray target;    ///< what the rename replaces: the path, its links followed unless FollowLinks::No
    QByteArray temporary; ///< the unfinished file; empty while writing the target itself
    int temporarySlot = -1; ///< its place among the files a signal removes
    std::optional<struct stat> replaced; ///< the file the rename replaces, if any
    int fd = -1;
    bool readable = false;
    bool utf8 = false;
    std::uint64_t written = 0; ///< bytes already on disk
    std::string buffer;
    /// The first write failure; every later call reports it, so a full disk
    /// is never mistaken for success.
    std::optional<Failure> failure;
    /// Encodes slices of many records, from the first such write until the file is closed.
    std::unique_ptr<WorkerPool> encoders;

    Status fail(Failure f)
    {
        if (!failure)
            failure = std::move(f);
        return *failure;
    }

    Status writeAll(const char *data, std::size_t length)
    {
        while (length > 0) {
            const ssize_t n = ::write(fd, data, length);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return fail(failureFromErrno(errno, QStringLiteral("write ") + path));
            }
            data += n;
            length -= std::size_t(n);
            written += std::uint64_t(n);
        }
        return {};
    }

    Status flush()
    {
        if (failure)
            return *failure;
        Status status = writeOut(buffer.data(), buffer.size());
        buffer.clear();
        return status;
    }

    Status writeOut(const char *data, std::size_t length)
    {
        const std::uint64_t from = written;
        Status status = writeAll(data, length);
        // The file is synced before it replaces the target: starting each
        // block's way to the disk now lets that sync overlap the writing
        // instead of waiting for all of it at the end.
        if (status && !temporary.isEmpty() && written > from)
            (void)::sync_file_range(fd, off_t(from), off_t(written - from), SYNC_FILE_RANGE_WRITE);
        return status;
    }

    /// Rewrites everything written so far as UTF-8 after a BOM; the file
    /// stays one encoding from its first byte to its last. A replacing
    /// file is read back in blocks into a new one, which writing goes on in.
    Status switchToUtf8()
    {
        utf8 = true;
        if (temporary.isEmpty())
            return rewriteInPlace();
        if (Status s = flush(); !s)
            return s;
        QByteArray earlierName;
        int earlierFd = -1;
        int earlierSlot = -1;
        if (Status s = makeTemporary(earlierName, earlierFd, earlierSlot); !s)
            return fail(s.failure());
        // The new file is the one a failure or discard() removes from now on.
        std::swap(earlierName, temporary);
        std::swap(earlierFd, fd);
        std::swap(earlierSlot, temporarySlot);
        const std::uint64_t earlierSize = written;
        written = 0;
        Status status = transcodeFrom(earlierFd, earlierSize);
        ::close(earlierFd);
        ::unlink(earlierName.constData());
        unregisterTemporaryFile(earlierSlot);
        return status ? status : fail(status.failure());
    }

    /// CP932 bytes of `from` decoded into the file after a BOM. A block
    /// ends after its last LF, which is never the second byte of a CP932
    /// character, so no character is cut; a record longer than a block
    /// makes the block grow to hold it.
    Status transcodeFrom(int from, std::uint64_t size)
    {
        if (Status s = writeOut(utf8Bom.data(), utf8Bom.size()); !s)
            return s;
        const std::size_t block = std::max<std::size_t>(listFileUtf8SwitchBlock, 1);
        std::string raw;
        std::string decoded;
        std::uint64_t at = 0;
        std::size_t carried = 0;
        while (at < size) {
            const std::size_t want = std::size_t(std::min<std::uint64_t>(block, size - at));
            raw.resize(carried + want);
            for (std::size_t done = 0; done < want;) {
                const ssize_t n = ::pread(from, raw.data() + carried + done, want - done, off_t(at + done));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    return fail(failureFromErrno(n < 0 ? errno : EIO, QStringLiteral("read ") + path));
                done += std::size_t(n);
            }
            at += want;
            const std::size_t have = carried + want;
            std::size_t cut = have;
            if (at < size) {
                const std::size_t lf = std::string_view(raw).rfind('\n');
                if (lf == std::string_view::npos) {
                    carried = have;
                    continue;
                }
                cut = lf + 1;
            }
            // What we wrote is CP932 that round-trips, so this decoding is exact.
            decoded.resize(decodedCapacity(cut));
            const std::size_t n = decodeCp932Into(std::string_view(raw.data(), cut), decoded.data());
            if (Status s = writeOut(decoded.data(), n); !s)
                return s;
            raw.erase(0, cut);
            carried = raw.size();
        }
        return {};
    }

    /// A FIFO or device written in place has no second file to go to: what
    /// it holds is read back whole, when it can be read at all.
    Status rewriteInPlace()
    {
        std::string old;
        if (written > 0) {
            if (!readable)
                return fail({FailureNumber::Other,
                             QStringLiteral("cannot reread %1 to store it as UTF-8").arg(path)});
            old.resize(std::size_t(written));
            std::size_t done = 0;
            while (done < old.size()) {
                const ssize_t n = ::pread(fd, old.data() + done, old.size() - done, off_t(done));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    return fail(failureFromErrno(n < 0 ? errno : EIO, QStringLiteral("read ") + path));
                done += std::size_t(n);
            }
        }
        old += buffer;
        // What we wrote is CP932 that round-trips, so this decoding is exact.
        std::string rewritten(utf8Bom);
        rewritten += decodeListBytes(old);
        if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0)
            return fail(failureFromErrno(errno, QStringLiteral("rewrite ") + path));
        written = 0;
        buffer = std::move(rewritten);
        return {};
    }

    /// False when `appendText` could not store a field; the buffer then holds a part record.
    template <typename AppendText>
    bool appendRecord(std::span<const std::optional<QString>> fields, AppendText appendText)
    {
        bool first = true;
        for (const std::optional<QString> &field : fields) {
            if (!first)
                buffer.push_back(',');
            first = false;
            if (!field)
                continue;
            buffer.push_back('"');
            if (!appendText(*field))
                return false;
            buffer.push_back('"');
        }
        buffer.append("\r\n", 2);
        return true;
    }

    Status writeRecord(std::span<const std::optional<QString>> fields)
    {
        if (failure)
            return *failure;
        if (fd < 0)
            return notOpenFailure();
        if (holdsQuote(fields))
            return refusedFailure();
        const std::size_t start = buffer.size();
        if (!utf8 && !appendRecord(fields, [this](const QString &text) { return appendCp932(buffer, text); })) {
            buffer.resize(start);
            if (Status s = switchToUtf8(); !s)
                return s;
        }
        if (utf8) {
            (void)appendRecord(fields, [this](const QString &text) {
                appendUtf8FromUtf16(buffer, text);
                return true;
            });
        }
        if (buffer.size() >= flushThreshold)
            return flush();
        return {};
    }

    /// Copied records are the bulk of a merge or a conversion: room for the
    /// whole record is taken at once and the fields are written straight into it.
    Status writeRecord(std::span<const std::optional<std::string_view>> fields)
    {
        if (failure)
            return *failure;
        if (fd < 0)
            return notOpenFailure();
        if (holdsQuote(fields))
            return refusedFailure();
        const std::size_t room = recordRoom(fields);
        const std::size_t start = buffer.size();
        buffer.resize(start + room);
        if (!utf8) {
            char *end = writeRecordInto(fields, buffer.data() + start, encodeCp932FromUtf8Into);
            if (!end) {
                buffer.resize(start);
                if (Status s = switchToUtf8(); !s)
                    return s;
                buffer.resize(buffer.size() + room);
            } else {
                buffer.resize(std::size_t(end - buffer.data()));
            }
        }
        if (utf8) {
            const std::size_t at = buffer.size() - room;
            buffer.resize(std::size_t(writeRecordInto(fields, buffer.data() + at, copyUtf8) - buffer.data()));
        }
        if (buffer.size() >= flushThreshold)
            return flush();
        return {};
    }

    /// Many records of a store: while the file is CP932, slices of them are
    /// encoded on several threads and written in order; from a slice with a
    /// text that does not fit on, record by record, so the file turns UTF-8
    /// just where writing them one at a time would turn it.
    Status writeRecords(const RecordStore &store, std::size_t first, std::size_t count, int fieldCount,
                        std::vector<std::size_t> *refused)
    {
        const bool leaveOut = refused != nullptr;
        const unsigned threads = count >= 2 * sliceRecords ? workerCount() : 1;
        std::size_t next = first;
        const std::size_t end = first + count;
        if (threads > 1) {
            if (!encoders)
                encoders = std::make_unique<WorkerPool>(threads);
            std::vector<EncodedSlice> slices(encoders->workers());
            bool stopped = false;
            while (!stopped && next < end && !utf8 && !failure && fd >= 0) {
                const std::size_t sliceCount =
                    std::min<std::size_t>(encoders->workers(), (end - next + sliceRecords - 1) / sliceRecords);
                encoders->run(unsigned(sliceCount), [&](unsigned slice) {
                    const std::size_t at = next + slice * sliceRecords;
                    encodeSlice(store, fieldCount, at, std::min(sliceRecords, end - at), leaveOut, slices[slice]);
                });
                for (std::size_t i = 0; i < sliceCount && !stopped; ++i) {
                    const std::size_t n = std::min(sliceRecords, end - next);
                    if (Status s = flush(); !s)
                        return s;
                    if (Status s = writeOut(slices[i].bytes.data(), slices[i].bytes.size()); !s)
                        return s;
                    if (refused)
                        refused->insert(refused->end(), slices[i].refused.begin(), slices[i].refused.end());
                    next += slices[i].fitted;
                    stopped = slices[i].fitted < n; // the rest one by one, from the record that did not fit
                }
            }
        }
        StoredRecord fieldsOf(store, fieldCount);
        for (; next < end; ++next) {
            if (Status s = writeRecord(fieldsOf(next)); !s) {
                if (!refused || !s.failure().is(FailureNumber::RecordRefused))
                    return s;
                refused->push_back(next);
            }
        }
        if (failure)
            return *failure;
        return fd < 0 ? Status(notOpenFailure()) : Status();
    }

    /// See WriteCp932Records. A run of records copied as they are goes
    /// straight from the store's text to the file once it is a block long.
    Status writeCp932Records(const RecordStore &store, std::size_t first, std::size_t count, int fieldCount,
                             std::vector<std::size_t> *refused)
    {
        if (failure)
            return *failure;
        if (fd < 0)
            return notOpenFailure();
        const std::string_view text = store.allText();
        const int own = store.fieldCount();
        const int absent = fieldCount - own;
        bool inRun = false;
        std::size_t runStart = 0;
        std::size_t runEnd = 0;
        const auto endRun = [&]() -> Status {
            if (!inRun)
                return {};
            inRun = false;
            const std::size_t n = runEnd - runStart;
            if (n >= flushThreshold) {
                if (Status s = flush(); !s)
                    return s;
                return writeOut(text.data() + runStart, n);
            }
            buffer.append(text.data() + runStart, n);
            return buffer.size() >= flushThreshold ? flush() : Status();
        };
        // A range that is all the writers' records, every character as
        // encoding writes it, is its own copy: one piece, or, with fields to
        // add, line by line.
        if (!utf8 && absent >= 0 && count > 0) {
            const std::size_t from = store.recordOffset(first);
            const std::size_t to = first + count < store.count() ? store.recordOffset(first + count) : text.size();
            const std::string_view span = text.substr(from, to - from);
            if (isPlainListShape(span, own, LineEnds::CrLf) && isCp932AsWritten(span)) {
                if (absent == 0) {
                    inRun = true;
                    runStart = from;
                    runEnd = to;
                    return endRun();
                }
                for (std::size_t at = from; at < to;) {
                    const std::size_t lineEnd =
                        std::size_t(static_cast<const char *>(std::memchr(text.data() + at, '\n', to - at)) - text.data());
                    buffer.append(text.data() + at, lineEnd - 1 - at);
                    buffer.append(std::size_t(absent), ',');
                    buffer.append("\r\n", 2);
                    if (buffer.size() >= flushThreshold) {
                        if (Status s = flush(); !s)
                            return s;
                    }
                    at = lineEnd + 1;
                }
                return failure ? Status(*failure) : Status();
            }
        }
        DecodedRecord decoded(store, fieldCount);
        for (std::size_t r = first; r < first + count; ++r) {
            const std::size_t start = store.recordOffset(r);
            const std::size_t end = utf8 || absent < 0 ? std::string_view::npos : writtenRecordEnd(text, start, own);
            if (end != std::string_view::npos && isCp932AsWritten(text.substr(start, end - start))) {
                if (absent == 0) {
                    if (inRun && start == runEnd) {
                        runEnd = end;
                        continue;
                    }
                    if (Status s = endRun(); !s)
                        return s;
                    inRun = true;
                    runStart = start;
                    runEnd = end;
                    continue;
                }
                // Fields the store does not have are written as nothing behind a comma each.
                if (Status s = endRun(); !s)
                    return s;
                buffer.append(text.data() + start, end - start - 2);
                buffer.append(std::size_t(absent), ',');
                buffer.append("\r\n", 2);
                if (buffer.size() >= flushThreshold) {
                    if (Status s = flush(); !s)
                        return s;
                }
                continue;
            }
            if (Status s = endRun(); !s)
                return s;
            if (Status s = writeRecord(decoded(r)); !s) {
                if (!refused || !s.failure().is(FailureNumber::RecordRefused))
                    return s;
                refused->push_back(r);
            }
        }
        if (Status s = endRun(); !s)
            return s;
        if (failure)
            return *failure;
        return fd < 0 ? Status(notOpenFailure()) : Status();
    }

    Status close()
    {
        if (fd < 0)
            return {};
        Status status = failure ? Status(*failure) : flush();
        // Synced before the rename: a power cut must not leave the new
        // name on a file whose blocks never reached the disk.
        if (status && !temporary.isEmpty() && ::fsync(fd) != 0)
            status = failureFromErrno(errno, QStringLiteral("write ") + path);
        if (::close(fd) != 0 && status)
            status = failureFromErrno(errno, QStringLiteral("close ") + path);
        fd = -1;
        if (!temporary.isEmpty()) {
            if (status && ::rename(temporary.constData(), target.constData()) != 0)
                status = failureFromErrno(errno, QStringLiteral("rename to ") + path);
            if (!status)
                ::unlink(temporary.constData());
            unregisterTemporaryFile(temporarySlot);
            temporarySlot = -1;
            if (status)
                syncFolderOf(target);
            temporary.clear();
        }
        reset();
        return status;
    }

    void discard()
    {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
        if (!temporary.isEmpty()) {
            ::unlink(temporary.constData());
            unregisterTemporaryFile(temporarySlot);
            temporarySlot = -1;
            temporary.clear();
        }
        reset();
    }

    void reset()
    {
        buffer.clear();
        buffer.shrink_to_fit();
        failure.reset();
        encoders.reset();
    }

    /// A hidden file beside the target, created afresh and registered for
    /// removal on a signal; when it is to replace a file, it takes that
    /// file's permissions, and as root its owner and group too.
    Status makeTemporary(QByteArray &name, int &made, int &slot)
    {
        made = -1;
        slot = -1;
        {
            // Made and registered at once, so a signal finds it.
            const TemporaryFileCreation creation;
            if (!creation.ok())
                return failureFromErrno(EINTR, QStringLiteral("open ") + path);
            for (int attempt = 0; attempt < 100; ++attempt) {
                name = temporaryNameFor(target);
                made = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                if (made >= 0 || errno != EEXIST)
                    break;
            }
            if (made < 0) {
                name.clear();
                return failureFromErrno(errno, QStringLiteral("open ") + path);
            }
            slot = registerTemporaryFile(name.constData());
        }
        if (replaced) {
            // Before the mode: a change of owner clears the set-ID bits.
            if (::geteuid() == 0)
                (void)::fchown(made, replaced->st_uid, replaced->st_gid);
            (void)::fchmod(made, replaced->st_mode & 07777);
        }
        return {};
    }

    Status openTemporary()
    {
        if (Status s = makeTemporary(temporary, fd, temporarySlot); !s)
            return s;
        readable = true;
        return {};
    }

    /// False in `replaceable` when the target is a FIFO or a
    /// device, which is written in place since no rename can stand in for it.
    Status openBeside(const QByteArray &name, bool &replaceable, FollowLinks links)
    {
        replaceable = true;
        target = name;
        replaced.reset();
        struct stat st {};
        if (links == FollowLinks::No) {
            if (::lstat(name.constData(), &st) != 0) {
                if (errno != ENOENT)
                    return failureFromErrno(errno, QStringLiteral("open ") + path);
                return openTemporary();
            }
            // The rename replaces the link itself; what it leads to is left alone.
            if (S_ISLNK(st.st_mode))
                return openTemporary();
        }
        if (::stat(name.constData(), &st) != 0) {
            if (errno != ENOENT)
                return failureFromErrno(errno, QStringLiteral("open ") + path);
            return openTemporary(); // a new file (a dangling link is replaced itself)
        }
        if (S_ISDIR(st.st_mode))
            return failureFromErrno(EISDIR, QStringLiteral("open ") + path);
        if (!S_ISREG(st.st_mode)) {
            replaceable = false;
            return {};
        }
        // A file this user may not write stays refused, as emptying it would be.
        if (::access(name.constData(), W_OK) != 0)
            return failureFromErrno(errno, QStringLiteral("open ") + path);
        // A link stays a link: the file it leads to is the one replaced.
        if (char *resolved = ::realpath(name.constData(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
        replaced = st;
        return openTemporary();
    }
};

ListFileWriter::ListFileWriter() : m_impl(std::make_unique<Impl>()) {}

ListFileWriter::~ListFileWriter()
{
    if (m_impl->temporary.isEmpty())
        (void)m_impl->close();
    else
        m_impl->discard();
}

Status ListFileWriter::open(const QString &path, FollowLinks links)
{
    m_impl->discard();
    Impl &d = *m_impl;
    d = Impl{};
    d.path = path;
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return Failure{FailureNumber::FileNotFound, QStringLiteral("no file name given")};
    bool replaceable = true;
    if (Status status = d.openBeside(name, replaceable, links); !status)
        return status;
    d.buffer.reserve(flushThreshold + 4096);
    if (replaceable)
        return {};

    // A FIFO or a device, written in place: nothing to create or empty.
    // Read access lets a later switch to UTF-8 reread what was written.
    // O_NONBLOCK so that a FIFO nobody reads fails at once instead of hanging
    // the open; it is cleared again for the writes.
    const int flags = O_CLOEXEC | O_NONBLOCK;
    d.fd = ::open(name.constData(), O_RDWR | flags);
    d.readable = d.fd >= 0;
    if (d.fd < 0 && errno == EACCES)
        d.fd = ::open(name.constData(), O_WRONLY | flags);
    if (d.fd < 0)
        return failureFromErrno(errno, QStringLiteral("open ") + path);
    struct stat st {};
    if (::fstat(d.fd, &st) != 0 || S_ISREG(st.st_mode)) {
        // A regular file put in its place since it was looked at is never
        // written into: it would be cut short by a failure.
        ::close(d.fd);
        d.fd = -1;
        return Failure{FailureNumber::Other, QStringLiteral("open %1: changed while it was opened").arg(path)};
    }
    if (d.readable && S_ISFIFO(st.st_mode)) {
        // Opened for reading too, we would be the FIFO's own reader: what we
        // write would fill the pipe and block, or vanish unread at close.
        ::close(d.fd);
        d.readable = false;
        d.fd = ::open(name.constData(), O_WRONLY | flags);
        if (d.fd < 0)
            return failureFromErrno(errno, QStringLiteral("open ") + path);
    }
    if (const int status = ::fcntl(d.fd, F_GETFL); status >= 0)
        ::fcntl(d.fd, F_SETFL, status & ~O_NONBLOCK);
    return {};
}

Status ListFileWriter::WriteRecord(std::span<const std::optional<QString>> fields)
{
    return m_impl->writeRecord(fields);
}

Status ListFileWriter::WriteRecord(std::span<const std::optional<std::string_view>> utf8Fields)
{
    return m_impl->writeRecord(utf8Fields);
}

Status ListFileWriter::WriteRecords(const RecordStore &store, std::size_t first, std::size_t count, int fieldCount,
                                    std::vector<std::size_t> *refused)
{
    return m_impl->writeRecords(store, first, count, fieldCount, refused);
}

Status ListFileWriter::WriteCp932Records(const RecordStore &store, std::size_t first, std::size_t count,
                                         int fieldCount, std::vector<std::size_t> *refused)
{
    return m_impl->writeCp932Records(store, first, count, fieldCount, refused);
}

Status ListFileWriter::WriteRecord(const ListRecord &record)
{
    const std::array<std::optional<QString>, listRecordFieldCount> fields{
        record.DriveLabel, record.FileName, record.SizeText, record.Folder, record.DateText, record.CrcText};
    return m_impl->writeRecord(fields);
}

Status ListFileWriter::WriteLine(const QString &text)
{
    const std::array<std::optional<QString>, 1> fields{text};
    return m_impl->writeRecord(fields);
}

Status ListFileWriter::close()
{
    return m_impl->close();
}

void ListFileWriter::discard()
{
    m_impl->discard();
}

bool ListFileWriter::isOpen() const
{
    return m_impl->fd >= 0;
}

} // namespace zorvik
