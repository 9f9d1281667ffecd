/*
 * Runs ConvertOldList on real lists in a temporary folder, with the open dialog answered from a
 * script, and then compares the outcome, the messages and the bytes on disk. One table pairs old
 * lists with their converted bytes; a second reads the same list with readList and converts it, so
 * that reader and conversion must agree on which layouts are refused. A successful conversion adds
 * one empty field to each record it writes, and any other end must leave the old list byte for
 * byte as it was. The single tests after the tables cover facts files, records left out, stops,
 * permissions and failed writes.
 */
#include "toolsfixture.h"
#include "listfile/listfilereader.h"
#include "listfile/listreader.h"
#include "readlistrecords.h"
#include "tools/convertoldlist.h"
#include "tools/toolstexts.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace zorvik::test {
namespace {

constexpr const char *listName = "old.csv";

// One run: what lies on disk before, what the dialog answers and what must be there afterwards.
// The two optionals keep an absent file apart from an empty one: QByteArray() is a list of no
// bytes, std::nullopt is no list at all.
struct ConvertCase {
    const char *name;
    int fieldCount;
    std::optional<QByteArray> old;      ///< none: no file there
    std::optional<QByteArray> expected; ///< none: the file stays as it was
    Messages messages;
    const char *answer = nullptr; ///< the dialog's answer with the folder before it; null: the list's own path
};

// GoogleTest finds this overload through the type's namespace and prints the case's name in a
// failure instead of a dump of its bytes.
void PrintTo(const ConvertCase &c, std::ostream *os) { *os << c.name; }

class ConvertCases : public ::testing::TestWithParam<ConvertCase> {};

// Checks a table row from both sides: what the user was shown and asked, and what is left in the
// folder.
TEST_P(ConvertCases, ConvertsAsTheLayoutsSay)
{
    const ConvertCase &c = GetParam();
    TempFolder folder;
    const QString path = folder.file(QLatin1String(listName));
    if (c.old)
        folder.write(QLatin1String(listName), *c.old);
    ScriptedDialogs dialogs;
    // The null test must come first, since the next one reads through the pointer. An empty answer
    // plays a cancelled dialog; other text is a pattern, so "  %1/old.csv " in folder /tmp/x is
    // answered as "  /tmp/x/old.csv " with its spaces kept.
    if (c.answer == nullptr)
        dialogs.answerOpenFile(path);
    else if (*c.answer == '\0')
        dialogs.answerOpenFile(QString());
    else
        dialogs.answerOpenFile(QString::fromUtf8(c.answer).arg(folder.path()));
    InlineWorkRunner runner;
    const ConvertOutcome outcome = ConvertOldList(ConvertRequest{c.fieldCount}, dialogs, runner);

    EXPECT_EQ(dialogs.messages(), c.messages);
    // An assertion that ends the test, because the next line indexes the first question.
    ASSERT_EQ(dialogs.questions().size(), 1);
    EXPECT_EQ(dialogs.questions().at(0).kind, RecordedQuestion::OpenFile);
    if (c.expected) {
        EXPECT_EQ(outcome.end, ActionEnd::Done);
        EXPECT_EQ(readAll(path), *c.expected);
    } else {
        // The rows without expected bytes end in different ways, as a cancel, a broken list or a
        // missing one, so only Done is ruled out here.
        EXPECT_NE(outcome.end, ActionEnd::Done);
        EXPECT_EQ(QFileInfo::exists(path), c.old.has_value());
        // readAll gives empty bytes for a missing file as well, so contents are compared only
        // where a list was written.
        if (c.old) {
            EXPECT_EQ(readAll(path), *c.old);
        }
    }
    // No temporary is left beside the list, whatever happened.
    EXPECT_EQ(allNames(folder.path()), c.old || c.expected ? QStringList{QLatin1String(listName)} : QStringList());
}

// The same two records in four layouts: 1.08 has four fields, 1.10 has five, and each converted
// form has one more. 1.09 and 1.10 therefore both have five fields a line, yet the layout table
// below expects them to be told apart, so the field count alone does not decide the layout.
const QByteArray old108 = line({"a", "b", "c", "d"}) + line({"e", "f", "g", "h"});
const QByteArray new109 = line({"a", "b", "c", "d"}, true) + line({"e", "f", "g", "h"}, true);
const QByteArray old110 = line({"a", "b", "c", "d", "1"}) + line({"e", "f", "g", "h", "2"});
const QByteArray new111 = line({"a", "b", "c", "d", "1"}, true) + line({"e", "f", "g", "h", "2"}, true);

QByteArray times(const QByteArray &bytes, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += bytes;
    return out;
}

// The broken row holds one whole record and then stops inside the third field of the next, which
// shows that a good start is not written out on its own. In the quoting row, a,"x,y",,"日" is four
// fields: the comma inside the quotes does not split, and the empty third field survives. Its 日 is
// swapped for CP932 bytes, since the source literal is not in the list's encoding.
INSTANTIATE_TEST_SUITE_P(
    Lists, ConvertCases,
    ::testing::Values(
        ConvertCase{"From108TheFirstRecordIsCarriedOverAsData", 4, old108, new109, {convertDoneMessage()}},
        ConvertCase{"From110", 5, old110, new111, {convertDoneMessage()}},
        ConvertCase{"CancellingChangesNoFile", 4, old108, std::nullopt, {}, ""},
        ConvertCase{"ANameTypedWithSpacesIsUsedWithout", 4, old108, new109, {convertDoneMessage()}, "  %1/old.csv "},
        ConvertCase{"AnEmptyListBecomesAnEmptyList", 5, QByteArray(), QByteArray(), {convertDoneMessage()}},
        ConvertCase{"AListCutShortStaysAsItWas", 4, line({"a", "b", "c", "d"}) + "\"e\",\"f\",\"g", std::nullopt,
                    {brokenMessage()}},
        ConvertCase{"FieldsAreWrittenBackQuoted", 4, QByteArray("a,\"x,y\",,\"日\"\r\n").replace("日", encodeCp932(u"日").value()),
                    line({"a", "x,y", "", "日"}, true), {convertDoneMessage()}},
        ConvertCase{"AMissingListEndsSilently", 4, std::nullopt, std::nullopt, {}}),
    caseName<ConvertCase>);

/// A list read as N fields a record, by the reader and by the conversion
/// from the layout of N fields: either every record is one line of N fields
/// and the conversion goes ahead, or the reader stops at the first line that
/// is not, and the conversion says what the list seems to be and leaves it
/// byte for byte as it was.
struct LayoutCase {
    const char *name;
    // Used twice: as the field count readList is asked for and as the layout the conversion starts
    // from.
    int fieldCount;
    QByteArray list;
    std::optional<LayoutMismatch> refused; ///< none: the list converts
    std::size_t recordsBefore = 0;         ///< records the reader gives before the line it stops at
    const char *messageNames = "";         ///< a text the refusal's message holds
    std::vector<ListRecord> convertedRecords = {}; ///< the converted 1.10 list read back
};

void PrintTo(const LayoutCase &c, std::ostream *os) { *os << c.name; }

class LayoutCases : public ::testing::TestWithParam<LayoutCase> {};

// Reads the list first and converts it second, on the same file, so the order matters: the
// conversion may rewrite what the reader has to see.
TEST_P(LayoutCases, AListOfAnotherLayoutIsRefusedAndLeftAsItWas)
{
    const LayoutCase &c = GetParam();
    TempFolder folder;
    const QString path = folder.write(QLatin1String(listName), c.list);

    NoProgress none;
    const ListRead read = readList(path, c.fieldCount, none);
    // Two empty optionals compare equal, so this also checks that a list which converts reports no
    // mismatch.
    EXPECT_EQ(read.layout, c.refused);
    EXPECT_EQ(read.failure.has_value(), c.refused.has_value());
    if (read.failure) {
        EXPECT_TRUE(read.failure->is(FailureNumber::OtherLayout)) << read.failure->reason.toStdString();
        // The store is there after a failure too and keeps the records before the offending line:
        // two for the uneven list whose third line has six fields.
        EXPECT_EQ(read.store->count(), c.recordsBefore);
    }

    ScriptedDialogs dialogs;
    dialogs.answerOpenFile(path);
    InlineWorkRunner runner;
    const ConvertOutcome outcome = ConvertOldList(ConvertRequest{c.fieldCount}, dialogs, runner);
    if (c.refused) {
        EXPECT_EQ(outcome.end, ActionEnd::Failed);
        // The expected text is built from the row's own mismatch, so the conversion must arrive at
        // the same line and counts as the reader did.
        const RecordedMessage refusal{tools_text::convertRefused(*c.refused), common_text::errorTitle(),
                                      MessageButtons::Ok};
        ASSERT_EQ(dialogs.messages(), Messages{refusal});
        // Checks a literal piece of the text as well, because the comparison above gets both sides
        // from convertRefused and would accept a wrong wording.
        EXPECT_TRUE(dialogs.messages().at(0).text.contains(QString::fromUtf8(c.messageNames)))
            << dialogs.messages().at(0).text.toStdString();
        EXPECT_EQ(readAll(path), c.list);
    } else {
        EXPECT_EQ(outcome.end, ActionEnd::Done);
        EXPECT_EQ(dialogs.messages(), Messages{convertDoneMessage()});
        // The converted list has one field more than was asked for: the row that converts asks for
        // 5 and is read back as 6.
        const ListRead back = readList(path, c.fieldCount + 1, none);
        EXPECT_FALSE(back.failure);
        std::vector<ListRecord> records;
        for (std::size_t i = 0; i < back.store->count(); ++i)
            records.push_back(back.store->record(i));
        EXPECT_EQ(records, c.convertedRecords);
        // Reads the file a second way, so that both readers must give the same records from the
        // converted bytes.
        EXPECT_EQ(readListRecords(path), c.convertedRecords);
    }
    EXPECT_EQ(allNames(folder.path()), QStringList{QLatin1String(listName)});
}

const QByteArray current = records("c", 10);

INSTANTIATE_TEST_SUITE_P(
    Lists, LayoutCases,
    ::testing::Values(
        LayoutCase{"ACurrentListAs110", 5, current, LayoutMismatch{5, 1, 6, ListLayout::Current, 6}, 0, "1.12"},
        LayoutCase{"ACurrentListAs108", 4, current, LayoutMismatch{4, 1, 6, ListLayout::Current, 6}, 0, "1.12"},
        LayoutCase{"A110ListAs108", 4, old110, LayoutMismatch{4, 1, 5, ListLayout::Layout110, 5}, 0, "1.10"},
        LayoutCase{"A108ListAs110", 5, old108, LayoutMismatch{5, 1, 4, ListLayout::Layout108, 4}, 0, "1.08"},
        LayoutCase{"A109ListConvertedAgain", 4, new109, LayoutMismatch{4, 1, 5, ListLayout::Layout109, 5}, 0, "1.09"},
        LayoutCase{"A111ListConvertedAgain", 5, new111, LayoutMismatch{5, 1, 6, ListLayout::Layout111, 6}, 0, "1.11"},
        LayoutCase{"AnUnevenList", 5, old110 + line({"x", "y", "z", "w", "v", "u"}) + old110,
                   LayoutMismatch{5, 3, 6, ListLayout::Uneven, 0}, 2, "3 行目"},
        LayoutCase{"AnUnevenListOfTwoLayouts", 5, old108 + old110, LayoutMismatch{5, 1, 4, ListLayout::Uneven, 0}, 0,
                   "1 行目"},
        LayoutCase{"ALastLineOfFewerFields", 4, old108 + line({"a", "b", "c"}),
                   LayoutMismatch{4, 3, 3, ListLayout::Uneven, 0}, 2, "3 行目"},
        LayoutCase{"AListWithoutAnyLayout", 5, times(line({"a", "b", "c"}), 3),
                   LayoutMismatch{5, 1, 3, ListLayout::OtherCount, 3}, 0, "3項目"},
        LayoutCase{"ANameWithALineEndInsideQuotesMakesTheLinesAfterItCountOn", 5,
                   line({"a", "b\r\nc", "1KB", "/d", "e"}) + line({"a", "b", "c", "d"}),
                   LayoutMismatch{5, 3, 4, ListLayout::Uneven, 0}, 1, "3 行目"},
        LayoutCase{"NamesHoldingLineEndsInsideQuotesConvert", 5,
                   line({"HDD", "two\r\nlines.txt", "1KB", "/d\n", "2003/02/05"}) + line({"HDD", "\r", "1KB", "/\r\n", "x"}),
                   std::nullopt, 0, "",
                   {{"HDD", "two\r\nlines.txt", "1KB", "/d\n", "2003/02/05", ""}, {"HDD", "\r", "1KB", "/\r\n", "x", ""}}}),
    caseName<LayoutCase>);

TEST(ConvertOldList, A108ListThroughBothConversionsReadsAsSixFieldsTheLastTwoEmpty)
{
    TempFolder folder;
    const QString path = folder.write(QLatin1String(listName), old108);
    // A facts file left beside the old list describes no converted one: it goes.
    folder.write(QLatin1String(listName) + QStringLiteral(".facts"), "stale");
    InlineWorkRunner runner;
    // The order matters: the first pass turns four fields into five, and the second takes those
    // five to six.
    for (int n : {oldLayout108Fields, oldLayout110Fields}) {
        ScriptedDialogs dialogs;
        dialogs.answerOpenFile(path);
        EXPECT_EQ(ConvertOldList(ConvertRequest{n}, dialogs, runner).end, ActionEnd::Done);
    }
    ListFileReader reader;
    ASSERT_TRUE(reader.open(path).ok());
    QList<ListRecord> read;
    while (!reader.AtEnd()) {
        Result<ListRecord> record = reader.ReadListRecord();
        // Ends the test on a failed read, before the result is dereferenced below.
        ASSERT_TRUE(record.ok());
        read.append(*record);
    }
    // A default QString equals an empty one, so this matches an empty field whether it comes back
    // null or empty.
    const QString e;
    EXPECT_EQ(read, (QList<ListRecord>{{"a", "b", "c", "d", e, e}, {"e", "f", "g", "h", e, e}}));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".facts")));
}

