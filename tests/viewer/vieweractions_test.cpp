/*
 * Drives the viewer's load, search, rename, click and copy actions without a window, using
 * scripted answers, and checks what reaches the grid, the surface, the recorded dialogs and the
 * disk. A test queues dialog answers first and then runs an action on a context built over the
 * harness, so an answer must be queued before the call that asks for it. The loaded list in the
 * state is the source for searches, while the grid holds just what is shown, which is why tests
 * check the two separately. Rename and copy work on the cell remembered in the state, so a click
 * or a direct assignment has to come before them. Lists are written as real files in a temporary
 * folder, or put straight into the state where reading is not the point.
 */
#include "viewer/gridactions.h"
#include "viewer/loadlist.h"
#include "viewer/renameselectedfile.h"
#include "scripteddialogs.h"
#include "viewer/searchalllists.h"
#include "viewer/searchlist.h"
#include "viewer/viewertexts.h"
#include "testfiles.h"
#include "platform/textcodec.h"
#include "viewerfixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <gtest/gtest.h>

using namespace zorvik;
using namespace zorvik::test;

namespace {

/// A viewer without its window: scripted dialogs, the work run in place.
struct Viewer : ViewerHarness {
    // Takes effect only when a test points `services` at it; otherwise the harness's own services
    // do the renaming, and files on the real disk change.
    RecordingServices fakeServices;
    // The answer is queued before SearchList runs, because the action asks for its text during the
    // call. The options come from `state.searchOptions`, so a test sets them before calling this.
    void search(const QString &text)
    {
        dialogs.answerInput(text);
        ViewerContext c = context();
        SearchList(c);
    }
    // Queues the two answers in the order the action asks for them: the folder, then the text. An
    // empty folder stands for a cancelled folder box, after which no text is asked for, so none is
    // queued that a later question could pick up.
    bool findAll(const QString &folder, const QString &text)
    {
        dialogs.answerFolder(folder);
        if (!folder.isEmpty())
            dialogs.answerInput(text);
        ViewerContext c = context();
        return SearchAllLists(c);
    }
    // Takes no cell, because the action reads the remembered one from the state. Call GridClicked
    // or set SelectedRow and SelectedCol first.
    void rename(const QString &newName)
    {
        ViewerContext c = context();
        RenameSelectedFile(c, newName);
    }
};

// Gives list bytes in UTF-8, with record i numbered from its position in `names` and all of them
// in the same folder. Callers that need CP932 decode and encode the result again.
QByteArray listOf(const QStringList &names, const QString &folder = QStringLiteral("/data"))
{
    QByteArray out;
    for (int i = 0; i < names.size(); ++i)
        out += listLine(numberedRecord(i, names[i], folder));
    return out;
}

const QString renamedText = QStringLiteral("ファイル名を変更しましたリストは再度、作製し直してください");
const QString notFoundText = QStringLiteral("ファイルが無いか、拡張子リストではありません");

} // namespace

