/*
 * Checks the verification of a list against the files on disk at several levels: verifyList
 * itself, the command line, the viewer's action with scripted dialogs, and the window's button. A
 * test builds a small disc in a temporary folder, takes its records, changes the files and
 * compares the statuses, in the window's own words. The records must be taken before the change,
 * or there is nothing to find. Entries come in list order with new files after them, and
 * shownRecords keeps that order, so one index serves both. Failures a plain folder does not
 * readily give are fed in through FedServices.
 */
#include "discfiles.h"
#include "factsfiles.h"
#include "listfile/listfiletexts.h"
#include "listfile/sizetext.h"
#include "platform/crc16.h"
#include "platform/fileinfo.h"
#include "scripteddialogs.h"
#include "testfiles.h"
#include "viewer/form2.h"
#include "viewer/loadlist.h"
#include "viewer/verifyloaded.h"
#include "viewerfixtures.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

using namespace zorvik;
using namespace zorvik::test;

namespace {

/// Each entry as "status name", the status in the window's words.
QStringList linesOf(const RecordStore &list, const VerifyResult &result)
{
    // Row i shown belongs to entry i; the name is taken from here because a new file has no record
    // in the list.
    const auto shown = verifyrows::shownRecords(list, result);
    QStringList lines;
    for (std::size_t i = 0; i < result.entries.size(); ++i)
        lines << verifyStatusText(result.entries[i].status, result.entries[i].changes) + QLatin1Char(' ')
                     + shown->text(i, ListField::FileName);
    return lines;
}

// An empty root looks in the folders the list itself names.
VerifyResult verify(const RecordStore &list, const QString &root = {}, PlatformServices &services = systemServices())
{
    NoProgress progress;
    return verifyList(list, root, services, progress);
}

/// Stops at the given step (counting from 1); counts the steps and remembers the last.
class StoppingProgress final : public Progress {
public:
    // With 0 it never stops, since the first step already counts as 1.
    explicit StoppingProgress(int stopAt) : m_stopAt(stopAt) {}
    bool step(qint64 done, qint64 total, const QString &) override
    {
        lastDone = done;
        lastTotal = total;
        // Says no at the one step chosen and yes again after it, so work that ignored the no would
        // run on and show in the counts.
        return ++steps != m_stopAt;
    }
    int steps = 0;
    // The -1 cannot be mistaken for a reported position.
    qint64 lastDone = -1;
    qint64 lastTotal = -1;

private:
    int m_stopAt;
};

/// Facts and CRCs as told for chosen names; the live system for the rest.
class FedServices final : public PlatformServices {
public:
    // Nothing returned means the live system answers. A function left unset is passed over, as
    // calling an empty one would throw.
    std::function<std::optional<Result<FileFacts>>(const QString &path)> facts_;
    std::function<std::optional<Outcome<std::uint16_t>>(const QString &, Progress &)> crc_;

    Result<FileFacts> facts(const QString &path) override
    {
        if (facts_)
            if (auto fed = facts_(path))
                return *fed;
        return PlatformServices::facts(path);
    }
    // Facts can be asked for by path or by an open folder and a raw name. Both ask the same
    // function with the full path, so a test need not know which way was taken.
    Result<FileFacts> factsAt(int folderFd, const char *rawName, const QString &path) override
    {
        if (facts_)
            if (auto fed = facts_(path))
                return *fed;
        return PlatformServices::factsAt(folderFd, rawName, path);
    }
    /// The fed answers are kept on the calling thread.
    int crcWorkers(int) override { return 0; }
    // The progress is handed on to the fed function, which lets a test report steps and be stopped
    // in the middle of a sum.
    Outcome<std::uint16_t> crcOfFile(const QString &path, Progress &progress) override
    {
        if (crc_)
            if (auto fed = crc_(path, progress))
                return *fed;
        return PlatformServices::crcOfFile(path, progress);
    }
};

} // namespace

