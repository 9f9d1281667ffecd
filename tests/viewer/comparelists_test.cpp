#include "listfile/sizetext.h"
#include "viewer/comparelists.h"
#include "viewer/loadlist.h"
#include "compare/pairing.h"
#include "viewer/renamefromcomparison.h"
#include "viewer/searchlist.h"
#include "viewer/viewertexts.h"
#include "scripteddialogs.h"
#include "testfiles.h"
#include "viewerfixtures.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

#include <random>

using namespace zorvik;
using namespace zorvik::test;

namespace {

/// A list's lines; with `bom`, marked as UTF-8 (short Japanese UTF-8 texts are often valid CP932 too).
QByteArray linesOf(const std::vector<ListRecord> &records, bool bom = false)
{
    QByteArray out = bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    for (const ListRecord &r : records)
        out += listLine(r);
    return out;
}

/// A viewer without its window: scripted dialogs, the work run in place.
struct Viewer : ViewerHarness {
    bool compare(const QString &base, const QString &compared)
    {
        dialogs.answerOpenFile(base);
        if (!base.isEmpty())
            dialogs.answerOpenFile(compared);
        ViewerContext c = context();
        return CompareLists(c);
    }
    /// Command9: the preview, when there are rows to show, is started.
    void renameAnswering(MessageAnswer answer)
    {
        if (state.PairCount > 0)
            preview.answer(true);
        dialogs.answerMessage(answer);
        ViewerContext c = context();
        RenameFromComparison(c, preview);
    }
    /// The messages after the two prompts and the warning.
    QList<RecordedMessage> closingMessages() const
    {
        QList<RecordedMessage> out;
        for (const RecordedMessage &m : dialogs.messages())
            if (m.title != viewertexts::loadingTitle() && m.title != viewertexts::renamePairsWarningTitle())
                out << m;
        return out;
    }
};

/// Cancels at its first step.
class CancellingProgress final : public Progress {
public:
    bool step(qint64, qint64, const QString &) override { return false; }
};

} // namespace

