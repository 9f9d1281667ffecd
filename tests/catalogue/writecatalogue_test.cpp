/*
 * Runs WriteCatalogue on real files and checks what it leaves behind: the list, its log and facts
 * file, the messages and the returned outcome. A test fills the files folder, builds a request
 * from it, queues the answers to the dialogs, sets how FakeServices should answer, and then
 * compares the result with records built by hand. A request holds the names found when it is made,
 * so files have to be added before it, and each write-out uses up one save answer. Many tests of
 * failures and stops begin with an earlier list, which must stay whole.
 */
#include "bytesseen.h"
#include "cataloguefixture.h"

#include "filesizelimit.h"
#include "listfile/factsfile.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "readlistrecords.h"

#include <mutex>
#include <thread>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace zorvik::test {
namespace {

using Messages = QList<RecordedMessage>;

// The catalogued files and the list live in two folders, so the list does not turn up among its
// own entries and whatever is left beside it can be counted. The dialogs object keeps its messages
// for the whole test: where several write-outs need telling apart, the test looks at the last
// message, clears the records or brings its own ScriptedDialogs.
class WriteCatalogueTest : public ::testing::Test {
protected:
    /// Writes a file into the catalogued folder, dated fixtureTime.
    void addFile(const QString &name, const QByteArray &bytes = {})
    {
        files.write(name, bytes);
        files.touch(name, fixtureTime);
    }

    CatalogueRequest request() const
    {
        // Reads the folder as it stands now: files added later are missing from the request.
        Result<CatalogueRequest> made = requestForFolder(files.path());
        EXPECT_TRUE(made.ok());
        return made ? made.value() : CatalogueRequest{};
    }

    CatalogueOutcome write(const CatalogueRequest &request)
    {
        // The outcome is complete when WriteCatalogue returns, so the tests can check it and the
        // files at once.
        InlineWorkRunner runner;
        return WriteCatalogue(request, dialogs, runner, services);
    }

    QByteArray list() const { return readAll(listPath()); }

    // No file of these tests gives this record, so finding it unchanged proves that the list was
    // not rewritten.
    const QByteArray earlierList = recordLine({"HDD", "earlier.txt", "1B", "/old", "2003/02/05", ""});
    void writeEarlierList() const { out.write(QStringLiteral("cd01.CSV"), earlierList); }
    bool outIsEmpty() const
    {
        // Hidden entries count too, so a leftover whose name begins with a dot is seen as well.
        return QDir(out.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    /// The earlier list is whole and nothing else is left beside it.
    void expectOnlyTheEarlierList() const
    {
        EXPECT_EQ(list(), earlierList);
        // The folder listing is compared whole: a part list, a log or a facts file beside the list
        // would fail here.
        EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"cd01.CSV"});
    }
    QString listPath() const { return out.file(QStringLiteral("cd01.CSV")); }
    QString logPath() const { return out.file(QStringLiteral("cd01.log")); }

    /// The record of a file of the fixture folder.
    QByteArray line(const QString &drive, const QString &name, const QString &size, const QString &crc = {}) const
    {
        // The size is given as the text shown in the list, and the date is the one addFile sets.
        // The default crc gives the empty last field of a record without a CRC.
        return recordLine({drive, name, size, folderText(files.path()), fixtureDate(), crc});
    }

