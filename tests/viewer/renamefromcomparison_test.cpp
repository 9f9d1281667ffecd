#include "viewer/comparelists.h"
#include "viewer/renamefromcomparison.h"
#include "compare/renameplan.h"
#include "filesizelimit.h"
#include "scripteddialogs.h"
#include "testfiles.h"
#include "viewerfixtures.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace zorvik;
using namespace zorvik::test;

namespace {

/// Files on disk, a base list naming them and a compared list of new names, compared in the viewer.
struct RenameBench {
    TempFolder folder;
    QString files;
    QString basePath;
    ScriptedDialogs dialogs;
    InlineWorkRunner runner;
    ViewerState state;
    GridModel grid;
    RecordingSurface surface;
    ScriptedPreview preview;
    ViewerContext context() { return {dialogs, runner, systemServices(), state, grid, surface}; }

    /// `pairs`: base name, new name, each pair of its own content; `onDisk` the files there.
    RenameBench(const QStringList &onDisk, const std::vector<std::pair<QString, QString>> &pairs)
    {
        files = folder.path() + QStringLiteral("/files");
        QDir().mkpath(files);
        for (const QString &name : onDisk)
            folder.write(QStringLiteral("files/") + name, name.toUtf8());
        QByteArray base, other;
        int key = 0;
        for (const auto &[from, to] : pairs) {
            ListRecord b = numberedRecord(key, from, files);
            b.CrcText = QString::number(++key, 16);
            ListRecord o = b;
            o.FileName = to;
            o.Folder = QStringLiteral("/elsewhere");
            base += listLine(b);
            other += listLine(o);
        }
        basePath = folder.write(QStringLiteral("disc.csv"), base);
        const QString otherPath = folder.write(QStringLiteral("other.csv"), other);
        dialogs.answerOpenFile(basePath).answerOpenFile(otherPath);
        ViewerContext c = context();
        EXPECT_TRUE(CompareLists(c));
    }
    QStringList onDisk() const { return QDir(files).entryList(QDir::Files, QDir::Name); }
    QString content(const QString &name) const { return QString::fromUtf8(readAll(files + QLatin1Char('/') + name)); }
    QString undoPath() const { return folder.file(QStringLiteral("disc.undo")); }
    void rename(bool start, MessageAnswer answer = MessageAnswer::Yes)
    {
        preview.answer(start);
        if (start)
            dialogs.answerMessage(answer);
        ViewerContext c = context();
        RenameFromComparison(c, preview);
    }
    void undo(bool start)
    {
        dialogs.answerOpenFile(undoPath());
        preview.answer(start);
        ViewerContext c = context();
        UndoRenames(c, preview);
    }
    RecordedMessage lastMessage() const { return dialogs.messages().isEmpty() ? RecordedMessage{} : dialogs.messages().last(); }
};

} // namespace

TEST(RenameFromComparison, ThePreviewComesBeforeTheWarningAndACancelEndsEverything)
{
    RenameBench bench({"a.txt"}, {{"a.txt", "b.txt"}});
    bench.dialogs.clearRecords();
    bench.rename(false);
    ASSERT_EQ(bench.preview.shown.size(), 1u);
    EXPECT_EQ(bench.preview.shown[0].title, QStringLiteral("名前の変更の確認"));
    EXPECT_TRUE(bench.dialogs.messages().isEmpty()) << "no warning after a cancel";
    EXPECT_EQ(bench.onDisk(), QStringList{"a.txt"});
    EXPECT_FALSE(QFile::exists(bench.undoPath()));

    bench.rename(true, MessageAnswer::No);
    ASSERT_EQ(bench.dialogs.messages().size(), 1);
    EXPECT_EQ(bench.dialogs.messages()[0].title, QStringLiteral("警告"));
    EXPECT_EQ(bench.onDisk(), QStringList{"a.txt"});
    EXPECT_FALSE(QFile::exists(bench.undoPath()));
}