TEST(LoadList, ThreeRecordsAreNumberedStripedAndCounted)
{
    TempFolder folder;
    Viewer v;
    // The path is answered with two blanks before it and one behind it, so the load works only if
    // the action trims the answer.
    v.load(QStringLiteral("  ") + folder.write(QStringLiteral("l.csv"), numberedList(3)) + QStringLiteral(" "));
    ASSERT_EQ(v.dialogs.questions().size(), 1);
    EXPECT_EQ(v.dialogs.questions()[0].request.defaultSuffix, QStringLiteral("CSV"));
    EXPECT_TRUE(v.dialogs.messages().isEmpty());
    EXPECT_EQ(v.grid.rows(), 3);
    EXPECT_EQ(v.column(0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(v.grid.text(1, 2), QStringLiteral("file1.txt"));
    EXPECT_EQ(v.grid.background(0, 4), QColor(Qt::white));
    // Stripes go by the row index from 0: rows 0 and 2 are white and row 1 has the stripe colour,
    // across the columns sampled here.
    EXPECT_EQ(v.grid.background(1, 0), stripeColour());
    EXPECT_EQ(v.grid.background(2, 6), QColor(Qt::white));
    EXPECT_EQ(v.surface.countText, QStringLiteral("3 個のオブジェクト"));
    EXPECT_EQ(v.grid.currentRow(), 0);
    EXPECT_EQ(v.grid.currentColumn(), 1);
    EXPECT_EQ(v.surface.firstVisibleRow, 0);
    // The progress bar is placed once and hidden once for a load. By the end the grid must be
    // visible again and the bar gone, on failing loads too.
    EXPECT_EQ(v.surface.placed, 1);
    EXPECT_FALSE(v.surface.barVisible);
    EXPECT_EQ(v.surface.hidden, 1);
    EXPECT_TRUE(v.surface.gridVisible);
    // The bar's maximum is the file size in bytes plus five percent, rounded: a file of 200 bytes
    // would give 210. The bar thus still has room left when the last byte has been read.
    EXPECT_EQ(v.surface.lastMaximum, qint64(std::llround(1.05 * double(numberedList(3).size()))));
    EXPECT_EQ(v.state.List1Count(), 3);
}

TEST(LoadList, CancelChangesNothingAlsoAfterALoad)
{
    TempFolder folder;
    Viewer v;
    // A null answer is a cancelled box. Nothing has been loaded yet, so the grid must still have
    // its 9 starting rows and the bar must never have been placed.
    v.dialogs.answerOpenFile(QString());
    ViewerContext c = v.context();
    LoadList(c);
    EXPECT_EQ(v.grid.rows(), 9);
    EXPECT_EQ(v.surface.placed, 0);
    v.load(folder.write(QStringLiteral("l.csv"), numberedList(4)));
    // An answer of blanks alone is empty once trimmed and counts as a cancel. The 4 loaded rows
    // stay, and `placed` stays at the 1 of the earlier load.
    v.dialogs.answerOpenFile(QStringLiteral("   "));
    LoadList(c);
    EXPECT_EQ(v.grid.rows(), 4);
    EXPECT_EQ(v.state.List1Count(), 4);
    EXPECT_EQ(v.surface.placed, 1);
}

TEST(LoadList, AShorterListAfterALongerOneLeavesExactlyItsRows)
{
    TempFolder folder;
    Viewer v;
    v.load(folder.write(QStringLiteral("long.csv"), numberedList(20)));
    v.load(folder.write(QStringLiteral("short.csv"), listOf({"x.txt", "y.txt"})));
    // The column has one text for each grid row, so any of the 20 earlier rows left behind would
    // make this comparison fail, even if it were blank.
    EXPECT_EQ(v.column(2), (QStringList{"x.txt", "y.txt"}));
    EXPECT_EQ(v.surface.countText, QStringLiteral("2 個のオブジェクト"));
}

TEST(LoadList, AListOfAnotherLayoutSaysWhatItSeemsToBeAndKeepsTheRecordsBeforeIt)
{
    // Repeats one line so that a list has the same wrong field count throughout, which is what
    // lets the loader name a layout instead of calling the list uneven.
    const auto lines = [](int count, const QByteArray &line) {
        QByteArray out;
        for (int i = 0; i < count; ++i)
            out += line;
        return out;
    };
    // Five fields instead of six. Six such lines hold 30 fields, exactly as many as five whole
    // records, so a reader that only counted fields would take the list as good. The mismatch must
    // be found from the line ends.
    const QByteArray line110 = "\"HDD\",\"a.txt\",\"1KB\",\"/d\",\"2003/02/05\"\r\n";
    // Line ends inside quotes belong to the field. Both the name and the folder hold one, and the
    // list must still be read as two whole records.
    ListRecord multiline = numberedRecord(0, QStringLiteral("two\r\nlines.txt"));
    multiline.Folder = QStringLiteral("/d\n");
    // A mismatch gives the six fields expected, the number of the first bad record counted from 1,
    // the fields found there, the layout it seems to be, and that layout's field count, or 0 if
    // uneven. In the uneven case two good records come first, so the third is reported with 5
    // fields. The label `"x"y,z"` splits at its comma, so that record, the second, has 7.
    const struct {
        const char *what;
        QByteArray list;
        std::optional<LayoutMismatch> seems; ///< none: read whole, no message
        QStringList names;
    } cases[] = {
        {"a 1.10 list of six records", lines(6, line110), LayoutMismatch{6, 1, 5, ListLayout::Layout110, 5}, {}},
        {"a 1.09 list", lines(3, "\"HDD\",\"a.txt\",\"1KB\",\"/d\",\r\n"), LayoutMismatch{6, 1, 5, ListLayout::Layout109, 5},
         {}},
        {"a 1.08 list", lines(2, "\"HDD\",\"a.txt\",\"1KB\",\"/d\"\r\n"), LayoutMismatch{6, 1, 4, ListLayout::Layout108, 4},
         {}},
        {"an uneven list", numberedList(2) + line110 + numberedList(1), LayoutMismatch{6, 3, 5, ListLayout::Uneven, 0},
         {"file0.txt", "file1.txt"}},
        {"a label holding a quote and a comma", numberedList(1) + "\"x\"y,z\",\"f.txt\",\"1KB\",\"/d\",\"2003/02/05\",\"1\"\r\n",
         LayoutMismatch{6, 2, 7, ListLayout::Uneven, 0}, {"file0.txt"}},
        {"names holding line ends inside quotes", listLine(multiline) + listLine(multiline), std::nullopt,
         {"two\r\nlines.txt", "two\r\nlines.txt"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        Viewer v;
        v.load(folder.write(QStringLiteral("l.csv"), c.list));
        EXPECT_EQ(v.state.List1Count(), c.names.size());
        // Only the first rows are compared, because a list refused at its first record still
        // leaves blank rows in the grid.
        EXPECT_EQ(v.column(2).mid(0, c.names.size()), c.names);
        if (c.seems) {
            EXPECT_EQ(v.dialogs.messages(), (QList<RecordedMessage>{{otherLayoutListMessage(*c.seems),
                                                                     QStringLiteral("エラー"), MessageButtons::Ok}}));
        } else {
            EXPECT_TRUE(v.dialogs.messages().isEmpty());
            // The folder's line end survives as well, so the quoted text reaches the grid
            // unchanged.
            EXPECT_EQ(v.column(4), (QStringList{"/d\n", "/d\n"}));
        }
    }
    // The text names both the layout and the number of fields in a line, and separates its two
    // sentences with a carriage return alone.
    EXPECT_EQ(otherLayoutListMessage({6, 1, 5, ListLayout::Layout110, 5}),
              QStringLiteral("このリストは 1.10 の形式（1行に5項目）のようです。\r"
                             "メイン画面の「1.10から1.11にコンバート」で変換してから開いてください。"));
}

TEST(LoadList, BrokenLastRecordShowsTheMessageAndKeepsTheCompleteRecords)
{
    TempFolder folder;
    Viewer v;
    v.load(folder.write(QStringLiteral("a.csv"), numberedList(5)));
    // The last record stops after five fields with no line end, so the file ends inside it. This
    // gives the message about bad data, not the one about another layout, which the table above
    // gets from short lines that do end.
    v.load(folder.write(QStringLiteral("b.csv"), numberedList(2) + "\"HDD\",\"c.txt\",\"1KB\",\"/d\",\"2003/02/05\""));
    ASSERT_EQ(v.dialogs.messages().size(), 1);
    EXPECT_EQ(v.dialogs.messages()[0].text,
              QStringLiteral("Dataが不正です\rファイル名にカンマや\"が使用されてる可能性があります"));
    EXPECT_EQ(v.dialogs.messages()[0].title, QStringLiteral("エラー"));
    EXPECT_EQ(v.column(2), (QStringList{"file0.txt", "file1.txt"}));
    // The two complete records replace the five loaded before; a broken end does not bring the old
    // list back.
    EXPECT_EQ(v.state.List1Count(), 2);
    EXPECT_TRUE(v.surface.gridVisible);
    EXPECT_FALSE(v.surface.barVisible);
    EXPECT_EQ(v.surface.countText, QStringLiteral("5 個のオブジェクト")) << "panel 1 keeps its earlier text";
}

TEST(LoadList, FortyThousandRecordsAreLoadedAndCountedWhole)
{
    TempFolder folder;
    Viewer v;
    v.load(folder.write(QStringLiteral("big.csv"), numberedList(40000)));
    EXPECT_TRUE(v.dialogs.messages().isEmpty());
    EXPECT_EQ(v.state.List1Count(), 40000);
    EXPECT_EQ(v.grid.rows(), 40000);
    EXPECT_EQ(v.grid.text(39999, 0), QStringLiteral("40000"));
    EXPECT_EQ(v.grid.text(39999, 2), QStringLiteral("file39999.txt"));
    // Row 32766 is record 32767, the largest signed 16-bit number, and row 39999 lies well beyond
    // it. Checking both shows that row numbers do not wrap or stop there.
    EXPECT_EQ(v.grid.text(32766, 2), QStringLiteral("file32766.txt"));
    EXPECT_EQ(v.surface.countText, QStringLiteral("40000 個のオブジェクト"));
}

TEST(LoadList, OtherFailuresAndEmptyListsAreSilent)
{
    TempFolder folder;
    Viewer v;
    v.load(folder.write(QStringLiteral("a.csv"), numberedList(3)));
    // The path is made but no file is written, so opening it fails. No message appears, yet the
    // old list is already gone: the count in the state drops to 0 and the rows are blank.
    v.load(folder.file(QStringLiteral("missing.csv")));
    EXPECT_TRUE(v.dialogs.messages().isEmpty());
    EXPECT_EQ(v.state.List1Count(), 0);
    EXPECT_EQ(v.grid.rows(), GridModel::emptyRowCount) << "the old rows went before the reading";
    EXPECT_EQ(v.column(2), QStringList(GridModel::emptyRowCount, QString()));
    EXPECT_TRUE(v.surface.gridVisible);
    EXPECT_FALSE(v.surface.barVisible);
    // The count text is written only when a load succeeds, so after the failure it still shows the
    // 3 of the first list.
    EXPECT_EQ(v.surface.countText, QStringLiteral("3 個のオブジェクト"));

    // An empty file is a successful load of no records. Unlike the missing file it updates the
    // count text, to 0, and the headings stay in place.
    v.load(folder.write(QStringLiteral("empty.csv"), QByteArray()));
    EXPECT_TRUE(v.dialogs.messages().isEmpty());
    EXPECT_EQ(v.grid.rows(), GridModel::emptyRowCount);
    EXPECT_EQ(v.column(2), QStringList(GridModel::emptyRowCount, QString()));
    EXPECT_EQ(v.grid.text(headingRow, 2), QStringLiteral("ファイル名"));
    EXPECT_EQ(v.surface.countText, QStringLiteral("0 個のオブジェクト"));
}

TEST(LoadList, PutsBackTheListLayout)
{
    TempFolder folder;
    Viewer v;
    // Starts from a different layout, so the heading and column width checked below can come only
    // from the load itself.
    v.grid.setLayout(comparisonLayout());
    v.load(folder.write(QStringLiteral("a.csv"), numberedList(1)));
    EXPECT_EQ(v.grid.text(headingRow, 2), QStringLiteral("ファイル名"));
    EXPECT_EQ(v.grid.columnWidthTwips(1), 1800);
}

TEST(SearchList, MatchesFileNamesExactly)
{
    // The third name is empty. A search for an empty text finds the other five and passes over
    // that record, so six records give five hits. The rest differ in case or in character width,
    // which the plain search must tell apart.
    const QStringList names{"xabcx", "ABC", "", "写真.jpg", "ｼｬｼﾝ.jpg", "abc"};
    const struct {
        QString text;
        QStringList hits;
    } cases[] = {
        {"abc", {"xabcx", "abc"}},
        {"ABC", {"ABC"}},
        {"xabcx", {"xabcx"}},
        {"写真", {"写真.jpg"}},
        {"ｼｬｼﾝ", {"ｼｬｼﾝ.jpg"}},
        {"/data", {}}, // the folder is not searched
        {"", {"xabcx", "ABC", "写真.jpg", "ｼｬｼﾝ.jpg", "abc"}},
    };
    TempFolder folder;
    // The list is stored in CP932 here, so full-width and half-width kana are both decoded by the
    // loader before they are searched.
    const QString path = folder.write(QStringLiteral("l.csv"), encodeCp932(QString::fromUtf8(listOf(names))).value());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Viewer v;
        v.load(path);
        v.search(c.text);
        EXPECT_EQ(v.dialogs.questions().last().prompt, QStringLiteral("検索文字列を入力してください"));
        EXPECT_EQ(v.dialogs.questions().last().title, QStringLiteral("Zorvik"));
        EXPECT_EQ(v.surface.countText, QStringLiteral("%1 個のオブジェクト").arg(c.hits.size()));
        if (c.hits.isEmpty()) {
            // With no hits the grid keeps its 6 rows but blanks their texts. The row count alone
            // therefore does not tell how many hits there were; the count text does.
            EXPECT_EQ(v.grid.rows(), 6) << "nothing found keeps the rows";
            EXPECT_EQ(v.column(2), QStringList(6, QString()));
            continue;
        }
        EXPECT_EQ(v.column(2), c.hits);
        // Hits are numbered from 1 in the order shown, not by their place in the list: "ABC" is
        // the second record but is shown as number 1.
        QStringList numbers;
        for (int i = 1; i <= c.hits.size(); ++i)
            numbers << QString::number(i);
        EXPECT_EQ(v.column(0), numbers);
        // Stripes also follow the shown position. For the empty text, the fourth record lands in
        // row 2, as the nameless one is left out, and so it is white.
        for (int r = 0; r < c.hits.size(); ++r)
            EXPECT_EQ(v.grid.background(r, 1), r % 2 ? stripeColour() : QColor(Qt::white)) << "striped as shown";
        EXPECT_EQ(v.grid.text(headingRow, 2), QStringLiteral("ファイル名")) << "the headings are put back";
        // A search changes the grid only. The state still holds all 6 records, so the next search
        // starts from the whole list.
        EXPECT_EQ(v.state.List1Count(), 6);
    }
}

TEST(SearchList, ACancelledBoxKeepsTheRowsShown)
{
    TempFolder folder;
    Viewer v;
    v.load(folder.write(QStringLiteral("l.csv"), numberedList(4)));
    v.search(QStringLiteral("file2"));
    // A marker that no action would write, so any update of the count text during the cancelled
    // search would show.
    v.surface.countText = QStringLiteral("(untouched)");
    v.dialogs.answerInputCancel();
    ViewerContext c = v.context();
    // A cancelled box returns false. This differs from OK on an empty box, which is a search for
    // an empty text and lists the named records.
    EXPECT_FALSE(SearchList(c));
    EXPECT_EQ(v.column(2), QStringList{QStringLiteral("file2.txt")}) << "the search's result stays";
    EXPECT_EQ(v.surface.countText, QStringLiteral("(untouched)"));
}

TEST(SearchList, AnEmptyTextListsEveryNamedRecordAndWithoutAListNothing)
{
    TempFolder folder;
    Viewer v;
    // With no list loaded a search still runs: it sets the headings and the count text to 0 but
    // leaves the 9 starting rows alone.
    v.search(QStringLiteral("a"));
    EXPECT_EQ(v.grid.rows(), 9);
    EXPECT_EQ(v.surface.countText, QStringLiteral("0 個のオブジェクト"));
    EXPECT_EQ(v.grid.text(headingRow, 0), QStringLiteral("No"));

    v.load(folder.write(QStringLiteral("l.csv"), numberedList(4)));
    v.search(QString()); // OK on an empty box
    EXPECT_EQ(v.column(2), (QStringList{"file0.txt", "file1.txt", "file2.txt", "file3.txt"}));
    EXPECT_EQ(v.grid.alignment(0, 2), CellAlignment::General);
}

TEST(RenameSelectedFile, RenamesTheFileAndShowsTheNewName)
{
    TempFolder folder;
    folder.write(QStringLiteral("a.txt"), "x");
    Viewer v;
    // The record's folder is the temporary one, so the rename works on a real file that the record
    // names.
    v.load(folder.write(QStringLiteral("l.csv"), listOf({"a.txt"}, folder.path())));
    // The click both stores the cell for the rename and reports that the name qualifies, as it is
    // in column 2 and has a full stop.
    EXPECT_TRUE(GridClicked(v.state, v.grid, 0, 2));
    v.rename(QStringLiteral("b.txt"));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("a.txt"))));
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("b.txt"))));
    ASSERT_EQ(v.dialogs.messages().size(), 1);
    EXPECT_EQ(v.dialogs.messages()[0].text, renamedText);
    EXPECT_EQ(v.dialogs.messages()[0].title, QStringLiteral("変更"));
    EXPECT_EQ(v.grid.text(0, 2), QStringLiteral("b.txt"));
    EXPECT_EQ(v.grid.currentRow(), 0);
    EXPECT_EQ(v.grid.currentColumn(), 2);
    // The loaded list keeps the old name.
    v.search(QStringLiteral("a.txt"));
    EXPECT_EQ(v.grid.text(0, 2), QStringLiteral("a.txt"));
}