    TempFolder files;
    TempFolder out;
    ScriptedDialogs dialogs;
    FakeServices services;
};

TEST_F(WriteCatalogueTest, WritesEveryFileWithSizeDateAndCrc)
{
    addFile(QStringLiteral("a.txt"), "123456789");
    // 1025 bytes is the first size shown in KB, and the comma checks that such a name still stays
    // within one field.
    addFile(QStringLiteral("B,c.bin"), QByteArray(1025, 'x'));
    addFile(QStringLiteral("empty"));
    // This hidden file and the one in sub must not be listed, which leaves 3 records.
    addFile(QStringLiteral(".hidden"), "x");
    files.write(QStringLiteral("sub/inner.txt"), "x");
    // The spaces around the path are cut: the list is then found under the plain path.
    dialogs.answerSaveFile(QStringLiteral("  ") + listPath() + QStringLiteral(" "));

    CatalogueRequest r = request();
    r.crcOutput = true;
    const CatalogueOutcome outcome = write(r);

    EXPECT_EQ(outcome.end, ActionEnd::Done);
    EXPECT_EQ(outcome.recordsWritten, 3);
    // Counted from zero, so the last of three entries is 2.
    EXPECT_EQ(outcome.lastSelectedIndex, 2);
    EXPECT_FALSE(outcome.clearOneFileChoice);
    // BB3D is the well-known CRC-16/ARC check value of the text 123456789. An empty file has the
    // CRC 0 and it is written as such; an empty field would mean that no CRC was made.
    EXPECT_EQ(list(), line("HDD", "a.txt", "9B", "BB3D") + line("HDD", "B,c.bin", "1KB", crcText(crc16ArcReference(QByteArray(1025, 'x').constData(), 1025)))
                          + line("HDD", "empty", "0B", "0"));
    EXPECT_EQ(dialogs.messages(), Messages{finishedMessage()});
    ASSERT_EQ(dialogs.questions().size(), 1);
    EXPECT_EQ(dialogs.questions().at(0).kind, RecordedQuestion::SaveFile);
    EXPECT_EQ(dialogs.questions().at(0).request.defaultSuffix, QStringLiteral("CSV"));
    // The drive is asked for once, not once for each of the three files.
    EXPECT_EQ(services.driveQuestions, QStringList{folderText(files.path())});
    EXPECT_FALSE(QFile::exists(logPath()));
}

TEST_F(WriteCatalogueTest, WithoutCrcOutputTheCrcFieldIsEmpty)
{
    addFile(QStringLiteral("a.txt"), "123456789");
    dialogs.answerSaveFile(listPath());
    write(request());
    EXPECT_EQ(list(), line("HDD", "a.txt", "9B"));
}

TEST_F(WriteCatalogueTest, DriveKindsGiveTheirTextsAndAskForALabelOnlyForRemovableAndCd)
{
    addFile(QStringLiteral("a.txt"), "1");
    // The label is recorded with its outer spaces, unlike a save path, which loses them. For the
    // kinds without a prompt the text is fixed.
    const struct {
        int answer;
        QString label; ///< typed at the prompt, for 2 and 5
        QString drive;
    } cases[] = {
        {DriveUnknown, {}, QStringLiteral("不明")},
        {DriveNoRootDir, {}, QStringLiteral("エラー")},
        {DriveRemovable, QStringLiteral(" USB 01 "), QStringLiteral(" USB 01 ")},
        {DriveFixed, {}, QStringLiteral("HDD")},
        {DriveRemote, {}, QStringLiteral("NetWork")},
        {DriveCdRom, QStringLiteral("ディスク1"), QStringLiteral("ディスク1")},
        {DriveCdRom, QString(), QString()}, // a cancelled prompt gives an empty label
        {DriveRamDisk, {}, QStringLiteral("RAM")},
    };
    for (const auto &c : cases) {
        // A new script for each case, so the counts of questions and messages below belong to one
        // write-out.
        ScriptedDialogs script;
        script.answerSaveFile(listPath());
        const bool prompted = c.answer == DriveRemovable || c.answer == DriveCdRom;
        if (prompted)
            script.answerInput(c.label);
        services.drive = c.answer;
        InlineWorkRunner runner;
        WriteCatalogue(request(), script, runner, services);

        EXPECT_EQ(list(), line(c.drive, "a.txt", "1B")) << c.answer;
        // The save dialog comes first, so the label prompt is question 1.
        ASSERT_EQ(script.questions().size(), prompted ? 2 : 1) << c.answer;
        if (prompted) {
            EXPECT_EQ(script.questions().at(1).kind, RecordedQuestion::Input);
            EXPECT_EQ(script.questions().at(1).prompt, QStringLiteral("CD/DVDラベル名を入力してください"));
            EXPECT_EQ(script.questions().at(1).title, QStringLiteral("Zorvik"));
        }
        EXPECT_EQ(script.messages(), Messages{finishedMessage()}) << c.answer;
    }
}

TEST_F(WriteCatalogueTest, LabelIsAskedOnceBeforeAnyFileIsWritten)
{
    addFile(QStringLiteral("a.txt"), "1");
    addFile(QStringLiteral("b.txt"), "22");
    services.drive = DriveCdRom;
    dialogs.answerSaveFile(listPath()).answerInput(QStringLiteral("CD\"01"));
    write(request());
    // A quote in the label cannot be read back: each file is left out and counted.
    EXPECT_EQ(list(), QByteArray());
    // The label goes into each record, so both files are left out. The write-out still ends as
    // finished, with an empty list in place.
    EXPECT_EQ(dialogs.messages().constLast().text, catalogue_text::finishedMessage(2));
    // One save dialog and one label prompt for two files.
    EXPECT_EQ(dialogs.questions().size(), 2);
    EXPECT_TRUE(dialogs.allAnswersUsed());
}

TEST_F(WriteCatalogueTest, NamesWithoutExtensionLoseTheirLastFourCharacters)
{
    addFile(QStringLiteral("abcd"));
    addFile(QStringLiteral("page.html"));
    addFile(QStringLiteral("readme"));
    addFile(QStringLiteral("report.doc"));
    addFile(QStringLiteral("写真１２３.jpg"));
    dialogs.answerSaveFile(listPath());
    CatalogueRequest r = request();
    // Exactly four characters go, whatever they are: abcd leaves an empty name, page.html keeps
    // its dot and readme becomes re. The count is in characters, not bytes, as the Japanese name
    // shows: it loses .jpg and nothing else.
    r.keepExtensions = false;
    write(r);
    EXPECT_EQ(list(), line("HDD", "", "0B") + line("HDD", "page.", "0B") + line("HDD", "re", "0B")
                          + line("HDD", "report", "0B") + line("HDD", "写真１２３", "0B"));
    EXPECT_EQ(dialogs.messages(), Messages{finishedMessage()});
}

TEST_F(WriteCatalogueTest, OnlyTheExactTextNoExtensionCutsNames)
{
    addFile(QStringLiteral("report.doc"));
    // The second text ends in a space, so it is not the exact text and the extension stays. An
    // empty text keeps it too.
    for (const QString &text : {QStringLiteral("拡張子あり"), QStringLiteral("拡張子なし "), QString()}) {
        ScriptedDialogs script;
        script.answerSaveFile(listPath());
        CatalogueRequest r = request();
        r.keepExtensions = keepsExtensions(text);
        InlineWorkRunner runner;
        WriteCatalogue(r, script, runner, services);
        EXPECT_EQ(list(), line("HDD", "report.doc", "0B")) << text.toStdString();
    }
}

TEST_F(WriteCatalogueTest, AShortNameWithoutExtensionStopsTheWriteOutSilentlyKeepingTheEarlierList)
{
    addFile(QStringLiteral("aaaa.txt"));
    addFile(QStringLiteral("abc"));
    addFile(QStringLiteral("zzzz.txt"));
    writeEarlierList();
    dialogs.answerSaveFile(listPath());
    CatalogueRequest r = request();
    r.keepExtensions = false;
    // abc has three characters and cannot lose four, so the run fails at index 1. aaaa.txt comes
    // before it, yet no record counts as written, because the new list was not put in place.
    const CatalogueOutcome outcome = write(r);

    EXPECT_EQ(outcome.end, ActionEnd::Failed);
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->number, FailureNumber::InvalidArgument);
    EXPECT_EQ(outcome.recordsWritten, 0);
    EXPECT_EQ(outcome.lastSelectedIndex, 1);
    expectOnlyTheEarlierList();
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(WriteCatalogueTest, ArchiveCheckTestsExactZipEndingsByTheWholeNameAndLogsTheDamaged)
{
    // b.Zip is the mixed spelling that is not tested, and gzip has the ending without a dot. Each
    // file holds 14 bytes, hence 14B in all the records.
    for (const char *name : {"a.zip", "A.ZIP", "b.Zip", "gzip", "notes.txt"})
        addFile(QString::fromLatin1(name), "not an archive");
    services.archiveAnswer = ZipVerdict::Damaged;
    dialogs.answerSaveFile(listPath());
    CatalogueRequest r = request();
    r.archiveCheck = true;
    // Names are cut in the list alone. The test of the ending and the log still use the whole
    // name, so gzip is checked although its record has an empty name.
    r.keepExtensions = false;
    const CatalogueOutcome outcome = write(r);

    // A.ZIP comes before a.zip: names tie without case, then go by exact name.
    EXPECT_EQ(services.archiveTests, (QStringList{"A.ZIP", "a.zip", "gzip"}));
    EXPECT_EQ(outcome.damagedCount, 3);
    EXPECT_EQ(outcome.logPath, logPath());
    // Records are written as usual; the log names the whole names.
    EXPECT_EQ(list(), line("HDD", "A", "14B") + line("HDD", "a", "14B") + line("HDD", "b", "14B")
                          + line("HDD", "", "14B") + line("HDD", "notes", "14B"));
    EXPECT_EQ(readAll(logPath()), recordLine({QStringLiteral("A.ZIPが破損、又は拡張子が違います。")})
                                      + recordLine({QStringLiteral("a.zipが破損、又は拡張子が違います。")})
                                      + recordLine({QStringLiteral("gzipが破損、又は拡張子が違います。")}));
    // The damage is told first and the finish last.
    EXPECT_EQ(dialogs.messages(),
              (Messages{{QStringLiteral("3個の破損、又は拡張子が違いがあります。\r詳しくはLOG（%1）を参照してください。").arg(logPath()),
                         QStringLiteral("エラー"), MessageButtons::Ok},
                        finishedMessage()}));
}

TEST_F(WriteCatalogueTest, TwoDamagedArchivesOnTheRealCheckGiveTheLogBesideTheList)
{
    // No archiveAnswer is set in this test, which leaves the real check in charge. empty.zip below
    // is 4 + 18 = 22 bytes and passes, so two of the three archives are logged.
    addFile(QStringLiteral("broken.zip"), "PK\x03\x04 cut short");
    addFile(QStringLiteral("empty.zip"), QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    addFile(QStringLiteral("readme.txt"), "x");
    addFile(QStringLiteral("truncated.ZIP"), "PK");
    dialogs.answerSaveFile(listPath());
    CatalogueRequest r = request();
    r.archiveCheck = true;
    const CatalogueOutcome outcome = write(r);

    EXPECT_EQ(outcome.damagedCount, 2);
    EXPECT_EQ(readAll(logPath()), recordLine({QStringLiteral("broken.zipが破損、又は拡張子が違います。")})
                                      + recordLine({QStringLiteral("truncated.ZIPが破損、又は拡張子が違います。")}));
    EXPECT_EQ(dialogs.messages(),
              (Messages{{QStringLiteral("2個の破損、又は拡張子が違いがあります。\r詳しくはLOG（%1）を参照してください。").arg(logPath()),
                         QStringLiteral("エラー"), MessageButtons::Ok},
                        finishedMessage()}));
}

TEST_F(WriteCatalogueTest, AListNamedLikeItsLogKeepsItsRecordsAndGetsTheLogBesideIt)
{
    addFile(QStringLiteral("a.zip"), "not an archive");
    services.archiveAnswer = ZipVerdict::Damaged;
    // The log normally takes the name of the list with log in place of CSV. Here that would be the
    // list itself, so .log is added once more and the path becomes cd01.log.log.
    const QString list = out.file(QStringLiteral("cd01.log"));
    dialogs.answerSaveFile(list);
    CatalogueRequest r = request();
    r.archiveCheck = true;
    const CatalogueOutcome outcome = write(r);

    EXPECT_EQ(readAll(list), line("HDD", "a.zip", "14B"));
    EXPECT_EQ(outcome.logPath, list + QStringLiteral(".log"));
    EXPECT_EQ(readAll(outcome.logPath), recordLine({QStringLiteral("a.zipが破損、又は拡張子が違います。")}));
    EXPECT_EQ(dialogs.messages().size(), 2);
}

TEST_F(WriteCatalogueTest, NoDamagedArchiveWritesNoLogAndLeavesAnOlderOneAlone)
{
    addFile(QStringLiteral("a.zip"));
    // With nothing to report the log is not touched, so this older text must survive.
    out.write(QStringLiteral("cd01.log"), "older");
    services.archiveAnswer = ZipVerdict::Sound;
    dialogs.answerSaveFile(listPath());
    CatalogueRequest r = request();
    r.archiveCheck = true;
    const CatalogueOutcome outcome = write(r);
    EXPECT_TRUE(outcome.logPath.isEmpty());
    EXPECT_EQ(readAll(logPath()), QByteArray("older"));
    EXPECT_EQ(dialogs.messages(), Messages{finishedMessage()});
}

TEST_F(WriteCatalogueTest, AnEmptyFolderAsksItsQuestionsThenSaysThereIsNoFileAndCreatesNothing)
{
    services.drive = DriveCdRom;
    dialogs.answerSaveFile(listPath()).answerInput(QStringLiteral("CD"));
    CatalogueRequest r = request();
    // With no entries there is no index that could fit, hence InvalidIndex; the user is told that
    // there is no file.
    r.oneFileChosen = true;
    const CatalogueOutcome outcome = write(r);
    EXPECT_EQ(outcome.end, ActionEnd::Failed);
    EXPECT_EQ(outcome.failure->number, FailureNumber::InvalidIndex);
    EXPECT_EQ(dialogs.questions().size(), 2);
    EXPECT_EQ(dialogs.messages(), Messages{noFilesMessage()});
    EXPECT_FALSE(QFile::exists(listPath()));
}

TEST_F(WriteCatalogueTest, ACancelledSaveDialogWritesNothingAndKeepsTheChoice)
{
    addFile(QStringLiteral("a.txt"));
    // Blanks are cut from the answer, so three spaces end the same way as a cancelled dialog.
    for (const QString &answer : {QString(), QStringLiteral("   ")}) {
        ScriptedDialogs script;
        script.answerSaveFile(answer);
        CatalogueRequest r = request();
        r.oneFileChosen = true;
        InlineWorkRunner runner;
        const CatalogueOutcome outcome = WriteCatalogue(r, script, runner, services);
        EXPECT_EQ(outcome.end, ActionEnd::NothingChosen);
        // The choice stays for the next try, unlike after a write-out that went past the save
        // dialog.
        EXPECT_FALSE(outcome.clearOneFileChoice);
        EXPECT_TRUE(script.messages().isEmpty());
        EXPECT_EQ(script.questions().size(), 1);
    }
    // Both rounds share the services object: neither got as far as asking for the drive.
    EXPECT_TRUE(services.driveQuestions.isEmpty());
    EXPECT_TRUE(QDir(out.path()).isEmpty());
}

TEST_F(WriteCatalogueTest, AOneFileWriteOutWritesTheChosenFileAndUsesUpTheChoice)
{
    addFile(QStringLiteral("a.txt"), "1");
    addFile(QStringLiteral("b.txt"), "22");
    addFile(QStringLiteral("c.txt"), "333");
    dialogs.answerSaveFile(listPath());
    CatalogueRequest r = request();
    r.oneFileChosen = true;
    // An index into the entries, counted from zero: of a, b and c it picks b.txt.
    r.chosenFileIndex = 1;
    const CatalogueOutcome outcome = write(r);
    EXPECT_EQ(list(), line("HDD", "b.txt", "2B"));
    EXPECT_TRUE(outcome.clearOneFileChoice);
    EXPECT_EQ(outcome.lastSelectedIndex, 1);
    EXPECT_EQ(dialogs.messages(), Messages{finishedMessage()});
}

TEST_F(WriteCatalogueTest, AStaleChosenIndexSaysThereIsNoFileAndKeepsTheEarlierList)
{
    addFile(QStringLiteral("a.txt"));
    writeEarlierList();
    dialogs.answerSaveFile(listPath());
    CatalogueRequest r = request();
    r.oneFileChosen = true;
    // With one entry 0 is the only index that fits. The choice is used up all the same, although
    // nothing is written.
    r.chosenFileIndex = 3;
    const CatalogueOutcome outcome = write(r);
    EXPECT_EQ(outcome.end, ActionEnd::Failed);
    EXPECT_TRUE(outcome.clearOneFileChoice);
    // -1 says that no entry was reached.
    EXPECT_EQ(outcome.lastSelectedIndex, -1);
    expectOnlyTheEarlierList();
    EXPECT_EQ(dialogs.messages(), Messages{noFilesMessage()});
}

TEST_F(WriteCatalogueTest, FilesAreReadFromTheFileListsFolderAndRecordedUnderTheFolderListsPath)
{
    addFile(QStringLiteral("a.txt"), "1");
    dialogs.answerSaveFile(listPath());
    CatalogueRequest r = request();
    // Only folder changes; fileFolder still points to the real files. The size 1B shows that the
    // file was found, while the record and the drive question take the other path.
    r.folder = QStringLiteral("/shown/elsewhere");
    write(r);
    EXPECT_EQ(list(), recordLine({"HDD", "a.txt", "1B", "/shown/elsewhere", fixtureDate(), ""}));
    EXPECT_EQ(services.driveQuestions, QStringList{"/shown/elsewhere"});
}

TEST_F(WriteCatalogueTest, AFailingCrcEndsSilentlyKeepingTheEarlierListAndWritingNoLog)
{
    writeEarlierList();
    addFile(QStringLiteral("a.zip"), "x");
    addFile(QStringLiteral("b.txt"), "x");
    addFile(QStringLiteral("c.txt"), "x");
    // A file that is gone ends the whole run, where one that merely cannot be read is listed
    // without its CRC. a.zip comes first and is damaged, but as the list is not replaced, no log
    // may appear either.
    services.crcFailsFor = QStringLiteral("b.txt");
    services.crcFailsWith = FailureNumber::FileNotFound; // gone since it was listed
    services.archiveAnswer = ZipVerdict::Damaged;
    dialogs.answerSaveFile(listPath());
    CatalogueRequest r = request();
    r.crcOutput = true;
    r.archiveCheck = true;
    const CatalogueOutcome outcome = write(r);
    EXPECT_EQ(outcome.end, ActionEnd::Failed);
    EXPECT_EQ(outcome.recordsWritten, 0);
    expectOnlyTheEarlierList();
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(WriteCatalogueTest, AVanishedFileOrAnUncreatableListEndsSilently)
{
    addFile(QStringLiteral("a.txt"));
    CatalogueRequest r = request();
    // Adds a name that the folder does not hold, as if the file had gone after the listing.
    r.entries.append(QStringLiteral("gone.txt"));
    dialogs.answerSaveFile(listPath());
    EXPECT_EQ(write(r).end, ActionEnd::Failed);
    EXPECT_TRUE(outIsEmpty());

    // The folder of this path does not exist, so the list cannot be created. The check of the
    // messages below covers both runs.
    dialogs.answerSaveFile(out.file(QStringLiteral("no/such/folder/x.CSV")));
    EXPECT_EQ(write(request()).end, ActionEnd::Failed);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

/// Answers true until `stopAfter` files are done.
class StoppingProgress final : public Progress {
public:
    explicit StoppingProgress(qint64 stopAfter) : m_stopAfter(stopAfter) {}
    bool step(qint64 done, qint64 total, const QString &name) override
    {
        // Each question is kept before it is answered, so the last step is the one that stopped
        // the run. A limit of 0 stops at the first question; 1000 is more than the files of the
        // tests that use it, so there the steps are merely recorded.
        steps.append({done, total, name});
        return done < m_stopAfter;
    }
    struct Step {
        qint64 done;
        qint64 total;
        QString name;
    };
    QList<Step> steps;

private:
    qint64 m_stopAfter;
};

TEST_F(WriteCatalogueTest, StoppingKeepsTheEarlierListWholeWritesNoLogAndSaysSo)
{
    writeEarlierList();
    addFile(QStringLiteral("a.zip"), "x");
    addFile(QStringLiteral("b.txt"), "x");
    addFile(QStringLiteral("c.txt"), "x");
    services.archiveAnswer = ZipVerdict::Damaged;
    // Every CRC outlasts the progress throttle, so each one asks for sure: the
    // second file's CRC is where the stop is seen.
    services.onCrc = [](const QString &) { std::this_thread::sleep_for(std::chrono::milliseconds(40)); };
    // One file done is enough to stop: a.zip passes with done at 0 and is damaged, then b.txt asks
    // with done at 1 and gets no. The damaged archive still gives no log.
    StoppingProgress progress(1);
    InlineWorkRunner runner(progress);
    dialogs.answerSaveFile(listPath());
    CatalogueRequest r = request();
    r.crcOutput = true;
    r.archiveCheck = true;
    const CatalogueOutcome outcome = WriteCatalogue(r, dialogs, runner, services);

    EXPECT_EQ(outcome.end, ActionEnd::Cancelled);
    EXPECT_EQ(outcome.recordsWritten, 0);
    expectOnlyTheEarlierList();
    EXPECT_EQ(dialogs.messages(), (Messages{{QStringLiteral("中断しました"), QStringLiteral("終了"), MessageButtons::Ok}}));
    ASSERT_FALSE(progress.steps.isEmpty());
    EXPECT_EQ(progress.steps.last().done, 1);
    EXPECT_EQ(progress.steps.last().total, 3);
    EXPECT_EQ(progress.steps.last().name, QStringLiteral("b.txt"));
    // The stop reached the CRC that was under way, not just the loop between the files.
    EXPECT_EQ(services.crcsStopped, 1);
}

TEST_F(WriteCatalogueTest, SummingFilesAtOnceWritesTheSameListInTheSameOrder)
{
    // Sizes run from 3 to 59 * 1501 + 3 = 88562 bytes, each with its own content, so sums put to
    // the wrong file would show. The number is padded to two digits, which makes name order the
    // same as number order.
    for (int i = 0; i < 60; ++i)
        addFile(QStringLiteral("f%1.bin").arg(i, 2, 10, QLatin1Char('0')), QByteArray(i * 1501 + 3, char(i)));
    addFile(QStringLiteral("q\"uote.txt"), "x"); // left out, yet given to the look-ahead
    addFile(QStringLiteral("z.txt"), "123456789");
    // The first file is slow, so the ones after it finish before it.
    services.onCrc = [](const QString &path) {
        if (path.endsWith(QLatin1String("f00.bin")))
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
    };
    CatalogueRequest r = request();
    r.crcOutput = true;
    dialogs.answerSaveFile(listPath());
    ASSERT_EQ(write(r).end, ActionEnd::Done);
    // Kept in memory, as the second write-out replaces the file.
    const QByteArray oneAtATime = list();

    services.crcWorkerCount = 4;
    dialogs.answerSaveFile(listPath());
    const CatalogueOutcome outcome = write(r);
    EXPECT_EQ(outcome.end, ActionEnd::Done);
    // 60 numbered files and z.txt. The name with the quote may be summed but gets no record.
    EXPECT_EQ(outcome.recordsWritten, 61);
    EXPECT_EQ(list(), oneAtATime);
    EXPECT_TRUE(list().endsWith(line("HDD", "z.txt", "9B", "BB3D")));
}

TEST_F(WriteCatalogueTest, SummingFilesAtOnceEachFileIsStatedOnceAndAFileGoneBeforeItsStatEndsThereUnread)
{
    for (int i = 0; i < 40; ++i)
        addFile(QStringLiteral("f%1.bin").arg(i, 2, 10, QLatin1Char('0')), QByteArray(i * 977 + 1, char(i)));
    CatalogueRequest r = request();
    r.crcOutput = true;
    dialogs.answerSaveFile(listPath());
    ASSERT_EQ(write(r).end, ActionEnd::Done);
    const QByteArray oneAtATime = list();
    // Kept as well before it is replaced: the facts hold exact times and hashes, which the list
    // does not show.
    const QByteArray oneAtATimeFacts = readAll(factsPathFor(listPath()));
    // A few entries are stated once before the start too, for the bytes the bar goes by.
    EXPECT_EQ(services.factsRead, 2 * 40);

    // The workers read each file's stat with its sums: the same sizes, times
    // and hashes in the same order, and no file stated twice while listed.
    services.crcWorkerCount = 4;
    // Starts from zero again, so the run with workers is counted by itself. Its total must be the
    // same 40 + 40 = 80.
    services.factsRead = 0;
    dialogs.answerSaveFile(listPath());
    ASSERT_EQ(write(r).end, ActionEnd::Done);
    EXPECT_EQ(list(), oneAtATime);
    EXPECT_EQ(readAll(factsPathFor(listPath())), oneAtATimeFacts);
    EXPECT_EQ(services.factsRead, 2 * 40);

    // expectOnlyTheEarlierList allows nothing but the list, so the facts file of the runs above
    // has to go first.
    ASSERT_TRUE(QFile::remove(factsPathFor(listPath())));
    for (const int workers : {0, 4}) {
        SCOPED_TRACE(workers);
        writeEarlierList();
        services.crcWorkerCount = workers;
        // The file is still on disk and only its stat fails, as if it had gone after the listing.
        services.factsFailFor = QStringLiteral("f25.bin");
        std::mutex summedLock;
        QStringList summed;
        services.onCrc = [&](const QString &path) {
            // With 4 workers the hook may run on several threads at once, and a QStringList cannot
            // take unguarded appends from them.
            const std::lock_guard lock(summedLock);
            summed.append(QFileInfo(path).fileName());
        };
        dialogs.answerSaveFile(listPath());
        const CatalogueOutcome failed = write(r);
        // The hook refers to summed and its lock, which end with this round, so it must not
        // outlive them.
        services.onCrc = nullptr;
        EXPECT_EQ(failed.end, ActionEnd::Failed);
        // Index 25 is f25.bin, with workers as without.
        EXPECT_EQ(failed.lastSelectedIndex, 25);
        expectOnlyTheEarlierList();
        EXPECT_FALSE(summed.contains(QStringLiteral("f25.bin"))); // a file gone is not read
    }
}

TEST_F(WriteCatalogueTest, SummingFilesAtOnceAFailingFileOrAStopEndsAsOneAtATime)
{
    writeEarlierList();
    for (int i = 0; i < 20; ++i)
        addFile(QStringLiteral("f%1.bin").arg(i, 2, 10, QLatin1Char('0')), "x");
    services.crcWorkerCount = 4;
    // By the time f12.bin fails, workers may have summed files after it. The outcome must still
    // stop at index 12, so results have to be taken in the order of the list and not as they come
    // in.
    services.crcFailsFor = QStringLiteral("f12.bin");
    services.crcFailsWith = FailureNumber::FileNotFound;
    CatalogueRequest r = request();
    r.crcOutput = true;
    dialogs.answerSaveFile(listPath());
    const CatalogueOutcome failed = write(r);
    EXPECT_EQ(failed.end, ActionEnd::Failed);
    EXPECT_EQ(failed.lastSelectedIndex, 12); // the failing file, not one summed after it
    expectOnlyTheEarlierList();
    EXPECT_TRUE(dialogs.messages().isEmpty());

    // From here on no file fails. The second half is about the stop, with the 40 ms making each
    // CRC last long enough to ask.
    services.crcFailsFor.clear();
    services.onCrc = [](const QString &) { std::this_thread::sleep_for(std::chrono::milliseconds(40)); };
    StoppingProgress progress(1);
    InlineWorkRunner runner(progress);
    dialogs.answerSaveFile(listPath());
    const CatalogueOutcome stopped = WriteCatalogue(r, dialogs, runner, services);
    EXPECT_EQ(stopped.end, ActionEnd::Cancelled);
    expectOnlyTheEarlierList();
    EXPECT_EQ(dialogs.messages(), (Messages{{QStringLiteral("中断しました"), QStringLiteral("終了"), MessageButtons::Ok}}));
    EXPECT_LT(progress.steps.last().done, 20); // files summed ahead may finish first, not the rest
}

TEST_F(WriteCatalogueTest, ProgressKnowsTheCountFromTheStartOfAListing)
{
    addFile(QStringLiteral("a.txt"));
    addFile(QStringLiteral("b.txt"));
    StoppingProgress progress(1000);
    InlineWorkRunner runner(progress);
    dialogs.answerSaveFile(listPath());
    WriteCatalogue(request(), dialogs, runner, services);
    // Without CRC or archive check the loop reports only now and then; the count is there at once.
    ASSERT_FALSE(progress.steps.isEmpty());
    // The first report comes before a file is done and already has the total, which the entries of
    // the request give.
    EXPECT_EQ(progress.steps.first().done, 0);
    EXPECT_EQ(progress.steps.first().total, 2);
    EXPECT_EQ(progress.steps.first().name, QStringLiteral("a.txt"));
}

TEST_F(WriteCatalogueTest, ALargeFileMovesTheBarByItsBytesWhileItIsRead)
{
    constexpr qint64 large = 3 << 20; // a dozen blocks of the CRC's reads
    addFile(QStringLiteral("a.txt"), "123456789");
    addFile(QStringLiteral("b.bin"), QByteArray(large, 'b'));
    CatalogueRequest r = request();
    r.crcOutput = true;
    // Summed on the loop's thread: a file read by a worker reports through
    // the look-ahead, whose own test reads slowly on purpose.
    BytesSeen progress;
    InlineWorkRunner runner(progress);
    dialogs.answerSaveFile(listPath());
    ASSERT_EQ(WriteCatalogue(r, dialogs, runner, services).end, ActionEnd::Done);
    EXPECT_TRUE(progress.sawPartWay());
    // 3145728 + 9 = 3145737 bytes. The last report has both numbers equal, so the bar ends full.
    EXPECT_EQ(progress.seen.back().bytesDone, large + 9);
    EXPECT_EQ(progress.seen.back().bytesTotal, large + 9);
}

TEST_F(WriteCatalogueTest, AStopInsideAnArchiveTestEndsAsStopped)
{
    addFile(QStringLiteral("a.txt"), "x");
    addFile(QStringLiteral("b.zip"), "x");
    addFile(QStringLiteral("c.txt"), "x");
    // A test that was broken off comes back as neither sound nor damaged but as cancelled. That is
    // no failure, so the outcome must not carry one.
    services.archiveAnswer = Outcome<ZipVerdict>::cancelled();
    dialogs.answerSaveFile(listPath());
    CatalogueRequest r = request();
    r.archiveCheck = true;
    const CatalogueOutcome outcome = write(r);

    EXPECT_EQ(outcome.end, ActionEnd::Cancelled);
    EXPECT_FALSE(outcome.failure.has_value());
    // Index 1 is b.zip, the file whose test was stopped; c.txt was not reached.
    EXPECT_EQ(outcome.lastSelectedIndex, 1);
    EXPECT_FALSE(QFile::exists(listPath())); // no part list
    EXPECT_FALSE(QFile::exists(logPath()));
    EXPECT_EQ(dialogs.messages(), (Messages{{QStringLiteral("中断しました"), QStringLiteral("終了"), MessageButtons::Ok}}));
}

TEST_F(WriteCatalogueTest, StoppingAtOnceCreatesNoList)
{
    addFile(QStringLiteral("a.txt"), "x");
    // With a limit of 0 the very first question gets no, before a file is done.
    StoppingProgress progress(0);
    InlineWorkRunner runner(progress);
    dialogs.answerSaveFile(listPath());
    CatalogueRequest r = request();
    r.crcOutput = true;
    EXPECT_EQ(WriteCatalogue(r, dialogs, runner, services).end, ActionEnd::Cancelled);
    EXPECT_TRUE(outIsEmpty());
    EXPECT_EQ(dialogs.messages().size(), 1);
}

TEST_F(WriteCatalogueTest, AFullDiskKeepsTheEarlierListWholeAndEndsAsBefore)
{
    // Past the write buffer, so the limit is met while records are written
    // as well as by the last flush at the end.
    for (const int count : {3, 6000}) {
        SCOPED_TRACE(count);
        TempFolder many;
        // Names of 4 + 150 characters make each record longer than 154 bytes, so 6000 files give a
        // list of more than 924000 bytes, while 3 files give one of a few hundred and meet the
        // limit at the last flush.
        for (int i = 0; i < count; ++i)
            many.write(QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')) + QString(150, QLatin1Char('f')), "x");
        writeEarlierList();
        dialogs.answerSaveFile(listPath());
        Result<CatalogueRequest> r = requestForFolder(many.path());
        ASSERT_TRUE(r.ok());
        CatalogueOutcome outcome;
        {
            // The limit is the size of the earlier list, which was written before it applies. It
            // ends with these braces, so the checks that follow run without it.
            FileSizeLimit limit(quint64(earlierList.size()));
            outcome = write(*r);
        }
        EXPECT_EQ(outcome.end, ActionEnd::Failed);
        ASSERT_TRUE(outcome.failure);
        // The reason has to name the path that was chosen for the list, so that it means something
        // to the user.
        EXPECT_TRUE(outcome.failure->reason.startsWith(QStringLiteral("write ") + listPath()))
            << outcome.failure->reason.toStdString();
        expectOnlyTheEarlierList();
        EXPECT_TRUE(dialogs.messages().isEmpty());
    }
}

TEST_F(WriteCatalogueTest, NamesAListCannotHoldAreLeftOutAndCountedTheRestReadBack)
{
    // A comma, a line break or a tab inside a name can be written and read back; the quote in the
    // name added below cannot. The names stand in the order in which the list has them.
    const QStringList kept{QStringLiteral("a,b.txt"), QStringLiteral("cr\rlf\n.txt"), QStringLiteral("plain.txt"),
                           QStringLiteral("tab\t.txt")};
    for (const QString &name : kept)
        addFile(name, "x");
    addFile(QStringLiteral("q\"uote.txt"), "x");
    // These bytes are not valid UTF-8, so a QString cannot hold the name unchanged. The request
    // keeps it apart in unnamableEntries, as raw bytes.
    ASSERT_TRUE(createRawName(files.path(), "bad\xFF\xFE.txt"));
    dialogs.answerSaveFile(listPath());
    const CatalogueRequest r = request();
    ASSERT_EQ(r.unnamableEntries, QList<QByteArray>{"bad\xFF\xFE.txt"});
    const CatalogueOutcome outcome = write(r);

    EXPECT_EQ(outcome.end, ActionEnd::Done);
    EXPECT_EQ(outcome.recordsWritten, 4);
    // The paths left out are compared as raw bytes, since turning them into text would lose the
    // bad name.
    const QByteArray folder = QFile::encodeName(files.path());
    // The name with the quote is one of the entries and comes first; the raw name follows after
    // them.
    EXPECT_EQ(outcome.leftOutPaths, (QList<QByteArray>{folder + "/q\"uote.txt", folder + "/bad\xFF\xFE.txt"}));
    // The reader has to return the same names, line breaks included, with folder and date still in
    // their own fields.
    const std::vector<ListRecord> records = readListRecords(listPath());
    ASSERT_EQ(records.size(), 4u);
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].FileName, kept.at(qsizetype(i)));
        EXPECT_EQ(records[i].Folder, folderText(files.path()));
        EXPECT_EQ(records[i].DateText, fixtureDate());
    }
    EXPECT_EQ(dialogs.messages(),
              (Messages{{QStringLiteral("書き込み終了\r名前をリストに書けないファイル2個は除きました。"),
                         common_text::endTitle(), MessageButtons::Ok}}));
    // The names left out stay behind the message's details button, one a line.
    EXPECT_EQ(dialogs.details(0), QFile::decodeName(folder + "/q\"uote.txt") + QLatin1Char('\n')
                                      + QFile::decodeName(folder + "/bad\xFF\xFE.txt"));
}

TEST_F(WriteCatalogueTest, AFolderWithAQuoteIsNeverWrittenAsAFolderText)
{
    TempFolder parent;
    // Each record carries the folder text, so a quote there rules out both files although their
    // own names are plain. The run still ends as done and leaves an empty list.
    const QString quoted = parent.file(QStringLiteral("fq\"x"));
    parent.write(QStringLiteral("fq\"x/a.txt"), "x");
    parent.write(QStringLiteral("fq\"x/b.txt"), "x");
    dialogs.answerSaveFile(listPath());
    Result<CatalogueRequest> r = requestForFolder(quoted);
    ASSERT_TRUE(r.ok());
    const CatalogueOutcome outcome = write(*r);
    EXPECT_EQ(outcome.end, ActionEnd::Done);
    EXPECT_EQ(outcome.recordsWritten, 0);
    EXPECT_EQ(outcome.leftOutPaths.size(), 2);
    EXPECT_EQ(list(), QByteArray());
    EXPECT_EQ(dialogs.messages().last().text,
              QStringLiteral("書き込み終了\r名前をリストに書けないファイル2個は除きました。"));

    // One chosen file is the only one the write-out speaks of.
    addFile(QStringLiteral("ok.txt"));
    // A full write-out would leave this name out and count it. With one file chosen it is not
    // mentioned.
    ASSERT_TRUE(createRawName(files.path(), "bad\xFF"));
    CatalogueRequest one = request();
    one.oneFileChosen = true;
    one.chosenFileIndex = 0;
    dialogs.answerSaveFile(listPath());
    EXPECT_TRUE(write(one).leftOutPaths.isEmpty());
    // dialogs still holds the message of the first run, hence the look at the last one.
    EXPECT_EQ(dialogs.messages().last(), finishedMessage());
    EXPECT_EQ(list(), line("HDD", "ok.txt", "0B"));
}


TEST_F(WriteCatalogueTest, AFileThatCannotBeReadIsListedWithoutItsCrcAndNamedAtTheEnd)
{
    addFile(QStringLiteral("a.txt"), "123456789");
    addFile(QStringLiteral("b.txt"), "x");
    addFile(QStringLiteral("c.txt"), "123456789");
    const QString unreadable = joinPath(folderText(files.path()), QStringLiteral("b.txt"));
    // Both failures are tried on the thread of the loop and with 4 workers, since a failure met by
    // a worker has to travel through the look-ahead before the loop sees it.
    const struct {
        FailureNumber number; ///< Other: no permission; DeviceUnavailable: a read error of the disc
        int workers;
    } cases[] = {{FailureNumber::Other, 0}, {FailureNumber::Other, 4}, {FailureNumber::DeviceUnavailable, 0},
                 {FailureNumber::DeviceUnavailable, 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "failure " << int(c.number) << ", workers " << c.workers);
        // These failures concern one file, so the run goes on. FileNotFound or OutOfMemory at the
        // same place would end it.
        services.crcFailsFor = QStringLiteral("b.txt");
        services.crcFailsWith = c.number;
        services.crcWorkerCount = c.workers;
        ScriptedDialogs script;
        script.answerSaveFile(listPath());
        CatalogueRequest r = request();
        r.crcOutput = true;
        InlineWorkRunner runner;
        const CatalogueOutcome outcome = WriteCatalogue(r, script, runner, services);

        EXPECT_EQ(outcome.end, ActionEnd::Done);
        // b.txt counts as written: its record lacks nothing but the CRC.
        EXPECT_EQ(outcome.recordsWritten, 3);
        // No CRC for b.txt, not even the one of the file before it.
        EXPECT_EQ(list(), line("HDD", "a.txt", "9B", "BB3D") + line("HDD", "b.txt", "1B")
                              + line("HDD", "c.txt", "9B", "BB3D"));
        ASSERT_EQ(outcome.unreadableFiles.size(), 1);
        EXPECT_EQ(outcome.unreadableFiles.at(0).path, unreadable);
        EXPECT_EQ(outcome.unreadableFiles.at(0).reason, unreadable + QStringLiteral(": cannot read"));
        // One message holds the finish, the count and then the path, each after a carriage return.
        EXPECT_EQ(script.messages(),
                  (Messages{{QStringLiteral("書き込み終了\r読み込めないファイル1個は中身を読まずに書きました。\r") + unreadable,
                             common_text::endTitle(), MessageButtons::Ok}}));
    }
}

TEST_F(WriteCatalogueTest, AFileLockedAwayIsListedUnreadAndAnUnreadableArchiveIsLoggedApartFromTheDamaged)
{
    // Root passes the permission checks, so the locked files would be read after all and the
    // expectations below could not hold.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    addFile(QStringLiteral("bad.zip"), "no archive");
    addFile(QStringLiteral("locked.txt"), "x");
    addFile(QStringLiteral("locked.zip"), "no archive");
    // Mode 0 bars the content, while size and date can still be had without opening the file. That
    // is why the records below are complete but for the CRC.
    for (const char *name : {"locked.txt", "locked.zip"})
        ASSERT_EQ(::chmod(QFile::encodeName(files.file(QString::fromLatin1(name))).constData(), 0), 0);
    const QString folder = folderText(files.path());
    const QString lockedText = joinPath(folder, QStringLiteral("locked.txt"));
    const QString lockedZip = joinPath(folder, QStringLiteral("locked.zip"));
    // Taken from the system, as the wording depends on platform and locale.
    const QString denied = QString::fromLocal8Bit(std::strerror(EACCES));

    // locked.txt is opened for its CRC alone. Without CRC output it is not read and so not named,
    // while locked.zip is still opened by the archive check.
    for (const bool crc : {true, false}) {
        SCOPED_TRACE(crc ? "with CRC" : "archive check alone");
        ScriptedDialogs script;
        script.answerSaveFile(listPath());
        CatalogueRequest r = request();
        r.crcOutput = crc;
        r.archiveCheck = true;
        InlineWorkRunner runner;
        const CatalogueOutcome outcome = WriteCatalogue(r, script, runner, services);

        EXPECT_EQ(outcome.end, ActionEnd::Done);
        EXPECT_EQ(list(), line("HDD", "bad.zip", "10B", crc ? crcText(crc16Arc("no archive", 10)) : QString())
                              + line("HDD", "locked.txt", "1B") + line("HDD", "locked.zip", "10B"));
        // An archive that cannot be read is not called damaged: the two have separate counts and
        // different lines in the log.
        EXPECT_EQ(outcome.damagedCount, 1);
        EXPECT_EQ(outcome.unreadableArchiveCount, 1);
        EXPECT_EQ(readAll(logPath()), recordLine({QStringLiteral("bad.zipが破損、又は拡張子が違います。")})
                                          + recordLine({QStringLiteral("locked.zipが読み込めません。")}));
        QStringList named;
        for (const UnreadableFile &file : outcome.unreadableFiles) {
            named.append(file.path);
            EXPECT_EQ(file.reason, file.path + QStringLiteral(": ") + denied);
        }
        // With CRC output on, both the CRC and the archive check need locked.zip, yet it is named
        // once.
        const QStringList expected = crc ? QStringList{lockedText, lockedZip} : QStringList{lockedZip};
        EXPECT_EQ(named, expected);
        EXPECT_EQ(script.messages(),
                  (Messages{{QStringLiteral("1個の破損、又は拡張子が違いがあります。\r読み込めないZIPが1個あります。\r"
                                            "詳しくはLOG（%1）を参照してください。")
                                 .arg(logPath()),
                             common_text::errorTitle(), MessageButtons::Ok},
                            {QStringLiteral("書き込み終了\r読み込めないファイル%1個は中身を読まずに書きました。\r")
                                 .arg(expected.size())
                                 + expected.join(QLatin1Char('\r')),
                             common_text::endTitle(), MessageButtons::Ok}}));
    }
}

TEST_F(WriteCatalogueTest, ALogThatCannotBeCreatedKeepsTheEarlierListAndSaysWhy)
{
    writeEarlierList();
    addFile(QStringLiteral("a.zip"), "x");
    services.archiveAnswer = ZipVerdict::Damaged;
    // A folder under the name of the log makes opening the log fail with EISDIR, for root as well
    // as for an ordinary user.
    ASSERT_TRUE(QDir(out.path()).mkdir(QStringLiteral("cd01.log")));
    dialogs.answerSaveFile(listPath());
    CatalogueRequest r = request();
    r.archiveCheck = true;
    const CatalogueOutcome outcome = write(r);

    EXPECT_EQ(outcome.end, ActionEnd::Failed);
    // The log is opened before the list is replaced. The other way round, a new list would be in
    // place with no log of its damaged archive.
    EXPECT_EQ(outcome.recordsWritten, 0);
    EXPECT_TRUE(outcome.logPath.isEmpty());
    ASSERT_TRUE(outcome.failure);
    const QString reason = QStringLiteral("open ") + logPath() + QStringLiteral(": ")
                           + QString::fromLocal8Bit(std::strerror(EISDIR));
    EXPECT_EQ(outcome.failure->reason, reason);
    // Set because the reason has been shown in a message, unlike the failures above that end
    // silently.
    EXPECT_TRUE(outcome.failureShown);
    EXPECT_EQ(list(), earlierList);
    // The folder that stood in the way stays as well, and nothing has been put into it.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"cd01.CSV", "cd01.log"}));
    EXPECT_TRUE(QDir(logPath()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_EQ(dialogs.messages(), (Messages{{QStringLiteral("LOGを書き込めないため、リストを書き換えませんでした。\r") + reason,
                                             common_text::errorTitle(), MessageButtons::Ok}}));
}

TEST_F(WriteCatalogueTest, ALogThatFailsOnceTheListIsInPlaceIsToldAsSuchAndTheListStays)
{
    // A list record shorter than the log line, so that a file size limit
    // between the two lets the list through and stops the log.
    addFile(QStringLiteral("a.zip"), "not an archive");
    writeEarlierList();
    out.write(QStringLiteral("cd01.log"), "older");
    services.archiveAnswer = ZipVerdict::Damaged;
    // What can be short is made short: the label is empty, the folder text is empty and the name
    // is cut to "a".
    services.drive = DriveCdRom;
    dialogs.answerSaveFile(listPath()).answerInput(QString());
    CatalogueRequest r = request();
    r.folder = QString();
    r.archiveCheck = true;
    r.keepExtensions = false;
    const QByteArray record = recordLine({"", "a", "14B", "", fixtureDate(), ""});
    // Guards the premise: were the record not shorter than the log line, no limit could let the
    // list through and stop the log.
    ASSERT_LT(record.size(), recordLine({QStringLiteral("a.zipが破損、又は拡張子が違います。")}).size());
    CatalogueOutcome outcome;
    {
        // The limit is exactly the length of the one record, so the list fits to its last byte.
        // The earlier list and the older log were written before it applies.
        FileSizeLimit limit(quint64(record.size()));
        outcome = write(r);
    }

    // The list is in place by now, so a failed log no longer fails the run. It is reported through
    // logFailure, and logPath stays empty because no new log exists.
    EXPECT_EQ(outcome.end, ActionEnd::Done);
    EXPECT_EQ(outcome.recordsWritten, 1);
    EXPECT_EQ(list(), record);
    EXPECT_TRUE(outcome.logPath.isEmpty());
    ASSERT_TRUE(outcome.logFailure);
    EXPECT_TRUE(outcome.logFailure->reason.startsWith(QStringLiteral("write ") + logPath()))
        << outcome.logFailure->reason.toStdString();
    // The older log keeps its text, so a log that fails half way must not have been written
    // straight over it.
    EXPECT_EQ(readAll(logPath()), QByteArray("older"));
    EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"cd01.CSV", "cd01.log"}));
    // The facts file does not fit under the limit either: it is told, and none is left.
    ASSERT_TRUE(outcome.factsFailure);
    // The order is facts, log, finish. The finish is still told, because the list itself is
    // written.
    EXPECT_EQ(dialogs.messages(),
              (Messages{{catalogue_text::factsNotWritten() + QLatin1Char('\r') + outcome.factsFailure->reason,
                         common_text::errorTitle(), MessageButtons::Ok},
                        {QStringLiteral("1個の破損、又は拡張子が違いがあります。\r"
                                        "LOGは書き込めませんでした（リストは書き込みました）。\r")
                             + outcome.logFailure->reason,
                         common_text::errorTitle(), MessageButtons::Ok},
                        finishedMessage()}));
}

TEST_F(WriteCatalogueTest, ANewListNamedLikeItsLogGetsTheLogBesideIt)
{
    // The log is made before the list is in place: the names must not meet all the same.
    addFile(QStringLiteral("a.zip"), "not an archive");
    services.archiveAnswer = ZipVerdict::Damaged;
    const QString list = out.file(QStringLiteral("new.log"));
    dialogs.answerSaveFile(list);
    CatalogueRequest r = request();
    r.archiveCheck = true;
    const CatalogueOutcome outcome = write(r);
    EXPECT_EQ(readAll(list), line("HDD", "a.zip", "14B"));
    EXPECT_EQ(outcome.logPath, list + QStringLiteral(".log"));
    EXPECT_EQ(readAll(outcome.logPath), recordLine({QStringLiteral("a.zipが破損、又は拡張子が違います。")}));
}

// ---------------------------------------------------------------- the facts file beside the list

TEST_F(WriteCatalogueTest, TheFactsOfEveryRecordAreWrittenBesideTheListWithTheHashFromTheSameRead)
{
    const QByteArray big(3 << 20, 'q'); // several blocks of one read
    addFile(QStringLiteral("a.txt"), "123456789");
    addFile(QStringLiteral("big.bin"), big);
    addFile(QStringLiteral("q\"uote.txt"), "left out"); // a name no list holds: no facts either
    addFile(QStringLiteral("unread.txt"), "locked");
    // This file cannot be read, so with CRC output its record gets a size and a time but no hash.
    services.crcFailsFor = QStringLiteral("unread.txt");
    for (const bool crc : {true, false}) {
        SCOPED_TRACE(crc ? "with CRC" : "without CRC");
        dialogs.answerSaveFile(listPath());
        CatalogueRequest r = request();
        r.crcOutput = crc;
        r.keepExtensions = true;
        r.pattern = QStringLiteral("*.*");
        ASSERT_EQ(write(r).end, ActionEnd::Done);
        // 3 is the number of records in the list: the name with the quote has none, so the facts
        // must not count it either.
        const LoadedFacts loaded = loadFactsBeside(listPath(), 3);
        ASSERT_TRUE(loaded.matching()) << loaded.message.toStdString();
        EXPECT_EQ(loaded.table->options.folder, r.folder);
        EXPECT_EQ(loaded.table->options.fileFolder, r.fileFolder);
        EXPECT_EQ(loaded.table->options.crc, crc);
        EXPECT_EQ(loaded.table->options.driveText, QStringLiteral("HDD"));
        EXPECT_FALSE(loaded.table->options.recursive);
        // The facts keep times in nanoseconds and fixtureTime is in seconds; the LL factor keeps
        // the product in 64 bits.
        const std::int64_t ns = fixtureTime * 1000000000LL;
        // The hash comes from the read that is made for the CRC. Without CRC output that read does
        // not take place, so each hash is expected to be empty.
        const auto hashOf = [crc](const QByteArray &bytes) {
            return crc ? std::optional(contentHashOf(bytes.constData(), std::size_t(bytes.size()))) : std::nullopt;
        };
        // Facts stand in the order of the list. unread.txt has 6 bytes, and its hash is empty in
        // both rounds although its size is known.
        EXPECT_EQ(loaded.table->records,
                  (std::vector<RecordFacts>{{9, ns, hashOf("123456789")},
                                            {std::int64_t(big.size()), ns, hashOf(big)},
                                            {6, ns, std::nullopt}}));
    }
}

TEST_F(WriteCatalogueTest, AStopOrAFailureLeavesTheEarlierListAndItsFactsWhole)
{
    addFile(QStringLiteral("a.txt"), "x");
    addFile(QStringLiteral("b.txt"), "y");
    // A complete write-out comes first, to have a list and facts that belong together.
    dialogs.answerSaveFile(listPath());
    CatalogueRequest r = request();
    r.crcOutput = true;
    ASSERT_EQ(write(r).end, ActionEnd::Done);
    const QByteArray firstList = list();
    const QByteArray earlierFacts = readAll(factsPathFor(listPath()));

    // A third file makes the next list differ from the first, so a replaced list would show.
    addFile(QStringLiteral("c.txt"), "z");
    services.onCrc = [](const QString &) { std::this_thread::sleep_for(std::chrono::milliseconds(40)); };
    StoppingProgress progress(1);
    InlineWorkRunner runner(progress);
    dialogs.answerSaveFile(listPath());
    CatalogueRequest three = request();
    three.crcOutput = true;
    EXPECT_EQ(WriteCatalogue(three, dialogs, runner, services).end, ActionEnd::Cancelled);
    services.onCrc = nullptr;
    services.crcFailsFor = QStringLiteral("b.txt");
    // Lack of memory ends the run. A file that merely cannot be read would be listed without its
    // CRC, and the list would be replaced.
    services.crcFailsWith = FailureNumber::OutOfMemory;
    dialogs.answerSaveFile(listPath());
    // r was made before c.txt was added, so it covers a.txt and b.txt and fails at the second.
    EXPECT_EQ(write(r).end, ActionEnd::Failed);

    EXPECT_EQ(list(), firstList);
    EXPECT_EQ(readAll(factsPathFor(listPath())), earlierFacts);
    // The pair survived together: the facts still belong to the list and hold its 2 records.
    EXPECT_TRUE(loadFactsBeside(listPath(), 2).matching());
}

// ---------------------------------------------------------------- with sub-folders

class SubfolderWriteTest : public WriteCatalogueTest {
protected:
    /// A tree with nested, hidden, linked and (for an ordinary user) unreadable folders.
    void SetUp() override
    {
        // A name that ends in a slash makes an empty folder. Each of the 11 files holds 2 bytes,
        // which lineIn writes as 2B. The two in dot folders are not to be listed, so 9 remain.
        for (const char *name : {"top.txt", "B.txt", "b/inner.txt", "b/c/deep.txt", "b/c/Deeper.TXT", "A/first.txt",
                                 "A/z.doc", ".hidden/secret.txt", "b/.dot/x.txt", "empty/", "locked/l.txt",
                                 "only/sub/leaf.txt"}) {
            const QString n = QString::fromLatin1(name);
            if (n.endsWith(QLatin1Char('/')))
                ASSERT_TRUE(QDir().mkpath(files.file(n)));
            else
                addFile(n, "xy");
        }
        // A loop back to the top and a link to a folder beside it: neither is walked.
        ASSERT_TRUE(QFile::link(QStringLiteral("../.."), files.file(QStringLiteral("b/c/loop"))));
        // This link is absolute and the one above is relative. Following it would list the files
        // of A a second time.
        ASSERT_TRUE(QFile::link(files.file(QStringLiteral("A")), files.file(QStringLiteral("alias"))));
    }
    // Gives the folder its rights back so that the temporary tree can be removed. It also runs
    // after tests that did not lock the folder.
    void TearDown() override { ::chmod(QFile::encodeName(files.file(QStringLiteral("locked"))).constData(), 0700); }