// Puts the unwritable record between two good ones, so the test also shows that the conversion
// goes on after it.
TEST(ConvertOldList, ARecordItCannotWriteIsLeftOutCountedAndNamed)
{
    TempFolder folder;
    const QString list = folder.file(QString::fromLatin1(listName));
    // The quote in x"y sits inside a field that was not quoted, so it is read as part of the name
    // but cannot be written back.
    folder.write(QString::fromLatin1(listName),
                 line({"a", "b", "c", "d", "e"}) + "HDD,x\"y,1KB,/o,2024/01/01\r\n" + line({"f", "g", "h", "i", "j"}));
    ScriptedDialogs dialogs;
    dialogs.answerOpenFile(list);
    InlineWorkRunner runner;
    const ConvertOutcome outcome = ConvertOldList(ConvertRequest{oldLayout110Fields}, dialogs, runner);
    ASSERT_EQ(outcome.end, ActionEnd::Done);
    EXPECT_EQ(readAll(list), line({"a", "b", "c", "d", "e"}, true) + line({"f", "g", "h", "i", "j"}, true));
    EXPECT_EQ(outcome.recordsWritten, 2);
    ASSERT_EQ(outcome.leftOut.size(), 1);
    EXPECT_EQ(outcome.leftOut.at(0).list, list);
    // Records are counted from 1, and the skipped one still has its number.
    EXPECT_EQ(outcome.leftOut.at(0).record, 2);
    // The reported path joins the record's folder /o and its name x"y.
    EXPECT_EQ(outcome.leftOut.at(0).path, QStringLiteral("/o/x\"y"));
    EXPECT_EQ(dialogs.messages(),
              (Messages{{tools_text::convertDone() + QStringLiteral("\r名前をリストに書けないファイル1個は除きました。"),
                        common_text::endTitle(), MessageButtons::Ok}}));
}