TEST(VerifyList, ReportsEachRecordThenTheNewFilesFolderByFolder)
{
    const struct {
        const char *what;
        bool withCrc;
        std::function<void(Disc &)> change;
        QStringList lines;
    } cases[] = {
        {"untouched", true, [](Disc &) {},
         {"表記のみ一致 a.txt", "表記のみ一致 b.txt", "表記のみ一致 c.txt", "表記のみ一致 d.txt"}},
        {"one changed, one missing, one new", false,
         [](Disc &d) {
             // The date is put back after the write, so the size alone differs; this list has no
             // CRCs to differ.
             d.temp.write(QStringLiteral("disc/a.txt"), QByteArray(2000, 'x'));
             d.temp.touch(QStringLiteral("disc/a.txt"), 1044403200);
             QFile::remove(d.temp.file(QStringLiteral("disc/sub/c.txt")));
             d.temp.write(QStringLiteral("disc/sub/B.txt"), "new");
         },
         {"変更（サイズ） a.txt", "表記のみ一致 b.txt", "欠落 c.txt", "表記のみ一致 d.txt", "新規 B.txt"}},
        {"new files in folder order, hidden ones and folders left out", false,
         [](Disc &d) {
             d.temp.write(QStringLiteral("disc/z.txt"), "z");
             // Within a folder the new files come by name, C.txt before z.txt, and the top
             // folder's come before those of sub, so e.txt is last.
             d.temp.write(QStringLiteral("disc/C.txt"), "c");
             d.temp.write(QStringLiteral("disc/.hidden"), "h");
             d.temp.write(QStringLiteral("disc/sub/e.txt"), "e");
             // An empty new folder holds no file and gives no line.
             QDir().mkpath(d.temp.file(QStringLiteral("disc/newfolder")));
         },
         {"表記のみ一致 a.txt", "表記のみ一致 b.txt", "表記のみ一致 c.txt", "表記のみ一致 d.txt", "新規 C.txt", "新規 z.txt", "新規 e.txt"}},
        {"a date", false, [](Disc &d) { d.temp.touch(QStringLiteral("disc/b.txt"), 1262304000); },
         {"表記のみ一致 a.txt", "変更（日付） b.txt", "表記のみ一致 c.txt", "表記のみ一致 d.txt"}},
        {"same size and date, other bytes, with CRCs", true,
         [](Disc &d) {
             // As long as the old content and with the old date, so only the CRC can tell.
             d.temp.write(QStringLiteral("disc/sub/d.txt"), "DELTA");
             d.temp.touch(QStringLiteral("disc/sub/d.txt"), 1044403200);
         },
         {"表記のみ一致 a.txt", "表記のみ一致 b.txt", "表記のみ一致 c.txt", "変更（CRC） d.txt"}},
        {"the same change without CRCs goes unseen", false,
         [](Disc &d) {
             // The same edit as above, but the list has no CRCs, and size and date agree. That is
             // why the status claims no more than matching texts.
             d.temp.write(QStringLiteral("disc/sub/d.txt"), "DELTA");
             d.temp.touch(QStringLiteral("disc/sub/d.txt"), 1044403200);
         },
         {"表記のみ一致 a.txt", "表記のみ一致 b.txt", "表記のみ一致 c.txt", "表記のみ一致 d.txt"}},
        {"every field", true,
         [](Disc &d) { d.temp.write(QStringLiteral("disc/a.txt"), QByteArray(3000, 'y')); },
         {"変更（サイズ・日付・CRC） a.txt", "表記のみ一致 b.txt", "表記のみ一致 c.txt", "表記のみ一致 d.txt"}},
        {"a folder gone", false, [](Disc &d) { QDir(d.sub).removeRecursively(); },
         {"表記のみ一致 a.txt", "表記のみ一致 b.txt", "欠落 c.txt", "欠落 d.txt"}},
    };
    for (const auto &c : cases) {
        // A fresh disc for each case, so no change carries over to the next.
        Disc disc;
        // The list is fixed before the change; records read afterwards would agree with the
        // changed files.
        const auto list = RecordStore::fromRecords(disc.records(c.withCrc));
        c.change(disc);
        const VerifyResult result = verify(*list);
        EXPECT_EQ(result.end, WorkEnd::Done) << c.what;
        EXPECT_EQ(linesOf(*list, result), c.lines) << c.what;
    }
}

TEST(VerifyList, CountsAndShownRecordsOfAChangedAMissingAndANewFile)
{
    Disc disc;
    const auto list = RecordStore::fromRecords(disc.records(true));
    disc.temp.write(QStringLiteral("disc/a.txt"), QByteArray(2000, 'x'));
    disc.temp.touch(QStringLiteral("disc/a.txt"), 1044403200);
    QFile::remove(disc.temp.file(QStringLiteral("disc/b.txt")));
    disc.temp.write(QStringLiteral("disc/n.txt"), "new");
    const VerifyResult result = verify(*list);

    // These are c.txt and d.txt. Nothing but the list's texts was compared here, so they do not
    // count as unchanged, which takes the facts file.
    EXPECT_EQ(result.counts.textsMatch, 2u);
    EXPECT_EQ(result.counts.unchanged, 0u);
    EXPECT_EQ(result.counts.changed, 1u);
    EXPECT_EQ(result.counts.missing, 1u);
    EXPECT_EQ(result.counts.added, 1u);
    EXPECT_EQ(result.counts.unreadable, 0u);
    ASSERT_EQ(result.entries.size(), 5u);
    // The flags add up, one for each field that differs. The date was put back, so it has none.
    EXPECT_EQ(result.entries[0].changes, SizeChanged | CrcChanged);

    const auto shown = verifyrows::shownRecords(*list, result);
    const ListRecord a = list->record(0);
    const QString aCrc = crcText(CrcOfFile(disc.temp.file(QStringLiteral("disc/a.txt"))).value());
    // A changed field shows the list's text, an arrow and the disk's text; the date agrees and
    // stands alone. The 2000 bytes read 1KB, since 2000 / 1024 is 1.95 and the fraction is cut
    // off.
    EXPECT_EQ(shown->record(0), (ListRecord{"HDD", "a.txt", a.SizeText + QStringLiteral("→1KB"), disc.top, a.DateText,
                                             a.CrcText + QStringLiteral("→") + aCrc}));
    EXPECT_EQ(shown->record(1), list->record(1)) << "a missing file shows its record";
    // A new file shows what a write-out would write, its CRC too, as the list has CRCs; no drive text.
    ListRecord added = recordOf(disc.top, QStringLiteral("n.txt"), true);
    // The record was built as a write-out would build it, drive text included, but a verification
    // has no drive text for a file the list does not know.
    added.DriveLabel.clear();
    EXPECT_EQ(shown->record(4), added);
    // The parts add up to the five entries: 0 + 1 + 1 + 1 + 2.
    EXPECT_EQ(verifyCountText(result), QStringLiteral("5 個のオブジェクト　一致 0・変更 1・欠落 1・新規 1・表記のみ一致 2"));

    const std::vector<GridRow> rows = verifyGridRows(result);
    ASSERT_EQ(rows.size(), 5u);
    // Numbers shown count from 1, so the entry at index 4 is number 5. The second value points to
    // the status label.
    EXPECT_EQ(rows[4].number, 5u);
    EXPECT_EQ(rows[4].second, verifyrows::labelIndex(result.entries[4]));
}