    bool lockFolder() const
    {
        return ::chmod(QFile::encodeName(files.file(QStringLiteral("locked"))).constData(), 0) == 0;
    }

    CatalogueRequest walking() const
    {
        CatalogueRequest r = request();
        // The rest is a plain request, whose entries still give the files at the top.
        r.includeSubfolders = true;
        return r;
    }

    /// The record of a file in a folder below the catalogued one.
    QByteArray lineIn(const QString &folder, const QString &name) const
    {
        // An empty folder name means the top and gives the base without a slash after it.
        const QString base = folderText(files.path());
        return recordLine({"HDD", name, "2B", folder.isEmpty() ? base : base + '/' + folder, fixtureDate(), ""});
    }
};

TEST_F(SubfolderWriteTest, OwnFilesFirstThenEachSubFolderByNameDepthFirstEachUnderItsOwnFolder)
{
    dialogs.answerSaveFile(listPath());
    const CatalogueOutcome outcome = write(walking());

    EXPECT_EQ(outcome.end, ActionEnd::Done);
    EXPECT_EQ(outcome.recordsWritten, 9);
    // deep.txt stands before Deeper.TXT because case is ignored and the dot sorts before the e;
    // with case, the capital D would come first. The folder named only has no file of its own but
    // is still entered.
    EXPECT_EQ(list(), lineIn({}, "B.txt") + lineIn({}, "top.txt") + lineIn("A", "first.txt") + lineIn("A", "z.doc")
                          + lineIn("b", "inner.txt") + lineIn("b/c", "deep.txt") + lineIn("b/c", "Deeper.TXT")
                          + lineIn("locked", "l.txt") + lineIn("only/sub", "leaf.txt"));
    EXPECT_EQ(dialogs.messages(), Messages{finishedMessage()});
    EXPECT_TRUE(outcome.unreadableFolders.isEmpty());
}

TEST_F(SubfolderWriteTest, TheFileListsPatternHoldsBelowAndAnEmptyTopStillWalks)
{
    dialogs.answerSaveFile(listPath());
    CatalogueRequest r = walking();
    // The pattern is matched without case, so names in .txt pass as well and z.doc drops out.
    r.pattern = QStringLiteral("*.TXT");
    // Files at the top come from the entries and not from the walk, so B.txt and top.txt are
    // missing below although they fit the pattern.
    r.entries = NameList(); // the file list shows nothing at the top
    write(r);
    EXPECT_EQ(list(), lineIn("A", "first.txt") + lineIn("b", "inner.txt") + lineIn("b/c", "deep.txt")
                          + lineIn("b/c", "Deeper.TXT") + lineIn("locked", "l.txt") + lineIn("only/sub", "leaf.txt"));

    // Nowhere a file: as for an empty folder, no list at all.
    TempFolder bare;
    // Folders inside folders, but no file in them.
    ASSERT_TRUE(QDir().mkpath(bare.file(QStringLiteral("x/y"))));
    Result<CatalogueRequest> none = requestForFolder(bare.path());
    ASSERT_TRUE(none.ok());
    none.value().includeSubfolders = true;
    // Forgets the first run, so that the messages of the second can be compared whole.
    dialogs.clearRecords();
    dialogs.answerSaveFile(out.file(QStringLiteral("none.CSV")));
    EXPECT_EQ(write(*none).end, ActionEnd::Failed);
    EXPECT_EQ(dialogs.messages(), Messages{noFilesMessage()});
    EXPECT_FALSE(QFile::exists(out.file(QStringLiteral("none.CSV"))));
}

TEST_F(SubfolderWriteTest, TheOneFileChoiceStillWritesThatFileAlone)
{
    dialogs.answerSaveFile(listPath());
    CatalogueRequest r = walking();
    r.oneFileChosen = true;
    // The top shows B.txt and top.txt, so index 1 is top.txt. The walk is on but must add nothing
    // to it.
    r.chosenFileIndex = 1;
    const CatalogueOutcome outcome = write(r);
    EXPECT_EQ(outcome.recordsWritten, 1);
    EXPECT_TRUE(outcome.clearOneFileChoice);
    EXPECT_EQ(list(), lineIn({}, "top.txt"));
}

TEST_F(SubfolderWriteTest, AnUnreadableFolderIsCountedAndNamedAndTheRestIsWritten)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    ASSERT_TRUE(lockFolder());
    dialogs.answerSaveFile(listPath());
    const CatalogueOutcome outcome = write(walking());

