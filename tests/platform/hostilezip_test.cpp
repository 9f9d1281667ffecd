// Archives built to make a ZIP test allocate, loop or read by what the
// directory claims instead of what the file holds. Each must get an answer
// (0 or 1) in a child process whose memory is bounded; the ctest timeout
// bounds the time.
#include "platform/zipcheck.h"

#include "stopwhen.h"
#include "testfiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace zorvik {
namespace {

using test::TempFolder;

/// Peak memory a test of one hostile archive may add to the process.
constexpr long MemoryBoundKiB = 64 * 1024;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
/// The sanitizers reserve terabytes of shadow and keep freed blocks in
/// quarantine, so neither an address-space limit nor the peak RSS says what
/// the code itself needs; those builds check memory errors, this one the bound.
constexpr bool MeasureMemory = false;
#else
constexpr bool MeasureMemory = true;
#endif

/// Little-endian record writer for hand-made archives.
class Bytes {
public:
    Bytes &u16(std::uint32_t v) { return put(v, 2); }
    Bytes &u32(std::uint64_t v) { return put(v, 4); }
    Bytes &u64(std::uint64_t v) { return put(v, 8); }
    Bytes &raw(const QByteArray &bytes)
    {
        m_bytes += bytes;
        return *this;
    }
    qsizetype size() const { return m_bytes.size(); }
    const QByteArray &bytes() const { return m_bytes; }

private:
    Bytes &put(std::uint64_t v, int width)
    {
        for (int i = 0; i < width; ++i)
            m_bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
        return *this;
    }
    QByteArray m_bytes;
};

struct Entry {
    QByteArray name = "a.txt";
    std::uint16_t method = 0; ///< 0 stored, 8 deflated
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t size = 0;
    std::uint64_t localOffset = 0;
    std::uint32_t nameLength = 0xFFFFFFFF; ///< what the header claims; by default the name's own length
};

constexpr std::uint32_t Max32 = 0xFFFFFFFF;

/// A local header; sizes of 4 GiB and more go into a ZIP64 extra field.
void localHeader(Bytes &out, const Entry &e)
{
    const bool zip64 = e.size >= Max32 || e.compressedSize >= Max32;
    out.u32(0x04034b50).u16(zip64 ? 45 : 20).u16(0).u16(e.method).u16(0).u16(0x21).u32(e.crc);
    out.u32(zip64 ? Max32 : e.compressedSize).u32(zip64 ? Max32 : e.size);
    out.u16(std::uint32_t(e.name.size())).u16(zip64 ? 20 : 0).raw(e.name);
    if (zip64)
        out.u16(1).u16(16).u64(e.size).u64(e.compressedSize);
}

/// A central directory entry; large sizes and offsets go into a ZIP64 extra field.
void centralEntry(Bytes &out, const Entry &e)
{
    const bool bigSize = e.size >= Max32, bigCompressed = e.compressedSize >= Max32, bigOffset = e.localOffset >= Max32;
    const std::uint32_t extra = 8u * (unsigned(bigSize) + unsigned(bigCompressed) + unsigned(bigOffset));
    out.u32(0x02014b50).u16(0x031e).u16(extra ? 45 : 20).u16(0).u16(e.method).u16(0).u16(0x21).u32(e.crc);
    out.u32(bigCompressed ? Max32 : e.compressedSize).u32(bigSize ? Max32 : e.size);
    out.u16(e.nameLength != Max32 ? e.nameLength : std::uint32_t(e.name.size()));
    out.u16(extra ? extra + 4 : 0).u16(0).u16(0).u16(0).u32(0);
    out.u32(bigOffset ? Max32 : e.localOffset).raw(e.name);
    if (extra) {
        out.u16(1).u16(extra);
        if (bigSize)
            out.u64(e.size);
        if (bigCompressed)
            out.u64(e.compressedSize);
        if (bigOffset)
            out.u64(e.localOffset);
    }
}

void endRecord(Bytes &out, std::uint32_t entries, std::uint64_t directorySize, std::uint64_t directoryOffset)
{
    out.u32(0x06054b50).u16(0).u16(0).u16(entries).u16(entries);
    out.u32(directorySize).u32(directoryOffset).u16(0);
}

/// A ZIP64 end record and its locator, then the classic end record pointing to them.
void zip64EndRecords(Bytes &out, std::uint64_t entries, std::uint64_t directorySize, std::uint64_t directoryOffset)
{
    const auto at = std::uint64_t(out.size());
    out.u32(0x06064b50).u64(44).u16(45).u16(45).u32(0).u32(0);
    out.u64(entries).u64(entries).u64(directorySize).u64(directoryOffset);
    out.u32(0x07064b50).u32(0).u64(at).u32(1);
    endRecord(out, 0xFFFF, Max32, Max32);
}

/// One member and its directory, from the entries given (all pointing at offset 0 when `copies` > 1).
QByteArray archive(const Entry &entry, const QByteArray &data, int copies = 1)
{
    Bytes out;
    localHeader(out, entry);
    out.raw(data);
    const auto directory = std::uint64_t(out.size());
    for (int i = 0; i < copies; ++i)
        centralEntry(out, entry);
    endRecord(out, std::uint32_t(copies), std::uint64_t(out.size()) - directory, directory);
    return out.bytes();
}

/// The deflated form of `size` zeros and its CRC-32, taken from an archive libzip writes.
struct Deflated {
    QByteArray data;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
};

Deflated deflatedZeros(std::uint64_t size)
{
    const QByteArray zeros(qsizetype(size), '\0');
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(buffer);
    zip_t *za = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    zip_source_t *member = zip_source_buffer(za, zeros.constData(), size, 0);
    const zip_int64_t index = zip_file_add(za, "k", member, 0);
    zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    EXPECT_EQ(zip_close(za), 0);
    zip_stat_t stat;
    zip_stat_init(&stat);
    zip_source_stat(buffer, &stat);
    QByteArray bytes(qsizetype(stat.size), '\0');
    zip_source_open(buffer);
    zip_source_read(buffer, bytes.data(), stat.size);
    zip_source_close(buffer);
    zip_source_free(buffer);

    const auto le = [&bytes](qsizetype at, int width) {
        std::uint32_t v = 0;
        for (int i = width - 1; i >= 0; --i)
            v = (v << 8) | std::uint8_t(bytes[at + i]);
        return v;
    };
    Deflated out;
    out.crc = le(14, 4);
    out.data = bytes.mid(30 + le(26, 2) + le(28, 2), le(18, 4));
    out.size = size;
    return out;
}

QByteArray soundStoredArchive()
{
    const QByteArray data = "a few bytes";
    Entry e;
    e.crc = 0x5b2af275; // CRC-32 of "a few bytes"
    e.compressedSize = e.size = std::uint64_t(data.size());
    return archive(e, data);
}

/// One member of 64 MiB of zeros (some 64 KB deflated) listed `copies` times.
QByteArray bombKernel(int copies)
{
    static const Deflated kernel = deflatedZeros(64ull << 20);
    Entry e;
    e.name = "k";
    e.method = 8;
    e.crc = kernel.crc;
    e.compressedSize = std::uint64_t(kernel.data.size());
    e.size = kernel.size;
    return archive(e, kernel.data, copies);
}

/// The overlapping bomb: `count` members whose data all run on to the same
/// deflated kernel. Each local header after the first is quoted in a stored
/// deflate block of the member before it, so every member is a valid stream
/// with a correct CRC and sizes, and every header agrees with its directory
/// entry; only the overlap tells. Reading each member in full would inflate
/// the kernel `count` times.
QByteArray overlappingBomb(int count, std::uint64_t kernelSize)
{
    static const Deflated kernel = deflatedZeros(kernelSize);
    const auto kernelCrc = uLong(kernel.crc);
    constexpr int NameLength = 5;
    constexpr std::uint64_t HeaderLength = 30 + NameLength, QuoteLength = 5;

    // From the last member back: member i inflates to header i+1, member i+1's
    // inflated text, and so on, so its CRC is built with crc32_combine.
    std::vector<Entry> entries(static_cast<std::size_t>(count));
    std::vector<QByteArray> headers(static_cast<std::size_t>(count));
    uLong crc = kernelCrc;
    std::uint64_t size = kernel.size, compressed = std::uint64_t(kernel.data.size());
    for (int i = count - 1; i >= 0; --i) {
        Entry &e = entries[std::size_t(i)];
        e.name = QByteArray::number(10000 + i).right(NameLength);
        e.method = 8;
        e.crc = std::uint32_t(crc);
        e.size = size;
        e.compressedSize = compressed;
        Bytes header;
        localHeader(header, e);
        headers[std::size_t(i)] = header.bytes();
        const uLong headerCrc = ::crc32(0, reinterpret_cast<const Bytef *>(header.bytes().constData()),
                                        uInt(header.size()));
        crc = ::crc32_combine(headerCrc, crc, z_off_t(size));
        size += HeaderLength;
        compressed += QuoteLength + HeaderLength;
    }
    Bytes out;
    for (int i = 0; i < count; ++i) {
        entries[std::size_t(i)].localOffset = std::uint64_t(out.size());
        out.raw(headers[std::size_t(i)]);
        if (i + 1 < count) // a stored, non-final block holding the next header
            out.raw(QByteArray(1, '\0')).u16(HeaderLength).u16(~HeaderLength & 0xFFFF);
    }
    out.raw(kernel.data);
    const auto directory = std::uint64_t(out.size());
    for (const Entry &e : entries)
        centralEntry(out, e);
    endRecord(out, std::uint32_t(count), std::uint64_t(out.size()) - directory, directory);
    return out.bytes();
}

struct ChildAnswer {
    bool finished = false; ///< the child exited normally and reported
    int answer = -1;
    long addedKiB = 0; ///< peak RSS over what the child had before the test
    std::string how;   ///< how the child ended, when it did not report
};

long residentKiB()
{
    long pages = 0, resident = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

long virtualBytes()
{
    long pages = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return pages * ::sysconf(_SC_PAGESIZE);
}

/// Tests the path in a forked child with its address space limited to what it
/// had plus the bound, so an allocation sized by a claim fails there instead
/// of succeeding untouched, and the peak RSS shows what was really used.
ChildAnswer checkInChild(const QString &path)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {false, -1, 0, "pipe failed"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        const long before = residentKiB();
        if (MeasureMemory) {
            const rlim_t limit = rlim_t(virtualBytes()) + rlim_t(MemoryBoundKiB) * 1024;
            const struct rlimit bound = {limit, limit};
            ::setrlimit(RLIMIT_AS, &bound);
        }
        const long report[2] = {testZipArchive(path) == ZipVerdict::Sound ? 1L : 0L, 0};
        struct rusage usage {};
        ::getrusage(RUSAGE_SELF, &usage);
        const long message[2] = {report[0], usage.ru_maxrss - before};
        if (::write(fds[1], message, sizeof message) != sizeof message)
            ::_exit(3);
        ::_exit(0);
    }
    ::close(fds[1]);
    ChildAnswer result;
    long message[2] = {-1, 0};
    const bool reported = ::read(fds[0], message, sizeof message) == sizeof message;
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        result.how = "killed by signal " + std::to_string(WTERMSIG(status));
    else if (!reported || WEXITSTATUS(status) != 0)
        result.how = "exited with " + std::to_string(WEXITSTATUS(status)) + " without an answer";
    result.finished = reported && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.answer = int(message[0]);
    result.addedKiB = message[1];
    return result;
}

void expectAnswer(const QString &path, int expected, const std::string &what)
{
    const ChildAnswer got = checkInChild(path);
    ASSERT_TRUE(got.finished) << what << ": " << got.how;
    EXPECT_EQ(got.answer, expected) << what;
    if (MeasureMemory) {
        ::testing::Test::RecordProperty("peak_kib_" + what.substr(0, what.find(' ')), int(got.addedKiB));
        EXPECT_LE(got.addedKiB, MemoryBoundKiB) << what << ": peak grew by " << got.addedKiB << " KiB";
    }
}

struct HostileCase {
    const char *name;
    std::function<QByteArray()> bytes;
    int expected;
};

std::ostream &operator<<(std::ostream &out, const HostileCase &c)
{
    return out << c.name;
}

const std::vector<HostileCase> &hostileCases()
{
    static const std::vector<HostileCase> all = {
        // The generators' own sound forms, so each hostile case below differs
        // from a sound archive only in the claim it makes.
        {"SoundControl", soundStoredArchive, 1},
        {"SoundDeflatedControl", [] { return bombKernel(1); }, 1},
        {"SoundZip64Control",
         [] {
             Bytes out;
             Entry e;
             e.crc = 0x5b2af275;
             e.compressedSize = e.size = 11;
             localHeader(out, e);
             out.raw("a few bytes");
             const auto directory = std::uint64_t(out.size());
             centralEntry(out, e);
             zip64EndRecords(out, 1, std::uint64_t(out.size()) - directory, directory);
             return out.bytes();
         },
         1},
        {"StoredClaimsFiveGiBHoldsAFew",
         [] {
             Entry e;
             e.compressedSize = e.size = 5ull << 30;
             return archive(e, "a few bytes");
         },
         0},
        {"DeflatedClaimsFourGiBHoldsAFew",
         [] {
             const Deflated kernel = deflatedZeros(4096);
             Entry e;
             e.method = 8;
             e.crc = kernel.crc;
             e.compressedSize = std::uint64_t(kernel.data.size());
             e.size = 4ull << 30;
             return archive(e, kernel.data);
         },
         0},
        {"StoredClaimsJustUnderFourGiB",
         [] {
             Entry e;
             e.compressedSize = e.size = 0xFFFFFFFEull;
             return archive(e, "a few bytes");
         },
         0},
        // 2,000 directory entries sharing one member of 64 MiB of zeros: a
        // test that decompressed each would do 128 GB of work for 64 KB of file.
        {"SoundOverlapControl", [] { return overlappingBomb(1, 64ull << 20); }, 1},
        // 2,000 directory entries naming one member of 64 MiB of zeros (some
        // 64 KB deflated): libzip refuses the repeated name.
        {"TwoThousandEntriesShareOneMember", [] { return bombKernel(2000); }, 0},
        // The same with members that overlap instead: a test that inflated
        // each would do 128 GB of work for 250 KB of file.
        {"TwoThousandOverlappingMembers", [] { return overlappingBomb(2000, 64ull << 20); }, 0},
        {"TwoOverlappingMembers", [] { return overlappingBomb(2, 64ull << 20); }, 0},
        {"CentralDirectoryPastTheEnd",
         [] {
             Bytes out;
             out.raw(soundStoredArchive().chopped(22));
             endRecord(out, 1, 46 + 5, 1u << 30);
             return out.bytes();
         },
         0},
        {"CentralDirectorySizePastTheEnd",
         [] {
             QByteArray zip = soundStoredArchive();
             Bytes end;
             endRecord(end, 1, 0xFFFFFF00u, std::uint32_t(zip.size() - 22 - 51));
             return zip.chopped(22) + end.bytes();
         },
         0},
        {"NameLengthFFFFWithoutTheName",
         [] {
             Entry e;
             e.nameLength = 0xFFFF;
             return archive(e, {});
         },
         0},
        {"NameOf65535Bytes",
         [] {
             Entry e;
             e.name = QByteArray(0xFFFF, 'n');
             return archive(e, {});
         },
         1},
        {"Zip64CountsTwoToTheForty",
         [] {
             Bytes out;
             zip64EndRecords(out, 1ull << 40, 46, 0);
             return out.bytes();
         },
         0},
        {"Zip64CountsTwoToTheFortyAfterAMember",
         [] {
             Bytes out;
             Entry e;
             localHeader(out, e);
             const auto directory = std::uint64_t(out.size());
             centralEntry(out, e);
             zip64EndRecords(out, 1ull << 40, std::uint64_t(out.size()) - directory, directory);
             return out.bytes();
         },
         0},
        {"Zip64DirectorySizeTwoToTheForty",
         [] {
             Bytes out;
             zip64EndRecords(out, 1, 1ull << 40, 0);
             return out.bytes();
         },
         0},
        {"EndRecordClaims65535Entries",
         [] {
             Bytes out;
             endRecord(out, 0xFFFF, 0, 0);
             return out.bytes();
         },
         0},
        {"EmptyFile", [] { return QByteArray(); }, 0},
        {"OneByte", [] { return QByteArray("P"); }, 0},
        {"EndRecordSignatureOnly", [] { return QByteArray("PK\x05\x06", 4); }, 0},
    };
    return all;
}

class HostileArchive : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileArchive, AnsweredWithinBounds)
{
    const TempFolder folder;
    const QByteArray bytes = GetParam().bytes();
    const QString path = folder.write(QStringLiteral("hostile.zip"), bytes);
    RecordProperty("bytes", int(bytes.size()));
    expectAnswer(path, GetParam().expected, std::string(GetParam().name) + " (" + std::to_string(bytes.size()) + " bytes)");
}