TEST(RenameFromComparison, SkipsAndReportsTheMarkedRowsThenUndoPutsTheNamesBack)
{
    // a→b runs after b→c frees b; x→y has no x; p↔q is a swap; s→t finds t taken.
    RenameBench bench({"a", "b", "p", "q", "s", "t"},
                      {{"a", "b"}, {"b", "c"}, {"x", "y"}, {"p", "q"}, {"q", "p"}, {"s", "t"}});
    bench.dialogs.clearRecords();
    bench.rename(true);
    const RenamePlan &plan = bench.preview.shown.at(0).plan;
    std::vector<RenameMark> marks;
    for (const PlannedRename &p : plan.rows)
        marks.push_back(p.mark);
    EXPECT_EQ(marks, (std::vector<RenameMark>{RenameMark::Ready, RenameMark::Ready, RenameMark::SourceMissing,
                                              RenameMark::Cycle, RenameMark::Cycle, RenameMark::TargetExists}));
    EXPECT_EQ(bench.onDisk(), (QStringList{"b", "c", "p", "q", "s", "t"}));
    EXPECT_EQ(bench.content("b"), QStringLiteral("a"));
    EXPECT_EQ(bench.content("c"), QStringLiteral("b"));
    EXPECT_EQ(bench.content("t"), QStringLiteral("t"));
    EXPECT_EQ(bench.lastMessage(),
              (RecordedMessage{QStringLiteral("ファイル名を変更しました\r2 件を変更し、変更できない 4 件は変更しませんでした"),
                               QStringLiteral("完了")}));
    ASSERT_TRUE(QFile::exists(bench.undoPath()));

    bench.dialogs.clearRecords();
    bench.undo(true);
    EXPECT_EQ(bench.preview.shown.back().title, QStringLiteral("名前を元に戻す確認"));
    EXPECT_EQ(bench.preview.shown.back().plan.readyCount(), 2u);
    EXPECT_EQ(bench.onDisk(), (QStringList{"a", "b", "p", "q", "s", "t"}));
    EXPECT_EQ(bench.content("a"), QStringLiteral("a"));
    EXPECT_EQ(bench.content("b"), QStringLiteral("b"));
    EXPECT_EQ(bench.lastMessage(), (RecordedMessage{QStringLiteral("ファイル名を元に戻しました"), QStringLiteral("完了")}));
}

TEST(RenameFromComparison, UndoNeverReplacesANameTakenMeanwhile)
{
    RenameBench bench({"a", "c"}, {{"a", "b"}, {"c", "d"}});
    bench.rename(true);
    ASSERT_EQ(bench.onDisk(), (QStringList{"b", "d"}));
    // Meanwhile a new file takes the old name a, and d goes away.
    bench.folder.write(QStringLiteral("files/a"), "new");
    QFile::remove(bench.files + QStringLiteral("/d"));

    bench.dialogs.clearRecords();
    bench.undo(true);
    const RenamePlan &plan = bench.preview.shown.back().plan;
    ASSERT_EQ(plan.rows.size(), 2u);
    EXPECT_EQ(plan.rows[0].mark, RenameMark::SourceMissing) << "d→c, last done, comes first";
    EXPECT_EQ(plan.rows[1].mark, RenameMark::TargetExists) << "b→a";
    EXPECT_EQ(bench.onDisk(), (QStringList{"a", "b"}));
    EXPECT_EQ(bench.content("a"), QStringLiteral("new"));
    EXPECT_EQ(bench.lastMessage().text,
              QStringLiteral("ファイル名を元に戻しました\r0 件を変更し、変更できない 2 件は変更しませんでした"));

    // A file that is no undo file is refused with its reason.
    bench.dialogs.clearRecords();
    bench.dialogs.answerOpenFile(bench.basePath);
    ViewerContext c = bench.context();
    UndoRenames(c, bench.preview);
    ASSERT_EQ(bench.dialogs.messages().size(), 1);
    EXPECT_EQ(bench.dialogs.messages()[0].title, QStringLiteral("エラー"));
    EXPECT_TRUE(bench.dialogs.messages()[0].text.startsWith(QStringLiteral("元に戻すためのファイルを読み込めません")));
}