TEST(CompareLists, ThreePairsAreNumberedAndBandedInColumnsOneToSix)
{
    TempFolder folder;
    Viewer v;
    v.state.PairCount = 9;
    const QString base = folder.write(QStringLiteral("base.csv"),
                                      linesOf({keyedNamed(QStringLiteral("A"), QStringLiteral("1KB"), QStringLiteral("a.txt")),
                                               keyedNamed(QStringLiteral("B"), QStringLiteral("1KB"), QStringLiteral("b.txt"))}));
    const QString compared = folder.write(
        QStringLiteral("other.csv"),
        linesOf({keyedNamed(QStringLiteral("B"), QStringLiteral("1KB"), QStringLiteral("b2.txt")),
                 keyedNamed(QStringLiteral("A"), QStringLiteral("1KB"), QStringLiteral("a2.txt")),
                 keyedNamed(QStringLiteral("A"), QStringLiteral("1KB"), QStringLiteral("写真.jpg"))},
                true));
    EXPECT_TRUE(v.compare(QStringLiteral(" ") + base + QStringLiteral(" "), compared));

    ASSERT_EQ(v.dialogs.messages().size(), 2);
    EXPECT_EQ(v.dialogs.messages()[0], (RecordedMessage{QStringLiteral("比較元リストを開いてください"), QStringLiteral("読み込み")}));
    EXPECT_EQ(v.dialogs.messages()[1], (RecordedMessage{QStringLiteral("比較するリストを開いてください"), QStringLiteral("読み込み")}));
    EXPECT_EQ(v.dialogs.questions()[0].request.defaultSuffix, QStringLiteral("CSV"));
    EXPECT_EQ(v.state.PairCount, 3);
    EXPECT_EQ(v.state.List1Count(), 2);
    EXPECT_EQ(v.state.List2Count(), 3);

    const QStringList headings{"No", "ファイル名1", "保存場所1", "ファイル名2", "保存場所2", "日付", "CRC"};
    const int widths[] = {450, 2700, 2000, 2700, 2000, 1000, 800};
    for (int c = 0; c < gridColumnCount; ++c) {
        EXPECT_EQ(v.grid.text(headingRow, c), headings[c]);
        EXPECT_EQ(v.grid.columnWidthTwips(c), widths[c]);
        EXPECT_EQ(v.grid.alignment(headingRow, c), c == 0 ? CellAlignment::Right : CellAlignment::Left);
    }
    ASSERT_EQ(v.grid.rows(), 3);
    EXPECT_EQ(v.column(0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(v.column(1), (QStringList{"a.txt", "a.txt", "b.txt"}));
    EXPECT_EQ(v.column(3), (QStringList{"a2.txt", "写真.jpg", "b2.txt"}));
    EXPECT_EQ(v.column(6), (QStringList{"A", "A", "B"}));
    for (int c = 0; c < gridColumnCount; ++c) {
        EXPECT_EQ(v.grid.background(0, c), QColor(Qt::white)) << c;
        EXPECT_EQ(v.grid.background(1, c), c == 0 ? QColor(Qt::white) : stripeColour()) << c;
        EXPECT_EQ(v.grid.background(2, c), QColor(Qt::white)) << c;
    }
    EXPECT_EQ(v.grid.alignment(0, 3), CellAlignment::General);
    EXPECT_EQ(v.grid.alignment(0, 4), CellAlignment::Left);
    EXPECT_EQ(v.grid.rowHeightTwips(1), 350);
    EXPECT_EQ(v.grid.currentRow(), 2);
    EXPECT_EQ(v.grid.currentColumn(), 6);
    EXPECT_EQ(v.surface.placed, 2);
    EXPECT_FALSE(v.surface.barVisible);
    EXPECT_EQ(v.surface.countText, QStringLiteral("(untouched)"));
}

/// Every way a run ends early or without pairs: what it leaves behind.
TEST(CompareLists, CancelsFailuresAndEmptyResults)
{
    TempFolder folder;
    const QString earlier = folder.write(QStringLiteral("earlier.csv"), numberedList(5));
    const QString good = folder.write(QStringLiteral("good.csv"), linesOf({keyedNamed(QStringLiteral("A"))}));
    const QString noMatch = folder.write(QStringLiteral("nomatch.csv"), linesOf({keyedNamed(QStringLiteral("Z"))}));
    const QString empty = folder.write(QStringLiteral("empty.csv"), QByteArray());
    const QString broken = folder.write(QStringLiteral("broken.csv"), linesOf({keyedNamed(QStringLiteral("A"))})
                                                                         + "\"HDD\",\"c.txt\",\"1KB\",\"/d\",\"2003/02/05");
    const QString older = folder.write(QStringLiteral("older.csv"), "\"HDD\",\"c.txt\",\"1KB\",\"/d\",\"2003/02/05\"\r\n");
    const QString missing = folder.file(QStringLiteral("missing.csv"));
    const QString cancelled = QStringLiteral("(cancel)");
    const QString broke = brokenListMessage();
    const QString otherLayout = viewertexts::otherLayoutList({6, 1, 5, ListLayout::Layout110, 5});

    const struct {
        const char *what;
        QString base;
        QString compared;
        bool cancelRead;
        bool completes;
        qsizetype list1Count;
        qsizetype list2Count;
        QString message;        ///< the one message after the prompts, if any
        int prompts;
    } cases[] = {
        {"first dialog cancelled", QString(), {}, false, false, 5, 0, {}, 1},
        {"first dialog gives spaces", QStringLiteral("  "), {}, false, false, 5, 0, {}, 1},
        {"second dialog cancelled", good, QString(), false, false, 1, 0, {}, 2},
        {"broken base list", broken, good, false, false, 1, 0, broke, 1},
        {"broken compared list", good, broken, false, false, 1, 1, broke, 2},
        {"base list of another layout", older, good, false, false, 0, 0, otherLayout, 1},
        {"compared list of another layout", good, older, false, false, 1, 0, otherLayout, 2},
        {"missing base list", missing, good, false, false, 0, 0, {}, 1},
        {"missing compared list", good, missing, false, false, 1, 0, {}, 2},
        {"reading cancelled", good, good, true, false, 0, 0, {}, 1},
        {"no CrcText in common", good, noMatch, false, true, 1, 1, {}, 2},
        {"an empty base list", empty, good, false, true, 0, 1, {}, 2},
        {"an empty compared list", good, empty, false, true, 1, 0, {}, 2},
    };
    for (const auto &c : cases) {
        CancellingProgress cancelling;
        NoProgress going;
        Viewer v;
        v.dialogs.answerOpenFile(earlier);
        ViewerContext loading = v.context();
        LoadList(loading);
        InlineWorkRunner runner(c.cancelRead ? static_cast<Progress &>(cancelling) : going);
        ViewerContext context{v.dialogs, runner, *v.services, v.state, v.grid, v.surface};
        v.state.PairCount = 7;
        v.dialogs.clearRecords();

        v.dialogs.answerOpenFile(c.base);
        if (!trimSpaces(c.base).isEmpty() && c.base != missing && c.base != broken && c.base != older && !c.cancelRead)
            v.dialogs.answerOpenFile(c.compared);
        EXPECT_EQ(CompareLists(context), c.completes) << c.what;
        EXPECT_TRUE(v.dialogs.allAnswersUsed()) << c.what;

        EXPECT_EQ(v.state.PairCount, 0) << c.what;
        EXPECT_EQ(v.grid.text(headingRow, 1), QStringLiteral("ファイル名1")) << c.what;
        EXPECT_EQ(v.grid.columnWidthTwips(1), 2700) << c.what;
        EXPECT_EQ(v.grid.rows(), 5) << c.what << ": the earlier rows stay";
        EXPECT_EQ(v.grid.text(4, 2), QStringLiteral("file4.txt")) << c.what;
        EXPECT_EQ(v.state.List1Count(), c.list1Count) << c.what;
        EXPECT_EQ(v.state.List2Count(), c.list2Count) << c.what;
        EXPECT_FALSE(v.surface.barVisible) << c.what;
        const QList<RecordedMessage> closing = v.closingMessages();
        EXPECT_EQ(closing.size(), c.message.isEmpty() ? 0 : 1) << c.what;
        if (!c.message.isEmpty() && !closing.isEmpty()) {
            EXPECT_EQ(closing[0], (RecordedMessage{c.message, QStringLiteral("エラー")})) << c.what;
        }
        EXPECT_EQ(v.dialogs.messages().size() - closing.size(), c.prompts) << c.what;
    }
}

TEST(CompareLists, AResultPastTenMillionRowsIsRefusedBeforeTheGridIsFilled)
{
    TempFolder folder;
    Viewer v;
    // 3163 × 3163 records of one content: 10,004,569 pairs.
    const QByteArray lines = linesOf(std::vector<ListRecord>(3163, keyedNamed(QStringLiteral("A"))));
    const QString list = folder.write(QStringLiteral("same.csv"), lines);
    EXPECT_FALSE(v.compare(list, list));
    const QList<RecordedMessage> closing = v.closingMessages();
    ASSERT_EQ(closing.size(), 1);
    EXPECT_EQ(closing[0].title, QStringLiteral("エラー"));
    EXPECT_TRUE(closing[0].text.contains(QStringLiteral("大きすぎます")));
    EXPECT_EQ(v.grid.rows(), 9);
    EXPECT_EQ(v.state.PairCount, 0);
}

TEST(RenameFromComparison, NamesThatWouldLeaveTheFolderAreRefused)
{
    const struct {
        QString name;
        bool plain;
    } cases[] = {
        {QStringLiteral("a.txt"), true},   {QStringLiteral("写真 1.jpg"), true}, {QStringLiteral("..a"), true},
        {QStringLiteral(""), false},       {QStringLiteral("."), false},      {QStringLiteral(".."), false},
        {QStringLiteral("sub/a"), false},  {QStringLiteral("/etc"), false},   {QString(QChar(u'\0')) + "a", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isPlainFileName(c.name), c.plain) << c.name.toStdString();
}

namespace {

/// Base files on disk, a base list naming them and a compared list of new names.
struct RenameSetup {
    TempFolder folder;
    QString files;
    QString basePath;
    QString comparedPath;

    RenameSetup(const QStringList &onDisk, const std::vector<ListRecord> &base, const std::vector<ListRecord> &compared)
    {
        files = folder.path() + QStringLiteral("/files");
        QDir().mkpath(files);
        for (const QString &name : onDisk)
            folder.write(QStringLiteral("files/") + name, name.toUtf8());
        basePath = folder.write(QStringLiteral("base.csv"), linesOf(base));
        comparedPath = folder.write(QStringLiteral("other.csv"), linesOf(compared));
    }
    QStringList onDisk() const { return QDir(files).entryList(QDir::Files, QDir::Name); }
    ListRecord at(const QString &crc, const QString &name, const QString &folderText = {}) const
    {
        ListRecord r = keyedNamed(crc, QStringLiteral("1KB"), name);
        r.Folder = folderText.isNull() ? files : folderText;
        return r;
    }
};

} // namespace

TEST(RenameFromComparison, MakesTheRenamesThatCanBeMadeAndCountsTheOthers)
{
    const QString done = QStringLiteral("ファイル名を変更しました");
    auto left = [&](int made, int notMade) {
        return done + QStringLiteral("\r%1 件を変更し、変更できない %2 件は変更しませんでした").arg(made).arg(notMade);
    };
    struct Case {
        const char *what;
        QStringList onDisk;
        std::vector<std::pair<QString, QString>> base;     ///< crc, name
        std::vector<std::pair<QString, QString>> compared; ///< crc, name
        MessageAnswer answer;
        int runs;
        QStringList after;
        QString message; ///< closing message of the last run, titled 完了
        bool rootStyleFolder = false; ///< folder text ending in its separator
    };
    const Case cases[] = {
        {"answered No", {"a.txt"}, {{"A", "a.txt"}}, {{"A", "b.txt"}}, MessageAnswer::No, 1, {"a.txt"}, {}},
        {"two pairs", {"a.txt", "c.txt"}, {{"A", "a.txt"}, {"C", "c.txt"}}, {{"C", "d.txt"}, {"A", "b.txt"}},
         MessageAnswer::Yes, 1, {"b.txt", "d.txt"}, done},
        {"no pairs", {"a.txt"}, {{"A", "a.txt"}}, {{"B", "b.txt"}}, MessageAnswer::Yes, 1, {"a.txt"}, done},
        {"a base file in several rows, two names: neither", {"a.txt"}, {{"A", "a.txt"}},
         {{"A", "b.txt"}, {"A", "c.txt"}}, MessageAnswer::Yes, 1, {"a.txt"}, left(0, 2)},
        {"a base file in several rows, one name: renamed once, and nothing left", {"a.txt"}, {{"A", "a.txt"}},
         {{"A", "b.txt"}, {"A", "b.txt"}}, MessageAnswer::Yes, 1, {"b.txt"}, done},
        {"a second run finds no file under the old name", {"a.txt"}, {{"A", "a.txt"}}, {{"A", "b.txt"}},
         MessageAnswer::Yes, 2, {"b.txt"}, left(0, 1)},
        {"a base list without extensions", {"a.txt"}, {{"A", "a"}}, {{"A", "b.txt"}}, MessageAnswer::Yes, 1,
         {"a.txt"}, left(0, 1)},
        {"a compared list without extensions", {"a.txt"}, {{"A", "a.txt"}}, {{"A", "b"}}, MessageAnswer::Yes, 1,
         {"b"}, done},
        {"a folder text ending in its separator", {"a.txt"}, {{"A", "a.txt"}}, {{"A", "b.txt"}}, MessageAnswer::Yes,
         1, {"b.txt"}, done, true},
        {"an existing target is left whole, the next row is made", {"a.txt", "b.txt", "c.txt"},
         {{"A", "a.txt"}, {"C", "c.txt"}}, {{"A", "b.txt"}, {"C", "d.txt"}}, MessageAnswer::Yes, 1,
         {"a.txt", "b.txt", "d.txt"}, left(1, 1)},
        {"the same name already: nothing to do", {"a.txt"}, {{"A", "a.txt"}}, {{"A", "a.txt"}}, MessageAnswer::Yes,
         1, {"a.txt"}, done},
    };
    for (const Case &c : cases) {
        RenameSetup setup(c.onDisk, {}, {});
        std::vector<ListRecord> base, compared;
        for (const auto &[crc, name] : c.base)
            base.push_back(setup.at(crc, name, c.rootStyleFolder ? setup.files + QStringLiteral("/") : QString()));
        for (const auto &[crc, name] : c.compared)
            compared.push_back(setup.at(crc, name, QStringLiteral("/elsewhere")));
        setup.folder.write(QStringLiteral("base.csv"), linesOf(base));
        setup.folder.write(QStringLiteral("other.csv"), linesOf(compared));

        Viewer v;
        ASSERT_TRUE(v.compare(setup.basePath, setup.comparedPath)) << c.what;
        for (int run = 0; run < c.runs; ++run) {
            v.dialogs.clearRecords();
            v.renameAnswering(c.answer);
        }
        ASSERT_FALSE(v.dialogs.messages().isEmpty()) << c.what;
        EXPECT_EQ(v.dialogs.messages()[0], (RecordedMessage{QStringLiteral("ファイル名1の名前を、ファイル名2の名前に変更します"),
                                                            QStringLiteral("警告"), MessageButtons::YesNo}))
            << c.what;
        const QList<RecordedMessage> closing = v.closingMessages();
        EXPECT_EQ(closing.size(), c.message.isEmpty() ? 0 : 1) << c.what;
        if (!closing.isEmpty()) {
            EXPECT_EQ(closing[0], (RecordedMessage{c.message, QStringLiteral("完了")})) << c.what;
        }
        EXPECT_EQ(setup.onDisk(), c.after) << c.what;
        for (const QString &name : setup.onDisk())
            if (c.onDisk.contains(name)) {
                EXPECT_EQ(readAll(setup.files + QLatin1Char('/') + name), name.toUtf8()) << c.what << ": content kept";
            }
    }
}

TEST(RenameFromComparison, ARefusedNameIsSkippedAndTheOtherRowsAreMade)
{
    RenameSetup setup({QStringLiteral("a.txt"), QStringLiteral("c.txt")}, {}, {});
    setup.folder.write(QStringLiteral("base.csv"),
                       linesOf({setup.at(QStringLiteral("A"), QStringLiteral("a.txt")),
                                setup.at(QStringLiteral("C"), QStringLiteral("c.txt"))}));
    setup.folder.write(QStringLiteral("other.csv"),
                       linesOf({setup.at(QStringLiteral("C"), QStringLiteral("../c.txt"), QStringLiteral("/x")),
                                setup.at(QStringLiteral("A"), QStringLiteral("b.txt"), QStringLiteral("/x"))}));
    Viewer v;
    ASSERT_TRUE(v.compare(setup.basePath, setup.comparedPath));
    v.renameAnswering(MessageAnswer::Yes);
    ASSERT_EQ(v.preview.shown.size(), 1u);
    const RenamePlan &plan = v.preview.shown[0].plan;
    ASSERT_EQ(plan.rows.size(), 2u);
    EXPECT_EQ(plan.rows[0].mark, RenameMark::Ready);
    EXPECT_EQ(plan.rows[1].mark, RenameMark::RefusedName);
    EXPECT_EQ(plan.rows[1].rename.newName, QStringLiteral("../c.txt"));
    const QList<RecordedMessage> closing = v.closingMessages();
    ASSERT_EQ(closing.size(), 1);
    EXPECT_EQ(closing[0].title, QStringLiteral("完了"));
    EXPECT_TRUE(closing[0].text.contains(QStringLiteral("変更できない 1 件"))) << closing[0].text.toStdString();
    EXPECT_EQ(setup.onDisk(), (QStringList{"b.txt", "c.txt"}));
    EXPECT_FALSE(QFile::exists(setup.folder.path() + QStringLiteral("/c.txt")));
}

TEST(CommandLine, CompareAndSearchPrintTheRowsTheViewerShows)
{
    TempFolder folder;
    std::vector<ListRecord> base, compared;
    for (int i = 0; i < 300; ++i) {
        ListRecord r = numberedRecord(i, i % 7 ? QString() : QStringLiteral("写真%1.jpg").arg(i));
        r.CrcText = QString::number(i / 2 % 40, 16).toUpper();
        r.SizeText = QStringLiteral("%1KB").arg(i / 2 % 3);
        (i % 2 ? compared : base).push_back(r);
    }
    base.push_back(keyedNamed({}));
    compared.push_back(keyedNamed({}));
    const QString basePath = folder.write(QStringLiteral("base.csv"), linesOf(base, true));
    const QString comparedPath = folder.write(QStringLiteral("other.csv"), linesOf(compared, true));

    Viewer v;
    ASSERT_TRUE(v.compare(basePath, comparedPath));
    ASSERT_GT(v.state.PairCount, 10);
    const CliRun compare = cli({QStringLiteral("compare"), basePath, comparedPath});
    EXPECT_EQ(compare.status, 0) << compare.err.toStdString();
    EXPECT_EQ(compare.out, gridLines(v.grid, 0));

    v.dialogs.answerInput(QStringLiteral("写真"));
    ViewerContext c = v.context();
    SearchList(c);
    ASSERT_GT(v.grid.rows(), 5);
    const CliRun search = cli({QStringLiteral("search"), basePath, QStringLiteral("写真")});
    EXPECT_EQ(search.status, 0) << search.err.toStdString();
    EXPECT_EQ(search.out, gridLines(v.grid, 1));
}

TEST(CommandLine, ComparisonCommandsExitStatuses)
{
    TempFolder folder;
    const QString good = folder.write(QStringLiteral("good.csv"), linesOf({keyedNamed(QStringLiteral("A"))}));
    const QString broken
        = folder.write(QStringLiteral("broken.csv"), linesOf({keyedNamed(QStringLiteral("A"))}) + "\"HDD\",\"c.txt\"");
    const QString older = folder.write(QStringLiteral("older.csv"), "\"HDD\",\"c.txt\",\"1KB\",\"/d\",\"2003/02/05\"\r\n");
    const QByteArray brokenText = QString(brokenListMessage()).replace('\r', '\n').toLocal8Bit();
    const QByteArray otherLayoutText = "zorvik-cli: " + older.toLocal8Bit()
                                       + ": line 1 holds 5 fields where a record has 6: the list seems to have the 1.10 "
                                         "layout; convert it first: zorvik-cli convert --from 1.10 "
                                       + older.toLocal8Bit() + "\n";
    const struct {
        QStringList args;
        int status;
        bool brokenMessage;
        bool otherLayoutMessage = false;
    } cases[] = {
        {{"compare"}, 2, false},
        {{"compare", good}, 2, false},
        {{"compare", good, good, good}, 2, false},
        {{"compare", "--bogus", good, good}, 2, false},
        {{"compare", "--help"}, 0, false},
        {{"compare", good, good}, 0, false},
        {{"compare", broken, good}, 3, true},
        {{"compare", good, broken}, 3, true},
        {{"compare", folder.file("missing.csv"), good}, 3, false},
        {{"search", good}, 2, false},
        {{"search", broken, "c"}, 3, true},
        {{"rename-pairs", good}, 2, false},
        {{"rename-pairs", broken, good}, 3, true},
        {{"rename-pairs", "--", good, good}, 0, false},
        {{"compare", older, good}, 3, false, true},
        {{"compare", good, older}, 3, false, true},
        {{"search", older, "c"}, 3, false, true},
        {{"rename-pairs", good, older}, 3, false, true},
    };
    for (const auto &c : cases) {
        const CliRun run = cli(c.args);
        EXPECT_EQ(run.status, c.status) << c.args.join(' ').toStdString() << "\n" << run.err.toStdString();
        EXPECT_EQ(run.err.contains(brokenText), c.brokenMessage) << c.args.join(' ').toStdString();
        EXPECT_EQ(run.err.contains(otherLayoutText), c.otherLayoutMessage)
            << c.args.join(' ').toStdString() << "\n" << run.err.toStdString();
    }
}

namespace {

ListRecord namedIn(const QString &name, const QString &folder = QStringLiteral("/d"))
{
    return {QStringLiteral("HDD"), name, QStringLiteral("1KB"), folder, QStringLiteral("2003/02/05"), QStringLiteral("A1")};
}

} // namespace

TEST(CommandLine, SearchTakesTheViewersOptions)
{
    TempFolder folder;
    const QString list = folder.write(
        QStringLiteral("l.csv"),
        linesOf({namedIn("Photo.JPG"), namedIn("ｼｬｼﾝ.jpg"), namedIn("しゃしん.png"), namedIn("a\tb.jpg")}, true));
    const struct {
        QStringList options;
        QString text;
        QByteArray out;
    } cases[] = {
        {{}, "photo", ""},
        {{"--ignore-case"}, "photo", "HDD\tPhoto.JPG\t1KB\t/d\t2003/02/05\tA1\n"},
        {{"--ignore-width", "--ignore-kana"}, "シャシン", "HDD\tｼｬｼﾝ.jpg\t1KB\t/d\t2003/02/05\tA1\n"
                                                           "HDD\tしゃしん.png\t1KB\t/d\t2003/02/05\tA1\n"},
        {{"--wildcards"}, "*.jpg", "HDD\tｼｬｼﾝ.jpg\t1KB\t/d\t2003/02/05\tA1\n"
                                   "HDD\ta\\tb.jpg\t1KB\t/d\t2003/02/05\tA1\n"},
        {{"--wildcards", "--ignore-case"}, "*.jpg", "HDD\tPhoto.JPG\t1KB\t/d\t2003/02/05\tA1\n"
                                                    "HDD\tｼｬｼﾝ.jpg\t1KB\t/d\t2003/02/05\tA1\n"
                                                    "HDD\ta\\tb.jpg\t1KB\t/d\t2003/02/05\tA1\n"},
    };
    for (const auto &c : cases) {
        const CliRun run = cli(QStringList{QStringLiteral("search")} + c.options + QStringList{list, c.text});
        EXPECT_EQ(run.status, 0) << c.options.join(' ').toStdString() << run.err.toStdString();
        EXPECT_EQ(run.out, c.out) << c.options.join(' ').toStdString();
    }
}

TEST(CommandLine, FindPrintsEachHitAfterItsListAndNamesTheListsItCouldNotReadWhole)
{
    TempFolder folder;
    const QString one = folder.write(QStringLiteral("one.csv"), linesOf({namedIn("写真1.jpg"), namedIn("b.txt")}, true));
    const QString two = folder.write(QStringLiteral("Two.CSV"),
                                     linesOf({namedIn("写真2.JPG", "/x")}, true) + "\"HDD\",\"写真3.jpg\"");
    folder.write(QStringLiteral("skip.txt"), linesOf({namedIn("写真4.jpg")}, true));
    const QByteArray oneLine = one.toUtf8() + "\tHDD\t写真1.jpg\t1KB\t/d\t2003/02/05\tA1\n";
    const QByteArray twoLine = two.toUtf8() + "\tHDD\t写真2.JPG\t1KB\t/x\t2003/02/05\tA1\n";
    const QByteArray brokenText = QString(brokenListMessage()).replace('\r', '\n').toLocal8Bit();
    const QString dir = folder.path();
    const struct {
        QStringList args;
        int status;
        QByteArray out;
        bool broken;
    } cases[] = {
        // The lists in the file list's order.
        {{"find", dir, "写真"}, 3, oneLine + twoLine, true},
        {{"find", "--ignore-case", "--wildcards", dir, "*.jpg"}, 3, oneLine + twoLine, true},
        {{"find", "--wildcards", dir, "*.jpg"}, 3, oneLine, true},
        {{"find", dir, "b.txt"}, 3, one.toUtf8() + "\tHDD\tb.txt\t1KB\t/d\t2003/02/05\tA1\n", true},
        {{"find", dir}, 2, "", false},
        {{"find", "--bogus", dir, "x"}, 2, "", false},
        {{"find", folder.file("missing"), "x"}, 3, "", false},
        {{"find", "--help"}, 0, {}, false},
    };
    for (const auto &c : cases) {
        const CliRun run = cli(c.args);
        const std::string name = c.args.join(' ').toStdString();
        EXPECT_EQ(run.status, c.status) << name << "\n" << run.err.toStdString();
        if (!c.out.isNull()) {
            EXPECT_EQ(run.out, c.out) << name;
        }
        EXPECT_EQ(run.err.contains(brokenText), c.broken) << name;
        if (c.broken) {
            EXPECT_TRUE(run.err.contains(two.toLocal8Bit())) << "the broken list is named";
        }
    }

    QFile::remove(two);
    const CliRun whole = cli({QStringLiteral("find"), dir, QStringLiteral("写真")});
    EXPECT_EQ(whole.status, 0) << whole.err.toStdString();
    EXPECT_EQ(whole.out, oneLine);
    EXPECT_TRUE(whole.err.isEmpty());

    // A list name that leads nowhere is named, and the other lists are still searched.
    const QString gone = QDir(dir).filePath(QStringLiteral("gone.csv"));
    ASSERT_EQ(::symlink("nowhere.csv", gone.toLocal8Bit().constData()), 0);
    const CliRun linked = cli({QStringLiteral("find"), dir, QStringLiteral("写真")});
    EXPECT_EQ(linked.status, 3);
    EXPECT_EQ(linked.out, oneLine);
    EXPECT_TRUE(linked.err.contains((QStringLiteral("zorvik-cli find: ") + gone + QStringLiteral(": ")).toUtf8()))
        << linked.err.toStdString();
}

TEST(CommandLine, RenamePairsPlansNoRenameForEmptyFiles)
{
    // Two empty files on each side would give four rows, each naming a file
    // after another that merely shares its emptiness.
    RenameSetup setup({QStringLiteral("a.txt"), QStringLiteral("c.txt"), QStringLiteral("e.txt")}, {}, {});
    auto emptyAt = [&](const QString &name, const QString &folderText = {}) {
        ListRecord r = setup.at(QStringLiteral("0"), name, folderText);
        r.SizeText = sizeText(0);
        return r;
    };
    setup.folder.write(QStringLiteral("base.csv"),
                       linesOf({emptyAt(QStringLiteral("a.txt")), setup.at(QStringLiteral("C"), QStringLiteral("c.txt")),
                                emptyAt(QStringLiteral("e.txt"))}));
    setup.folder.write(QStringLiteral("other.csv"),
                       linesOf({emptyAt(QStringLiteral("y.txt"), QStringLiteral("/x")),
                                setup.at(QStringLiteral("C"), QStringLiteral("d.txt"), QStringLiteral("/x")),
                                emptyAt(QStringLiteral("z.txt"), QStringLiteral("/x"))}));

    const CliRun shown = cli({QStringLiteral("rename-pairs"), setup.basePath, setup.comparedPath});
    EXPECT_EQ(shown.status, 0) << shown.err.toStdString();
    EXPECT_EQ(shown.out, (setup.files + "/c.txt\t" + setup.files + "/d.txt\tready\n").toUtf8());
    const CliRun compared = cli({QStringLiteral("compare"), setup.basePath, setup.comparedPath});
    EXPECT_EQ(compared.out.count('\n'), 1) << compared.out.toStdString();
    const CliRun onlyBase = cli({QStringLiteral("compare"), QStringLiteral("--only-base"), setup.basePath, setup.comparedPath});
    EXPECT_EQ(onlyBase.out.count('\n'), 2) << "both empty files have no partner";
}

TEST(CommandLine, RenamePairsShowsTheRenamesAndMakesThemOnlyWithYes)
{
    RenameSetup setup({QStringLiteral("a.txt"), QStringLiteral("c.txt")}, {}, {});
    setup.folder.write(QStringLiteral("base.csv"),
                       linesOf({setup.at(QStringLiteral("A"), QStringLiteral("a.txt")),
                                setup.at(QStringLiteral("C"), QStringLiteral("c.txt"))}));
    setup.folder.write(QStringLiteral("other.csv"),
                       linesOf({setup.at(QStringLiteral("C"), QStringLiteral("d.txt"), QStringLiteral("/x")),
                                setup.at(QStringLiteral("A"), QStringLiteral("b.txt"), QStringLiteral("/x"))}));
    auto plan = [&](const char *mark) {
        return (setup.files + "/a.txt\t" + setup.files + "/b.txt\t" + mark + "\n" + setup.files + "/c.txt\t"
                + setup.files + "/d.txt\t" + mark + "\n")
            .toUtf8();
    };

    const CliRun shown = cli({QStringLiteral("rename-pairs"), setup.basePath, setup.comparedPath});
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.out, plan("ready"));
    EXPECT_EQ(setup.onDisk(), (QStringList{"a.txt", "c.txt"}));

    const CliRun made = cli({QStringLiteral("rename-pairs"), setup.basePath, setup.comparedPath, QStringLiteral("--yes")});
    EXPECT_EQ(made.status, 0) << made.err.toStdString();
    EXPECT_EQ(made.out, plan("ready"));
    EXPECT_EQ(setup.onDisk(), (QStringList{"b.txt", "d.txt"}));

    const CliRun again = cli({QStringLiteral("rename-pairs"), setup.basePath, setup.comparedPath, QStringLiteral("--yes")});
    EXPECT_EQ(again.status, 3) << "rows that could not be made";
    EXPECT_EQ(again.out, plan("source-missing"));
    EXPECT_TRUE(again.err.contains("0 renamed, 2 not")) << again.err.toStdString();
}