TEST(VerifyList, AListOfADiscMountedElsewhereIsVerifiedUnderTheRoot)
{
    Disc disc;
    std::vector<ListRecord> records = disc.records(true);
    // Only the leading part changes: the records of sub now say /media/cdrom/sub.
    for (ListRecord &r : records)
        r.Folder.replace(disc.top, QStringLiteral("/media/cdrom"));
    const auto list = RecordStore::fromRecords(records);
    disc.temp.write(QStringLiteral("disc/sub/n.txt"), "new");

    const VerifyResult inPlace = verify(*list);
    // The folders the list names are not there, so every record is missing, and the new n.txt goes
    // unseen because nothing leads to the disc.
    EXPECT_EQ(linesOf(*list, inPlace), (QStringList{"欠落 a.txt", "欠落 b.txt", "欠落 c.txt", "欠落 d.txt"}));
    // With the root given, /media/cdrom stands for the disc's top folder, and what lies below it
    // is looked for below the root.
    const VerifyResult moved = verify(*list, disc.top);
    EXPECT_EQ(linesOf(*list, moved),
              (QStringList{"表記のみ一致 a.txt", "表記のみ一致 b.txt", "表記のみ一致 c.txt", "表記のみ一致 d.txt", "新規 n.txt"}));
    // The new file is shown in the list's own folder form.
    EXPECT_EQ(verifyrows::shownRecords(*list, moved)->text(4, ListField::Folder), QStringLiteral("/media/cdrom/sub"));
}

TEST(VerifyList, FilesThatCannotBeLookedAtAreUnreadableOrMissing)
{
    Disc disc;
    const auto list = RecordStore::fromRecords(disc.records(true));
    FedServices services;
    // A refusal other than "not found" says nothing about whether the file exists, so a.txt must
    // come out unreadable and not missing.
    services.facts_ = [](const QString &path) -> std::optional<Result<FileFacts>> {
        if (path.endsWith(QLatin1String("/a.txt")))
            return Result<FileFacts>(Failure{FailureNumber::Other, path + QStringLiteral(": Permission denied")});
        return std::nullopt;
    };
    services.crc_ = [](const QString &path, Progress &) -> std::optional<Outcome<std::uint16_t>> {
        // Here the facts were still read and the file is gone when its CRC is due, as when it is
        // deleted in between: that is missing. The other failure, for c.txt, leaves it unreadable.
        if (path.endsWith(QLatin1String("/b.txt")))
            return Outcome<std::uint16_t>(Failure{FailureNumber::FileNotFound, path});
        if (path.endsWith(QLatin1String("/c.txt")))
            return Outcome<std::uint16_t>(Failure{FailureNumber::Other, path + QStringLiteral(": I/O error")});
        return std::nullopt;
    };
    const VerifyResult result = verify(*list, {}, services);
    EXPECT_EQ(linesOf(*list, result), (QStringList{"読取不可 a.txt", "欠落 b.txt", "読取不可 c.txt", "表記のみ一致 d.txt"}));
    EXPECT_EQ(result.counts.unreadable, 2u);
    // The entry holds an index into found, where the reason of the failure is kept.
    EXPECT_TRUE(result.found[result.entries[0].found].reason.endsWith(QLatin1String("Permission denied")));
    // The unreadable part appears in the count only when there is something to tell; the earlier
    // counts go without it.
    EXPECT_TRUE(verifyCountText(result).endsWith(QStringLiteral("・読取不可 2・表記のみ一致 1")));

    // A folder that is there but cannot be listed (a link to itself): its
    // file and the folder itself are unreadable; the command line says so and fails.
    const QString loop = disc.temp.file(QStringLiteral("loop"));
    // Following a link to itself never arrives, so the system refuses every path through it.
    ASSERT_TRUE(QFile::link(loop, loop));
    const std::vector<ListRecord> looped{{"HDD", "x.txt", "1B", loop, "2003/02/05", ""}};
    const VerifyResult inLoop = verify(*RecordStore::fromRecords(looped));
    // One entry for the record and one for the folder, which is no record of the list and so
    // carries none as its record number.
    ASSERT_EQ(inLoop.entries.size(), 2u);
    EXPECT_EQ(inLoop.entries[0].status, VerifyStatus::Unreadable);
    EXPECT_EQ(inLoop.entries[1].status, VerifyStatus::Unreadable);
    EXPECT_EQ(inLoop.entries[1].record, VerifyEntry::none);
    EXPECT_EQ(inLoop.found[inLoop.entries[1].found].folder, loop.toStdString());
    QByteArray listed;
    for (const ListRecord &r : looped)
        listed += listLine(r);
    const CliRun run = cli({"verify", disc.temp.write(QStringLiteral("loop.csv"), listed)});
    // The command line ends with status 3 when files could not be read.
    EXPECT_EQ(run.status, 3);
    // Seven fields parted by tabs: status, drive, name, size, folder, date and CRC. The folder's
    // own line fills just the status and the folder.
    EXPECT_EQ(run.out, "unreadable\tHDD\tx.txt\t1B\t" + loop.toUtf8() + "\t2003/02/05\t\n"
                       "unreadable\t\t\t\t" + loop.toUtf8() + "\t\t\n");
    EXPECT_TRUE(run.err.contains("0 unchanged, 0 changed, 0 missing, 0 new, 2 unreadable")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("zorvik-cli verify: " + loop.toUtf8())) << run.err.toStdString();

    // Names no file of a folder can have are missing without a look.
    const auto odd = RecordStore::fromRecords(std::vector<ListRecord>{
        {"HDD", "", "1B", disc.top, "x", ""}, {"HDD", "sub/c.txt", "1B", disc.top, "x", ""},
        {"HDD", "..", "1B", disc.sub, "x", ""}});
    // An empty name, a name with a slash and the name "..". The second would lead to the real
    // c.txt if it were simply joined to its folder, and still counts as missing.
    EXPECT_EQ(verify(*odd).counts.missing, 3u);
}

