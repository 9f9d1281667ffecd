/*
 * Runs UpdateList on real temporary folders and checks that it reads no more files than it must.
 * The tests first write a list with WriteCatalogue, then change the folder or the list, update,
 * and compare the bytes on disk, the rows reported or the names noted by CountingServices. The
 * write-out has to come first, since the update works from the facts file left beside the list.
 * Both steps share one services object, so a test that checks the names clears them in between.
 */
#include "bytesseen.h"
#include "cataloguefixture.h"

#include "catalogue/updatelist.h"
#include "listfile/factsfile.h"

#include <QDir>

#include <gtest/gtest.h>

#include <map>
#include <mutex>

namespace zorvik::test {
namespace {

/// The live system, counting the files whose content is read.
class CountingServices final : public PlatformServices {
public:
    // A fixed drive needs no label, so the save path is the one answer the dialogs must hold.
    int driveKind(const QString &) override { return DriveFixed; }
    // The argument is ignored: 0 sums on the thread of the loop, a higher number sums in workers.
    int crcWorkers(int) override { return workers; }
    Outcome<FileSums> sumsOfFile(const QString &path, Progress &progress) override
    {
        // Workers may call this at the same time. The lock is held until the base call has
        // returned, so the names are guarded and the real reads run one after another.
        const std::lock_guard lock(m_mutex);
        read.append(QFileInfo(path).fileName());
        return PlatformServices::sumsOfFile(path, progress);
    }
    int workers = 0;
    QStringList read;

private:
    std::mutex m_mutex;
};

class UpdateListTest : public ::testing::Test {
protected:
    // Gives each file the same time, so that a file written again differs by its size alone, or by
    // nothing the update can see.
    void addFile(const QString &name, const QByteArray &bytes)
    {
        files.write(name, bytes);
        files.touch(name, fixtureTime);
    }
    CatalogueOutcome writeOut(const QString &target, bool crc, bool recursive)
    {
        Result<CatalogueRequest> request = requestForFolder(files.path());
        EXPECT_TRUE(request.ok());
        request.value().crcOutput = crc;
        request.value().includeSubfolders = recursive;
        ScriptedDialogs dialogs;
        dialogs.answerSaveFile(target);
        InlineWorkRunner runner;
        return WriteCatalogue(*request, dialogs, runner, services);
    }
    // Keyed by the bare file name: two rows of one name in different folders would fall together,
    // so the test that uses this keeps its names unique. A removed file's name is looked up in
    // rowRecords like the rest.
    std::map<QString, UpdateChange> changesOf(const UpdateOutcome &outcome) const
    {
        std::map<QString, UpdateChange> changes;
        for (const UpdateRow &row : outcome.rows)
            changes[outcome.rowRecords->text(row.record, ListField::FileName)] = row.change;
        return changes;
    }

