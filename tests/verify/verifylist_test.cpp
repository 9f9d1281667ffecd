/*
 * Checks how a list of files is verified against what the disk holds now, along with the helpers
 * that find the list's common folder, move its folders under another root and spot paths that
 * climb out of it. Tests on real files fill a temporary folder, take records from it, then alter
 * the folder and verify, in that order, because the records must hold the old state. Tests with
 * facts also write the list and its facts file before the alteration, and hand over the list's
 * path. Results are read through the entries, listed files first and files found only on disk
 * after them, and through the counts.
 */
#include "bytesseen.h"
#include "discfiles.h"
#include "factsfiles.h"
#include "platform/crc16.h"
#include "verify/verifylist.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using namespace zorvik;
using namespace zorvik::test;

namespace {

// With the empty default root, the files are looked for in the folders the records themselves
// name.
VerifyResult verify(const RecordStore &list, const QString &root = {}, PlatformServices &services = systemServices())
{
    NoProgress progress;
    return verifyList(list, root, services, progress);
}

} // namespace

/// The live system with a chosen number of files summed at once.
class PooledServices final : public PlatformServices {
public:
    explicit PooledServices(int workers) : m_workers(workers) {}
    // The argument is ignored, so the answer depends on the constructor alone. The tests pass 0 to
    // sum in place and 4 for a pool.
    int crcWorkers(int) override { return m_workers; }

private:
    int m_workers;
};

// One list is verified with 0 and with 4 workers, and entry i of one result must equal entry i of
// the other. Files of different lengths may finish out of turn, which must not show in the order
// of the entries.
TEST(VerifyList, SummingSeveralFilesAtOnceGivesTheSameResultInTheSameOrder)
{
    TempFolder temp;
    std::vector<ListRecord> records;
    // The sizes run from 1000 to 3183 bytes in steps of 37, so no two files are alike even though
    // the fill letter repeats after 26 files.
    for (int i = 0; i < 60; ++i) {
        const QString name = QStringLiteral("f%1.bin").arg(i, 2, 10, QLatin1Char('0'));
        temp.write(name, QByteArray(1000 + i * 37, char('a' + i % 26)));
        records.push_back(recordOf(QDir::cleanPath(temp.path()), name, true));
    }
    // Both alterations come after the records were taken, so the list still holds the old 1259
    // bytes of f07.bin (1000 + 7 * 37) and still names f13.bin.
    temp.write(QStringLiteral("f07.bin"), "changed"); // size and CRC differ
    QFile::remove(temp.file(QStringLiteral("f13.bin")));
    const auto list = RecordStore::fromRecords(records);
    PooledServices oneAtATime(0), pooled(4);
    const VerifyResult alone = verify(*list, {}, oneAtATime);
    const VerifyResult together = verify(*list, {}, pooled);
    // This has to stop the test on a mismatch, because the loop below uses one index for both
    // results and could run past the end of the shorter one.
    ASSERT_EQ(together.entries.size(), alone.entries.size());
    for (std::size_t i = 0; i < alone.entries.size(); ++i) {
        EXPECT_EQ(together.entries[i].record, alone.entries[i].record) << i;
        EXPECT_EQ(together.entries[i].status, alone.entries[i].status) << i;
        EXPECT_EQ(together.entries[i].changes, alone.entries[i].changes) << i;
    }
    // Of the 60 records, one was rewritten and one removed, which leaves 58. They count as
    // matching by texts, not as unchanged, because no facts file takes part.
    EXPECT_EQ(together.counts.changed, 1u);
    EXPECT_EQ(together.counts.missing, 1u);
    EXPECT_EQ(together.counts.textsMatch, 58u);
}

// The 9-byte file alone could only make the bar jump from file to file. The 3 MiB one (3145728
// bytes) is there so that a report from the middle of a file can be seen.
TEST(VerifyList, ALargeFileMovesTheBarByItsBytesWhileItIsRead)
{
    TempFolder temp;
    temp.write(QStringLiteral("a.txt"), "123456789");
    temp.write(QStringLiteral("b.bin"), QByteArray(3 << 20, 'b')); // a dozen blocks of the CRC's reads
    const QString folder = QDir::cleanPath(temp.path());
    const auto list = RecordStore::fromRecords(
        std::vector<ListRecord>{recordOf(folder, QStringLiteral("a.txt"), true), recordOf(folder, QStringLiteral("b.bin"), true)});
    PooledServices inPlace(0);
    BytesSeen progress;
    const VerifyResult result = verifyList(*list, {}, inPlace, progress);
    EXPECT_EQ(result.counts.textsMatch, 2u);
    EXPECT_TRUE(progress.sawPartWay());
    // The total comes from the list's size texts (3.1MB for the large file), near enough for a bar.
    EXPECT_NEAR(double(progress.seen.back().bytesTotal), double(9 + (3 << 20)), 0.05 * (3 << 20));
}