INSTANTIATE_TEST_SUITE_P(ZipCheck, HostileArchive, ::testing::ValuesIn(hostileCases()),
                         [](const ::testing::TestParamInfo<HostileCase> &param) { return std::string(param.param.name); });

/// A member that gives more bytes than it states is damaged as soon as it
/// does, not after inflating all it holds (a few kilobytes can hold
/// gigabytes). The test asks `cancelled` before each read block, so the count
/// of questions bounds the bytes it read.
TEST(HostileArchive, AMemberThatInflatesPastItsStatedLengthIsStoppedThere)
{
    static const Deflated zeros = deflatedZeros(8ull << 20); // some 8 KB deflated
    const QByteArray noise = [] {
        QByteArray bytes(1 << 20, '\0');
        std::uint32_t seed = 7;
        for (char &c : bytes) {
            seed = seed * 1664525u + 1013904223u;
            c = char(seed >> 24);
        }
        return bytes;
    }();
    const auto deflated = [](std::uint64_t claimed) {
        Entry e;
        e.method = 8;
        e.crc = zeros.crc;
        e.compressedSize = std::uint64_t(zeros.data.size());
        e.size = claimed;
        return archive(e, zeros.data);
    };
    const auto stored = [&noise](std::uint64_t claimed) {
        Entry e;
        e.crc = std::uint32_t(::crc32(0, reinterpret_cast<const Bytef *>(noise.constData()), uInt(noise.size())));
        e.compressedSize = std::uint64_t(noise.size());
        e.size = claimed;
        return archive(e, noise);
    };
    const struct {
        const char *name;
        QByteArray bytes;
        ZipVerdict verdict;
        int fewestAsked;
        int mostAsked;
    } cases[] = {
        // The controls read every block: the count measures what was read.
        {"deflated, its true length", deflated(zeros.size), ZipVerdict::Sound, 128, 1000},
        {"deflated, claims 1 KiB", deflated(1024), ZipVerdict::Damaged, 1, 2},
        {"stored, claims 1 KiB of 1 MiB", stored(1024), ZipVerdict::Damaged, 0, 2},
        {"deflated, claims one byte less", deflated(zeros.size - 1), ZipVerdict::Damaged, 128, 1000},
    };
    const TempFolder folder;
    for (const auto &c : cases) {
        const QString path = folder.write(QStringLiteral("long.zip"), c.bytes);
        int asked = 0;
        test::StopWhen counting([&asked] { return ++asked < 0; });
        EXPECT_EQ(*testZipArchive(path, counting), c.verdict) << c.name;
        EXPECT_GE(asked, c.fewestAsked) << c.name;
        EXPECT_LE(asked, c.mostAsked) << c.name;
    }
}

