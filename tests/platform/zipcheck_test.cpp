/*
 * Checks the verdicts of testZipArchive on archives whose state is known beforehand. Archives are
 * built in memory with libzip or read from fixture files, then damaged by cutting them, adding
 * bytes around them, or overwriting a byte or header field at a position that layoutOf works out.
 * The helpers that damage an archive return a changed copy, so one original can serve many cases.
 * The bytes are written to a temporary folder before each check, because testZipArchive takes a
 * path. The later tests cover paths that hold no readable archive, stopping part way, and a large
 * archive that must give the same answers as a small one.
 */
#include "platform/zipcheck.h"

#include "stopwhen.h"
#include "testfiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <zip.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zorvik {
namespace {

using test::TempFolder;

constexpr ZipVerdict Sound = ZipVerdict::Sound;
constexpr ZipVerdict Damaged = ZipVerdict::Damaged;

struct Member {
    QByteArray name; ///< raw bytes as stored; a trailing '/' makes a folder entry
    QByteArray data;
    // Stored data is kept byte for byte, so a position in the compressed data is the same position
    // in the plain data.
    bool stored = false;
};

/// Builds an archive in memory with libzip. Names go in as raw bytes without
/// the UTF-8 flag, the way Japanese Windows tools store CP932 names.
QByteArray makeArchive(const std::vector<Member> &members, zip_uint16_t encryption = ZIP_EM_NONE)
{
    // This error object only serves the steps before an archive exists; later failures are read
    // from the archive itself.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    EXPECT_NE(buffer, nullptr);
    // The archive takes over one reference to the buffer and gives it up in zip_close. This second
    // reference keeps the finished bytes readable afterwards and is dropped by the zip_source_free
    // at the end.
    zip_source_keep(buffer);
    zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr) << zip_error_strerror(&error);
    zip_error_fini(&error);

    for (const Member &member : members) {
        zip_int64_t index = -1;
        if (member.name.endsWith('/')) {
            index = zip_dir_add(archive, member.name.constData(), ZIP_FL_ENC_CP437);
        } else {
            // The final 0 tells libzip not to free the bytes, and it does not copy them either.
            // They are read only when zip_close writes the archive, so `members` must stay alive
            // and unchanged until then.
            zip_source_t *data = zip_source_buffer(archive, member.data.constData(),
                                                   static_cast<zip_uint64_t>(member.data.size()), 0);
            index = zip_file_add(archive, member.name.constData(), data, ZIP_FL_ENC_CP437);
            EXPECT_EQ(zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                               member.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0),
                      0);
        }
        EXPECT_GE(index, 0) << zip_strerror(archive);
        // Encryption is set for each entry, folder entries included, and the password goes to the
        // writer alone: testZipArchive is later given nothing but the path.
        if (encryption != ZIP_EM_NONE) {
            EXPECT_EQ(zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), encryption, "secret"), 0);
        }
    }
    // Compression, encryption and the writing of the directory all happen here, so the buffer
    // holds no archive before this call.
    EXPECT_EQ(zip_close(archive), 0);

    // The size of the finished archive is known only now; it sets the length of the result, which
    // one read must then fill completely.
    zip_stat_t stat;
    zip_stat_init(&stat);
    EXPECT_EQ(zip_source_stat(buffer, &stat), 0);
    QByteArray bytes(static_cast<qsizetype>(stat.size), '\0');
    EXPECT_EQ(zip_source_open(buffer), 0);
    EXPECT_EQ(zip_source_read(buffer, bytes.data(), stat.size), static_cast<zip_int64_t>(stat.size));
    zip_source_close(buffer);
    zip_source_free(buffer);
    return bytes;
}

/// Deterministic bytes that deflate cannot shrink much.
QByteArray noise(qsizetype size, std::uint32_t seed)
{
    QByteArray bytes(size, '\0');
    for (char &byte : bytes) {
        // A linear congruential step, wrapping modulo 2^32 as unsigned arithmetic does. The top
        // byte is taken because the low bits of such a generator repeat after short periods.
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<char>(seed >> 24);
    }
    return bytes;
}