// The common part must end at a separator: /media/cd/ab and /media/cd/a share /media/cd, not the
// longer run of equal characters /media/cd/a. Re-rooting swaps that part for the new root and
// joins the rest with '/', so E:\photos\2003 under /media/cd becomes /media/cd/photos/2003. A root
// that already ends in a slash, "/" included, must not produce a double one.
TEST(VerifyList, CommonFolderByWholeComponentsAndReRooting)
{
    const struct {
        QStringList folders;
        QString common;
        QChar separator;
        QString root;
        QStringList reRooted;
    } cases[] = {
        {{"/media/cd/a", "/media/cd/a/b"}, "/media/cd/a", '/', "/mnt/x", {"/mnt/x", "/mnt/x/b"}},
        {{"/media/cd/ab", "/media/cd/a"}, "/media/cd", '/', "/mnt/x/", {"/mnt/x/ab", "/mnt/x/a"}},
        {{"/x", "/y/z"}, "", '/', "/m", {"/m/x", "/m/y/z"}},
        {{"/", "/x"}, "", '/', "/m", {"/m", "/m/x"}},
        {{"/data", "/data"}, "/data", '/', "/", {"/", "/"}},
        {{"/data", "/data/s"}, "/data", '/', "/", {"/", "/s"}},
        // A list written with backslashes and no slash.
        {{"E:\\", "E:\\photos\\2003"}, "E:", '\\', "/media/cd", {"/media/cd", "/media/cd/photos/2003"}},
        {{"C:\\a b\\x", "C:\\a b\\y"}, "C:\\a b", '\\', "/m", {"/m/x", "/m/y"}},
        // A slash anywhere makes '/' the separator; the backslash is then part of a name.
        {{"/a\\b/c", "/a\\b/d"}, "/a\\b", '/', "/m", {"/m/c", "/m/d"}},
    };
    for (const auto &c : cases) {
        std::vector<ListRecord> records;
        // Only the folder texts matter here, so the other fields are fixed and nothing on disk is
        // touched.
        for (const QString &folder : c.folders)
            records.push_back({"HDD", "f", "1B", folder, "2003/02/05", ""});
        const auto list = RecordStore::fromRecords(records);
        // The common part and the separator are worked out once from the whole list, and reRooted
        // then needs both for each folder.
        const ListFolders folders = listFoldersOf(*list);
        EXPECT_EQ(folders.common, c.common) << c.folders.join(' ').toStdString();
        EXPECT_EQ(folders.separator, c.separator) << c.folders.join(' ').toStdString();
        QStringList got;
        for (const QString &folder : c.folders)
            got << reRooted(folder, folders, c.root);
        EXPECT_EQ(got, c.reRooted) << c.folders.join(' ').toStdString();
    }
}

