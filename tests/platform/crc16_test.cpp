/*
 * Checks the CRC-16/ARC code from the bottom up, with a plain reference function as the yardstick.
 * The reference is first pinned to the published check value, then each kernel is compared with it
 * over lengths, alignments and starting values, and after that chaining and combining of partial
 * sums. The file tests write known bytes to a temporary folder and expect CrcOfFile and SumsOfFile
 * to agree with the sums of the same bytes in memory. They also expect failures and stops to come
 * back as distinct results.
 */
#include "platform/crc16.h"
#include "stopwhen.h"
#include "testfiles.h"

#include <QByteArray>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace zorvik {
namespace {

// The standard fixes the output of mt19937 for a given seed, so a failing run can be repeated with
// the same bytes. Each byte is the low eight bits of one generated number.
std::vector<unsigned char> randomBytes(std::size_t size, std::uint32_t seed)
{
    std::mt19937 generator(seed);
    std::vector<unsigned char> bytes(size);
    for (auto &byte : bytes)
        byte = static_cast<unsigned char>(generator());
    return bytes;
}

// Copies the bytes, so the result doesn't depend on the vector's lifetime. An empty vector gives
// an empty array, which the zero-size file case relies on.
QByteArray toByteArray(const std::vector<unsigned char> &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

TEST(Crc16Arc, CheckValueFromEveryImplementation)
{
    const char check[] = "123456789";
    // The length is 9 because the array also holds a terminating zero that must not be summed.
    EXPECT_EQ(crc16ArcReference(check, 9), 0xBB3D);
    EXPECT_EQ(crc16Arc(check, 9), 0xBB3D);
    for (const Crc16Kernel &kernel : crc16ArcKernels())
        EXPECT_EQ(kernel.compute(check, 9, 0), 0xBB3D) << kernel.name;
    // The name reported as in use has to be that of the first kernel in the list, so the order of
    // that list matters.
    EXPECT_STREQ(crc16ArcImplementation(), crc16ArcKernels().front().name);
}

// Every length crosses the kernels' stride and tail boundaries; every offset
// puts the loads at another misalignment and starts from another CRC.
TEST(Crc16Arc, EveryKernelMatchesReferenceAtEveryLengthAndAlignment)
{
    constexpr std::size_t kMaxLength = 4100;
    // The 16 spare bytes cover the largest offset, 15, and the one byte the reference reads after
    // the last length: index 15 + 4100 = 4115 is the last of 4116.
    const std::vector<unsigned char> bytes = randomBytes(kMaxLength + 16, 1);
    for (std::size_t offset = 0; offset < 16; ++offset) {
        const unsigned char *data = bytes.data() + offset;
        // Offsets 0 to 15 give 0x0000, 0x1111 and so on up to 0xFFFF, which still fits 16 bits.
        const auto initial = static_cast<std::uint16_t>(offset * 0x1111u);
        std::uint16_t expected = initial;
        for (std::size_t length = 0; length <= kMaxLength; ++length) {
            for (const Crc16Kernel &kernel : crc16ArcKernels()) {
                ASSERT_EQ(kernel.compute(data, length, initial), expected)
                    << kernel.name << " offset " << offset << " length " << length;
            }
            // Extends the expected value by one byte for the next length, so the reference doesn't
            // start again from the beginning for each of the 4101 lengths.
            expected = crc16ArcReference(data + length, 1, expected);
        }
    }
}

TEST(Crc16Arc, EveryKernelMatchesReferenceOnLargeBuffers)
{
    const std::vector<unsigned char> bytes = randomBytes((1 << 20) + 64, 2);
    // One length is a round power of two and two leave an odd tail. The longest, read from byte 3,
    // ends at 2^20 + 40, inside the 64 spare bytes.
    for (const std::size_t length : {std::size_t{65536}, std::size_t{65536 + 13}, std::size_t{(1 << 20) + 37}}) {
        const std::uint16_t expected = crc16ArcReference(bytes.data() + 3, length, 0x1234);
        for (const Crc16Kernel &kernel : crc16ArcKernels())
            EXPECT_EQ(kernel.compute(bytes.data() + 3, length, 0x1234), expected) << kernel.name << " length " << length;
    }
}

TEST(Crc16Arc, ChainedCallsEqualOneCall)
{
    const std::vector<unsigned char> bytes = randomBytes(20000, 3);
    const std::uint16_t whole = crc16ArcReference(bytes.data(), bytes.size());
    // Made once outside the loop, so each round cuts the buffer at different places.
    std::mt19937 generator(4);
    for (int round = 0; round < 50; ++round) {
        // Pieces from empty up to a few strides long, so splits land inside folds and tails alike.
        std::uniform_int_distribution<std::size_t> pieceLength(0, round < 25 ? 40 : 3000);
        std::uint16_t crc = 0;
        std::size_t done = 0;
        while (done < bytes.size()) {
            // The last piece is cut to what is left. An empty piece must leave the CRC as it was,
            // and the loop simply draws again.
            const std::size_t piece = std::min(pieceLength(generator), bytes.size() - done);
            crc = crc16Arc(bytes.data() + done, piece, crc);
            done += piece;
        }
        ASSERT_EQ(crc, whole) << "round " << round;
    }
}

TEST(CrcOfFile, MatchesReferenceOnFileContents)
{
    test::TempFolder folder;
    QByteArray everyByte;
    for (int value = 0; value < 256; ++value)
        everyByte.append(static_cast<char>(value));
    // The names double as file names, and two of the files are read again below.
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"one byte", QByteArray("A")},
        {"check", QByteArray("123456789")},
        {"every byte value", everyByte.repeated(3)},
        {"several blocks", toByteArray(randomBytes(3 * kCrcFileBlockSize + 123, 5))},
        {"exactly one block", toByteArray(randomBytes(kCrcFileBlockSize, 6))},
    };
    for (const auto &c : cases) {
        const QString path = folder.write(QString::fromUtf8(c.name), c.bytes);
        const Result<std::uint16_t> crc = CrcOfFile(path);
        ASSERT_TRUE(crc.ok()) << c.name << ": " << crc.failure().reason.toStdString();
        EXPECT_EQ(*crc, crc16ArcReference(c.bytes.constData(), static_cast<std::size_t>(c.bytes.size()))) << c.name;
    }
    // Fixed values that don't come from the reference, so a mistake shared by both sides would
    // still show.
    EXPECT_EQ(*CrcOfFile(folder.file(QStringLiteral("empty"))), 0);
    EXPECT_EQ(*CrcOfFile(folder.file(QStringLiteral("check"))), 0xBB3D);
}