TEST(RenameSelectedFile, EveryRefusalAndFailureIsSaid)
{
    TempFolder root;
    // The files lie one level below the temporary root, so a rename that got out of the folder
    // would leave its trace in the root, where it is looked for below.
    const QString in = root.file(QStringLiteral("in"));
    root.write(QStringLiteral("in/a.txt"), "a");
    root.write(QStringLiteral("in/b.txt"), "b");
    QDir().mkpath(in + QStringLiteral("/sub"));
    const QString nul(QChar(u'\0'));
    const QString refused = QStringLiteral("新しいファイル名に「/」を含む名前や「.」「..」は使えません（同じ保存場所の中でだけ変更できます）。");
    const QString taken = QStringLiteral("同じ名前のファイルが既にあります。\r");
    // The refusals fall into four groups: the source is not found or is no plain name in a full
    // folder path, the target exists, the new name is empty or leads elsewhere, or it is too long.
    // A file's own name counts as taken, and so does a folder's. A new name holding a slash is
    // refused whether or not the folder it names exists.
    const struct {
        const char *name;
        QString folder; ///< empty: "in"
        QString fileName;
        QString newName;
        QString message; ///< the start of the message
    } cases[] = {
        {"missing file", {}, "gone.txt", "new.txt", notFoundText},
        {"list written without extensions", {}, "a", "new.txt", notFoundText},
        {"a relative folder", "in", "a.txt", "new.txt", notFoundText},
        {"a name from the list out of its folder", {}, "../in/a.txt", "new.txt", notFoundText},
        {"existing target", {}, "a.txt", "b.txt", taken + in + "/b.txt"},
        {"the name it has", {}, "a.txt", "a.txt", taken + in + "/a.txt"},
        {"a folder as the target", {}, "a.txt", "sub", taken + in + "/sub"},
        {"empty new name", {}, "a.txt", "", QStringLiteral("新しいファイル名を入力してください。")},
        {"out of the folder", {}, "a.txt", "../脱出.TXT", refused},
        {"into a sub-folder", {}, "a.txt", "sub/x.txt", refused},
        {"new folder missing", {}, "a.txt", "nowhere/new.txt", refused},
        {"a whole path", {}, "a.txt", "/tmp/x.txt", refused},
        {"a full stop", {}, "a.txt", ".", refused},
        {"two full stops", {}, "a.txt", "..", refused},
        {"a NUL", {}, "a.txt", "x" + nul + "y", refused},
        {"a name too long", {}, "a.txt", QString(256, QLatin1Char('x')), QStringLiteral("新しいファイル名が長すぎます。")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Viewer v;
        // The store and the grid are filled directly, without a list file. This lets a record hold
        // names and folders, such as "../in/a.txt", exactly as given.
        std::vector<ListRecord> records{numberedRecord(0, c.fileName, c.folder.isEmpty() ? in : c.folder)};
        v.state.List1 = RecordStore::fromRecords(records);
        v.grid.writeRows(RowWriting::listRows(v.state.List1, true), GridModel::consecutiveRows(1));
        GridClicked(v.state, v.grid, 0, 2);
        v.rename(c.newName);
        ASSERT_EQ(v.dialogs.messages().size(), 1);
        // Only the start is compared, since some messages may go on after the part given in the
        // table.
        EXPECT_TRUE(v.dialogs.messages()[0].text.startsWith(c.message)) << v.dialogs.messages()[0].text.toStdString();
        EXPECT_EQ(v.dialogs.messages()[0].title, QStringLiteral("エラー"));
        EXPECT_EQ(v.grid.text(0, 2), c.fileName) << "the cell keeps its text";
        // After each refusal the folder, its parent and both files' contents must be as they were,
        // so a rename that was done and then reported as failed would be caught. This also lets
        // the cases share one folder.
        EXPECT_EQ(QDir(in).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
                  (QStringList{"a.txt", "b.txt", "sub"}));
        EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"in"});
        EXPECT_EQ(readAll(in + QStringLiteral("/a.txt")), QByteArray("a"));
        EXPECT_EQ(readAll(in + QStringLiteral("/b.txt")), QByteArray("b"));
    }
}

