#include "toolsfixture.h"
#include "listfile/listfilereader.h"
#include "tools/convertoldlist.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace zorvik::test {
namespace {

constexpr const char *listName = "old.csv";

struct ConvertCase {
    const char *name;
    int fieldCount;
    std::optional<QByteArray> old;      ///< none: no file there
    std::optional<QByteArray> expected; ///< none: the file stays as it was
    Messages messages;
    const char *answer = nullptr; ///< the dialog's answer with the folder before it; null: the list's own path
};

void PrintTo(const ConvertCase &c, std::ostream *os) { *os << c.name; }

class ConvertCases : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertCases, ConvertsAsTheLayoutsSay)
{
    const ConvertCase &c = GetParam();
    TempFolder folder;
    const QString path = folder.file(QLatin1String(listName));
    if (c.old)
        folder.write(QLatin1String(listName), *c.old);
    ScriptedDialogs dialogs;
    if (c.answer == nullptr)
        dialogs.answerOpenFile(path);
    else if (*c.answer == '\0')
        dialogs.answerOpenFile(QString());
    else
        dialogs.answerOpenFile(QString::fromUtf8(c.answer).arg(folder.path()));
    InlineWorkRunner runner;
    const ConvertOutcome outcome = ConvertOldList(ConvertRequest{c.fieldCount}, dialogs, runner);

    EXPECT_EQ(dialogs.messages(), c.messages);
    ASSERT_EQ(dialogs.questions().size(), 1);
    EXPECT_EQ(dialogs.questions().at(0).kind, RecordedQuestion::OpenFile);
    if (c.expected) {
        EXPECT_EQ(outcome.end, ToolEnd::Done);
        EXPECT_EQ(readAll(path), *c.expected);
    } else {
        EXPECT_NE(outcome.end, ToolEnd::Done);
        EXPECT_EQ(QFileInfo::exists(path), c.old.has_value());
        if (c.old) {
            EXPECT_EQ(readAll(path), *c.old);
        }
    }
    // No temporary is left beside the list, whatever happened.
    EXPECT_EQ(allNames(folder.path()), c.old || c.expected ? QStringList{QLatin1String(listName)} : QStringList());
}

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

INSTANTIATE_TEST_SUITE_P(
    Lists, ConvertCases,
    ::testing::Values(
        ConvertCase{"From108TheFirstRecordIsCarriedOverAsData", 4, old108, new109, {convertDoneMessage()}},
        ConvertCase{"From110", 5, old110, new111, {convertDoneMessage()}},
        ConvertCase{"CancellingChangesNoFile", 4, old108, std::nullopt, {}, ""},
        ConvertCase{"ANameTypedWithSpacesIsUsedWithout", 4, old108, new109, {convertDoneMessage()}, "  %1/old.csv "},
        ConvertCase{"AnEmptyListBecomesAnEmptyList", 5, QByteArray(), QByteArray(), {convertDoneMessage()}},
        ConvertCase{"AListCutShortStaysAsItWas", 4, line({"a", "b", "c", "d"}) + line({"e", "f", "g"}),
                    std::nullopt, {brokenMessage()}},
        ConvertCase{"AFieldCountThatIsNoMultipleStaysAsItWas", 4, old110, std::nullopt, {brokenMessage()}},
        ConvertCase{"FieldsAreWrittenBackQuoted", 4, QByteArray("a,\"x,y\",,\"日\"\r\n").replace("日", encodeCp932(u"日").value()),
                    line({"a", "x,y", "", "日"}, true), {convertDoneMessage()}},
        ConvertCase{"ANewerListWhoseFieldsFillWholeRecordsIsRegrouped", 4, times(line({"a", "b", "c", "d"}, true), 4),
                    line({"a", "b", "c", "d"}, true) + line({"", "a", "b", "c"}, true) + line({"d", "", "a", "b"}, true)
                        + line({"c", "d", "", "a"}, true) + line({"b", "c", "d", ""}, true),
                    {convertDoneMessage()}},
        ConvertCase{"ANewerListWhoseFieldCountIsNoMultipleStaysAsItWas", 4, new109, std::nullopt,
                    {brokenMessage()}},
        ConvertCase{"AMissingListEndsSilently", 4, std::nullopt, std::nullopt, {}}),
    caseName<ConvertCase>);

// A one-record list already in the newer layout, converted again: its last
// field, the empty one after the trailing comma, is still to be read, so the
// record it starts runs out of data.
class ConvertAgain : public ::testing::TestWithParam<ConvertCase> {};
TEST_P(ConvertAgain, TheEmptyLastFieldStartsARecordThatRunsOut)
{
    const ConvertCase &c = GetParam();
    TempFolder folder;
    const QString path = folder.write(QLatin1String(listName), *c.old);
    ScriptedDialogs dialogs;
    dialogs.answerOpenFile(path);
    InlineWorkRunner runner;
    EXPECT_EQ(ConvertOldList(ConvertRequest{c.fieldCount}, dialogs, runner).end, ToolEnd::Failed);
    EXPECT_EQ(dialogs.messages(), c.messages);
    EXPECT_EQ(readAll(path), *c.old);
}
INSTANTIATE_TEST_SUITE_P(
    Lists, ConvertAgain,
    ::testing::Values(ConvertCase{"A109ListAgain", 4, line({"a", "b", "c", "d"}, true), std::nullopt, {brokenMessage()}},
                      ConvertCase{"A111ListAgain", 5, line({"a", "b", "c", "d", "1"}, true), std::nullopt,
                                  {brokenMessage()}}),
    caseName<ConvertCase>);