    TempFolder files;
    TempFolder out;
    CountingServices services;
    // Has to stand after out, which its initializer uses: members are set up in the order of their
    // declaration.
    QString list = out.file(QStringLiteral("cd01.CSV"));
};

TEST_F(UpdateListTest, OnlyNewAndChangedFilesAreReadAndTheListIsAsAFreshWriteOutWouldBe)
{
    for (const int workers : {0, 3}) {
        SCOPED_TRACE(workers);
        services.workers = workers;
        QDir(files.path()).removeRecursively();
        QDir().mkpath(files.path());
        addFile(QStringLiteral("a.txt"), "alpha");
        addFile(QStringLiteral("b.txt"), "bravo");
        addFile(QStringLiteral("c.txt"), "charlie");
        addFile(QStringLiteral("sub/d.txt"), "delta");
        addFile(QStringLiteral("sub/e.txt"), "echo");
        ASSERT_EQ(writeOut(list, true, true).end, ActionEnd::Done);

        // Grows from 5 to 13 bytes while its time stays at fixtureTime, so the size alone must
        // give it away.
        addFile(QStringLiteral("b.txt"), "bravo, longer");   // size
        files.write(QStringLiteral("sub/d.txt"), "DELTA");   // same size, a new time
        QFile::remove(files.file(QStringLiteral("c.txt")));
        addFile(QStringLiteral("sub/f.txt"), "foxtrot");
        // Drops the five names noted by the first write-out.
        services.read.clear();
        InlineWorkRunner runner;
        const UpdateOutcome outcome = UpdateList(list, runner, services);
        ASSERT_EQ(outcome.end, ActionEnd::Done) << outcome.refusal.toStdString();
        EXPECT_FALSE(outcome.failure);
        // Workers finish in no fixed order.
        services.read.sort();
        EXPECT_EQ(services.read, (QStringList{"b.txt", "d.txt", "f.txt"}));
        EXPECT_EQ(outcome.filesRead, 3u);
        EXPECT_EQ(changesOf(outcome), (std::map<QString, UpdateChange>{{"b.txt", UpdateChange::Changed},
                                                                          {"c.txt", UpdateChange::Removed},
                                                                          {"d.txt", UpdateChange::Changed},
                                                                          {"f.txt", UpdateChange::Added}}));
        // These are a.txt and e.txt, which are counted but get no row.
        EXPECT_EQ(outcome.unchanged, 2u);
        const UpdateCounts counts = countChanges(outcome.rows);
        EXPECT_EQ(counts.added, 1u);
        EXPECT_EQ(counts.removed, 1u);
        EXPECT_EQ(counts.changed, 2u);

        // The same list and facts as writing the folder out afresh.
        const QString fresh = out.file(QStringLiteral("fresh.CSV"));
        ASSERT_EQ(writeOut(fresh, true, true).end, ActionEnd::Done);
        EXPECT_EQ(readAll(list), readAll(fresh));
        // The list now holds 5 records: a, b, d, e and f. Equal facts show that what was carried
        // over for the unread files is what reading them would have given.
        const LoadedFacts updated = loadFactsBeside(list, 5);
        const LoadedFacts whole = loadFactsBeside(fresh, 5);
        ASSERT_TRUE(updated.matching());
        ASSERT_TRUE(whole.matching());
        EXPECT_EQ(updated.table->records, whole.table->records);
        EXPECT_EQ(updated.table->options, whole.table->options);
    }
}

TEST_F(UpdateListTest, AFileOfTheSameSizeAndTimeIsNotReadAgain)
{
    addFile(QStringLiteral("a.txt"), "alpha");
    ASSERT_EQ(writeOut(list, true, false).end, ActionEnd::Done);
    // The bytes differ, but the file is not opened to find out, so it counts as unchanged.
    addFile(QStringLiteral("a.txt"), "ALPHA"); // same size, and its time put back
    services.read.clear();
    InlineWorkRunner runner;
    const UpdateOutcome outcome = UpdateList(list, runner, services);
    ASSERT_EQ(outcome.end, ActionEnd::Done);
    EXPECT_TRUE(services.read.isEmpty());
    EXPECT_TRUE(outcome.rows.empty());
    EXPECT_EQ(outcome.unchanged, 1u);
}

TEST_F(UpdateListTest, ALargeChangedFileBelowMovesTheBarByTheBytesTheListHeld)
{
    constexpr qint64 large = 3 << 20; // a dozen blocks of the CRC's reads
    addFile(QStringLiteral("a.txt"), "alpha");
    addFile(QStringLiteral("sub/big.bin"), QByteArray(large, 'b'));
    ASSERT_EQ(writeOut(list, true, true).end, ActionEnd::Done);
    addFile(QStringLiteral("sub/big.bin"), QByteArray(large, 'B')); // read again: same size, a new CRC
    // Without this later time the file would pass as unchanged, since addFile has put fixtureTime
    // back and the size is the same.
    files.touch(QStringLiteral("sub/big.bin"), fixtureTime + 60);
    BytesSeen progress;
    InlineWorkRunner runner(progress);
    const UpdateOutcome outcome = UpdateList(list, runner, services);
    ASSERT_EQ(outcome.end, ActionEnd::Done);
    EXPECT_EQ(outcome.filesRead, 1u);
    // The walk cannot count its files first: the bar goes by the bytes the list held.
    EXPECT_TRUE(progress.sawPartWay());
    // 3145728 bytes of big.bin and 5 of a.txt, although a.txt is not read again.
    EXPECT_EQ(progress.seen.back().bytesTotal, large + 5);
}

TEST_F(UpdateListTest, AListWithoutItsOwnFactsIsRefusedAndLeftAlone)
{
    addFile(QStringLiteral("a.txt"), "alpha");
    ASSERT_EQ(writeOut(list, false, false).end, ActionEnd::Done);
    const QByteArray written = readAll(list);
    InlineWorkRunner runner;

    // Edited after its facts were written.
    out.write(QStringLiteral("cd01.CSV"), written + written);
    // The doubled text no longer fits the facts beside it, so the refusal names the facts file on
    // top of the general text.
    UpdateOutcome outcome = UpdateList(list, runner, services);
    EXPECT_EQ(outcome.end, ActionEnd::NothingChosen);
    EXPECT_TRUE(outcome.refusal.contains(QStringLiteral("cd01.CSV.facts"))) << outcome.refusal.toStdString();
    EXPECT_TRUE(outcome.refusal.contains(catalogue_text::updateNeedsFacts(QStringLiteral("cd01.CSV"))));

    ASSERT_TRUE(removeFactsBeside(list).ok());
    outcome = UpdateList(list, runner, services);
    EXPECT_EQ(outcome.end, ActionEnd::NothingChosen);
    // With no facts file at all there is nothing to add: the refusal is the general text alone.
    EXPECT_EQ(outcome.refusal, catalogue_text::updateNeedsFacts(QStringLiteral("cd01.CSV")));
    EXPECT_EQ(readAll(list), written + written);
    EXPECT_FALSE(QFileInfo::exists(factsPathFor(list)));
}

/// Says stop at the first question it is asked.
class StopAtOnce final : public Progress {
public:
    bool step(qint64, qint64, const QString &) override { return false; }
};

TEST_F(UpdateListTest, AStopLeavesTheListAndItsFactsAsTheyWere)
{
    addFile(QStringLiteral("a.txt"), "alpha");
    ASSERT_EQ(writeOut(list, true, false).end, ActionEnd::Done);
    const QByteArray listBefore = readAll(list);
    const QByteArray factsBefore = readAll(factsPathFor(list));
    // Gives the update a change to write, so a stop that came too late would show in the bytes.
    addFile(QStringLiteral("b.txt"), "bravo");
    StopAtOnce stop;
    InlineWorkRunner runner(stop);
    const UpdateOutcome outcome = UpdateList(list, runner, services);
    EXPECT_EQ(outcome.end, ActionEnd::Cancelled);
    EXPECT_EQ(readAll(list), listBefore);
    EXPECT_EQ(readAll(factsPathFor(list)), factsBefore);
}

TEST_F(UpdateListTest, RecordsOfOneNameAreMatchedFirstToFirstWhereverTheListsStopAgreeing)
{
    // Names written without extensions: a.bin and a.txt are both "a". With
    // 0.txt removed the lists differ from the first record on; kept, they
    // agree up to the two records of "a".
    for (const bool removeFirst : {false, true}) {
        SCOPED_TRACE(removeFirst);
        QDir(files.path()).removeRecursively();
        QDir().mkpath(files.path());
        addFile(QStringLiteral("0.txt"), "zero");
        addFile(QStringLiteral("a.bin"), "binary");
        addFile(QStringLiteral("a.txt"), "text");
        addFile(QStringLiteral("b.txt"), "bravo");
        Result<CatalogueRequest> request = requestForFolder(files.path());
        ASSERT_TRUE(request.ok());
        request.value().crcOutput = true;
        // Cuts the last four characters, so the list holds 0, a, a and b.
        request.value().keepExtensions = false;
        ScriptedDialogs dialogs;
        dialogs.answerSaveFile(list);
        InlineWorkRunner runner;
        ASSERT_EQ(WriteCatalogue(*request, dialogs, runner, services).end, ActionEnd::Done);

        if (removeFirst)
            QFile::remove(files.file(QStringLiteral("0.txt")));
        // Grows from 4 to 12 bytes. a.bin must pair with the first record of "a" and this file
        // with the second; crossed pairs would give two changes instead of one.
        addFile(QStringLiteral("a.txt"), "text, longer");
        const UpdateOutcome outcome = UpdateList(list, runner, services);
        ASSERT_EQ(outcome.end, ActionEnd::Done) << outcome.refusal.toStdString();
        const UpdateCounts counts = countChanges(outcome.rows);
        EXPECT_EQ(counts.added, 0u);
        EXPECT_EQ(counts.removed, removeFirst ? 1u : 0u);
        ASSERT_EQ(counts.changed, 1u);
        // Unchanged are a.bin and b.txt, and 0.txt while it is kept.
        EXPECT_EQ(outcome.unchanged, removeFirst ? 2u : 3u);
        for (const UpdateRow &row : outcome.rows) {
            if (row.change == UpdateChange::Changed) {
                EXPECT_EQ(outcome.rowRecords->text(row.record, ListField::FileName), QStringLiteral("a"));
                EXPECT_EQ(outcome.rowRecords->text(row.record, ListField::SizeText), QStringLiteral("12B"));
            }
        }
    }
}

} // namespace
} // namespace zorvik::test