/// The list's cell names a file in its folder: a name or folder that leads
/// elsewhere, or one a NUL would cut short, renames nothing; a link is never
/// replaced; names of every other kind are renamed on the real disk.
TEST(RenameSelectedFile, ANameFromAListNeverLeadsOutOfItsFolder)
{
    const QString nul(QChar(u'\0'));
    // The limit is in bytes, not characters: this kana takes three bytes in UTF-8, so 85 of them
    // make 255, the longest name common Linux file systems take. One "x" more makes 256, which is
    // refused.
    const QString name255 = QString(85, QChar(u'あ'));
    // The NUL cases matter because system calls end a path at the first NUL: "a.txt", NUL,
    // "/../../outside.txt" would reach the disk as plain "a.txt", a file that exists. Renaming it
    // would act on a file other than the one the cell names.
    const struct {
        const char *what;
        QString folder; ///< empty: the test folder's "in"; "\0...": that folder followed by this
        QString name;
        QString newName;
        bool renamed;
    } cases[] = {
        {"a name up out of the folder", {}, "../outside.txt", "x.txt", false},
        {"a name through a sub-folder and up", {}, "sub/../../outside.txt", "x.txt", false},
        {"a name cut short by a NUL", {}, "a.txt" + nul + "/../../outside.txt", "x.txt", false},
        {"a folder cut short by a NUL", nul + "/sub", "a.txt", "x.txt", false},
        {"a new name cut short by a NUL", {}, "a.txt", "x" + nul + "y", false},
        {"a link to a file as the new name", {}, "a.txt", "link", false},
        {"a dangling link as the new name", {}, "a.txt", "dangling", false},
        {"a link as the file: the link moves", {}, "link", "moved", true},
        {"control characters", {}, "c\x01\t.txt", "d\x02\n.txt", true},
        {"255 bytes", {}, "a.txt", name255, true},
        {"256 bytes", {}, "a.txt", name255 + "x", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new folder, because the successful renames change the disk and would
        // upset the cases after them.
        TempFolder root;
        const QString in = root.file(QStringLiteral("in"));
        // Lies beside "in", so "../outside.txt" and "sub/../../outside.txt" both resolve to a file
        // that really exists. Those cases are thus refused for where they lead, not because
        // nothing is there.
        const QString outside = root.write(QStringLiteral("outside.txt"), "outside");
        root.write(QStringLiteral("in/a.txt"), "a");
        root.write(QStringLiteral("in/c\x01\t.txt"), "c");
        QDir().mkpath(in + QStringLiteral("/sub"));
        ASSERT_TRUE(QFile::link(outside, in + QStringLiteral("/link")));
        // The target "none" is never created. A check that follows links would report the name
        // "dangling" as free, and a rename would then replace the link.
        ASSERT_TRUE(QFile::link(root.file(QStringLiteral("none")), in + QStringLiteral("/dangling")));
        // QDir::System is needed for the dangling link to be listed at all; without it the loss of
        // that link would go unnoticed.
        const QStringList before = QDir(in).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

        Viewer v;
        const QString folder = in + c.folder;
        std::vector<ListRecord> records{numberedRecord(0, c.name, folder)};
        v.state.List1 = RecordStore::fromRecords(records);
        v.grid.writeRows(RowWriting::listRows(v.state.List1, true), GridModel::consecutiveRows(1));
        GridClicked(v.state, v.grid, 0, 2);
        v.rename(c.newName);

        // The expected listing comes from the one taken before: a successful case swaps one name
        // for another, and a refused one leaves it as it was. For the link case "link" goes and
        // "moved" is added.
        QStringList after = before;
        if (c.renamed) {
            after.removeOne(c.name);
            after.append(c.newName);
            EXPECT_EQ(v.grid.text(0, 2), c.newName);
        } else {
            EXPECT_EQ(v.grid.text(0, 2), c.name) << "the cell keeps its text";
        }
        // The new name was appended at the end, so the names are sorted before they are compared
        // with a listing ordered by name.
        after.sort();
        EXPECT_EQ(QDir(in).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name), after);
        // Renaming a link must move the link itself. If it were followed, the file outside would
        // be renamed or changed, which this check and the next would show.
        EXPECT_EQ(readAll(outside), QByteArray("outside"));
        EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
                  (QStringList{"in", "outside.txt"}));
        // Once the link has moved, nothing is left under its old name and its target reads as
        // empty. In the other cases it must still point at the outside file.
        EXPECT_EQ(QFileInfo(in + QStringLiteral("/link")).symLinkTarget(), c.renamed && c.name == "link" ? QString() : outside);
    }
}