TEST(ConvertOldList, A108ListThroughBothConversionsReadsAsSixFieldsTheLastTwoEmpty)
{
    TempFolder folder;
    const QString path = folder.write(QLatin1String(listName), old108);
    InlineWorkRunner runner;
    for (int n : {oldLayout108Fields, oldLayout110Fields}) {
        ScriptedDialogs dialogs;
        dialogs.answerOpenFile(path);
        EXPECT_EQ(ConvertOldList(ConvertRequest{n}, dialogs, runner).end, ToolEnd::Done);
    }
    ListFileReader reader;
    ASSERT_TRUE(reader.open(path).ok());
    QList<ListRecord> read;
    while (!reader.AtEnd()) {
        Result<ListRecord> record = reader.ReadListRecord();
        ASSERT_TRUE(record.ok());
        read.append(*record);
    }
    const QString e;
    EXPECT_EQ(read, (QList<ListRecord>{{"a", "b", "c", "d", e, e}, {"e", "f", "g", "h", e, e}}));
}

TEST(ConvertOldList, ARecordItCannotWriteIsLeftOutCountedAndNamed)
{
    TempFolder folder;
    const QString list = folder.file(QString::fromLatin1(listName));
    folder.write(QString::fromLatin1(listName),
                 line({"a", "b", "c", "d", "e"}) + "HDD,x\"y,1KB,/o,2024/01/01\r\n" + line({"f", "g", "h", "i", "j"}));
    ScriptedDialogs dialogs;
    dialogs.answerOpenFile(list);
    InlineWorkRunner runner;
    const ConvertOutcome outcome = ConvertOldList(ConvertRequest{oldLayout110Fields}, dialogs, runner);
    ASSERT_EQ(outcome.end, ToolEnd::Done);
    EXPECT_EQ(readAll(list), line({"a", "b", "c", "d", "e"}, true) + line({"f", "g", "h", "i", "j"}, true));
    EXPECT_EQ(outcome.recordsWritten, 2);
    ASSERT_EQ(outcome.leftOut.size(), 1);
    EXPECT_EQ(outcome.leftOut.at(0).list, list);
    EXPECT_EQ(outcome.leftOut.at(0).record, 2);
    EXPECT_EQ(outcome.leftOut.at(0).path, QStringLiteral("/o/x\"y"));
    EXPECT_EQ(dialogs.messages(),
              (Messages{{tools_text::convertDone() + QStringLiteral("\r名前をリストに書けないファイル1個は除きました"),
                        tools_text::endTitle(), MessageButtons::Ok}}));
}

TEST(ConvertOldList, AnEarlierAnswerOfTheDialogIsNotUsedAgainOnCancel)
{
    TempFolder folder;
    const QString path = folder.write(QLatin1String(listName), old108);
    ScriptedDialogs dialogs;
    dialogs.answerOpenFile(path).answerOpenFile(QString());
    InlineWorkRunner runner;
    EXPECT_EQ(ConvertOldList(ConvertRequest{4}, dialogs, runner).end, ToolEnd::Done);
    EXPECT_EQ(ConvertOldList(ConvertRequest{4}, dialogs, runner).end, ToolEnd::NothingChosen);
    EXPECT_EQ(readAll(path), new109);
}

TEST(ConvertOldList, TheConvertedListKeepsTheOldOnesPermissions)
{
    TempFolder folder;
    const QString path = folder.write(QLatin1String(listName), old108);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    ScriptedDialogs dialogs;
    dialogs.answerOpenFile(path);
    InlineWorkRunner runner;
    EXPECT_EQ(ConvertOldList(ConvertRequest{4}, dialogs, runner).end, ToolEnd::Done);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(ConvertOldList, AFailedWriteLeavesTheOldListWhole)
{
    TempFolder folder;
    QByteArray big;
    for (int i = 0; i < 20000; ++i)
        big += line({"drive", "a-long-enough-file-name.txt", "12KB", "/some/folder"});
    const QString path = folder.write(QLatin1String(listName), big);
    ScriptedDialogs dialogs;
    dialogs.answerOpenFile(path);
    InlineWorkRunner runner;
    ConvertOutcome outcome;
    {
        FileSizeLimit limit(64 * 1024);
        outcome = ConvertOldList(ConvertRequest{4}, dialogs, runner);
    }
    EXPECT_EQ(outcome.end, ToolEnd::Failed);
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
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
    ScriptedDialogs dialogs;
    dialogs.answerOpenFile(path);
    InlineWorkRunner runner;
    const ConvertOutcome outcome = ConvertOldList(ConvertRequest{4}, dialogs, runner);
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(outcome.end, ToolEnd::Failed);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(readAll(path), old108);
}

} // namespace
} // namespace zorvik::test