TEST(ConvertOldList, AnEarlierAnswerOfTheDialogIsNotUsedAgainOnCancel)
{
    TempFolder folder;
    const QString path = folder.write(QLatin1String(listName), old108);
    ScriptedDialogs dialogs;
    // Both answers are queued on one object and taken in order: the path for the first run, the
    // cancel for the second. Were the path used again, the converted list would now have five
    // fields a line where four are asked for, and the run would end as Failed, not NothingChosen.
    dialogs.answerOpenFile(path).answerOpenFile(QString());
    InlineWorkRunner runner;
    EXPECT_EQ(ConvertOldList(ConvertRequest{4}, dialogs, runner).end, ActionEnd::Done);
    EXPECT_EQ(ConvertOldList(ConvertRequest{4}, dialogs, runner).end, ActionEnd::NothingChosen);
    EXPECT_EQ(readAll(path), new109);
}

/// Says stop at every report.
class StopsAtOnce final : public Progress {
public:
    // Lets the test prove that the stop was really asked for, and not just that the run ended
    // early.
    int asked = 0;
    bool step(qint64, qint64, const QString &) override
    {
        ++asked;
        return false;
    }
};

TEST(ConvertOldList, AStopIsSeenWhileTheListIsRead)
{
    // Cut inside its first record: read to its end, the list would give no
    // record to hand on and the conversion would end on the broken list.
    TempFolder folder;
    const QByteArray cut = "\"a\",\"b\",\"c";
    const QString path = folder.write(QLatin1String(listName), cut);
    ScriptedDialogs dialogs;
    dialogs.answerOpenFile(path);
    StopsAtOnce stop;
    InlineWorkRunner runner(stop);
    const ConvertOutcome outcome = ConvertOldList(ConvertRequest{oldLayout108Fields}, dialogs, runner);
    EXPECT_EQ(outcome.end, ActionEnd::Cancelled);
    // A stop is an end of its own: it carries no failure and shows no message, unlike the broken
    // list this file would otherwise be.
    EXPECT_FALSE(outcome.failure.has_value());
    EXPECT_GE(stop.asked, 1);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(readAll(path), cut);
    EXPECT_EQ(allNames(folder.path()), QStringList{QLatin1String(listName)});
}