TEST(VerifyList, StopsBetweenFilesAndInsideAFilesCrc)
{
    Disc disc;
    const auto list = RecordStore::fromRecords(disc.records(true));
    disc.temp.write(QStringLiteral("disc/n.txt"), "new");

    // The end is told with every file counted: four records and one new file.
    StoppingProgress whole(0);
    EXPECT_EQ(verifyList(*list, {}, systemServices(), whole).end, WorkEnd::Done);
    EXPECT_EQ(whole.lastDone, 5);
    EXPECT_EQ(whole.lastTotal, 5);

    FedServices services;
    int looks = 0;
    int asked = 0;
    services.facts_ = [&](const QString &) -> std::optional<Result<FileFacts>> {
        ++looks;
        return std::nullopt;
    };
    // Plays a file of four blocks that asks after each whether to go on, and ends as cancelled at
    // the first no.
    services.crc_ = [&](const QString &path, Progress &progress) -> std::optional<Outcome<std::uint16_t>> {
        for (int block = 0; block < 4; ++block) {
            // Longer than the throttle holds reports back, so each check reaches the progress.
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            ++asked;
            if (!progress.step(block, 4, path))
                return Outcome<std::uint16_t>::cancelled();
        }
        // Reached only if no step says no, which does not happen in the runs below.
        return Outcome<std::uint16_t>(std::uint16_t(0));
    };

    // A stop at the first file's step: no file is looked at.
    StoppingProgress atOnce(2); // the first report is the start's
    EXPECT_EQ(verifyList(*list, {}, services, atOnce).end, WorkEnd::Cancelled);
    // The counter is shared by both runs; at 0 here, the next run's single look is its own.
    EXPECT_EQ(looks, 0);

    // A stop while the first file is summed ends the work there.
    StoppingProgress insideCrc(3);
    // Step 1 is the start, step 2 the first file and step 3 its first block. So one file's facts
    // were read and one block was asked about.
    EXPECT_EQ(verifyList(*list, {}, services, insideCrc).end, WorkEnd::Cancelled);
    EXPECT_EQ(looks, 1);
    EXPECT_EQ(asked, 1);
}

namespace {

/// Each entry as "status folder/name", the folder relative to the disc's parent.
QStringList placedLinesOf(const Disc &disc, const RecordStore &list, const VerifyResult &result)
{
    const auto shown = verifyrows::shownRecords(list, result);
    // Cleaned, so that it is the same text the shown folders begin with and can be cut from them,
    // leaving disc/a.txt.
    const QString parent = QDir::cleanPath(disc.temp.path()) + QLatin1Char('/');
    QStringList lines;
    for (std::size_t i = 0; i < result.entries.size(); ++i)
        lines << verifyStatusText(result.entries[i].status, result.entries[i].changes) + QLatin1Char(' ')
                     + QString(shown->text(i, ListField::Folder)).remove(parent) + QLatin1Char('/')
                     + shown->text(i, ListField::FileName);
    return lines;
}

} // namespace