TEST(RenameSelectedFile, JoinsTheFolderAndNamesWithASlashAlsoAtTheRoot)
{
    Viewer v;
    // From here the rename is only recorded, so a file in the root folder can be named without
    // touching the disk.
    v.services = &v.fakeServices;
    const QStringList names{"a.txt"};
    std::vector<ListRecord> records{numberedRecord(0, QStringLiteral("a.txt"), QStringLiteral("/"))};
    v.state.List1 = RecordStore::fromRecords(records);
    v.grid.writeRows(RowWriting::listRows(v.state.List1, true), GridModel::consecutiveRows(1));
    GridClicked(v.state, v.grid, 0, 2);
    v.rename(QStringLiteral("b.txt"));
    ASSERT_EQ(v.fakeServices.calls.size(), 1);
    // A slash is put between folder and name even if the folder already ends in one, so "/" and
    // "a.txt" give "//a.txt". Both paths are built the same way.
    EXPECT_EQ(v.fakeServices.calls[0], (QStringList{"//a.txt", "//b.txt"}));
    EXPECT_EQ(v.grid.text(0, 2), QStringLiteral("b.txt"));
}

TEST(RenameSelectedFile, AFailedRenameGivesTheSystemsReason)
{
    Viewer v;
    v.services = &v.fakeServices;
    // Built apart: g++ -O1 (the sanitizer build) takes the optional's payload assigned in place for uninitialised.
    const Status readOnly = Failure{FailureNumber::Other, QStringLiteral("rename /d/a.txt: Read-only file system")};
    // The next rename is answered with this failure, which stands for an error that a test could
    // not easily bring about on a real disk.
    v.fakeServices.answer = readOnly;
    std::vector<ListRecord> records{numberedRecord(0, QStringLiteral("a.txt"), QStringLiteral("/d"))};
    v.state.List1 = RecordStore::fromRecords(records);
    v.grid.writeRows(RowWriting::listRows(v.state.List1, true), GridModel::consecutiveRows(1));
    GridClicked(v.state, v.grid, 0, 2);
    v.rename(QStringLiteral("b.txt"));
    ASSERT_EQ(v.dialogs.messages().size(), 1);
    // The message is a fixed sentence, a carriage return and the failure's own text unchanged, so
    // the user sees the path and the system's reason.
    EXPECT_EQ(v.dialogs.messages()[0],
              (RecordedMessage{QStringLiteral("ファイル名を変更できませんでした。\rrename /d/a.txt: Read-only file system"),
                               QStringLiteral("エラー")}));
    EXPECT_EQ(v.grid.text(0, 2), QStringLiteral("a.txt"));
}