TEST(ConvertOldList, TheConvertedListKeepsTheOldOnesPermissions)
{
    TempFolder folder;
    const QString path = folder.write(QLatin1String(listName), old108);
    // A mode tighter than new files usually get, so a converted list that took the default
    // permissions would show.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    ScriptedDialogs dialogs;
    dialogs.answerOpenFile(path);
    InlineWorkRunner runner;
    EXPECT_EQ(ConvertOldList(ConvertRequest{4}, dialogs, runner).end, ActionEnd::Done);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits of st_mode and keeps the permission, set-id and sticky
    // bits.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(ConvertOldList, AFailedWriteLeavesTheOldListWhole)
{
    TempFolder folder;
    QByteArray big;
    // The fields hold 48 characters a record, so 20000 records come to at least 960,000 bytes, far
    // over the 65,536 the limit below allows.
    for (int i = 0; i < 20000; ++i)
        big += line({"drive", "a-long-enough-file-name.txt", "12KB", "/some/folder"});
    const QString path = folder.write(QLatin1String(listName), big);
    ScriptedDialogs dialogs;
    dialogs.answerOpenFile(path);
    InlineWorkRunner runner;
    ConvertOutcome outcome;
    {
        // The limit lasts only for this block, so it is gone before the checks; `outcome` is
        // declared outside to outlive it.
        FileSizeLimit limit(64 * 1024);
        outcome = ConvertOldList(ConvertRequest{4}, dialogs, runner);
    }
    EXPECT_EQ(outcome.end, ActionEnd::Failed);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(readAll(path), big);
    EXPECT_EQ(allNames(folder.path()), QStringList{QLatin1String(listName)});
}

TEST(ConvertOldList, AReadOnlyFolderLeavesTheOldListWhole)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not hold for root";
    TempFolder folder;
    const QString path = folder.write(QLatin1String(listName), old108);
    // Without write permission on the folder the list can still be found and read, but no file can
    // be created, renamed or removed beside it.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
    ScriptedDialogs dialogs;
    dialogs.answerOpenFile(path);
    InlineWorkRunner runner;
    const ConvertOutcome outcome = ConvertOldList(ConvertRequest{4}, dialogs, runner);
    // Given back before the checks, because TempFolder's destructor needs write permission to
    // remove the list.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(outcome.end, ActionEnd::Failed);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(readAll(path), old108);
}

} // namespace
} // namespace zorvik::test