    EXPECT_EQ(outcome.end, ActionEnd::Done);
    // 9 less the one file in locked. An unreadable folder does not make the run fail.
    EXPECT_EQ(outcome.recordsWritten, 8);
    const QString locked = folderText(files.file(QStringLiteral("locked")));
    EXPECT_EQ(outcome.unreadableFolders, QStringList{locked});
    EXPECT_EQ(dialogs.messages(),
              (Messages{{QStringLiteral("書き込み終了\r読み込めないフォルダ1個は除きました。\r") + locked,
                         common_text::endTitle(), MessageButtons::Ok}}));
    EXPECT_FALSE(list().contains("l.txt"));
    EXPECT_TRUE(list().contains("leaf.txt"));
}

TEST_F(SubfolderWriteTest, ProgressCountsFilesAndBytesWithoutATotal)
{
    StoppingProgress progress(1000);
    InlineWorkRunner runner(progress);
    dialogs.answerSaveFile(listPath());
    CatalogueRequest r = walking();
    r.crcOutput = true; // every file reported
    WriteCatalogue(r, dialogs, runner, services);
    ASSERT_GE(progress.steps.size(), 3);
    // -1 stands for an unknown total, since a walk finds its files as it goes.
    EXPECT_EQ(progress.steps.first().total, -1);
    EXPECT_EQ(progress.steps.last().done, 9);
    EXPECT_EQ(progress.steps.last().total, 9); // known once the walk is over
    // The step before the last still belongs to the walk. Its text begins with the bytes so far:
    // the files have 2 bytes each, so 8 files done would give 16.
    const StoppingProgress::Step &later = progress.steps.at(progress.steps.size() - 2);
    EXPECT_EQ(later.total, -1);
    EXPECT_TRUE(later.name.startsWith(catalogue_text::foundSoFar(later.done * 2, {}))) << later.name.toStdString();
}

TEST(FinishedMessage, NamesTheFirstTenUnreadableFoldersAndCountsTheRest)
{
    QStringList folders;
    // Makes /d1 to /d12, two more than the message names.
    for (int i = 1; i <= 12; ++i)
        folders.append(QStringLiteral("/d%1").arg(i));
    // The first argument counts the files left out by name, apart from the folders.
    const QString text = catalogue_text::finishedMessage(1, folders);
    EXPECT_TRUE(text.startsWith(QStringLiteral("書き込み終了\r名前をリストに書けないファイル1個は除きました。\r"
                                               "読み込めないフォルダ12個は除きました。\r/d1\r/d2\r")));
    // 12 - 10 = 2 folders are left for the closing count.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r/d10\rほか2個")));
    EXPECT_FALSE(text.contains(QStringLiteral("/d11")));
}

} // namespace
} // namespace zorvik::test