TEST(RenameSelectedFile, ACellTheGridNoLongerHasEndsSilently)
{
    Viewer v;
    v.services = &v.fakeServices;
    // The cell is set by hand, since row 8 exists only while the grid has its 9 starting rows.
    // Cutting the grid to 2 leaves rows 0 and 1, so the remembered cell points past the end, and
    // the rename must stop before it reaches the services.
    v.state.SelectedRow = 8;
    v.state.SelectedCol = 2;
    v.grid.setRows(2);
    v.rename(QStringLiteral("b.txt"));
    EXPECT_TRUE(v.fakeServices.calls.isEmpty());
    EXPECT_TRUE(v.dialogs.messages().isEmpty());
}

TEST(GridClick, OnlyAFileNameWithAFullStopInColumnTwoQualifies)
{
    // Both the column and the full stop count. "1.5MB" and "/x/y.z" hold a full stop but lie
    // outside column 2, "readme" is in it but has none, and ".profile" shows that a leading full
    // stop is enough.
    const struct {
        int column;
        QString text;
        bool qualifies;
    } cases[] = {
        {2, "a.txt", true}, {2, ".profile", true}, {2, "readme", false}, {3, "1.5MB", false},
        {4, "/x/y.z", false}, {1, "a.b", false}, {0, "1", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qualifiesForRename(c.column, c.text), c.qualifies) << c.column << " " << c.text.toStdString();

    Viewer v;
    std::vector<ListRecord> records{numberedRecord(0, QStringLiteral("a.txt"))};
    v.state.List1 = RecordStore::fromRecords(records);
    v.grid.writeRows(RowWriting::listRows(v.state.List1, true), GridModel::consecutiveRows(1));
    EXPECT_TRUE(GridClicked(v.state, v.grid, 0, 2));
    EXPECT_EQ(v.state.SelectedRow, 0);
    EXPECT_EQ(v.state.SelectedCol, 2);
    // The size column of the same row does not qualify, so the result depends on the clicked
    // column and not on the row having a renameable name.
    EXPECT_FALSE(GridClicked(v.state, v.grid, 0, 3));
}

namespace {

} // namespace

TEST(CopySelectedCell, CopiesTheRememberedCell)
{
    Viewer v;
    v.grid.setLayout(listLayout());
    // Before any click the remembered cell is the first heading, so copying gives "No".
    EXPECT_EQ(CopySelectedCell(v.state, v.grid, v.dialogs), QStringLiteral("No"));
    EXPECT_EQ(v.dialogs.clipboardTexts(), QStringList{QStringLiteral("No")});

    std::vector<ListRecord> records{numberedRecord(0, QStringLiteral("写真.jpg"))};
    v.state.List1 = RecordStore::fromRecords(records);
    v.grid.writeRows(RowWriting::listRows(v.state.List1, true), GridModel::consecutiveRows(1));
    GridClicked(v.state, v.grid, 0, 2);
    // Moves the grid's current cell away from the clicked one. The copy must still take the
    // remembered column 2, and it moves the current cell back there.
    v.grid.setCurrentCell(0, 5);
    CopySelectedCell(v.state, v.grid, v.dialogs);
    EXPECT_EQ(v.dialogs.clipboardTexts().last(), QStringLiteral("写真.jpg"));
    EXPECT_EQ(v.grid.currentColumn(), 2);

    v.state.SelectedRow = 50; // the rows are gone: an empty text, as for an empty cell
    CopySelectedCell(v.state, v.grid, v.dialogs);
    EXPECT_EQ(v.dialogs.clipboardTexts(), (QStringList{QStringLiteral("No"), QStringLiteral("写真.jpg"), QString()}));
}

TEST(LoadList, AReloadLetsGoOfTheOldListBeforeReading)
{
    TempFolder folder;
    Viewer v;
    v.load(folder.write(QStringLiteral("a.csv"), numberedList(50)));
    // A weak pointer sees whether the store still exists without keeping it alive; a shared one
    // here would make the check below fail by itself.
    const std::weak_ptr<const RecordStore> old = v.state.List1;
    // Looks at the old store on every progress step, that is while the new list is being read. A
    // check after the load would come too late to tell when the old list was let go.
    class Watch final : public Progress {
    public:
        explicit Watch(std::weak_ptr<const RecordStore> store) : m_store(std::move(store)) {}
        bool step(qint64, qint64, const QString &) override
        {
            // Once set, the flag stays set, so a store released halfway through the reading still
            // counts as held. Holding both lists at once would raise the peak memory of a reload.
            stillHeld = stillHeld || !m_store.expired();
            return true;
        }
        bool stillHeld = false;

    private:
        std::weak_ptr<const RecordStore> m_store;
    };
    Watch watch(old);
    InlineWorkRunner watching(watch);
    v.dialogs.answerOpenFile(folder.write(QStringLiteral("b.csv"), numberedList(5)));
    // Built by hand to put the watching runner in place of the harness's own; the other parts are
    // the viewer's, so the load changes the same state and grid.
    ViewerContext c{v.dialogs, watching, *v.services, v.state, v.grid, v.surface};
    LoadList(c);
    EXPECT_FALSE(watch.stillHeld) << "the old list was still held while the new one was read";
    EXPECT_EQ(v.state.List1Count(), 5);
}

TEST(LoadList, AListTooLargeToHoldIsRefusedWithItsMessage)
{
    TempFolder folder;
    Viewer v;
    v.load(folder.write(QStringLiteral("a.csv"), numberedList(3)));
    const QString huge = folder.write(QStringLiteral("huge.csv"), numberedList(3));
    // Extends the file to 5 GiB, or 5368709120 bytes, without writing the data. The cast comes
    // before the shift because 5 shifted by 30 does not fit in a 32-bit int.
    ASSERT_EQ(::truncate(QFile::encodeName(huge).constData(), off_t(5) << 30), 0); // sparse
    v.load(huge);
    ASSERT_EQ(v.dialogs.messages().size(), 1);
    EXPECT_EQ(v.dialogs.messages()[0].text, listTooLargeMessage());
    EXPECT_EQ(v.dialogs.messages()[0].title, QStringLiteral("エラー"));
    // The refusal comes after the old list has been dropped, so the state is empty and the rows
    // are blank, while the count text still shows the earlier 3.
    EXPECT_EQ(v.state.List1Count(), 0);
    EXPECT_EQ(v.grid.text(0, 2), QString());
    EXPECT_EQ(v.surface.countText, QStringLiteral("3 個のオブジェクト")) << "panel 1 keeps its earlier text";
}

TEST(SearchList, TheOptionsChangeHowNamesMatchAndAllOffIsThePlainSearch)
{
    // The same word appears in half-width katakana, hiragana and full-width katakana, so each
    // option can be seen to join some forms and leave others apart.
    const QStringList names{"Photo.JPG", "photo.jpg", "ｼｬｼﾝ.jpg", "しゃしん.jpg", "シャシン.txt", "ＡＢＣ.txt", "a.mp3.bak"};
    SearchOptions ignoreCase, ignoreWidth, ignoreKana, wildcards, widthAndKana;
    ignoreCase.ignoreCase = true;
    ignoreWidth.ignoreWidth = true;
    ignoreKana.ignoreKana = true;
    wildcards.wildcards = true;
    widthAndKana.ignoreWidth = widthAndKana.ignoreKana = true;
    // Width and kana are separate: ignoring width joins the two katakana forms, ignoring kana
    // joins hiragana with full-width katakana, and only both together find all three. A wildcard
    // pattern must cover the whole name, so "a.mp3" does not find "a.mp3.bak", and it still minds
    // case, so "*.jpg" passes over "Photo.JPG". An empty text lists everything even with wildcards
    // on.
    const struct {
        SearchOptions options;
        QString text;
        QStringList hits;
    } cases[] = {
        {{}, "photo", {"photo.jpg"}},
        {{}, "シャシン", {"シャシン.txt"}},
        {ignoreCase, "PHOTO", {"Photo.JPG", "photo.jpg"}},
        {ignoreWidth, "シャシン", {"ｼｬｼﾝ.jpg", "シャシン.txt"}},
        {ignoreWidth, "ABC", {"ＡＢＣ.txt"}},
        {ignoreKana, "シャシン", {"しゃしん.jpg", "シャシン.txt"}},
        {widthAndKana, "しゃしん", {"ｼｬｼﾝ.jpg", "しゃしん.jpg", "シャシン.txt"}},
        {wildcards, "*.jpg", {"photo.jpg", "ｼｬｼﾝ.jpg", "しゃしん.jpg"}},
        {wildcards, "?hoto.*", {"Photo.JPG", "photo.jpg"}},
        {wildcards, "a.mp3", {}},
        {wildcards, "", names},
    };
    TempFolder folder;
    // The three bytes in front are the UTF-8 byte order mark, so this list is read as UTF-8, while
    // the search test above gives the loader CP932.
    const QString path = folder.write(QStringLiteral("l.csv"), "\xEF\xBB\xBF" + listOf(names));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Viewer v;
        v.load(path);
        // The options are read when the search runs, so setting them after the load is early
        // enough.
        v.state.searchOptions = c.options;
        v.search(c.text);
        EXPECT_EQ(v.dialogs.questions().last().prompt, QStringLiteral("検索文字列を入力してください"));
        EXPECT_EQ(v.dialogs.questions().last().title, QStringLiteral("Zorvik"));
        EXPECT_EQ(v.surface.countText, QStringLiteral("%1 個のオブジェクト").arg(c.hits.size()));
        // Without hits the column holds blank rows, not nothing, so it would not equal the empty
        // list. The count text has already covered that case.
        if (!c.hits.isEmpty()) {
            EXPECT_EQ(v.column(2), c.hits);
        }
    }
}