TEST(VerifyList, LeavesOutWhatTheWriteOutLeavesOutAndWalksTheFoldersBelowAListOfATree)
{
    // The form of the list decides whether folders it does not name are walked: only a list whose
    // first folder is the top of the others counts as a list of a tree.
    enum class Listed {
        Tree,     ///< the top folder's records, then its sub-folder's, as a write-out with sub-folders writes them
        TopOnly,  ///< the top folder alone
        SubFirst, ///< the sub-folder's records first: not a list of the tree below its first folder
    };
    // What an untouched disc gives. Cases that expect just this check that their files bring no
    // line at all.
    const QStringList tree{"表記のみ一致 disc/a.txt", "表記のみ一致 disc/b.txt", "表記のみ一致 disc/sub/c.txt", "表記のみ一致 disc/sub/d.txt"};
    const struct {
        const char *what;
        Listed listed;
        std::function<void(Disc &)> change;
        QStringList lines;
        std::size_t leftOut;
    } cases[] = {
        {"a name that is no UTF-8", Listed::Tree,
         [](Disc &d) { ASSERT_TRUE(createRawName(d.top, "bad\xFF.txt")); }, tree, 1},
        {"a name with a double quote", Listed::Tree,
         [](Disc &d) { d.temp.write(QStringLiteral("disc/sub/say \"hi\".txt"), "q"); }, tree, 1},
        {"folders whose names no list can hold: all their files, deeper ones too", Listed::Tree,
         [](Disc &d) {
             // One file here and one a folder deeper, plus c.txt below: all three are left out,
             // because the folder's name spoils every path under it.
             d.temp.write(QStringLiteral("disc/say \"x\"/a.txt"), "a");
             d.temp.write(QStringLiteral("disc/say \"x\"/in/b.txt"), "b");
             ASSERT_TRUE(QDir().mkpath(d.top + QStringLiteral("/bad")));
             // The folder gets its odd byte from a system call on raw bytes, as that byte is no
             // valid UTF-8 and a QString would not carry it unchanged.
             ASSERT_EQ(::rename(QFile::encodeName(d.top + QStringLiteral("/bad")).constData(),
                                (QFile::encodeName(d.top) + "/bad\xFF").constData()),
                       0);
             ASSERT_TRUE(createRawName(d.top, "bad\xFF/c.txt"));
         },
         tree, 3},
        {"new folders below, depth first by name", Listed::Tree,
         [](Disc &d) {
             // Expected after z.txt: Other, then sub/new, then sub/new/deeper. A folder's own
             // files come before those of the folders in it, and the empty folder adds nothing.
             d.temp.write(QStringLiteral("disc/sub/new/x.txt"), "x");
             d.temp.write(QStringLiteral("disc/sub/new/deeper/w.txt"), "w");
             d.temp.write(QStringLiteral("disc/Other/y.txt"), "y");
             d.temp.write(QStringLiteral("disc/sub/z.txt"), "z");
             QDir().mkpath(d.temp.file(QStringLiteral("disc/empty")));
         },
         // A listed folder's new files first, whatever the walk's order.
         tree + QStringList{"新規 disc/sub/z.txt", "新規 disc/Other/y.txt", "新規 disc/sub/new/x.txt", "新規 disc/sub/new/deeper/w.txt"}, 0},
        {"hidden folders, hidden files and links to folders are not walked", Listed::Tree,
         [](Disc &d) {
             d.temp.write(QStringLiteral("disc/.hidden/h.txt"), "h");
             d.temp.write(QStringLiteral("disc/new/.h.txt"), "h");
             // If the link were followed, c.txt and d.txt would turn up a second time as new
             // files.
             ASSERT_TRUE(QFile::link(d.sub, d.top + QStringLiteral("/link")));
         },
         tree, 0},
        {"a list of one folder: the folders below are not its business", Listed::TopOnly,
         [](Disc &d) { d.temp.write(QStringLiteral("disc/new/x.txt"), "x"); },
         {"表記のみ一致 disc/a.txt", "表記のみ一致 disc/b.txt"}, 0},
        {"a first folder that is not the top of the others: no walk", Listed::SubFirst,
         [](Disc &d) { d.temp.write(QStringLiteral("disc/new/x.txt"), "x"); },
         {"表記のみ一致 disc/sub/c.txt", "表記のみ一致 disc/sub/d.txt", "表記のみ一致 disc/a.txt", "表記のみ一致 disc/b.txt"}, 0},
        {"the list, its log, undo and facts files beside it are no new files; another list is", Listed::Tree,
         [](Disc &d) {
             // Only files in the list's own folder with its name are passed over. The l.csv in sub
             // has the same name in another folder, and l2.csv another name, so both are new.
             for (const char *name : {"disc/l.csv", "disc/l.log", "disc/l.undo", "disc/l.csv.facts", "disc/l2.csv",
                                      "disc/sub/l.csv"})
                 d.temp.write(QLatin1String(name), "x");
         },
         tree + QStringList{"新規 disc/l2.csv", "新規 disc/sub/l.csv"}, 0},
    };
    for (const auto &c : cases) {
        Disc disc;
        std::vector<ListRecord> records = disc.records(false);
        // The first two records are those of the top folder.
        if (c.listed == Listed::TopOnly)
            records.resize(2);
        // Turns a, b, c, d into c, d, a, b, so the first folder is sub, which does not contain the
        // disc's top folder.
        if (c.listed == Listed::SubFirst)
            std::rotate(records.begin(), records.begin() + 2, records.end());
        const auto list = RecordStore::fromRecords(records);
        c.change(disc);
        NoProgress progress;
        // The last argument is the list's own path, which tells what to pass over beside it. It is
        // given in all cases, though only the last one has such a file.
        const VerifyResult result
            = verifyList(*list, {}, systemServices(), progress, disc.temp.file(QStringLiteral("disc/l.csv")));
        EXPECT_EQ(result.end, WorkEnd::Done) << c.what;
        EXPECT_EQ(placedLinesOf(disc, *list, result), c.lines) << c.what;
        EXPECT_EQ(result.counts.leftOut, c.leftOut) << c.what;
        // The lines beyond the records are the new files: six lines and four records make two.
        EXPECT_EQ(result.counts.added, std::size_t(c.lines.size() - qsizetype(records.size()))) << c.what;
    }
}