TEST(RenameFromComparison, WithoutAnUndoFileNothingIsRenamed)
{
    RenameBench bench({"a"}, {{"a", "b"}});
    bench.dialogs.clearRecords();
    {
        // Not a byte can be written: the disk is full.
        FileSizeLimit limit(0);
        bench.rename(true);
    }
    EXPECT_EQ(bench.onDisk(), QStringList{"a"});
    EXPECT_FALSE(QFile::exists(bench.undoPath()));
    const QList<RecordedMessage> &messages = bench.dialogs.messages();
    ASSERT_EQ(messages.size(), 2) << "the warning, then the error; no completion";
    EXPECT_EQ(messages[1].title, QStringLiteral("エラー"));
    EXPECT_TRUE(messages[1].text.startsWith(QStringLiteral("元に戻すためのファイルを書き込めないため、名前を変更しませんでした\r")))
        << messages[1].text.toStdString();

    // A later run writes its own undo file beside the first run's.
    bench.rename(true);
    EXPECT_EQ(bench.onDisk(), QStringList{"b"});
    ASSERT_TRUE(QFile::exists(bench.undoPath()));
    bench.folder.write(QStringLiteral("files/a"), "new a");
    bench.rename(true);
    EXPECT_EQ(bench.lastMessage().text, QStringLiteral("ファイル名を変更しました\r0 件を変更し、変更できない 1 件は変更しませんでした"));
    EXPECT_FALSE(QFile::exists(bench.folder.file(QStringLiteral("disc.2.undo")))) << "nothing made, no file";
}

TEST(RenameFromComparison, AnUndoFileThatStopsTakingRecordsStopsTheRenames)
{
    QStringList names;
    std::vector<std::pair<QString, QString>> pairs;
    for (int i = 0; i < 200; ++i) {
        names << QStringLiteral("f%1").arg(i);
        pairs.emplace_back(QStringLiteral("f%1").arg(i), QStringLiteral("g%1").arg(i));
    }
    RenameBench bench(names, pairs);
    bench.dialogs.clearRecords();
    {
        // Room for the heading and about one batch of records.
        FileSizeLimit limit(rlim_t(bench.files.toUtf8().size() + 20) * 64 + 100);
        bench.rename(true);
    }
    const QList<RecordedMessage> &messages = bench.dialogs.messages();
    ASSERT_EQ(messages.size(), 3);
    EXPECT_TRUE(messages[1].text.startsWith(QStringLiteral("元に戻すためのファイルに書き込めなくなったため、残りの名前を変更しませんでした\r")))
        << messages[1].text.toStdString();
    EXPECT_EQ(messages[2], (RecordedMessage{QStringLiteral("ファイル名を変更しました\r64 件を変更し、変更できない 136 件は変更しませんでした"),
                                            QStringLiteral("完了")}));
    EXPECT_EQ(bench.onDisk().filter(QRegularExpression(QStringLiteral("^g"))).size(), 64);

    bench.dialogs.clearRecords();
    bench.undo(true);
    EXPECT_EQ(bench.lastMessage(), (RecordedMessage{QStringLiteral("ファイル名を元に戻しました"), QStringLiteral("完了")}));
    names.sort();
    EXPECT_EQ(bench.onDisk(), names);
}