namespace {

// The names must be ones CP932 can express, since the encoded value is taken here without a check.
QByteArray cp932Of(const QStringList &names, const QString &folder)
{
    return encodeCp932(QString::fromUtf8(listOf(names, folder))).value();
}

/// Two lists and a broken one in a folder, and a file that is no list.
struct FindFolder {
    // Must stay the first member: members are initialised in the order they are declared, and the
    // ones below write their files into this folder.
    TempFolder folder;
    QString disc1 = folder.write(QStringLiteral("disc1.csv"), cp932Of({"写真1.jpg", "memo.txt", "写真2.jpg"}, "/a"));
    // The upper-case name tests two things: the suffix is matched without regard to case, and so
    // is the order of the lists.
    QString disc2 = folder.write(QStringLiteral("DISC2.CSV"), cp932Of({"x.txt", "旅行の写真.png"}, "/b"));
    // One good record followed by a line of three fields, so the list gives a hit and an error at
    // once.
    QString broken = folder.write(QStringLiteral("disc3.csv"),
                                  cp932Of({"写真3.jpg"}, "/c") + "\"HDD\",\"x.jpg\",\"1KB\"\r\n");
    // Its content is a proper list with a name that would match, so only its suffix keeps it out
    // of the results.
    QString other = folder.write(QStringLiteral("notes.txt"), cp932Of({"写真5.jpg"}, "/d"));
};

} // namespace