TEST(CrcOfFile, NonAsciiName)
{
    test::TempFolder folder;
    // The contents are the check string again, so any trouble here comes from the name.
    const QString path = folder.write(QStringLiteral("\u30C6\u30B9\u30C8 \u8868.bin"), QByteArray("123456789"));
    const Result<std::uint16_t> crc = CrcOfFile(path);
    ASSERT_TRUE(crc.ok()) << crc.failure().reason.toStdString();
    EXPECT_EQ(*crc, 0xBB3D);
}

TEST(CrcOfFile, FailuresAreValues)
{
    test::TempFolder folder;
    const Result<std::uint16_t> missing = CrcOfFile(folder.file(QStringLiteral("missing.bin")));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.failure().number, FailureNumber::FileNotFound);
    EXPECT_TRUE(missing.failure().reason.contains(QStringLiteral("missing.bin")));

    const Result<std::uint16_t> missingFolder = CrcOfFile(folder.file(QStringLiteral("nowhere/file.bin")));
    ASSERT_FALSE(missingFolder.ok());
    EXPECT_EQ(missingFolder.failure().number, FailureNumber::FileNotFound);

    // A folder exists but has no contents to sum, so it must fail too.
    EXPECT_FALSE(CrcOfFile(folder.path()).ok());

    // A FIFO with no writer must fail at once rather than block the open.
    const QString fifo = folder.file(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(CrcOfFile(fifo).ok());

    const QString locked = folder.write(QStringLiteral("locked.bin"), QByteArray("secret"));
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    // Root may read a file whatever its mode bits say, so the check only holds for other users.
    if (::geteuid() != 0) {
        EXPECT_FALSE(CrcOfFile(locked).ok());
    }
}

/// Says stop once it has been asked `answerYesAt` times; counts every question.
struct StopAfter {
    int answerYesAt;
    int asked = 0;
    // Counts before comparing: with 3 the first two answers are no and the third is yes. Later
    // questions also get yes.
    bool operator()() { return ++asked >= answerYesAt; }
};

TEST(CrcOfFile, AStopIsSeenBetweenBlocksOfOneFile)
{
    test::TempFolder folder;
    // Sparse: a file of many blocks that costs no disk.
    const QString path = folder.file(QStringLiteral("huge.bin"));
    constexpr std::size_t blocks = 4096;
    // Growing a one-byte file leaves a hole that reads as zeros. Without a stop, all 4096 blocks
    // would be read.
    ASSERT_EQ(::truncate(QFile::encodeName(folder.write(QStringLiteral("huge.bin"), "x")).constData(),
                         static_cast<off_t>(blocks * kCrcFileBlockSize)),
              0);

    StopAfter stop{3};
    // Passed by reference, so the questions are counted in this object and not in a copy.
    test::StopWhen stopAfter(std::ref(stop));
    const Outcome<std::uint16_t> stopped = CrcOfFile(path, stopAfter);
    EXPECT_TRUE(stopped.isCancelled());
    EXPECT_EQ(stop.asked, 3); // two blocks read, then nothing more

    // A check that never says stop changes nothing; every block is asked about.
    const QString small = folder.write(QStringLiteral("small.bin"), toByteArray(randomBytes(3 * kCrcFileBlockSize + 5, 9)));
    int asked = 0;
    // The count is positive after the first increment, so the comparison is false each time and
    // the check only counts.
    test::StopWhen counting([&asked] { return ++asked < 0; });
    const Outcome<std::uint16_t> whole = CrcOfFile(small, counting);
    ASSERT_FALSE(whole.isCancelled());
    ASSERT_TRUE(whole.done());
    EXPECT_EQ(*whole, *CrcOfFile(small));
    EXPECT_EQ(asked, 5); // four blocks and the read that finds the end

    // A failure stays a failure, not a stop.
    test::StopWhen never([] { return false; });
    const Outcome<std::uint16_t> missing = CrcOfFile(folder.file(QStringLiteral("missing.bin")), never);
    ASSERT_FALSE(missing.isCancelled());
    EXPECT_EQ(missing.failure().number, FailureNumber::FileNotFound);
}