/// Paths named .zip that are no regular file must fail at once: none may block
/// the open (a FIFO without writer) or stream for ever (/dev/zero).
TEST(HostileArchive, PathsThatAreNoArchive)
{
    const TempFolder folder;
    const QByteArray base = QFile::encodeName(folder.path()) + '/';
    ASSERT_EQ(::mkfifo((base + "fifo.zip").constData(), 0600), 0);
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("folder.zip")));
    ASSERT_EQ(::symlink("/dev/zero", (base + "zero.zip").constData()), 0);
    ASSERT_EQ(::symlink((base + "missing").constData(), (base + ".zip").constData()), 0);
    ASSERT_EQ(::symlink((base + "loop.zip").constData(), (base + "loop.zip").constData()), 0);
    for (const char *name : {"fifo.zip", "folder.zip", "zero.zip", ".zip", "loop.zip"})
        expectAnswer(folder.file(QString::fromLatin1(name)), 0, name);
}

/// A link to a sound archive is followed: the link names the archive the user picked.
TEST(HostileArchive, LinkToASoundArchiveIsFollowed)
{
    const TempFolder folder;
    const QString target = folder.write(QStringLiteral("real.zip"), soundStoredArchive());
    const QString link = folder.file(QStringLiteral("link.zip"));
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    expectAnswer(link, 1, "link.zip");
}

} // namespace
} // namespace zorvik