TEST(VerifyList, UnderARootNoRecordIsLookedAtWhoseFolderLeadsOutOfIt)
{
    Disc disc;
    // Beside the root: a file the list leads to through "..".
    disc.temp.write(QStringLiteral("outside/secret.txt"), "secret");
    const QString cd = QStringLiteral("/media/cdrom");
    std::vector<ListRecord> records = disc.records(false);
    ListRecord secret = recordOf(disc.temp.file(QStringLiteral("outside")), QStringLiteral("secret.txt"), false);
    // As text it starts like the disc's folder, so a comparison of beginnings would accept it; the
    // ".." takes it out of the root.
    secret.Folder = cd + QStringLiteral("/../outside");
    records.push_back(secret);
    // Moves the disc's own records to the mount point; the record above has its folder in that
    // form already.
    for (ListRecord &r : records)
        r.Folder.replace(disc.top, cd);
    const auto list = RecordStore::fromRecords(records);
    disc.temp.write(QStringLiteral("disc/new/n.txt"), "n");

    const VerifyResult result = verify(*list, disc.top);
    // The file exists and could have been read, so unreadable here means it was refused for its
    // folder. The other records and the walk for new files go on as usual.
    EXPECT_EQ(linesOf(*list, result), (QStringList{"表記のみ一致 a.txt", "表記のみ一致 b.txt", "表記のみ一致 c.txt", "表記のみ一致 d.txt",
                                                   "読取不可 secret.txt", "新規 n.txt"}));
    EXPECT_EQ(result.found[result.entries[4].found].reason,
              cd + QStringLiteral("/../outside: the folder leads out of ") + disc.top + QStringLiteral(", not looked at"));
    EXPECT_EQ(verifyrows::shownRecords(*list, result)->text(5, ListField::Folder), cd + QStringLiteral("/new"))
        << "a new folder's file shows in the list's own folder form";

    // Written beside the disc's folder, not in it, so the list itself is no new file.
    const QString path = disc.temp.write(QStringLiteral("l.csv"), listLines(records));
    const CliRun run = cli({"verify", "--root", disc.top, path});
    EXPECT_EQ(run.status, 3);
    EXPECT_TRUE(run.out.contains("unreadable\tHDD\tsecret.txt\t")) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains("leads out of")) << run.err.toStdString();
    // The same result as from verifyList: one new, one unreadable and four matched by their texts.
    EXPECT_TRUE(run.err.contains("0 unchanged, 0 changed, 0 missing, 1 new, 1 unreadable, 4 texts-match")) << run.err.toStdString();
}

namespace {

/// A viewer without its window, as the other viewer actions are tested.
struct Viewer : ViewerHarness {
    // Makes a new context for each call; the loaded list, the grid and the messages live in the
    // harness and last from one call to the next.
    bool verify()
    {
        ViewerContext c = context();
        return VerifyLoadedList(c);
    }
};

} // namespace

