/*
 * Runs the viewer's list comparison and the renaming that follows it, without a window, against
 * real files in temporary folders. Answers are queued in scripted dialogs first; CompareLists then
 * reads two lists, fills the shared state and grid, and RenameFromComparison works from those pair
 * rows. So a rename case must compare first, and an answer must be queued before the call that
 * asks for it. The last test holds the command line's compare and search output against the rows
 * the grid shows.
 */
#include "listfile/sizetext.h"
#include "viewer/comparelists.h"
#include "viewer/loadlist.h"
#include "compare/pairing.h"
#include "viewer/renamefromcomparison.h"
#include "viewer/searchlist.h"
#include "viewer/viewertexts.h"
#include "scripteddialogs.h"
#include "testfiles.h"
#include "listbenches.h"
#include "viewerfixtures.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <random>

using namespace zorvik;
using namespace zorvik::test;

namespace {

/// A viewer without its window: scripted dialogs, the work run in place.
struct Viewer : ViewerHarness {
    // Queues the answers in the order they are asked for, then runs the comparison. The second one
    // is queued only when the first is not empty, because an empty answer cancels and the second
    // prompt is never reached. A base path made of spaces alone would end the run too, but would
    // leave the second answer unused.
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
        // Lists without facts pair unconfirmed: the rename's own rules are tried with every row ticked.
        if (state.PairCount > 0) {
            // Row numbers from 0, so a PairCount of 2 ticks {0, 1}. With no pairs nothing is
            // scripted for the preview.
            std::vector<std::size_t> every(std::size_t(state.PairCount));
            for (std::size_t r = 0; r < every.size(); ++r)
                every[r] = r;
            preview.tick(std::move(every)).answer(true);
        }
        // This one is for the warning's Yes/No question, not for the preview, which has its own
        // answer above.
        dialogs.answerMessage(answer);
        ViewerContext c = context();
        RenameFromComparison(c, preview);
    }
    /// The messages after the two prompts and the warning.
    QList<RecordedMessage> closingMessages() const
    {
        // Sorted out by title alone, so a new closing message must not share a title with the
        // prompts or the warning, or it would vanish from these checks.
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
    // A stale count, so that the 3 expected below can only come from this run.
    v.state.PairCount = 9;
    // Key A stands once here and twice in the other list, B once in each: 1 × 2 + 1 × 1 = 3 pairs.
    // The other list starts with B, so the expected order a.txt, a.txt, b.txt shows that rows
    // follow the base list, and within one base record the order of the compared list.
    const QString base = folder.write(QStringLiteral("base.csv"),
                                      linesOf({keyedNamed(QStringLiteral("A"), QStringLiteral("1KB"), QStringLiteral("a.txt")),
                                               keyedNamed(QStringLiteral("B"), QStringLiteral("1KB"), QStringLiteral("b.txt"))}));
    const QString compared = folder.write(
        QStringLiteral("other.csv"),
        linesOf({keyedNamed(QStringLiteral("B"), QStringLiteral("1KB"), QStringLiteral("b2.txt")),
                 keyedNamed(QStringLiteral("A"), QStringLiteral("1KB"), QStringLiteral("a2.txt")),
                 keyedNamed(QStringLiteral("A"), QStringLiteral("1KB"), QStringLiteral("写真.jpg"))},
                true));
    // The spaces around the base path have to be trimmed off before the file is opened.
    EXPECT_TRUE(v.compare(QStringLiteral(" ") + base + QStringLiteral(" "), compared));

    // Two messages are the two prompts, so a comparison that succeeds adds no closing message. It
    // is an ASSERT because the next lines index into the list.
    ASSERT_EQ(v.dialogs.messages().size(), 2);
    EXPECT_EQ(v.dialogs.messages()[0], (RecordedMessage{QStringLiteral("比較元リストを開いてください"), QStringLiteral("読み込み")}));
    EXPECT_EQ(v.dialogs.messages()[1], (RecordedMessage{QStringLiteral("比較するリストを開いてください"), QStringLiteral("読み込み")}));
    EXPECT_EQ(v.dialogs.questions()[0].request.defaultSuffix, QStringLiteral("CSV"));
    EXPECT_EQ(v.state.PairCount, 3);
    EXPECT_EQ(v.state.List1Count(), 2);
    EXPECT_EQ(v.state.List2Count(), 3);

    const QStringList headings{"No", "ファイル名1", "保存場所1", "ファイル名2", "保存場所2", "日付", "CRC", "内容の一致"};
    const int widths[] = {450, 2300, 1800, 2300, 1800, 1000, 700, 1600};
    ASSERT_EQ(v.grid.columns(), 8);
    for (int c = 0; c < v.grid.columns(); ++c) {
        EXPECT_EQ(v.grid.text(headingRow, c), headings[c]);
        EXPECT_EQ(v.grid.columnWidthTwips(c), widths[c]);
        EXPECT_EQ(v.grid.alignment(headingRow, c), c == 0 ? CellAlignment::Right : CellAlignment::Left);
    }
    ASSERT_EQ(v.grid.rows(), 3);
    EXPECT_EQ(v.column(0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(v.column(1), (QStringList{"a.txt", "a.txt", "b.txt"}));
    EXPECT_EQ(v.column(3), (QStringList{"a2.txt", "写真.jpg", "b2.txt"}));
    EXPECT_EQ(v.column(6), (QStringList{"A", "A", "B"}));
    // Banding goes by row here, not by shared key: rows 0 and 1 both belong to a.txt, yet only row
    // 1 is striped. Column 0 stays white in the striped row as well.
    for (int c = 0; c < v.grid.columns(); ++c) {
        EXPECT_EQ(v.grid.background(0, c), QColor(Qt::white)) << c;
        EXPECT_EQ(v.grid.background(1, c), c == 0 ? QColor(Qt::white) : stripeColour()) << c;
        EXPECT_EQ(v.grid.background(2, c), QColor(Qt::white)) << c;
    }
    // Body cells do not simply take over their heading's alignment: both headings are Left, but
    // the name cell in column 3 is General.
    EXPECT_EQ(v.grid.alignment(0, 3), CellAlignment::General);
    EXPECT_EQ(v.grid.alignment(0, 4), CellAlignment::Left);
    EXPECT_EQ(v.grid.rowHeightTwips(1), 350);
    // The current cell ends on the last pair row, 2 of 0 to 2, in the CRC column.
    EXPECT_EQ(v.grid.currentRow(), 2);
    EXPECT_EQ(v.grid.currentColumn(), 6);
    EXPECT_EQ(v.surface.placed, 2);
    EXPECT_FALSE(v.surface.barVisible);
    // The three kinds of certainty add up to the count in front of them: 0 + 0 + 3 = 3.
    EXPECT_EQ(v.surface.countText, countText(3) + QStringLiteral("　ハッシュで一致 0・ディスクで一致 0・未確認 3"))
        << "the pairs' count, not the list's before";
    EXPECT_EQ(v.column(7), (QStringList{"未確認", "未確認", "未確認"}));
}

/// Every way a run ends early or without pairs: what it leaves behind.
TEST(CompareLists, CancelsFailuresAndEmptyResults)
{
    TempFolder folder;
    // Loaded before each case, so that there are five rows and a count of 5 to be kept or
    // replaced.
    const QString earlier = folder.write(QStringLiteral("earlier.csv"), numberedList(5));
    const QString good = folder.write(QStringLiteral("good.csv"), linesOf({keyedNamed(QStringLiteral("A"))}));
    const QString noMatch = folder.write(QStringLiteral("nomatch.csv"), linesOf({keyedNamed(QStringLiteral("Z"))}));
    const QString empty = folder.write(QStringLiteral("empty.csv"), QByteArray());
    // One whole record, then a second whose last field has neither closing quote nor line end. The
    // first is still counted, hence the count of 1 beside the error in both broken cases.
    const QString broken = folder.write(QStringLiteral("broken.csv"), linesOf({keyedNamed(QStringLiteral("A"))})
                                                                         + "\"HDD\",\"c.txt\",\"1KB\",\"/d\",\"2003/02/05");
    // Quotes and line end are complete, but the line stops after the date and has no CRC. That is
    // refused as another layout with nothing counted, unlike the broken list.
    const QString older = folder.write(QStringLiteral("older.csv"), "\"HDD\",\"c.txt\",\"1KB\",\"/d\",\"2003/02/05\"\r\n");
    const QString missing = folder.file(QStringLiteral("missing.csv"));
    const QString cancelled = QStringLiteral("(cancel)");
    const QString broke = brokenListMessage();
    const QString otherLayout = otherLayoutListMessage({6, 1, 5, ListLayout::Layout110, 5});

    const struct {
        const char *what;
        QString base;
        QString compared;
        bool cancelRead;
        // The expected return value. It is true for a run that reached its end, even one that
        // found no pairs; false stands for a cancel or a failed reading.
        bool completes;
        // A 5 means the earlier list still stands, because the run stopped at the first prompt.
        // Once a base file is chosen the earlier list is given up: 0 for a missing file, 1 when
        // one record was read before the break or the second dialog was cancelled.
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
        // This load uses the harness's own runner, so the cancelling one made below can stop just
        // the comparison's reading.
        v.dialogs.answerOpenFile(earlier);
        ViewerContext loading = v.context();
        LoadList(loading);
        // The two progress types are unrelated to each other, so one side of the conditional is
        // cast to their common base and the other converts to it. Both objects must outlive the
        // runner, which is why they are declared first.
        InlineWorkRunner runner(c.cancelRead ? static_cast<Progress &>(cancelling) : going);
        ViewerContext context{v.dialogs, runner, *v.services, v.state, v.grid, v.surface};
        v.state.PairCount = 7;
        // Forgets the messages of the first load; otherwise its prompt would be counted among the
        // comparison's.
        v.dialogs.clearRecords();

        v.dialogs.answerOpenFile(c.base);
        // Mirrors the points where a run ends before the second prompt. An answer queued in those
        // cases would stay unused and fail the allAnswersUsed check. The empty base list is not
        // among them: it reads without error and the second prompt follows.
        if (!trimSpaces(c.base).isEmpty() && c.base != missing && c.base != broken && c.base != older && !c.cancelRead)
            v.dialogs.answerOpenFile(c.compared);
        EXPECT_EQ(CompareLists(context), c.completes) << c.what;
        EXPECT_TRUE(v.dialogs.allAnswersUsed()) << c.what;

        EXPECT_EQ(v.state.PairCount, 0) << c.what;
        // Headings and widths change to the comparison's layout even when the first dialog is
        // cancelled, while the body rows below remain those of the earlier list.
        EXPECT_EQ(v.grid.text(headingRow, 1), QStringLiteral("ファイル名1")) << c.what;
        EXPECT_EQ(v.grid.columnWidthTwips(1), 2300) << c.what;
        EXPECT_EQ(v.grid.rows(), 5) << c.what << ": the earlier rows stay";
        EXPECT_EQ(v.grid.text(4, 2), QStringLiteral("file4.txt")) << c.what;
        EXPECT_EQ(v.state.List1Count(), c.list1Count) << c.what;
        EXPECT_EQ(v.state.List2Count(), c.list2Count) << c.what;
        EXPECT_FALSE(v.surface.barVisible) << c.what;
        const QList<RecordedMessage> closing = v.closingMessages();
        EXPECT_EQ(closing.size(), c.message.isEmpty() ? 0 : 1) << c.what;
        // The guard on closing keeps a missing message a failed size check above, instead of an
        // index past the end here.
        if (!c.message.isEmpty() && !closing.isEmpty()) {
            EXPECT_EQ(closing[0], (RecordedMessage{c.message, QStringLiteral("エラー")})) << c.what;
        }
        // What remains after the closing messages are the prompts, so this shows how far the run
        // got.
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
    // A fresh grid has nine rows, so this shows that not one pair was written before the refusal.
    EXPECT_EQ(v.grid.rows(), 9);
    EXPECT_EQ(v.state.PairCount, 0);
}

TEST(RenameFromComparison, NamesThatWouldLeaveTheFolderAreRefused)
{
    // A separator or a NUL anywhere refuses a name, but dots do so only when they are the whole
    // name: \"..a\" is an ordinary file name. The NUL is built from a QChar because a plain
    // literal would end at it.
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

TEST(RenameFromComparison, MakesTheRenamesThatCanBeMadeAndCountsTheOthers)
{
    const QString done = QStringLiteral("ファイル名を変更しました");
    // The closing text when some rows could not be made, first the made count and then the others.
    // With nothing left over the text is just the first sentence, as the cases expecting \"done\"
    // show.
    auto left = [&](int made, int notMade) {
        return done + QStringLiteral("\r%1 件を変更し、変更できない %2 件は変更しませんでした。").arg(made).arg(notMade);
    };
    struct Case {
        const char *what;
        QStringList onDisk;
        std::vector<std::pair<QString, QString>> base;     ///< crc, name
        std::vector<std::pair<QString, QString>> compared; ///< crc, name
        MessageAnswer answer;
        // With 2 the rename is repeated on the same pair rows. The old name is gone from the disk
        // by then, so the second run reports 0 made and 1 not made.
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
    // Each case writes real files and two lists, compares them, renames, and then reads the folder
    // back.
    for (const Case &c : cases) {
        RenameSetup setup(c.onDisk, {}, {});
        std::vector<ListRecord> base, compared;
        // Base records must point at the folder that holds the files, since the rename acts there.
        // The root style adds a trailing separator to that folder text, and joining it with a name
        // must still reach the file.
        for (const auto &[crc, name] : c.base)
            base.push_back(setup.at(crc, name, c.rootStyleFolder ? setup.files + QStringLiteral("/") : QString()));
        // The compared records lie in a folder of another name, because just their file names are
        // used: the renamed files are expected beside the originals.
        for (const auto &[crc, name] : c.compared)
            compared.push_back(setup.at(crc, name, QStringLiteral("/elsewhere")));
        setup.folder.write(QStringLiteral("base.csv"), linesOf(base));
        setup.folder.write(QStringLiteral("other.csv"), linesOf(compared));

        Viewer v;
        // True also for the case without pairs, whose rename still asks the warning and closes
        // with the plain finished text.
        ASSERT_TRUE(v.compare(setup.basePath, setup.comparedPath)) << c.what;
        for (int run = 0; run < c.runs; ++run) {
            // Drops the comparison's prompts and the previous run's messages, so that the warning
            // is message 0 and the closing message is the last run's.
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
        // Each file was written with its own name as content. Had a.txt been moved over an
        // existing b.txt, b.txt would now hold \"a.txt\" and fail here, although the list of names
        // might look right.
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
    // The refused name comes first in this list but belongs to the second base record, so in the
    // plan it is row 1, after a.txt to b.txt.
    setup.folder.write(QStringLiteral("other.csv"),
                       linesOf({setup.at(QStringLiteral("C"), QStringLiteral("../c.txt"), QStringLiteral("/x")),
                                setup.at(QStringLiteral("A"), QStringLiteral("b.txt"), QStringLiteral("/x"))}));
    Viewer v;
    ASSERT_TRUE(v.compare(setup.basePath, setup.comparedPath));
    // Both rows are ticked, the refused one too, so ticking a row does not get it past the name
    // rule.
    v.renameAnswering(MessageAnswer::Yes);
    ASSERT_EQ(v.preview.shown.size(), 1u);
    const RenamePlan &plan = v.preview.shown[0].plan;
    ASSERT_EQ(plan.rows.size(), 2u);
    EXPECT_EQ(plan.rows[0].mark, RenameMark::Ready);
    EXPECT_EQ(plan.rows[1].mark, RenameMark::RefusedName);
    // The plan keeps the name as the list wrote it, without cutting it down to its last part.
    EXPECT_EQ(plan.rows[1].rename.newName, QStringLiteral("../c.txt"));
    const QList<RecordedMessage> closing = v.closingMessages();
    ASSERT_EQ(closing.size(), 1);
    EXPECT_EQ(closing[0].title, QStringLiteral("完了"));
    EXPECT_TRUE(closing[0].text.contains(QStringLiteral("変更できない 1 件"))) << closing[0].text.toStdString();
    EXPECT_EQ(setup.onDisk(), (QStringList{"b.txt", "c.txt"}));
    // One level above the renamed files is where the refused name would have put c.txt.
    EXPECT_FALSE(QFile::exists(setup.folder.path() + QStringLiteral("/c.txt")));
}

TEST(CommandLine, CompareAndSearchPrintTheRowsTheViewerShows)
{
    TempFolder folder;
    std::vector<ListRecord> base, compared;
    // Records 2k and 2k+1 share i / 2, so they share CRC and size and land in different lists.
    // CRCs repeat after 40 values and sizes after 3, so the values 0 and 120 agree in both, and
    // some records have more than one partner.
    for (int i = 0; i < 300; ++i) {
        ListRecord r = numberedRecord(i, i % 7 ? QString() : QStringLiteral("写真%1.jpg").arg(i));
        r.CrcText = QString::number(i / 2 % 40, 16).toUpper();
        r.SizeText = QStringLiteral("%1KB").arg(i / 2 % 3);
        (i % 2 ? compared : base).push_back(r);
    }
    // A record with an empty CRC on each side: the viewer and the command line have to treat it
    // alike.
    base.push_back(keyedNamed({}));
    compared.push_back(keyedNamed({}));
    const QString basePath = folder.write(QStringLiteral("base.csv"), linesOf(base, true));
    const QString comparedPath = folder.write(QStringLiteral("other.csv"), linesOf(compared, true));

    Viewer v;
    ASSERT_TRUE(v.compare(basePath, comparedPath));
    ASSERT_GT(v.state.PairCount, 10);
    const CliRun compare = cli({QStringLiteral("compare"), basePath, comparedPath});
    EXPECT_EQ(compare.status, 0) << compare.err.toStdString();
    // The command line's last column is the certainty's word where the grid shows its text.
    QByteArray cliRows = compare.out;
    QByteArray gridRows = gridLines(v.grid, 0);
    // Counting the endings first proves that each pair row carries the word. They can then be cut
    // from both texts and the rest compared byte for byte.
    EXPECT_EQ(cliRows.count("\tunconfirmed\n"), v.state.PairCount);
    EXPECT_EQ(gridRows.count(QStringLiteral("\t未確認\n").toUtf8()), v.state.PairCount);
    cliRows.replace("\tunconfirmed\n", "\n");
    gridRows.replace(QStringLiteral("\t未確認\n").toUtf8(), "\n");
    EXPECT_EQ(cliRows, gridRows);
    EXPECT_TRUE(compare.err.contains(QStringLiteral(" unconfirmed, ")));

    v.dialogs.answerInput(QStringLiteral("写真"));
    // The search works on the base list the comparison left in the state, which is why the command
    // line below is given basePath.
    ViewerContext c = v.context();
    SearchList(c);
    ASSERT_GT(v.grid.rows(), 5);
    const CliRun search = cli({QStringLiteral("search"), basePath, QStringLiteral("写真")});
    EXPECT_EQ(search.status, 0) << search.err.toStdString();
    EXPECT_EQ(search.out, gridLines(v.grid, 1));
}