TEST(SearchAllLists, ShowsEveryListsHitsBesideTheirListAndKeepsTheLoadedList)
{
    FindFolder f;
    Viewer v;
    // A list is loaded first so that the test can tell the loaded list, with 2 records, from the 4
    // hits shown later.
    v.load(f.disc2);
    ASSERT_TRUE(v.findAll(f.folder.path(), QStringLiteral("写真")));
    // Question 0 was the load's file box, so the find's folder and text boxes are 1 and 2.
    EXPECT_EQ(v.dialogs.questions()[1].kind, RecordedQuestion::Folder);
    EXPECT_EQ(v.dialogs.questions()[2].prompt, QStringLiteral("検索文字列を入力してください"));
    EXPECT_EQ(v.dialogs.questions()[2].title, QStringLiteral("Zorvik"));
    // The first column names the list of each hit in place of a number. The lists come in name
    // order without regard to case; by character codes "DISC2.CSV" would come before "disc1.csv".
    EXPECT_EQ(v.column(0), (QStringList{"disc1.csv", "disc1.csv", "DISC2.CSV", "disc3.csv"}));
    EXPECT_EQ(v.column(2), (QStringList{"写真1.jpg", "写真2.jpg", "旅行の写真.png", "写真3.jpg"}));
    EXPECT_EQ(v.column(4), (QStringList{"/a", "/a", "/b", "/c"}));
    EXPECT_EQ(v.grid.text(headingRow, 0), QStringLiteral("リスト"));
    EXPECT_EQ(v.grid.columnWidthTwips(0), foundLayout().widths[0]);
    EXPECT_EQ(v.surface.countText, QStringLiteral("4 個のオブジェクト"));
    EXPECT_EQ(v.surface.placed, 2) << "the progress bar, as for a load";
    EXPECT_FALSE(v.surface.barVisible);
    // The broken list does not stop the find: its record before the bad line is among the hits,
    // and one message names the file at its end.
    ASSERT_EQ(v.dialogs.messages().size(), 1) << "the broken list is named after its hits are shown";
    EXPECT_TRUE(v.dialogs.messages()[0].text.endsWith(QStringLiteral("\rdisc3.csv")));
    EXPECT_EQ(v.dialogs.messages()[0].title, QStringLiteral("エラー"));
    EXPECT_EQ(v.state.List1Count(), 2) << "the loaded list stays what Command2 searches";

    // Opening a hit loads its list as LoadList does, at the hit's record.
    ViewerContext c = v.context();
    // Row 1 is the second hit, the third record of disc1.csv. Its list is loaded whole and the
    // cursor goes to row 2, not to row 1 where the hit was shown.
    ASSERT_TRUE(OpenFoundList(c, 1));
    EXPECT_EQ(v.state.List1Count(), 3);
    EXPECT_EQ(v.column(2), (QStringList{"写真1.jpg", "memo.txt", "写真2.jpg"}));
    EXPECT_EQ(v.grid.text(headingRow, 0), QStringLiteral("No"));
    EXPECT_EQ(v.grid.currentRow(), 2);
    EXPECT_EQ(v.grid.currentColumn(), 2);
    EXPECT_EQ(v.surface.firstVisibleRow, 2);
    EXPECT_EQ(v.surface.countText, QStringLiteral("3 個のオブジェクト"));
    // Opening the hit replaced the found rows with a plain list, so there is no longer a list file
    // behind a row, and a second call is turned down.
    EXPECT_FALSE(OpenFoundList(c, 0)) << "a loaded list's row is no find's";
}

TEST(SearchAllLists, TakesTheSearchOptions)
{
    FindFolder f;
    Viewer v;
    v.state.searchOptions.wildcards = true;
    ASSERT_TRUE(v.findAll(f.folder.path(), QStringLiteral("*.jpg")));
    // The pattern leaves out the .png and .txt names, and the record before the bad line in
    // disc3.csv is still found.
    EXPECT_EQ(v.column(2), (QStringList{"写真1.jpg", "写真2.jpg", "写真3.jpg"}));
}

TEST(SearchAllLists, ACancelAnEmptyTextOrAnUnreadableFolderChangesNothing)
{
    FindFolder f;
    Viewer v;
    v.load(f.disc1);
    EXPECT_FALSE(v.findAll(QString(), {}));
    EXPECT_FALSE(v.findAll(f.folder.path(), QString())) << "a cancelled input box reads no list";
    // The bar was placed only by the load, so neither cancelled find got as far as reading.
    EXPECT_EQ(v.surface.placed, 1);
    // Unlike a cancel, a folder that cannot be read is reported, though the result is false in
    // both cases.
    EXPECT_FALSE(v.findAll(f.folder.file(QStringLiteral("missing")), QStringLiteral("写真")));
    ASSERT_EQ(v.dialogs.messages().size(), 1);
    EXPECT_TRUE(v.dialogs.messages()[0].text.startsWith(QStringLiteral("フォルダを読めません。\r")));

    // Answers false on the first progress step, which asks the running work to stop; this is how a
    // cancel during the reading is played.
    class Stop final : public Progress {
    public:
        bool step(qint64, qint64, const QString &) override { return false; }
    } stop;
    InlineWorkRunner cancelling(stop);
    v.dialogs.answerFolder(f.folder.path()).answerInput(QStringLiteral("写真"));
    ViewerContext c{v.dialogs, cancelling, *v.services, v.state, v.grid, v.surface};
    EXPECT_FALSE(SearchAllLists(c));
    EXPECT_FALSE(v.surface.barVisible);
    // The find stopped after it had begun, yet the loaded rows and count text are still shown, so
    // results are put in the grid only after the reading is done.
    EXPECT_EQ(v.column(2), (QStringList{"写真1.jpg", "memo.txt", "写真2.jpg"}));
    EXPECT_EQ(v.surface.countText, QStringLiteral("3 個のオブジェクト"));
    // The one message is from the unreadable folder; stopping the work adds none.
    EXPECT_EQ(v.dialogs.messages().size(), 1);
}

TEST(SearchAllLists, NothingFoundKeepsTheRowsEmpty)
{
    FindFolder f;
    Viewer v;
    v.load(f.disc1);
    ASSERT_TRUE(v.findAll(f.folder.path(), QStringLiteral("nothing")));
    // A find without hits still returns true. The 3 rows of the loaded list stay in number but
    // lose their texts.
    EXPECT_EQ(v.column(2), QStringList(3, QString()));
    EXPECT_EQ(v.surface.countText, QStringLiteral("0 個のオブジェクト"));
    ViewerContext c = v.context();
    // The blank rows stand for no hit, so there is nothing to open even though row 0 exists in the
    // grid.
    EXPECT_FALSE(OpenFoundList(c, 0));
}
