/*
 * Checks confirmPairs(), which reads the files behind a list of pairs and writes the finding into
 * each pair it could settle. The files are real ones in a temporary folder, while ToldDrives
 * decides the drive kind and the number of readers, and StopAfter or BytesSeen stands in for the
 * progress display. The returned PairConfirmation must agree with the pairs: its counts, its list
 * of unreachable pairs and its end state are compared with the certainties left in them.
 */
#include "compare/confirmpairs.h"
#include "bytesseen.h"
#include "listlines.h"
#include "testfiles.h"

#include <QDir>

#include <gtest/gtest.h>

#include <atomic>

using namespace zorvik;
using namespace zorvik::test;

namespace {

/// The live disk, with a drive kind and a number of side-by-side readers as told.
class ToldDrives final : public PlatformServices {
public:
    explicit ToldDrives(int kind) : m_kind(kind) {}
    int driveKind(const QString &) override { return m_kind; }
    // Four readers for a fixed drive and none side by side for other kinds, so a test can take
    // both ways by changing only the kind.
    int crcWorkers(int kind) override { return kind == DriveFixed ? 4 : 0; }

private:
    int m_kind;
};

/// Stops once it was asked `allowed` times.
class StopAfter final : public Progress {
public:
    explicit StopAfter(int allowed) : m_allowed(allowed) {}
    // fetch_add() returns the count before the call: with 2 allowed, the calls see 0 and 1 and go
    // on, and the third sees 2 and stops. With 0 allowed, the very first call stops.
    bool step(qint64, qint64, const QString &) override { return m_asked.fetch_add(1) < m_allowed; }

private:
    int m_allowed;
    // Atomic because several readers may report progress at the same time.
    std::atomic<int> m_asked{0};
};

// The records share one CRC text and one size text whatever the files really hold, so the findings
// must come from the disk and not from the list.
ListRecord at(const QString &folder, const QString &name)
{
    ListRecord r = keyedNamed(QStringLiteral("AAAA"), QStringLiteral("1KB"), name);
    r.Folder = folder;
    return r;
}

} // namespace

// One pair for each outcome: equal, different in the last byte, different in length, partner
// missing, already settled by hash, and a folder in place of a file.
TEST(ConfirmPairs, ReadsBothFilesOfEachUnconfirmedPairAndSaysWhatItFound)
{
    TempFolder dir;
    const QByteArray block(300 * 1024, 'x'); // past one read block, so the difference lies in the second
    QByteArray late = block;
    late[late.size() - 1] = 'y';
    dir.write(QStringLiteral("a/same"), block);
    dir.write(QStringLiteral("b/same"), block);
    dir.write(QStringLiteral("a/late"), block);
    dir.write(QStringLiteral("b/late"), late);
    dir.write(QStringLiteral("a/short"), block);
    dir.write(QStringLiteral("b/short"), block.left(block.size() - 1));
    dir.write(QStringLiteral("a/gone"), block);
    // There is no "b/hashed" on purpose. If the pair were read in spite of its hash, it would turn
    // up as a third unreachable entry.
    dir.write(QStringLiteral("a/hashed"), block);
    QDir().mkpath(dir.file(QStringLiteral("b/folder")));
    dir.write(QStringLiteral("a/folder"), block);
    const QString a = dir.file(QStringLiteral("a")), b = dir.file(QStringLiteral("b"));
    // The position in this list is the record number in both stores, so the numbers 3, 4 and 5
    // used below mean "gone", "hashed" and "folder".
    const QStringList names{"same", "late", "short", "gone", "hashed", "folder"};
    std::vector<ListRecord> baseRecords, comparedRecords;
    for (const QString &name : names) {
        baseRecords.push_back(at(a, name));
        comparedRecords.push_back(at(b, name));
    }
    const auto base = RecordStore::fromRecords(baseRecords);
    const auto compared = RecordStore::fromRecords(comparedRecords);
    using C = PairCertainty;

    // The pairs are built anew for each drive kind because confirmPairs() changes them. The
    // expected results are the same, so the number of readers must not affect the findings.
    for (const int kind : {int(DriveFixed), int(DriveCdRom)}) {
        std::vector<ListPair> pairs;
        for (std::uint32_t k = 0; k < names.size(); ++k)
            pairs.push_back({k, k, k == 4 ? C::SameByHash : C::Unconfirmed});
        ToldDrives drives(kind);
        NoProgress progress;
        const PairConfirmation found = confirmPairs(pairs, *base, *compared, {}, drives, progress);
        // Files that could not be reached do not make the run incomplete; it still ends as Done.
        EXPECT_EQ(found.end, WorkEnd::Done);
        std::vector<C> certainties;
        for (const ListPair &p : pairs)
            certainties.push_back(p.certainty);
        EXPECT_EQ(certainties, (std::vector<C>{C::SameOnDisk, C::DifferentOnDisk, C::DifferentOnDisk, C::Unconfirmed,
                                               C::SameByHash, C::Unconfirmed}))
            << "drive kind " << kind << ": a pair vouched for by its hashes is not read again";
        EXPECT_EQ(found.same, 1u);
        EXPECT_EQ(found.different, 2u);
        ASSERT_EQ(found.unreachable.size(), 2u);
        // The entries must be in pair order, 3 before 5, also when four readers work side by side.
        EXPECT_EQ(found.unreachable[0].first, 3u);
        EXPECT_TRUE(found.unreachable[0].second.contains(b + QStringLiteral("/gone"))) << found.unreachable[0].second.toStdString();
        EXPECT_EQ(found.unreachable[1].first, 5u) << "a folder is no file to compare";
    }
}