TEST(Crc16Arc, CombiningTwoPiecesGivesTheCrcOfBoth)
{
    const std::vector<unsigned char> bytes = randomBytes(70000, 21);
    const std::uint16_t whole = crc16ArcReference(bytes.data(), bytes.size());
    // The ends matter: at 0 the first piece is empty, at the full size the second is. The early
    // splits leave second pieces longer than 65535 bytes, so a length cut to 16 bits would show.
    for (const std::size_t split : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{15}, std::size_t{4096},
                                    std::size_t{65537}, bytes.size()}) {
        const std::uint16_t first = crc16ArcReference(bytes.data(), split);
        const std::uint16_t second = crc16ArcReference(bytes.data() + split, bytes.size() - split);
        // Only the second piece's length is needed, since the first CRC has to be carried forward
        // over that many bytes.
        EXPECT_EQ(crc16ArcCombine(first, second, bytes.size() - split), whole) << "split at " << split;
    }
}

TEST(CrcOfFile, AFileOfManyStripesMatchesReference)
{
    // Large files are summed in pieces at once and the pieces joined; the
    // sizes fall on, just past and well past whole 4 MiB pieces.
    test::TempFolder folder;
    // That is two whole pieces, two and a single byte, and three with a rest of 1 MiB + 4097
    // bytes.
    for (const std::size_t size : {std::size_t{8} << 20, (std::size_t{8} << 20) + 1, (std::size_t{13} << 20) + 4097}) {
        const std::vector<unsigned char> bytes = randomBytes(size, static_cast<std::uint32_t>(size));
        const QString path = folder.write(QStringLiteral("large.bin"), toByteArray(bytes));
        const Result<std::uint16_t> crc = CrcOfFile(path);
        ASSERT_TRUE(crc.ok()) << crc.failure().reason.toStdString();
        EXPECT_EQ(*crc, crc16ArcReference(bytes.data(), bytes.size())) << size;
    }
}

TEST(SumsOfFile, OneReadGivesTheCrcAndTheHashOfSmallAndStripedFiles)
{
    // Striped files hash their stripes in the file's order however the threads finish.
    test::TempFolder folder;
    // Covers an empty file, one of a few blocks, two whole pieces, and four pieces with a rest.
    for (const std::size_t size : {std::size_t{0}, std::size_t{3} * kCrcFileBlockSize + 5, std::size_t{8} << 20,
                                   (std::size_t{17} << 20) + 4097}) {
        const std::vector<unsigned char> bytes = randomBytes(size, static_cast<std::uint32_t>(size) + 3);
        const QString path = folder.write(QStringLiteral("file.bin"), toByteArray(bytes));
        NoProgress none;
        const Outcome<FileSums> sums = SumsOfFile(path, none);
        ASSERT_TRUE(sums.done()) << size;
        EXPECT_EQ((*sums).crc, crc16ArcReference(bytes.data(), bytes.size())) << size;
        EXPECT_EQ((*sums).hash, contentHashOf(bytes.data(), bytes.size())) << size;
    }
    NoProgress none;
    EXPECT_EQ(SumsOfFile(folder.file(QStringLiteral("missing.bin")), none).failure().number,
              FailureNumber::FileNotFound);
    // A stop inside a striped file ends every stripe's thread, none waits for its turn forever.
    const QString big = folder.file(QStringLiteral("sparse.bin"));
    // 64 MiB is well above the sizes summed in pieces, and the hole spares writing them.
    ASSERT_EQ(::truncate(QFile::encodeName(folder.write(QStringLiteral("sparse.bin"), "x")).constData(),
                         static_cast<off_t>(std::size_t{64} << 20)),
              0);
    StopAfter stop{5};
    test::StopWhen stopAfter(std::ref(stop));
    EXPECT_TRUE(SumsOfFile(big, stopAfter).isCancelled());
}

TEST(CrcText, UpperCaseHexWithoutLeadingZeros)
{
    // Zero must still give one digit, and only leading zeros go: 0x0ABC becomes ABC while 0x100
    // keeps both of its zeros.
    const struct {
        std::uint16_t crc;
        const char *text;
    } cases[] = {
        {0, "0"}, {0xF, "F"}, {171, "AB"}, {0x100, "100"}, {0x0ABC, "ABC"}, {0xBB3D, "BB3D"}, {65535, "FFFF"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(crcText(c.crc), QString::fromLatin1(c.text)) << c.crc;
}

} // namespace
} // namespace zorvik
