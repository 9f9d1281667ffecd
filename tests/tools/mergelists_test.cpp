/*
 * Runs MergeLists on folders of real lists, with the folder dialog answered from a script, and
 * compares the outcome, the messages and the files left behind. The table covers which lists are
 * taken, in what order, and which contents stop the merge; the single tests cover records and
 * links left out, facts files, the window's callbacks, stops and failed writes. An earlier merged
 * list is itself one of the folder's lists, so it can be a source and the target of the same run,
 * and a merge that does not finish must leave it whole. The last test drives readListsInOrder
 * directly, without dialogs.
 */
#include "toolsfixture.h"
#include "platform/fileinfo.h"
#include "listfile/listlayout.h"
#include "listfile/listrecord.h"
#include "tools/listcopy.h"
#include "tools/mergelists.h"
#include "listfile/factsfile.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <optional>

namespace zorvik::test {
namespace {

// Taken from the program's own texts, so the tests look for the file under the name the merge
// gives it.
QString merged() { return tools_text::mergedListName(); }

// A folder before the merge and what must come of it. `files` may hold the merged list's own name,
// which sets up a folder that was merged before.
struct MergeCase {
    const char *name;
    std::map<QString, QByteArray> files;
    std::optional<QByteArray> expected; ///< the new "結合.csv", or none when it is not written (or kept as it was)
    Messages messages;
    bool trailingSeparator = false; ///< the folder given as the root is, ending in its separator
};

// Names the case in GoogleTest's failure output, where the bytes of its lists would otherwise be
// printed.
void PrintTo(const MergeCase &c, std::ostream *os) { *os << c.name; }

class MergeCases : public ::testing::TestWithParam<MergeCase> {};

// Writes the row's files, merges once, and compares the whole message list, the merged bytes and
// the folder's names, so an extra message or a stray file fails the row too.
TEST_P(MergeCases, MergesAsTheListsSay)
{
    const MergeCase &c = GetParam();
    TempFolder folder;
    for (const auto &[name, bytes] : c.files)
        folder.write(name, bytes);
    // Both are noted before the run: a missing file also reads as empty bytes, so `hadMerged` is
    // what tells no earlier merged list from an empty one.
    const QByteArray before = readAll(folder.file(merged()));
    const bool hadMerged = QFileInfo::exists(folder.file(merged()));

    ScriptedDialogs dialogs;
    dialogs.answerFolder(c.trailingSeparator ? folder.path() + QLatin1Char('/') : folder.path());
    InlineWorkRunner runner;
    const MergeOutcome outcome = MergeLists(MergeRequest{}, dialogs, runner);

    // The table is written without knowing the temporary folder, so its messages hold %1 where the
    // path belongs; it is filled in on a copy because the row is const.
    Messages expected = c.messages;
    for (RecordedMessage &m : expected)
        m.text.replace(QStringLiteral("%1"), folder.path());
    EXPECT_EQ(dialogs.messages(), expected);
    ASSERT_EQ(dialogs.questions().size(), 1);
    EXPECT_EQ(dialogs.questions().at(0).kind, RecordedQuestion::Folder);
    EXPECT_EQ(dialogs.questions().at(0).prompt, QStringLiteral("結合元フォルダを選択してください"));
    if (c.expected) {
        EXPECT_EQ(outcome.end, ActionEnd::Done);
        EXPECT_EQ(readAll(folder.file(merged())), *c.expected);
    } else {
        EXPECT_NE(outcome.end, ActionEnd::Done);
        // A merge that does not finish neither creates the merged list nor removes an earlier one.
        EXPECT_EQ(QFileInfo::exists(folder.file(merged())), hadMerged);
        EXPECT_EQ(readAll(folder.file(merged())), before);
    }
    // Nothing half-written is left beside the lists.
    QStringList names;
    for (const auto &[name, bytes] : c.files)
        names.append(name);
    // An earlier merged list is already among the row's files; adding it again would expect its
    // name twice.
    if (c.expected && !hadMerged)
        names.append(merged());
    // Both sides are sorted alike, since only the set of names matters here and not the order
    // allNames gives.
    names.sort();
    QStringList present = allNames(folder.path());
    present.sort();
    EXPECT_EQ(present, names);
}

// Their sizes of 2, 3 and 1 records are what the counts in the table's messages add up: merging
// all three reports 3 lists and 6 records.
const QByteArray a = records("a", 2);
const QByteArray b = records("b", 3);
const QByteArray c3 = records("c", 1);
// Six lines of five fields are 30 fields, which is also exactly five records of six. A reader that
// counted fields across line ends would take this list without complaint, so it shows that each
// line is held to the count.
const QByteArray fiveFieldLines = line({"1", "2", "3", "4", "5"}) + line({"6", "7", "8", "9", "10"})
                                  + line({"11", "12", "13", "14", "15"}) + line({"16", "17", "18", "19", "20"})
                                  + line({"21", "22", "23", "24", "25"}) + line({"26", "27", "28", "29", "30"});

/// What the merge says of a list of the folder whose lines are no six-field records (ASCII bytes).
QString otherLayoutText(const QByteArray &bytes)
{
    // Surveys the very bytes the row writes, so the expected message follows from the list and
    // need not be spelled out in the table. The view does not own the bytes, but `bytes` outlives
    // the call.
    return tools_text::listOfOtherLayout(surveyLayout(std::string_view(bytes.constData(), std::size_t(bytes.size())),
                                                      listRecordFieldCount));
}

// In the first row d.txt and the hidden list are passed over, while .CSV and .Csv count as lists.
// An empty list still counts as a list: a.csv with 2 records, an empty b.csv and c.csv with 1
// report 3 lists and 3 records. Where b.csv is unreadable, a.csv before it was fine, yet nothing
// of it may reach the disk. In the quoting row the comma at the end of the first line makes the
// empty sixth field; without it the line would have five.
INSTANTIATE_TEST_SUITE_P(
    Folders, MergeCases,
    ::testing::Values(
        MergeCase{"ListsInTheFileListsOrderAnyLetterCase",
                  {{"b.CSV", b}, {"a.csv", a}, {"c.Csv", c3}, {"d.txt", "not a list"}, {".hidden.csv", a}},
                  a + b + c3, {mergeDoneMessage(3, 6)}},
        MergeCase{"AFolderWithoutLists", {{"a.txt", a}}, std::nullopt, {noListsMessage()}},
        MergeCase{"AnEmptyFolder", {}, std::nullopt, {noListsMessage()}},
        MergeCase{"OnlyAnEarlierMergedListGivesTheSameRecords", {{merged(), a + b}}, a + b, {mergeDoneMessage(1, 5)}},
        MergeCase{"AnEmptyListGivesNoRecordAndNoFailure", {{"a.csv", a}, {"b.csv", ""}, {"c.csv", c3}}, a + c3,
                  {mergeDoneMessage(3, 3)}},
        MergeCase{"OnlyEmptyListsGiveAnEmptyMergedList", {{"a.csv", ""}}, QByteArray(), {mergeDoneMessage(1, 0)}},
        MergeCase{"FieldsAreWrittenBackQuoted",
                  {{"a.csv", "HDD,a,1KB,\"/x,y\",2003/02/05,\r\n"
                             "\"CD,1\",\"日本語 名.txt\",\"2KB\",\"/d\",\"2003/02/05\",\"1A2B\"\r\n"}},
                  line({"HDD", "a", "1KB", "/x,y", "2003/02/05", ""})
                      + line({"CD,1", "日本語 名.txt", "2KB", "/d", "2003/02/05", "1A2B"}),
                  {mergeDoneMessage(1, 2)}},
        MergeCase{"A111ListReadsWithAnEmptySixthField",
                  {{"a.csv", line({"1", "2", "3", "4", "5"}, true)}}, line({"1", "2", "3", "4", "5", ""}),
                  {mergeDoneMessage(1, 1)}},
        MergeCase{"AnOldListWhoseFieldsFillWholeRecordsWritesNothingAndIsNamed", {{"a.csv", a}, {"b.csv", fiveFieldLines}},
                  std::nullopt, {unreadableListMessage(QStringLiteral("b.csv"), otherLayoutText(fiveFieldLines))}},
        MergeCase{"AnOldListOfOneRecordWritesNothingAndIsNamed",
                  {{"a.csv", a}, {"b.csv", line({"1", "2", "3", "4", "5"})}, {"c.csv", c3}}, std::nullopt,
                  {unreadableListMessage(QStringLiteral("b.csv"), otherLayoutText(line({"1", "2", "3", "4", "5"})))}},
        MergeCase{"AListEndingInsideARecordWritesNothingAndIsNamed",
                  {{"a.csv", a}, {"b.csv", "\"x\",\"y"}, {"c.csv", c3}}, std::nullopt,
                  {unreadableListMessage(QStringLiteral("b.csv"), tools_text::listEndsInsideRecord())}},
        MergeCase{"ABrokenListLeavesAnEarlierMergedListWhole",
                  {{"a.csv", a}, {"b.csv", "\"x\",\"y\"\r\n"}, {merged(), b}}, std::nullopt,
                  {unreadableListMessage(QStringLiteral("b.csv"), otherLayoutText("\"x\",\"y\"\r\n"))}},
        MergeCase{"AFolderEndingInItsSeparatorStillNamesItsFiles", {{"a.csv", a}, {"b.csv", b}}, a + b,
                  {mergeDoneMessage(2, 5)}, true}),
    caseName<MergeCase>);

// A 1.09 list is no list of six fields a record: the merge stops at its
// first line, and its failure says what the list seems to be.
TEST(MergeLists, A109ListIsAnotherLayout)
{
    TempFolder folder;
    QByteArray old109;
    for (int i = 0; i < 5; ++i)
        old109 += line({"a", "b", "c", "d"}, true);
    folder.write(QStringLiteral("a.csv"), old109);
    ScriptedDialogs dialogs;
    dialogs.answerFolder(folder.path());
    InlineWorkRunner runner;
    const MergeOutcome outcome = MergeLists(MergeRequest{}, dialogs, runner);
    EXPECT_EQ(outcome.end, ActionEnd::Failed);
    // Checks that there is a failure before looking into it, and ends the test here since the
    // lines below dereference it.
    ASSERT_TRUE(outcome.failure && outcome.failure->is(FailureNumber::OtherLayout));
    // Only the end is compared, because the temporary folder's path is different in every run.
    EXPECT_TRUE(outcome.failure->reason.endsWith(QStringLiteral("a.csv: line 1 holds 5 fields where a record has 6: "
                                                                "the list seems to have the 1.09 layout")))
        << outcome.failure->reason.toStdString();
    EXPECT_EQ(outcome.failedList, folder.file(QStringLiteral("a.csv")));
    // The failure's reason and the message box are separate texts about the same list, so both are
    // checked.
    EXPECT_EQ(dialogs.messages(),
              (Messages{{tools_text::listUnreadable(folder.file(QStringLiteral("a.csv")), otherLayoutText(old109)),
                        common_text::errorTitle(), MessageButtons::Ok}}));
    EXPECT_FALSE(QFileInfo::exists(folder.file(merged())));
}

// A field the list cannot hold back (a quote, read from a field that was
// never quoted) is left out, counted and named; links that lead nowhere are
// named, and the merge goes on without them.
TEST(MergeLists, RecordsItCannotWriteAndLinksToNothingAreLeftOutAndNamed)
{
    TempFolder folder;
    // The quote stands in a field that does not begin with one, so it reads as part of the name
    // ab"c.
    const QByteArray quoted = "HDD,ab\"c,1KB,/d,2003/02/05,AAAA\r\n";
    folder.write(QStringLiteral("a.csv"), records("a", 1) + quoted + records("b", 1));
    // Here the folder holds the quote and the name does not, so a record is left out for its
    // folder too.
    folder.write(QStringLiteral("c.csv"), "HDD,n,1KB,/e\"f,2003/02/05,1\r\n" + c3);
    // Two kinds of link that lead nowhere: one to a name that does not exist, and one to itself,
    // which the system gives up following.
    ASSERT_EQ(::symlink("nowhere.csv", folder.file(QStringLiteral("gone.csv")).toLocal8Bit().constData()), 0);
    ASSERT_EQ(::symlink("loop.csv", folder.file(QStringLiteral("loop.csv")).toLocal8Bit().constData()), 0);
    ScriptedDialogs dialogs;
    dialogs.answerFolder(folder.path());
    InlineWorkRunner runner;
    const MergeOutcome outcome = MergeLists(MergeRequest{}, dialogs, runner);

    ASSERT_EQ(outcome.end, ActionEnd::Done);
    EXPECT_EQ(readAll(folder.file(merged())), records("a", 1) + records("b", 1) + c3);
    // One record each from `a` and `b` in a.csv and one from c.csv; the two with quotes are not
    // counted.
    EXPECT_EQ(outcome.recordsWritten, 3);
    ASSERT_EQ(outcome.leftOut.size(), 2);
    EXPECT_EQ(outcome.leftOut.at(0).list, folder.file(QStringLiteral("a.csv")));
    // Counted from 1 within its own list, which is why the record from c.csv below is number 1
    // again.
    EXPECT_EQ(outcome.leftOut.at(0).record, 2);
    EXPECT_EQ(outcome.leftOut.at(0).path, QStringLiteral("/d/ab\"c"));
    EXPECT_EQ(outcome.leftOut.at(1).list, folder.file(QStringLiteral("c.csv")));
    EXPECT_EQ(outcome.leftOut.at(1).record, 1);
    EXPECT_EQ(outcome.leftOut.at(1).path, QStringLiteral("/e\"f/n"));
    const QStringList links{folder.file(QStringLiteral("gone.csv")), folder.file(QStringLiteral("loop.csv"))};
    EXPECT_EQ(outcome.brokenLinks, links);
    // The message counts 2 lists, so the links are not among them, then 3 records, 2 names left
    // out and 2 links, with the links' full paths on lines of their own.
    EXPECT_EQ(dialogs.messages(),
              (Messages{{tools_text::mergeDone() + QStringLiteral("\rリスト2個の3件を結合しました。\r名前をリストに書けないファイル2個は除きました。"
                                                                 "\rリンク先の無いリスト2個は除きました。\r")
                            + links.join(QLatin1Char('\r')),
                        common_text::endTitle(), MessageButtons::Ok}}));
}

/// Facts for every record of the list at `path`, the n-th record's size n + `base`.
void writeFactsFor(const QString &path, int records, std::int64_t base)
{
    FactsTable table;
    table.options.folder = QStringLiteral("/d");
    // Ties the facts to the list as it is on disk now, so the list must have its final contents
    // before this is called.
    table.list = *identifyList(path);
    // Counts from 0: with 2 records and a base of 100 the sizes are 100 and 101. Different bases
    // for different lists make it visible which list a merged fact came from.
    for (int i = 0; i < records; ++i)
        table.records.push_back({base + i, 1000 + i, ContentHash{std::uint64_t(base), std::uint64_t(i)}});
    // A failure returns from this helper only; the calling test runs on.
    ASSERT_TRUE(writeFactsBeside(path, table).ok());
}

TEST(MergeLists, ListsWithTheirOwnFactsGiveTheMergedListFactsOfEveryRecordMerged)
{
    TempFolder folder;
    const QByteArray quoted = "HDD,ab\"c,1KB,/d,2003/02/05,AAAA\r\n";
    writeFactsFor(folder.write(QStringLiteral("a.csv"), a), 2, 100);
    // Three facts for three records, of which the middle one cannot be written; its fact of size
    // 201 has to drop out with it.
    writeFactsFor(folder.write(QStringLiteral("b.csv"), records("b", 1) + quoted + records("c", 1)), 3, 200);
    ScriptedDialogs dialogs;
    dialogs.answerFolder(folder.path());
    InlineWorkRunner runner;
    MergeOutcome outcome = MergeLists(MergeRequest{}, dialogs, runner);
    ASSERT_EQ(outcome.end, ActionEnd::Done);
    EXPECT_TRUE(outcome.factsWritten);
    EXPECT_EQ(outcome.listsWithoutFacts, 0);
    // Four records are expected: two from a.csv and two of the three from b.csv.
    const LoadedFacts facts = loadFactsBeside(folder.file(merged()), 4);
    ASSERT_TRUE(facts.matching()) << facts.message.toStdString();
    std::vector<std::int64_t> sizes;
    for (const RecordFacts &r : facts.table->records)
        sizes.push_back(r.size);
    // b.csv's second record could not be written, nor are its facts.
    EXPECT_EQ(sizes, (std::vector<std::int64_t>{100, 101, 200, 202}));
    // Both sources name /d as their folder, yet the merged facts name none.
    EXPECT_TRUE(facts.table->options.folder.isEmpty());

    // Merged again, the earlier merged list among the lists: its facts are still its own.
    ScriptedDialogs twice;
    twice.answerFolder(folder.path());
    outcome = MergeLists(MergeRequest{}, twice, runner);
    EXPECT_TRUE(outcome.factsWritten);
    // The second merge reads a.csv with 2 records, b.csv with 2 that can be written, and the
    // earlier merged list with 4, which makes 8.
    EXPECT_TRUE(loadFactsBeside(folder.file(merged()), 8).matching());

    // A list without facts among them: the merged list has none, an earlier one goes, and the user is told.
    folder.write(QStringLiteral("c.csv"), c3);
    ScriptedDialogs again;
    again.answerFolder(folder.path());
    outcome = MergeLists(MergeRequest{}, again, runner);
    ASSERT_EQ(outcome.end, ActionEnd::Done);
    // One list without facts is enough: the merge still ends as Done, but writes no facts for the
    // records of the other lists either.
    EXPECT_FALSE(outcome.factsWritten);
    EXPECT_FALSE(QFileInfo::exists(factsPathFor(folder.file(merged()))));
    // The earlier merged list is merged too, with its own facts.
    EXPECT_EQ(outcome.listsWithoutFacts, 1);
    ASSERT_EQ(again.messages().size(), 1);
    EXPECT_TRUE(again.messages().at(0).text.endsWith(tools_text::listsWithoutFacts(1)))
        << again.messages().at(0).text.toStdString();
}

// A list that cannot be opened stops the merge with a message naming it and the reason.
TEST(MergeLists, AListThatCannotBeOpenedIsNamedWithTheReason)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not hold for root";
    TempFolder folder;
    folder.write(QStringLiteral("a.csv"), records("a", 1));
    folder.write(QStringLiteral("b.csv"), records("b", 1));
    // Only the file's own mode changes, so the folder still lists b.csv and the merge fails when
    // it opens it. Cleaning up is not hindered, since removing a file needs permission on its
    // folder.
    ASSERT_EQ(::chmod(folder.file(QStringLiteral("b.csv")).toLocal8Bit().constData(), 0), 0);
    ScriptedDialogs dialogs;
    dialogs.answerFolder(folder.path());
    InlineWorkRunner runner;
    const MergeOutcome outcome = MergeLists(MergeRequest{}, dialogs, runner);
    EXPECT_EQ(outcome.end, ActionEnd::Failed);
    EXPECT_EQ(outcome.failedList, folder.file(QStringLiteral("b.csv")));
    ASSERT_EQ(dialogs.messages().size(), 1);
    // The message is a fixed sentence, the list's path and the reason, parted by carriage returns;
    // the reason comes from the system and is checked on its own below.
    EXPECT_TRUE(dialogs.messages().at(0).text.startsWith(
        QStringLiteral("リストを読めません。\r") + folder.file(QStringLiteral("b.csv")) + QLatin1Char('\r')));
    EXPECT_TRUE(dialogs.messages().at(0).text.contains(QStringLiteral("Permission denied")))
        << dialogs.messages().at(0).text.toStdString();
    EXPECT_EQ(dialogs.messages().at(0).title, common_text::errorTitle());
    EXPECT_FALSE(QFileInfo::exists(folder.file(merged())));
}

TEST(MergeLists, CancellingTheFolderDialogTouchesNothing)
{
    TempFolder folder;
    folder.write(QStringLiteral("a.csv"), a);
    ScriptedDialogs dialogs;
    dialogs.answerFolder(QString());
    // Counts calls of the listing callback, to show that a cancelled dialog ends the action before
    // the folder is even listed.
    int shown = 0;
    MergeRequest request;
    // The return type is spelled out because the callback gives a Result, while the body returns a
    // plain QStringList.
    request.showFolderFiles = [&shown](const QString &, const QString &) -> Result<QStringList> {
        ++shown;
        return QStringList();
    };
    InlineWorkRunner runner;
    EXPECT_EQ(MergeLists(request, dialogs, runner).end, ActionEnd::NothingChosen);
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(allNames(folder.path()), QStringList{QStringLiteral("a.csv")});
}

TEST(MergeLists, MergingTwiceTakesTheFirstMergedListAtItsPlaceInTheOrder)
{
    TempFolder folder;
    // "語" sorts after "結合", so the first merged list stands between the two.
    folder.write(QStringLiteral("a.csv"), a);
    folder.write(QStringLiteral("語.csv"), b);
    InlineWorkRunner runner;
    for (int run = 0; run < 2; ++run) {
        // Fresh dialogs for each run, so an answer can only serve the run it was queued for.
        ScriptedDialogs dialogs;
        dialogs.answerFolder(folder.path());
        EXPECT_EQ(MergeLists(MergeRequest{}, dialogs, runner).end, ActionEnd::Done);
    }
    // The first run gives a + b. The second reads a.csv, that merged list and 語.csv, so a + (a +
    // b) + b. Since the merged list is then both read and replaced, it must not be overwritten
    // before its records are taken; read last, it would have given a + b + a + b.
    EXPECT_EQ(readAll(folder.file(merged())), a + a + b + b);
}

TEST(MergeLists, TheWindowsFileListIsShownTheFolderAndTheLastEntrySelected)
{
    TempFolder folder;
    folder.write(QStringLiteral("a.csv"), a);
    folder.write(QStringLiteral("b.csv"), "\"x\"\r\n"); // ends inside a record
    folder.write(QStringLiteral("c.csv"), c3);
    ScriptedDialogs dialogs;
    dialogs.answerFolder(folder.path());
    QStringList shown;
    QList<int> selected;
    MergeRequest request;
    // Notes what it was asked for and passes the call on to listFolderFiles, so the merge works on
    // the folder's real lists.
    request.showFolderFiles = [&shown](const QString &path, const QString &pattern) {
        shown << path << pattern;
        return listFolderFiles(path, pattern);
    };
    request.selectEntry = [&selected](int index) { selected.append(index); };
    InlineWorkRunner runner;
    const MergeOutcome outcome = MergeLists(request, dialogs, runner);
    // Path and pattern appear just once, so the folder was listed a single time.
    EXPECT_EQ(shown, (QStringList{folder.path(), QStringLiteral("*.csv")}));
    // One selection only: a.csv at index 0 was read before it, but no selection was made for it.
    EXPECT_EQ(selected, QList<int>{1}); // the list it stopped on
    EXPECT_EQ(outcome.lastSelectedIndex, 1);
    EXPECT_EQ(outcome.end, ActionEnd::Failed);
}

// Unlike a folder without lists, which gets a message, a folder that cannot be listed shows none;
// the failure is told by the outcome alone.
TEST(MergeLists, AFolderThatCannotBeListedEndsSilently)
{
    TempFolder folder;
    ScriptedDialogs dialogs;
    dialogs.answerFolder(folder.file(QStringLiteral("missing")));
    InlineWorkRunner runner;
    const MergeOutcome outcome = MergeLists(MergeRequest{}, dialogs, runner);
    EXPECT_EQ(outcome.end, ActionEnd::Failed);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

/// Stops the work at its first report after `allowed` reports.
class StopAfter final : public Progress {
public:
    explicit StopAfter(int allowed) : m_allowed(allowed) {}
    // Compares first and counts down afterwards: with 1 allowed, the first report sees 1 and goes
    // on, the second sees 0 and stops, and later ones see negative numbers and stop as well.
    bool step(qint64, qint64, const QString &) override { return m_allowed-- > 0; }

private:
    int m_allowed;
};

TEST(MergeLists, AStopLeavesTheFolderAsItWas)
{
    TempFolder folder;
    folder.write(QStringLiteral("a.csv"), a);
    folder.write(QStringLiteral("b.csv"), b);
    folder.write(merged(), c3);
    ScriptedDialogs dialogs;
    dialogs.answerFolder(folder.path());
    // Letting one report pass puts the stop after the work has begun, and not at its very first
    // step.
    StopAfter stop(1);
    InlineWorkRunner runner(stop);
    EXPECT_EQ(MergeLists(MergeRequest{}, dialogs, runner).end, ActionEnd::Cancelled);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(readAll(folder.file(merged())), c3);
    // The three files written above, so the stopped merge left nothing of its own beside them.
    EXPECT_EQ(allNames(folder.path()).size(), 3);
}

/// A write that fails part-way (the file size limit stands in for a full
/// disk) leaves the earlier merged list whole and nothing beside it.
TEST(MergeLists, AFailedWriteLeavesTheEarlierMergedListWhole)
{
    TempFolder folder;
    const QByteArray big = records("big", 20000); // over 1 MB, so the writer flushes before it closes
    folder.write(QStringLiteral("a.csv"), big);
    folder.write(merged(), c3);
    ScriptedDialogs dialogs;
    dialogs.answerFolder(folder.path());
    InlineWorkRunner runner;
    // Declared outside the block below, so that the limit is over before the outcome and the files
    // are checked.
    MergeOutcome outcome;
    {
        FileSizeLimit limit(64 * 1024);
        outcome = MergeLists(MergeRequest{}, dialogs, runner);
    }
    EXPECT_EQ(outcome.end, ActionEnd::Failed);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(readAll(folder.file(merged())), c3);
    EXPECT_EQ(allNames(folder.path()), (QStringList{QStringLiteral("a.csv"), merged()}));
}

TEST(MergeLists, AReadOnlyFolderLeavesTheEarlierMergedListWhole)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not hold for root";
    TempFolder folder;
    folder.write(QStringLiteral("a.csv"), a);
    folder.write(merged(), c3);
    // The lists stay readable, but nothing can be created or replaced in the folder, so the merge
    // can read a.csv and must fail in writing.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
    ScriptedDialogs dialogs;
    dialogs.answerFolder(folder.path());
    InlineWorkRunner runner;
    const MergeOutcome outcome = MergeLists(MergeRequest{}, dialogs, runner);
    // Restored before the checks, so that the temporary folder can be emptied whatever they find.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(outcome.end, ActionEnd::Failed);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(readAll(folder.file(merged())), c3);
}

// The lists read one ahead: records still come list by list in order, and a
// stop or a failure ends the reading where it happens.
TEST(ReadListsInOrder, HandsOnEachListInTurnAndEndsWhereItStops)
{
    TempFolder folder;
    folder.write(QStringLiteral("a.csv"), line({"a1", "", "", "", "", ""}));
    folder.write(QStringLiteral("b.csv"), line({"b1", "", "", "", "", ""}) + line({"b2", "", "", "", "", ""}));
    folder.write(QStringLiteral("d.csv"), line({"d1", "", "", "", "", ""}));
    // One reading: the lists by name, where to refuse, and what must have been seen by the time it
    // ends.
    struct Case {
        QStringList names;
        qsizetype stopAt; ///< the list `starting` refuses, or -1
        WorkEnd end;
        QStringList firstFields;
        QList<qsizetype> started;
    };
    // Refusing list 1 still leaves it among the started ones, because the callback notes the index
    // before it answers, but none of its records arrive. With a missing second list the first
    // one's records have already been handed on, and d.csv is not started after the failure. No
    // lists at all is a finished reading, not a failure.
    const Case cases[] = {
        {{"a.csv", "b.csv", "d.csv"}, -1, WorkEnd::Done, {"a1", "b1", "b2", "d1"}, {0, 1, 2}},
        {{"a.csv", "b.csv", "d.csv"}, 1, WorkEnd::Cancelled, {"a1"}, {0, 1}},
        {{"a.csv", "missing.csv", "d.csv"}, -1, WorkEnd::Failed, {"a1"}, {0, 1}},
        {{}, -1, WorkEnd::Done, {}, {}},
    };
    for (const Case &c : cases) {
        QStringList paths;
        for (const QString &name : c.names)
            paths << folder.file(name);
        QStringList firstFields;
        QList<qsizetype> started;
        NoProgress none;
        const Outcome<void> copied = readListsInOrder(
            paths, listRecordFieldCount,
            [&](qsizetype i) {
                // Noted before the answer, so a refused list is recorded too.
                started << i;
                return i != c.stopAt;
            },
            none,
            [&](const RecordStore &store, std::size_t first, std::size_t count) -> Status {
                // The records come as a range of the store, from `first` up to but not including
                // first + count. Appending range after range keeps the order in which they were
                // handed on, which is what the test compares.
                for (std::size_t r = first; r < first + count; ++r)
                    firstFields << store.text(r, ListField::DriveLabel);
                return {};
            });
        // The cases share one test, so the list names are printed to tell which of them failed.
        EXPECT_EQ(copied.end(), c.end) << c.names.join(' ').toStdString();
        // A cancelled reading must not count as failed: only the case with the missing list does.
        EXPECT_EQ(copied.failed(), c.end == WorkEnd::Failed);
        EXPECT_EQ(firstFields, c.firstFields) << c.names.join(' ').toStdString();
        EXPECT_EQ(started, c.started) << c.names.join(' ').toStdString();
    }
}

} // namespace
} // namespace zorvik::test