// Reads `width` bytes, at most 4, as a little-endian number. The caller must make sure that at +
// width lies within the array.
std::uint32_t readLe(const QByteArray &bytes, qsizetype at, int width)
{
    std::uint32_t value = 0;
    // Starts at the highest byte and shifts down to the lowest: 50 4B 05 06 gives 0x06054B50. The
    // cast to an unsigned byte keeps values from 0x80 up from being sign-extended over the bytes
    // already read.
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

// The counterpart of readLe, changing the array in place: the value 6 with width 2 is written as
// 06 00. Bits above the width are dropped.
void writeLe(QByteArray &bytes, qsizetype at, int width, std::uint32_t value)
{
    for (int i = 0; i < width; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

/// Where one member lives in an archive without comment or ZIP64 fields.
struct Layout {
    qsizetype central = 0; ///< its central directory entry
    qsizetype local = 0;   ///< its local header
    qsizetype data = 0;    ///< its compressed data
    qsizetype dataSize = 0;
};

// Follows the ZIP records from the back: end record, central directory, then the local header of
// entry number `member`, counted from 0. The signature checks only record a test failure and do
// not stop the walk, so a wrong index still returns a layout, though one that must not be used.
Layout layoutOf(const QByteArray &zip, int member)
{
    // The end record is 22 bytes long when the archive has no comment, so its place follows from
    // the file size without a search.
    const qsizetype endRecord = zip.size() - 22;
    EXPECT_EQ(readLe(zip, endRecord, 4), 0x06054b50u);
    Layout layout;
    layout.central = readLe(zip, endRecord + 16, 4);
    // A central entry has 46 fixed bytes followed by name, extra field and comment, whose lengths
    // stand at offsets 28, 30 and 32. With a 10-byte name and neither of the others, the next
    // entry starts 56 bytes on.
    for (int i = 0; i < member; ++i)
        layout.central += 46 + readLe(zip, layout.central + 28, 2) + readLe(zip, layout.central + 30, 2)
                          + readLe(zip, layout.central + 32, 2);
    EXPECT_EQ(readLe(zip, layout.central, 4), 0x02014b50u);
    layout.local = readLe(zip, layout.central + 42, 4);
    EXPECT_EQ(readLe(zip, layout.local, 4), 0x04034b50u);
    // The local header carries its own name and extra lengths, and the extra field may differ from
    // the one in the central entry, so the start of the data has to be worked out from the local
    // header.
    layout.data = layout.local + 30 + readLe(zip, layout.local + 26, 2) + readLe(zip, layout.local + 28, 2);
    // Taken from the central entry because a local header may hold 0 here when the sizes follow
    // the data.
    layout.dataSize = readLe(zip, layout.central + 20, 4);
    return layout;
}

enum class Field { Method, Crc, CompressedSize, Size };

/// Sets a field in the central directory entry, and in the local header too
/// when `both`, so the two still agree and only reading the data can tell.
QByteArray patched(QByteArray zip, int member, Field field, std::uint32_t value, bool both)
{
    const Layout layout = layoutOf(zip, member);
    const int width = field == Field::Method ? 2 : 4;
    // These are offsets in the local header. The central entry has the same fields two bytes
    // later, since it begins with one more 2-byte field: the CRC is at 14 locally and at 16
    // centrally.
    const int localAt = field == Field::Method ? 8 : field == Field::Crc ? 14 : field == Field::CompressedSize ? 18 : 22;
    writeLe(zip, layout.central + localAt + 2, width, value);
    if (both)
        writeLe(zip, layout.local + localAt, width, value);
    return zip;
}

QByteArray flipped(QByteArray zip, qsizetype at)
{
    // Inverting all eight bits guarantees a changed byte, whatever value was there before.
    zip[at] = static_cast<char>(zip[at] ^ 0xFF);
    return zip;
}

/// Flips one byte of a member's compressed data; a negative position counts from its end.
QByteArray flippedData(const QByteArray &zip, int member, qsizetype position)
{
    const Layout layout = layoutOf(zip, member);
    // With a dataSize of 300, position -1 becomes 299, the last data byte. Positions outside the
    // data are not caught and would hit a neighbouring record.
    return flipped(zip, layout.data + (position < 0 ? layout.dataSize + position : position));
}

QByteArray fixture(const char *name)
{
    const QByteArray bytes = test::readAll(test::dataFile(QString::fromLatin1(name)));
    // An empty file counts as Damaged, so a fixture that could not be read would let the cases
    // expecting damage pass for the wrong reason. This check makes them fail with the fixture's
    // name.
    EXPECT_FALSE(bytes.isEmpty()) << name;
    return bytes;
}

/// Several deflated members, a folder entry, an empty member, and members
/// larger than one read block so the data is read in many pieces.
QByteArray soundDeflated()
{
    // The case table picks members by their index here, counted from 0 with the folder entry
    // included: 0 is the readme, 3 the zeros, 4 the noise. A member inserted before the end shifts
    // those cases to other data.
    return makeArchive({{"readme.txt", "A short text member.\r\n"},
                        {"docs/", {}},
                        {"docs/empty.txt", {}},
                        {"docs/zeros.bin", QByteArray(1 << 20, '\0')},
                        {"noise.bin", noise(300 * 1024, 7)}});
}

QByteArray soundStored()
{
    // The noise member spans 200 KiB, while the second is tiny; cases refer to them as 0 and 1.
    return makeArchive({{"stored.bin", noise(200 * 1024, 11), true}, {"small.txt", "stored text", true}});
}

/// Names in CP932: kana, kanji, kanji whose second byte is 0x5C (表, ソ), an
/// NEC extension character (①) and the half-width katakana ｶﾅ.
QByteArray cp932Names()
{
    // Member 3 is stored, not deflated, so the case that flips its data byte 100 hits a place well
    // inside its 5000 bytes.
    return makeArchive({{"\x83\x65\x83\x58\x83\x67.txt", "test"},                  // テスト.txt
                        {"\x95\x5c\x83\x5c/", {}},                                 // 表ソ/
                        {"\x95\x5c\x83\x5c/\x8a\xbf\x8e\x9a\x87\x40.csv", "a,b\r\n"}, // 表ソ/漢字①.csv
                        {"\xb6\xc5.bin", noise(5000, 3), true}});                  // ｶﾅ.bin
}

struct Case {
    const char *name;
    // A function rather than ready bytes, so an archive is built only when its case runs and a
    // failed check in a builder is reported under that case.
    std::function<QByteArray()> bytes;
    ZipVerdict expected;
};

// GoogleTest prints the parameter of a failed case through this operator; without it the message
// would show a dump of the struct's raw bytes.
std::ostream &operator<<(std::ostream &out, const Case &c)
{
    return out << c.name;
}

const std::vector<Case> &cases()
{
    static const std::vector<Case> all = {
        // Sound archives.
        {"SoundDeflated", soundDeflated, Sound},
        {"SoundStored", soundStored, Sound},
        {"Zip64", [] { return fixture("zip64.zip"); }, Sound},
        {"Cp932Names", cp932Names, Sound},
        {"EmptyArchive", [] { return QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'); }, Sound},
        // Damaged data.
        {"DeflatedFirstByteFlipped", [] { return flippedData(soundDeflated(), 0, 0); }, Damaged},
        {"DeflatedMiddleByteFlipped", [] { return flippedData(soundDeflated(), 4, 150 * 1024); }, Damaged},
        {"DeflatedLastByteFlipped", [] { return flippedData(soundDeflated(), 3, -1); }, Damaged},
        {"StoredFirstByteFlipped", [] { return flippedData(soundStored(), 0, 0); }, Damaged},
        {"StoredLastByteFlipped", [] { return flippedData(soundStored(), 0, -1); }, Damaged},
        {"Zip64ByteFlipped",
         [] {
             // The first member's local header stands at the very start of the file, so its data
             // begins after 30 fixed bytes, the name and the extra field. layoutOf is no help here
             // because it reads no ZIP64 fields.
             const QByteArray zip = fixture("zip64.zip");
             return flipped(zip, 30 + readLe(zip, 26, 2) + readLe(zip, 28, 2));
         },
         Damaged},
        {"Cp932NamesByteFlipped", [] { return flippedData(cp932Names(), 3, 100); }, Damaged},
        // Directory entries that disagree with the data.
        {"CrcWrongInCentralDirectory",
         [] { return patched(soundDeflated(), 0, Field::Crc, 0x12345678, false); }, Damaged},
        {"CrcWrongInBothHeaders", [] { return patched(soundDeflated(), 0, Field::Crc, 0x12345678, true); }, Damaged},
        {"StoredCrcWrongInBothHeaders", [] { return patched(soundStored(), 1, Field::Crc, 0, true); }, Damaged},
        {"StatedSizeHuge", [] { return patched(soundDeflated(), 0, Field::Size, 0xFFFFFF00u, true); }, Damaged},
        {"StatedSizeTooSmall", [] { return patched(soundDeflated(), 3, Field::Size, 1000, true); }, Damaged},
        {"StoredStatedSizeTooSmall", [] { return patched(soundStored(), 0, Field::Size, 1000, true); }, Damaged},
        {"CompressedSizePastEnd",
         [] { return patched(soundDeflated(), 0, Field::CompressedSize, 0x7FFFFFFFu, true); }, Damaged},
        {"UnknownMethod", [] { return patched(soundDeflated(), 0, Field::Method, 77, true); }, Damaged},
        {"EntryCountTooLarge",
         [] {
             QByteArray zip = soundDeflated();
             // The archive has 5 entries. Both counts in the end record, entries on this disk at 8
             // and entries in total at 10, become 6, so they agree with each other but not with
             // the directory.
             writeLe(zip, zip.size() - 22 + 8, 2, 6);
             writeLe(zip, zip.size() - 22 + 10, 2, 6);
             return zip;
         },
         Damaged},
        // Cut short.
        {"TruncatedToHalf", [] { QByteArray zip = soundDeflated(); return zip.left(zip.size() / 2); }, Damaged},
        {"TruncatedByOneByte", [] { QByteArray zip = soundDeflated(); return zip.chopped(1); }, Damaged},
        {"CentralDirectoryCutOff",
         [] { QByteArray zip = soundDeflated(); return zip.left(layoutOf(zip, 0).central); }, Damaged},
        // Bytes outside the archive fail the consistency checks.
        {"BytesBeforeArchive", [] { return QByteArray("MZ stub ") + soundStored(); }, Damaged},
        {"BytesAfterArchive", [] { return soundStored() + QByteArray("\r\njunk"); }, Damaged},
        // Encrypted members cannot be verified without the password.
        {"ZipCryptoEncrypted", [] { return fixture("zipcrypto.zip"); }, Damaged},
        // No archive at all.
        {"EmptyFile", [] { return QByteArray(); }, Damaged},
        {"TextFile", [] { return QByteArray("This is a text file, not an archive.\r\n"); }, Damaged},
        {"LocalHeaderOnly", [] { QByteArray zip = soundDeflated(); return zip.left(30); }, Damaged},
        {"Noise", [] { return noise(4096, 99); }, Damaged},
    };
    return all;
}

class ZipCheckCase : public ::testing::TestWithParam<Case> {};

TEST_P(ZipCheckCase, Answers)
{
    const TempFolder folder;
    const QString path = folder.write(QStringLiteral("case.zip"), GetParam().bytes());
    EXPECT_EQ(testZipArchive(path), GetParam().expected);
}

// The case names become part of the test names, so they must be unique and hold only ASCII
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(ZipCheck, ZipCheckCase, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case> &param) { return std::string(param.param.name); });

TEST(ZipCheck, FixturesAreWhatTheyClaim)
{
    // The ZIP64 fixture really uses ZIP64 records, and CP932 names are stored as raw bytes.
    const QByteArray zip64 = fixture("zip64.zip");
    // These are the signatures of the ZIP64 end record and of its locator.
    EXPECT_TRUE(zip64.contains(QByteArray("PK\x06\x06", 4)));
    EXPECT_TRUE(zip64.contains(QByteArray("PK\x06\x07", 4)));
    const QByteArray cp932 = cp932Names();
    // Each name appears twice in an archive: once in the local header and once in the central
    // directory.
    EXPECT_EQ(cp932.count(QByteArray("\x95\x5c\x83\x5c/\x8a\xbf\x8e\x9a\x87\x40.csv")), 2);
    // Bit 11 of the general purpose flags, 0x0800, marks a name as UTF-8. With it set, the member
    // would no longer test CP932 names.
    EXPECT_EQ(readLe(cp932, layoutOf(cp932, 0).central + 8, 2) & 0x0800u, 0u) << "UTF-8 flag set";
    const QByteArray stored = soundStored();
    // Method 0 means stored; were the data deflated, the stored cases would only repeat the
    // deflated ones.
    EXPECT_EQ(readLe(stored, layoutOf(stored, 0).central + 10, 2), 0u);
}

TEST(ZipCheck, EveryPrefixOfAnArchiveIsDamaged)
{
    const TempFolder folder;
    const QByteArray zip = makeArchive({{"a.txt", "first member first member"}, {"b.txt", "second", true}});
    // Stops one byte short of the full size, as the whole archive is sound. The end record comes
    // last, so even the longest prefix has lost part of it.
    for (qsizetype size = 0; size < zip.size(); ++size) {
        const QString path = folder.write(QStringLiteral("cut.zip"), zip.left(size));
        EXPECT_EQ(testZipArchive(path), Damaged) << "cut to " << size << " of " << zip.size() << " bytes";
    }
}

TEST(ZipCheck, EveryFlippedDataByteIsDamaged)
{
    const TempFolder folder;
    // The noise keeps the deflated member from shrinking to a few bytes, so there are many
    // positions to flip in both members.
    const QByteArray text = "The quick brown fox jumps over the lazy dog. " + noise(200, 5);
    const QByteArray zip = makeArchive({{"deflated.txt", text}, {"stored.txt", text, true}});
    for (int member = 0; member < 2; ++member) {
        const Layout layout = layoutOf(zip, member);
        for (qsizetype at = layout.data; at < layout.data + layout.dataSize; ++at) {
            const QString path = folder.write(QStringLiteral("flip.zip"), flipped(zip, at));
            EXPECT_EQ(testZipArchive(path), Damaged) << "member " << member << ", byte " << at;
        }
    }
}

/// Hostile input must give an answer, never a crash or a hang: random bytes,
/// and the extreme values 0 and 0xFFFFFFFF, written over archives anywhere.
TEST(ZipCheck, MutatedArchivesNeverCrash)
{
    const TempFolder folder;
    const std::vector<QByteArray> originals = {
        makeArchive({{"a.txt", "alpha alpha alpha"}, {"dir/", {}}, {"b.bin", noise(3000, 1), true}}),
        fixture("zip64.zip")};
    // The fixed seed makes each run repeat the same edits. The sequence runs on through all
    // rounds, so reproducing a single round needs the draws of the rounds before it.
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    constexpr int Rounds = 400;
    for (int round = 0; round < Rounds; ++round) {
        // A fresh copy each time, alternating between the two originals, so that edits do not pile
        // up from round to round.
        QByteArray zip = originals[std::size_t(round) % originals.size()];
        for (std::uint32_t edits = 1 + next(3); edits > 0; --edits) {
            // `at` is at most size - 5, so a 4-byte write starting there still ends inside the
            // array.
            const qsizetype at = next(static_cast<std::uint32_t>(zip.size() - 4));
            switch (next(3)) {
            case 0: zip[at] = static_cast<char>(next(256)); break;
            case 1: writeLe(zip, at, 4, 0); break;
            default: writeLe(zip, at, 4, 0xFFFFFFFFu); break;
            }
        }
        const QString path = folder.write(QStringLiteral("mutated.zip"), zip);
        NoProgress none;
        const Outcome<ZipVerdict> answer = testZipArchive(path, none);
        // The verdict itself is left open: an edit may write the value that was already there and
        // leave the archive sound. Only a completed answer is required.
        EXPECT_FALSE(answer.isCancelled()) << "round " << round;
    }
}

TEST(ZipCheck, AesEncryptedMemberIsNotReportedSound)
{
    // The 1 asks whether libzip can encrypt with this method, which makeArchive needs to build the
    // file.
    if (!zip_encryption_method_supported(ZIP_EM_AES_256, 1))
        GTEST_SKIP() << "libzip built without AES";
    const TempFolder folder;
    const QString path =
        folder.write(QStringLiteral("aes.zip"), makeArchive({{"secret.txt", "secret text"}}, ZIP_EM_AES_256));
    EXPECT_EQ(testZipArchive(path), Damaged);
}

TEST(ZipCheck, PathsThatAreNoArchiveFile)
{
    const TempFolder folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("folder.zip")));
    // Nobody opens the other end of this pipe, so an ordinary blocking open for reading would wait
    // for a writer forever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.file(QStringLiteral("pipe.zip"))).constData(), 0600), 0);

    EXPECT_EQ(testZipArchive(folder.path()), Damaged);
    EXPECT_EQ(testZipArchive(folder.file(QStringLiteral("folder.zip"))), Damaged);
    EXPECT_EQ(testZipArchive(folder.file(QStringLiteral("missing.zip"))), Damaged);
    EXPECT_EQ(testZipArchive(QString()), Damaged);
    // Must neither block on the pipe nor read it as an archive.
    EXPECT_EQ(testZipArchive(folder.file(QStringLiteral("pipe.zip"))), Damaged);
}

TEST(ZipCheck, AnArchiveTheSystemWillNotReadIsUnreadableNotDamaged)
{
    // Permission bits do not hold root back, so the files locked below would still be readable.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const TempFolder folder;
    const QString locked = folder.write(QStringLiteral("locked.zip"), soundStored());
    const QString shut = folder.write(QStringLiteral("shut/inner.zip"), soundStored());
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    // Done after the file inside has been written, since a folder without permissions cannot be
    // entered. The mode is put back at the end because otherwise its contents could not be
    // removed.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.file(QStringLiteral("shut"))).constData(), 0), 0);
    EXPECT_EQ(testZipArchive(locked), ZipVerdict::Unreadable);
    EXPECT_EQ(testZipArchive(shut), ZipVerdict::Unreadable); // its folder may not be searched
    ::chmod(QFile::encodeName(folder.file(QStringLiteral("shut"))).constData(), 0700);
}

TEST(ZipCheck, AStopIsSeenBetweenBlocksOfOneMember)
{
    const TempFolder folder;
    // One member of many read blocks, then a damaged one the test never reaches.
    QByteArray zip = makeArchive({{"big.bin", noise(40 * 64 * 1024, 4), true}, {"small.txt", "stored text", true}});
    zip = flippedData(zip, 1, 0);
    const QString path = folder.write(QStringLiteral("big.zip"), zip);
    // Shows first that the damage in the second member is found when nothing stops the check, so
    // the cancelled answer below comes from the stop.
    ASSERT_EQ(testZipArchive(path), Damaged);

    int asked = 0;
    test::StopWhen stopAtThird([&asked] { return ++asked >= 3; });
    EXPECT_TRUE(testZipArchive(path, stopAtThird).isCancelled());
    // Exactly 3 means that the check asks nothing more once it has been told to stop.
    EXPECT_EQ(asked, 3);

    // Never stopping gives the plain answer.
    test::StopWhen never([] { return false; });
    EXPECT_EQ(*testZipArchive(path, never), Damaged);
}

TEST(ZipCheck, ALargeArchiveOnAFixedDiskGivesTheSameVerdicts)
{
    // Enough members and bytes for its members to be tested at once on a fixed disk.
    const TempFolder folder;
    // 48 members of 256 KiB make 12 MiB of noise. Those with an even index are stored and the
    // others deflated, so members 0 and 40 damaged below are stored and member 47 is deflated.
    std::vector<Member> members;
    for (int i = 0; i < 48; ++i)
        members.push_back({QByteArray("m") + QByteArray::number(i) + ".bin", noise(256 * 1024, std::uint32_t(i)), i % 2 == 0});
    const QByteArray zip = makeArchive(members);
    const struct {
        const char *name;
        QByteArray bytes;
        ZipVerdict verdict;
    } cases[] = {
        {"sound.zip", zip, Sound},
        {"first.zip", flippedData(zip, 0, 100), Damaged},
        {"late.zip", flippedData(zip, 40, -1), Damaged},
        {"last.zip", flippedData(zip, 47, 7), Damaged},
    };
    for (const auto &c : cases)
        EXPECT_EQ(testZipArchive(folder.write(QString::fromLatin1(c.name), c.bytes)), c.verdict) << c.name;

    // A stop is not damage, however fast the helper threads are.
    int asked = 0;
    test::StopWhen stopAtFirst([&asked] { return ++asked >= 1; });
    EXPECT_TRUE(testZipArchive(folder.file(QStringLiteral("sound.zip")), stopAtFirst).isCancelled());
    // A count of 1 also shows that members tested side by side do not each put the question again
    // after the stop.
    EXPECT_EQ(asked, 1);
}

TEST(ZipCheck, ArchiveUnderAJapanesePath)
{
    const TempFolder folder;
    const QByteArray zip = soundStored();
    // Both the folder and the file name are non-ASCII, and the second archive has an upper-case
    // extension; a sound and a damaged file show that the contents are really read.
    EXPECT_EQ(testZipArchive(folder.write(QStringLiteral("書庫/テスト①.zip"), zip)), Sound);
    EXPECT_EQ(testZipArchive(folder.write(QStringLiteral("書庫/壊れた.ZIP"), flippedData(zip, 1, 0))), Damaged);
}

} // namespace
} // namespace zorvik