// A folder that is not in the list and cannot be opened must be reported as an entry of its own,
// after the four listed files, instead of being passed over in silence.
TEST(VerifyList, ANewFolderThatCannotBeReadIsUnreadable)
{
    Disc disc;
    const auto list = RecordStore::fromRecords(disc.records(false));
    disc.temp.write(QStringLiteral("disc/locked/x.txt"), "x");
    QFile::setPermissions(disc.temp.file(QStringLiteral("disc/locked")), QFileDevice::Permissions());
    // Listing the folder shows whether taking the permissions away had any effect. If its one file
    // is still seen, the case cannot be produced for this user.
    const bool canStillRead = QDir(disc.temp.file(QStringLiteral("disc/locked"))).entryList(QDir::Files).size() == 1;
    const VerifyResult result = verify(*list);
    // The permissions go back before the skip and the assertions, since either can leave the test
    // early and a locked folder would keep its file from being deleted.
    QFile::setPermissions(disc.temp.file(QStringLiteral("disc/locked")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (canStillRead) // running as root reads it all the same
        GTEST_SKIP() << "the folder is readable all the same";
    ASSERT_EQ(result.entries.size(), 5u);
    EXPECT_EQ(result.entries[4].status, VerifyStatus::Unreadable);
    // The entry has no record in the list, so `found` is used as an index into result.found, whose
    // folder names the locked folder itself.
    EXPECT_EQ(result.found[result.entries[4].found].folder, (disc.top + QStringLiteral("/locked")).toStdString());
}

// What counts is whether the path ever rises above the common part, not where it ends. In
// /m/a/../../b the depth past /m goes 1, 0, -1, so it leaves although b comes after. Empty
// components and "." change nothing, and "..." is an ordinary name.
TEST(VerifyList, LeavesRootByTheComponentsPastTheCommonPart)
{
    const struct {
        QString common;
        QChar separator;
        QString folder;
        bool leaves;
    } cases[] = {
        {"/m", '/', "/m", false},
        {"/m", '/', "/m/a/../b", false},
        {"/m", '/', "/m/./a/..", false},
        {"/m", '/', "/m/...", false},
        {"/m", '/', "/m/..", true},
        {"/m", '/', "/m/../x", true},
        {"/m", '/', "/m/a/../../b", true},
        {"/m", '/', "/m//./../", true},
        {"", '/', "/..", true},
        {"E:", '\\', "E:\\a\\..\\b", false},
        {"E:", '\\', "E:\\..\\x", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(leavesRoot(c.folder, {c.common, c.separator}), c.leaves) << c.folder.toStdString();
}

namespace {

// Verifies with the list's path given, which is what lets the facts file written beside the list
// take part. An empty path means verifying without facts.
VerifyResult verifyWith(const RecordStore &list, const QString &listPath, bool content = false)
{
    NoProgress progress;
    VerifyOptions options;
    options.listPath = listPath;
    options.content = content;
    return verifyList(list, systemServices(), progress, options);
}

// Keeps the order and number of the entries, so a single comparison also catches an entry too
// many, such as an unexpected New one.
std::vector<VerifyStatus> statusesOf(const VerifyResult &result)
{
    std::vector<VerifyStatus> statuses;
    for (const VerifyEntry &entry : result.entries)
        statuses.push_back(entry.status);
    return statuses;
}

using S = VerifyStatus;

} // namespace

// Each case alters a fresh disc after its facts were recorded. Other bytes under the same size and
// time are damage, while other bytes with another time are a change. Damage shows only when the
// content is read, either because the list has CRCs or because `content` asks for it.
TEST(VerifyWithFacts, ExactFactsDecideAndTheContentTellsDamageFromChange)
{
    const struct {
        const char *what;
        bool crcList;  ///< the list has CRCs, so the content is read
        bool content;  ///< the content asked for even so
        std::function<void(Disc &)> change;
        std::vector<VerifyStatus> statuses;
        // The change flags expected on the first entry, a.txt, alone. They stay 0 when damage is
        // found by the hash, because the list then has no CRC text that could differ.
        std::uint8_t firstChanges;
    } cases[] = {
        {"untouched", true, false, [](Disc &) {}, {S::Unchanged, S::Unchanged, S::Unchanged, S::Unchanged}, 0},
        {"rotted: the same size and time to the nanosecond, other bytes", true, false,
         [](Disc &d) {
             const QString a = d.temp.file(QStringLiteral("disc/a.txt"));
             // The time is read before the write, which sets a new one, and is put back
             // afterwards. Size and time then match the facts, and only the bytes differ.
             const std::int64_t was = modifiedNsOf(a);
             d.temp.write(QStringLiteral("disc/a.txt"), "alphA");
             setModifiedNs(a, was);
         },
         {S::Damaged, S::Unchanged, S::Unchanged, S::Unchanged}, CrcChanged},
        {"rotted where the CRC-16 cannot see it: the hash does", false, true,
         [](Disc &d) {
             const QString a = d.temp.file(QStringLiteral("disc/a.txt"));
             const std::int64_t was = modifiedNsOf(a);
             d.temp.write(QStringLiteral("disc/a.txt"), "alphA");
             setModifiedNs(a, was);
         },
         {S::Damaged, S::Unchanged, S::Unchanged, S::Unchanged}, 0},
        {"rotted, but nothing read: the facts alone cannot see it", false, false,
         [](Disc &d) {
             const QString a = d.temp.file(QStringLiteral("disc/a.txt"));
             const std::int64_t was = modifiedNsOf(a);
             d.temp.write(QStringLiteral("disc/a.txt"), "alphA");
             setModifiedNs(a, was);
         },
         {S::Unchanged, S::Unchanged, S::Unchanged, S::Unchanged}, 0},
        {"edited: other bytes and a later time is a change, not damage", true, false,
         [](Disc &d) {
             const QString a = d.temp.file(QStringLiteral("disc/a.txt"));
             const std::int64_t was = modifiedNsOf(a);
             d.temp.write(QStringLiteral("disc/a.txt"), "alphA");
             // One nanosecond is enough: the facts hold the exact time, so this is a date change
             // even where a date text would read the same.
             setModifiedNs(a, was + 1);
         },
         {S::Changed, S::Unchanged, S::Unchanged, S::Unchanged}, DateChanged | CrcChanged},
        {"moved: gone from its place, its bytes in a new file elsewhere in the tree", false, false,
         [](Disc &d) {
             // An ASSERT may only be used in a function returning void, which this lambda is. A
             // failure leaves the lambda, not the test, and the case then goes on to be verified.
             ASSERT_TRUE(QFile::rename(d.temp.file(QStringLiteral("disc/b.txt")),
                                       d.temp.file(QStringLiteral("disc/sub/deeper/b2.txt"))));
         },
         {S::Unchanged, S::Moved, S::Unchanged, S::Unchanged}, 0},
        {"gone, and a new file of its size but other bytes: missing and new", false, false,
         [](Disc &d) {
             QFile::remove(d.temp.file(QStringLiteral("disc/b.txt")));
             // The new file is as long as the removed one, so size alone would pair them as a
             // move. Only its content shows that it is another file, which gives a fifth entry.
             d.temp.write(QStringLiteral("disc/sub/b2.txt"), "BRAVO");
         },
         {S::Unchanged, S::Missing, S::Unchanged, S::Unchanged, S::New}, 0},
    };
    for (const auto &c : cases) {
        Disc disc;
        // `deeper` exists before the list is written, so the moved file's folder is no new one.
        QDir().mkpath(disc.temp.file(QStringLiteral("disc/sub/deeper")));
        const std::vector<ListRecord> records = disc.records(c.crcList);
        const QString listPath = disc.temp.file(QStringLiteral("l.csv"));
        // The list is written beside the disc folder, not inside it, so neither it nor its facts
        // file turns up as a new file.
        writeListAndFacts(listPath, records, true);
        const auto list = RecordStore::fromRecords(records);
        c.change(disc);
        const VerifyResult result = verifyWith(*list, listPath, c.content);
        EXPECT_EQ(result.facts, FactsState::Matching) << c.what;
        EXPECT_EQ(statusesOf(result), c.statuses) << c.what;
        EXPECT_EQ(result.entries[0].changes, c.firstChanges) << c.what;
        // With matching facts no entry is judged by its rounded texts, not even the untouched
        // ones, which are Unchanged.
        EXPECT_EQ(result.counts.textsMatch, 0u) << c.what;
    }
}

// The move is reported on the old record's entry, so a2.txt gets no entry of its own and the only
// added file is same-size.txt.
TEST(VerifyWithFacts, AMovedFileShowsWhereItIsNowAndIsNeitherMissingNorNew)
{
    Disc disc;
    const std::vector<ListRecord> records = disc.records(false);
    const QString listPath = disc.temp.file(QStringLiteral("l.csv"));
    writeListAndFacts(listPath, records, true);
    const auto list = RecordStore::fromRecords(records);
    ASSERT_TRUE(QFile::rename(disc.temp.file(QStringLiteral("disc/a.txt")), disc.temp.file(QStringLiteral("disc/sub/a2.txt"))));
    // A file as long as the moved one but of other bytes is read and stays new.
    disc.temp.write(QStringLiteral("disc/sub/same-size.txt"), "ALPHA");
    const VerifyResult result = verifyWith(*list, listPath);
    ASSERT_EQ(statusesOf(result), (std::vector<VerifyStatus>{S::Moved, S::Unchanged, S::Unchanged, S::Unchanged, S::New}));
    EXPECT_EQ(result.counts.moved, 1u);
    EXPECT_EQ(result.counts.missing, 0u);
    EXPECT_EQ(result.counts.added, 1u);
    EXPECT_FALSE(result.counts.allUnchanged()) << "a moved file makes the list differ";
    // The rows to show join the old and new text with an arrow where they differ. Row 4 lies past
    // the list's four records and is filled from the file found on disk.
    const auto shown = verifyrows::shownRecords(*list, result);
    EXPECT_EQ(shown->text(0, ListField::FileName), QStringLiteral("a.txt→a2.txt"));
    EXPECT_EQ(shown->text(0, ListField::Folder), disc.top + QStringLiteral("→") + disc.sub);
    EXPECT_EQ(shown->text(4, ListField::FileName), QStringLiteral("same-size.txt"));
}

TEST(VerifyWithFacts, AListEditedAfterItsFactsFileIsVerifiedByItsTextsAndSaysWhy)
{
    Disc disc;
    std::vector<ListRecord> records = disc.records(false);
    const QString listPath = disc.temp.file(QStringLiteral("l.csv"));
    writeListAndFacts(listPath, records, true);
    // Edited by hand afterwards: the facts file no longer belongs to it.
    records[1].DriveLabel = QStringLiteral("DVD");
    // Only the list is rewritten, so the facts file still describes the list as it was before the
    // label changed.
    disc.temp.write(QStringLiteral("l.csv"), listLines(records));
    const auto list = RecordStore::fromRecords(records);
    const VerifyResult result = verifyWith(*list, listPath, true);
    EXPECT_EQ(result.facts, FactsState::Ignored);
    EXPECT_FALSE(result.factsMessage.isEmpty());
    // Content was asked for, but with the facts ignored there is nothing to compare it with, and
    // the result has to say so.
    EXPECT_FALSE(result.contentCompared);
    EXPECT_EQ(statusesOf(result), (std::vector<VerifyStatus>{S::TextsMatch, S::TextsMatch, S::TextsMatch, S::TextsMatch}));
    EXPECT_EQ(result.counts.unchanged, 0u);
    EXPECT_TRUE(result.counts.allUnchanged()) << "matching by texts is no difference found";
}

// Both 3095 and 3495 bytes read as "3KB", so the list's texts cannot tell them apart. The same
// altered disc is verified first without facts and then with them.
TEST(VerifyWithFacts, ASizeThatGrewWithinItsSizeTextIsAChangeWithFactsAndOnlyATextsMatchWithout)
{
    Disc disc;
    disc.temp.write(QStringLiteral("disc/a.txt"), QByteArray(3095, 'x'));
    const QString a = disc.temp.file(QStringLiteral("disc/a.txt"));
    const std::int64_t was = modifiedNsOf(a);
    const std::vector<ListRecord> records = disc.records(false);
    ASSERT_EQ(records[0].SizeText, QStringLiteral("3KB"));
    const QString withFacts = disc.temp.file(QStringLiteral("with.csv"));
    writeListAndFacts(withFacts, records, false);
    const auto list = RecordStore::fromRecords(records);
    // Grown, its time kept: still "3KB" and the same date text.
    disc.temp.write(QStringLiteral("disc/a.txt"), QByteArray(3495, 'x'));
    setModifiedNs(a, was);
    // Guards the premise: if the grown file had another size text, the run without facts would see
    // the change too.
    ASSERT_EQ(recordOf(disc.top, QStringLiteral("a.txt"), false).SizeText, QStringLiteral("3KB"));

    const VerifyResult without = verifyWith(*list, {});
    EXPECT_EQ(without.facts, FactsState::Absent);
    EXPECT_EQ(without.entries[0].status, VerifyStatus::TextsMatch);
    EXPECT_EQ(without.counts.textsMatch, 4u);
    EXPECT_EQ(without.counts.unchanged, 0u);

    const VerifyResult with = verifyWith(*list, withFacts);
    EXPECT_EQ(with.entries[0].status, VerifyStatus::Changed);
    // The mask tests the size flag alone and leaves other flags open.
    EXPECT_EQ(with.entries[0].changes & SizeChanged, SizeChanged);
    EXPECT_EQ(verifyrows::shownRecords(*list, with)->text(0, ListField::SizeText), QStringLiteral("3095 B→3495 B"))
        << "the rounded texts would read 3KB→3KB";
    EXPECT_EQ(with.counts.unchanged, 3u);
}