// With a single pair, progress counted in pairs would jump from nothing to everything. Seeing a
// value part of the way proves that bytes are reported during the comparison.
TEST(ConfirmPairs, ALargePairMovesTheBarByItsBytesWhileItIsCompared)
{
    TempFolder dir;
    constexpr qint64 large = 4 << 20; // sixteen blocks of the comparison's reads
    dir.write(QStringLiteral("a/big"), QByteArray(large, 'q'));
    dir.write(QStringLiteral("b/big"), QByteArray(large, 'q'));
    const auto base = RecordStore::fromRecords(std::vector<ListRecord>{at(dir.file(QStringLiteral("a")), QStringLiteral("big"))});
    const auto compared = RecordStore::fromRecords(std::vector<ListRecord>{at(dir.file(QStringLiteral("b")), QStringLiteral("big"))});
    std::vector<ListPair> pairs{{0, 0}};
    ToldDrives drives(DriveFixed);
    BytesSeen progress;
    const PairConfirmation found = confirmPairs(pairs, *base, *compared, {}, drives, progress);
    EXPECT_EQ(found.same, 1u);
    EXPECT_TRUE(progress.sawPartWay());
    // The total is the size of one file, 4 MiB, although two files of that size are read.
    EXPECT_EQ(progress.seen.back().bytesTotal, large);
}

TEST(ConfirmPairs, FilesReRootedOrOutsideTheRootAndAStopPartWay)
{
    TempFolder dir;
    dir.write(QStringLiteral("mounted/disc/sub/x"), "content");
    dir.write(QStringLiteral("here/x"), "content");
    // The compared list names its files under /media/old, now mounted elsewhere.
    const auto base = RecordStore::fromRecords(std::vector<ListRecord>{at(dir.file(QStringLiteral("here")), QStringLiteral("x"))});
    const auto compared = RecordStore::fromRecords(std::vector<ListRecord>{
        at(QStringLiteral("/media/old/sub"), QStringLiteral("x")), at(QStringLiteral("/media/old"), QStringLiteral("y"))});
    PairPlaces places;
    const QString root = dir.file(QStringLiteral("mounted/disc"));
    // Turns a listed folder into the one where the file now lies, or gives nothing for a folder
    // outside the root. The base side has no such function and is read where its list says.
    places.compared = [root](const QString &listed) -> std::optional<QString> {
        if (listed.startsWith(QStringLiteral("/media/old/sub")))
            return root + QStringLiteral("/sub");
        return std::nullopt;
    };
    // Both pairs use the same base file. The second compared record lies in "/media/old" itself,
    // which the function above does not map, so that pair stays unconfirmed and is reported as
    // unreachable.
    std::vector<ListPair> pairs{{0, 0}, {0, 1}};
    ToldDrives drives(DriveFixed);
    NoProgress progress;
    const PairConfirmation found = confirmPairs(pairs, *base, *compared, places, drives, progress);
    EXPECT_EQ(pairs[0].certainty, PairCertainty::SameOnDisk);
    EXPECT_EQ(pairs[1].certainty, PairCertainty::Unconfirmed);
    ASSERT_EQ(found.unreachable.size(), 1u);

    // A stop leaves what was not compared unconfirmed, and says it was cancelled.
    const QByteArray big(4 * 1024 * 1024, 'z');
    dir.write(QStringLiteral("big/p"), big);
    dir.write(QStringLiteral("big/q"), big);
    // Fifty records name the same 4 MiB file, which gives plenty of work to interrupt without
    // writing fifty files.
    std::vector<ListRecord> many(50, at(dir.file(QStringLiteral("big")), QStringLiteral("p")));
    const auto bigBase = RecordStore::fromRecords(many);
    for (ListRecord &r : many)
        r.FileName = QStringLiteral("q");
    const auto bigCompared = RecordStore::fromRecords(many);
    std::vector<ListPair> manyPairs;
    for (std::uint32_t k = 0; k < 50; ++k)
        manyPairs.push_back({k, k});
    StopAfter stop(0);
    const PairConfirmation stopped = confirmPairs(manyPairs, *bigBase, *bigCompared, {}, drives, stop);
    EXPECT_EQ(stopped.end, WorkEnd::Cancelled);
    // Only an upper bound, as a pair may still be finished before the stop takes effect. The count
    // below then requires that the pairs not found equal are still unconfirmed.
    EXPECT_LT(stopped.same, 50u);
    EXPECT_TRUE(stopped.unreachable.empty()) << "a stop is no unreadable file";
    std::size_t left = 0;
    for (const ListPair &p : manyPairs)
        left += p.certainty == PairCertainty::Unconfirmed;
    EXPECT_EQ(left, 50u - stopped.same);
}