TEST(VerifyLoadedList, AsksWhereToLookAndShowsTheStatusesInTheVerificationLayout)
{
    Disc disc;
    std::vector<ListRecord> records = disc.records(false);
    for (ListRecord &r : records)
        r.Folder.replace(disc.top, QStringLiteral("/media/cdrom"));
    const QString path = disc.temp.write(QStringLiteral("l.csv"), listLines(records));

    Viewer v;
    // With no list loaded there is a message and no question.
    EXPECT_FALSE(v.verify());
    ASSERT_EQ(v.dialogs.messages().size(), 1);
    EXPECT_EQ(v.dialogs.messages()[0].text, QStringLiteral("照合するリストを読み込んでください。"));
    v.dialogs.clearRecords();

    v.load(path);
    v.dialogs.clearRecords();
    // Yes: the list's own folders, where nothing is.
    v.dialogs.answerMessage(MessageAnswer::Yes);
    // True says the verification ran and was shown, even though every file is missing.
    EXPECT_TRUE(v.verify());
    ASSERT_EQ(v.dialogs.messages().size(), 1);
    EXPECT_EQ(v.dialogs.messages()[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(v.dialogs.messages()[0].title, QStringLiteral("照合"));
    EXPECT_TRUE(v.dialogs.messages()[0].text.contains(QStringLiteral("「/media/cdrom」")));
    EXPECT_EQ(v.column(0), (QStringList{"欠落", "欠落", "欠落", "欠落"}));
    EXPECT_EQ(v.grid.text(headingRow, 0), QStringLiteral("状態"));
    EXPECT_EQ(v.grid.columnWidthTwips(0), verifyLayout().widths[0]);

    // No, and the folder the disc is mounted at.
    disc.temp.write(QStringLiteral("disc/n.txt"), "new");
    // The blanks around the folder must be cut off, or nothing would be found there.
    v.dialogs.answerMessage(MessageAnswer::No).answerFolder(QStringLiteral(" ") + disc.top + QStringLiteral(" "));
    EXPECT_TRUE(v.verify());
    EXPECT_EQ(v.column(0), (QStringList{"表記のみ一致", "表記のみ一致", "表記のみ一致", "表記のみ一致", "新規"}));
    EXPECT_EQ(v.column(2), (QStringList{"a.txt", "b.txt", "c.txt", "d.txt", "n.txt"}));
    // New files too are shown in the folder the list uses, not in the one just chosen.
    EXPECT_EQ(v.grid.text(4, columnIndex(VerifyColumn::Folder)), QStringLiteral("/media/cdrom"));
    // Rows count from 0: row 1 is striped and row 4 is white, so only the status cell of row 4
    // differs from its row.
    EXPECT_EQ(v.grid.background(1, 0), stripeColour()) << "a file matched by its texts keeps the row's look";
    EXPECT_NE(v.grid.background(4, 0), v.grid.background(4, 1)) << "a new file's status stands out";
    EXPECT_EQ(v.grid.background(4, 1), QColor(Qt::white));
    EXPECT_EQ(v.surface.countText, QStringLiteral("5 個のオブジェクト　一致 0・変更 0・欠落 0・新規 1・表記のみ一致 4"));
    EXPECT_EQ(v.grid.currentRow(), 0);
    EXPECT_EQ(v.state.List1Count(), 4) << "the loaded list stays the list";

    // No, then a cancelled folder dialog: nothing changes.
    v.dialogs.answerMessage(MessageAnswer::No).answerFolder(QString());
    EXPECT_FALSE(v.verify());
    EXPECT_EQ(v.grid.rows(), 5);
    EXPECT_TRUE(v.dialogs.allAnswersUsed());

    // Sorting on the file names moves the statuses with their rows.
    v.grid.sortRows(columnIndex(VerifyColumn::FileName), Qt::DescendingOrder);
    EXPECT_EQ(v.column(0).first(), QStringLiteral("新規"));
}

TEST(VerifyLoadedList, PassesOverTheLoadedListsOwnFileAndCountsWhatItLeftOut)
{
    Disc disc;
    // The list lies inside the folder it lists, and its records were read before it was written,
    // so it does not name itself.
    const QString path = disc.temp.write(QStringLiteral("disc/l.csv"), listLines(disc.records(false)));
    disc.temp.write(QStringLiteral("disc/l.csv.facts"), "its facts file, written beside it");
    ASSERT_TRUE(createRawName(disc.top, "bad\xFF.txt"));
    Viewer v;
    v.load(path);
    v.dialogs.answerMessage(MessageAnswer::Yes);
    EXPECT_TRUE(v.verify());
    EXPECT_EQ(v.column(0), (QStringList{"表記のみ一致", "表記のみ一致", "表記のみ一致", "表記のみ一致"}));
    // The file left out is told at the end and is not one of the four objects.
    EXPECT_EQ(v.surface.countText,
              QStringLiteral("4 個のオブジェクト　一致 0・変更 0・欠落 0・新規 0・表記のみ一致 4・リストに書けない名前のため除外 1"));
}

TEST(VerifyLoadedList, NamesWhatItCouldNotReadWithTheSystemsReason)
{
    Disc disc;
    const QString path = disc.temp.write(QStringLiteral("l.csv"), listLines(disc.records(false)));
    FedServices services;
    services.facts_ = [](const QString &file) -> std::optional<Result<FileFacts>> {
        if (file.endsWith(QLatin1String("/a.txt")) || file.endsWith(QLatin1String("/c.txt")))
            return Result<FileFacts>(Failure{FailureNumber::Other, file + QStringLiteral(": Permission denied")});
        return std::nullopt;
    };
    Viewer v;
    v.load(path);
    v.dialogs.clearRecords();
    // Set after the load, so the failures meet the verification alone.
    v.services = &services;
    v.dialogs.answerMessage(MessageAnswer::Yes);
    EXPECT_TRUE(v.verify());
    EXPECT_EQ(v.column(0), (QStringList{"読取不可", "表記のみ一致", "読取不可", "表記のみ一致"}));
    // First the question where to look, then the one message that names both files.
    ASSERT_EQ(v.dialogs.messages().size(), 2);
    EXPECT_EQ(v.dialogs.messages()[1].title, QStringLiteral("エラー"));
    // Each file takes a line of its own, in list order, with its full path: a.txt from the top
    // folder, c.txt from sub.
    EXPECT_EQ(v.dialogs.messages()[1].text,
              QStringLiteral("次のファイルやフォルダは読めませんでした。\r%1/a.txt: Permission denied\r%2/c.txt: Permission denied")
                  .arg(disc.top, disc.sub));
}

TEST(VerifyLoadedList, ShowsDamagedAndMovedFilesApartAndSaysWhenTheFactsFileIsNotTheLists)
{
    Disc disc;
    const std::vector<ListRecord> records = disc.records(true);
    const QString path = disc.temp.file(QStringLiteral("l.csv"));
    writeListAndFacts(path, records, true);
    const QString a = disc.temp.file(QStringLiteral("disc/a.txt"));
    // The time is kept to be put back after the write. With size and time as the facts file has
    // them, a difference in the bytes counts as damage and not as an edit.
    const std::int64_t was = modifiedNsOf(a);
    disc.temp.write(QStringLiteral("disc/a.txt"), "alphA");
    setModifiedNs(a, was);
    disc.temp.write(QStringLiteral("disc/b.txt"), "bravo, edited");
    // A rename changes neither the bytes nor the modification time, so the facts still fit the
    // file in its new place.
    ASSERT_TRUE(QFile::rename(disc.temp.file(QStringLiteral("disc/sub/c.txt")), disc.temp.file(QStringLiteral("disc/c.txt"))));

    Viewer v;
    v.load(path);
    v.dialogs.clearRecords();
    v.dialogs.answerMessage(MessageAnswer::Yes);
    EXPECT_TRUE(v.verify());
    // The c.txt in the top folder makes no line as a new file: it belongs to the record that
    // moved. Only d.txt, untouched, matches its facts and so counts as 一致.
    EXPECT_EQ(v.column(0), (QStringList{"破損（内容のみ相違）", "変更（サイズ・日付・CRC）", "移動", "一致"}));
    // Shown on the record's own row, from the old folder to the new one.
    EXPECT_EQ(v.grid.text(2, columnIndex(VerifyColumn::Folder)), disc.sub + QStringLiteral("→") + disc.top);
    const QColor damaged = v.grid.background(0, 0);
    const QColor changed = v.grid.background(1, 0);
    EXPECT_NE(damaged, changed) << "damage is told apart from a change";
    EXPECT_NE(damaged, v.grid.background(0, 1));
    EXPECT_NE(v.grid.background(2, 0), v.grid.background(2, 1)) << "a moved file stands out";
    EXPECT_EQ(v.surface.countText, QStringLiteral("4 個のオブジェクト　一致 1・変更 1・欠落 0・新規 0・破損 1・移動 1"));
    ASSERT_EQ(v.dialogs.messages().size(), 1) << "only the question";

    // The list edited afterwards: its facts are not used, and the window says why.
    std::vector<ListRecord> edited = records;
    // One changed drive text is enough: the list is no longer the one the facts file was written
    // for.
    edited[3].DriveLabel = QStringLiteral("DVD");
    disc.temp.write(QStringLiteral("l.csv"), listLines(edited));
    v.load(path);
    v.dialogs.clearRecords();
    v.dialogs.answerMessage(MessageAnswer::Yes);
    EXPECT_TRUE(v.verify());
    // The same files judged by the list's texts alone. The damage is just a changed CRC, the move
    // falls apart into a missing and a new file, and d.txt matches only in its texts.
    EXPECT_EQ(v.column(0), (QStringList{"変更（CRC）", "変更（サイズ・日付・CRC）", "欠落", "表記のみ一致", "新規"}));
    ASSERT_EQ(v.dialogs.messages().size(), 2);
    EXPECT_EQ(v.dialogs.messages()[1].title, QStringLiteral("照合"));
    EXPECT_TRUE(v.dialogs.messages()[1].text.contains(QStringLiteral("l.csv.facts"))) << v.dialogs.messages()[1].text.toStdString();
}

TEST(Form2, TheVerifyButtonVerifiesTheLoadedList)
{
    Disc disc;
    const QString path = disc.temp.write(QStringLiteral("l.csv"), listLines(disc.records(false)));
    // Removed after the list was written, so the list still names it.
    QFile::remove(disc.temp.file(QStringLiteral("disc/b.txt")));
    ScriptedDialogs dialogs;
    InlineWorkRunner runner;
    Form2 form({&dialogs, &runner, nullptr});
    auto *verifyButton = form.findChild<QToolButton *>(QStringLiteral("Command10"));
    ASSERT_NE(verifyButton, nullptr);
    EXPECT_FALSE(verifyButton->icon().isNull());
    EXPECT_FALSE(verifyButton->toolTip().isEmpty());
    EXPECT_TRUE(verifyButton->isEnabled());
    // It sits in the bar between back and rename, overlapping neither.
    const QRect back = form.findChild<QWidget *>(QStringLiteral("Command3"))->geometry();
    const QRect rename = form.findChild<QWidget *>(QStringLiteral("Command5"))->geometry();
    EXPECT_GT(verifyButton->geometry().left(), back.right());
    EXPECT_LT(verifyButton->geometry().right(), rename.left());

    // Queued before the click, because the load runs and asks for its file within it; the same
    // holds for the Yes below.
    dialogs.answerOpenFile(path);
    form.findChild<QToolButton *>(QStringLiteral("Command1"))->click();
    dialogs.answerMessage(MessageAnswer::Yes);
    verifyButton->click();
    // The second record is b.txt, and a missing file keeps its place in the list.
    EXPECT_EQ(form.grid().text(1, 0), QStringLiteral("欠落"));
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("Panel1"))->text(),
              QStringLiteral("4 個のオブジェクト　一致 0・変更 0・欠落 1・新規 0・表記のみ一致 3"));
    EXPECT_FALSE(form.findChild<QWidget *>(QStringLiteral("Command9"))->isEnabled());
}