TEST(CommandLine, RenamePairsPrintsThePlanAndUndoRenamePutsTheNamesBack)
{
    RenameBench bench({"a", "b", "s", "t"}, {{"a", "b"}, {"b", "c"}, {"s", "t"}});
    const QString f = bench.files;
    const QString other = bench.folder.file(QStringLiteral("other.csv"));
    const QByteArray plan = (f + "/a\t" + f + "/b\tready\n" + f + "/b\t" + f + "/c\tready\n" + f + "/s\t" + f
                             + "/t\ttarget-exists\n")
                                .toUtf8();
    const CliRun shown = cli({QStringLiteral("rename-pairs"), bench.basePath, other});
    EXPECT_EQ(shown.status, 0) << shown.err.toStdString();
    EXPECT_EQ(shown.out, plan);
    EXPECT_EQ(bench.onDisk(), (QStringList{"a", "b", "s", "t"}));
    EXPECT_FALSE(QFile::exists(bench.undoPath()));

    const CliRun made = cli({QStringLiteral("rename-pairs"), bench.basePath, other, QStringLiteral("--yes")});
    EXPECT_EQ(made.status, 3) << "one row was not made";
    EXPECT_EQ(made.out, plan);
    EXPECT_TRUE(made.err.contains("2 renamed, 1 not")) << made.err.toStdString();
    EXPECT_EQ(bench.onDisk(), (QStringList{"b", "c", "s", "t"}));
    ASSERT_TRUE(QFile::exists(bench.undoPath()));

    const CliRun dry = cli({QStringLiteral("undo-rename"), QStringLiteral("--dry-run"), bench.undoPath()});
    EXPECT_EQ(dry.status, 0);
    EXPECT_EQ(dry.out, (f + "/b\t" + f + "/a\tready\n" + f + "/c\t" + f + "/b\tready\n").toUtf8());
    EXPECT_EQ(bench.onDisk(), (QStringList{"b", "c", "s", "t"}));

    const CliRun undone = cli({QStringLiteral("undo-rename"), bench.undoPath()});
    EXPECT_EQ(undone.status, 0) << undone.err.toStdString();
    EXPECT_EQ(bench.onDisk(), (QStringList{"a", "b", "s", "t"}));
    EXPECT_EQ(bench.content("a"), QStringLiteral("a"));
    EXPECT_EQ(bench.content("b"), QStringLiteral("b"));

    const CliRun again = cli({QStringLiteral("undo-rename"), bench.undoPath()});
    EXPECT_EQ(again.status, 0) << "nothing left to put back, and nothing wrong";
    EXPECT_EQ(again.out, (f + "/b\t" + f + "/a\tunchanged\n" + f + "/c\t" + f + "/b\tunchanged\n").toUtf8());
    EXPECT_EQ(bench.onDisk(), (QStringList{"a", "b", "s", "t"}));
    EXPECT_EQ(bench.content("b"), QStringLiteral("b")) << "b was not replaced by c's old name";

    const CliRun notUndo = cli({QStringLiteral("undo-rename"), bench.basePath});
    EXPECT_EQ(notUndo.status, 3);
    EXPECT_TRUE(notUndo.err.contains("not an undo file")) << notUndo.err.toStdString();
    EXPECT_EQ(cli({QStringLiteral("undo-rename")}).status, 2);
}

TEST(CommandLine, RenamePairsCountsADuplicateOfAMadeRenameAsDone)
{
    // One base file paired twice with the same name: one rename, nothing left undone.
    TempFolder folder;
    const QString files = folder.file(QStringLiteral("files"));
    folder.write(QStringLiteral("files/a"), "a");
    folder.write(QStringLiteral("files/taken"), "t");
    folder.write(QStringLiteral("files/c"), "c");
    ListRecord a = numberedRecord(1, QStringLiteral("a"), files);
    ListRecord c = numberedRecord(2, QStringLiteral("c"), files);
    ListRecord b1 = a, b2 = a, t = c;
    b1.FileName = b2.FileName = QStringLiteral("b");
    b1.Folder = QStringLiteral("/one");
    b2.Folder = QStringLiteral("/two");
    t.FileName = QStringLiteral("taken");
    const QString base = folder.write(QStringLiteral("disc.csv"), listLines({a}));
    const QString other = folder.write(QStringLiteral("other.csv"), listLines({b1, b2}));
    const CliRun made = cli({QStringLiteral("rename-pairs"), base, other, QStringLiteral("--yes")});
    EXPECT_EQ(made.status, 0) << made.err.toStdString();
    EXPECT_EQ(made.out, (files + "/a\t" + files + "/b\tready\n" + files + "/a\t" + files + "/b\tduplicate\n").toUtf8());
    EXPECT_TRUE(made.err.contains("1 renamed, 0 not")) << made.err.toStdString();

    // A rename refused at the system call names the name that was taken.
    const QString base2 = folder.write(QStringLiteral("disc2.csv"), listLines({c}));
    const QString other2 = folder.write(QStringLiteral("other2.csv"), listLines({t}));
    EXPECT_EQ(cli({QStringLiteral("rename-pairs"), base2, other2, QStringLiteral("--yes")}).status, 3);
    const Status taken = renameNoReplace(files + QStringLiteral("/c"), files + QStringLiteral("/taken"));
    ASSERT_FALSE(taken);
    EXPECT_TRUE(taken.failure().reason.startsWith(files + QStringLiteral("/taken"))) << taken.failure().reason.toStdString();
}
