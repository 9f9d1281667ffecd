/*
 * Runs the rename of compared files, and its undo, on real files in a temporary folder.
 * CompareLists fills the grid and the viewer's state, RenameFromComparison turns the pairs into a
 * plan and shows it in a preview, and after a warning the undo file is written and the files are
 * renamed; UndoRenames later reads that file and goes the same way back. Dialogs and preview are
 * scripted, so each answer has to be queued before the call that uses it. The tests judge by names
 * and contents on disk as well as by marks and messages, because a file's content shows where it
 * came from.
 */
#include "viewer/comparelists.h"
#include "viewer/renamefromcomparison.h"
#include "compare/renameplan.h"
#include "filesizelimit.h"
#include "scripteddialogs.h"
#include "testfiles.h"
#include "listbenches.h"
#include "viewerfixtures.h"
#include "viewer/viewertexts.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace zorvik;
using namespace zorvik::test;

TEST(RenameFromComparison, ThePreviewComesBeforeTheWarningAndACancelEndsEverything)
{
    RenameBench bench({"a.txt"}, {{"a.txt", "b.txt"}});
    // The bench has already compared the lists in its constructor; dropping those messages lets
    // the counts below cover the rename alone.
    bench.dialogs.clearRecords();
    // No answer to a warning is queued here, as the cancelled preview must end the run before one
    // is asked.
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
    // The undo file is made only after the warning is accepted, so a refusal leaves nothing behind
    // beside the list.
    EXPECT_FALSE(QFile::exists(bench.undoPath()));
}

TEST(RenameFromComparison, SkipsAndReportsTheMarkedRowsThenUndoPutsTheNamesBack)
{
    // a→b runs after b→c frees b; x→y has no x; p↔q is a swap; s→t finds t taken.
    RenameBench bench({"a", "b", "p", "q", "s", "t"},
                      {{"a", "b"}, {"b", "c"}, {"x", "y"}, {"p", "q"}, {"q", "p"}, {"s", "t"}});
    // Each file's content is its own original name, which lets the checks below tell a moved file
    // from one that stayed.
    bench.dialogs.clearRecords();
    bench.rename(true);
    const RenamePlan &plan = bench.preview.shown.at(0).plan;
    std::vector<RenameMark> marks;
    for (const PlannedRename &p : plan.rows)
        marks.push_back(p.mark);
    // The marks stand in the order of the pairs. a→b is ready although b exists at the start,
    // because another ready row moves b away first; t has no such row, so s→t is refused.
    EXPECT_EQ(marks, (std::vector<RenameMark>{RenameMark::Ready, RenameMark::Ready, RenameMark::SourceMissing,
                                              RenameMark::Cycle, RenameMark::Cycle, RenameMark::TargetExists}));
    EXPECT_EQ(bench.onDisk(), (QStringList{"b", "c", "p", "q", "s", "t"}));
    // Shows the order of the two renames: b now holds a's content and c holds b's. Done the other
    // way round, a→b would have met the old b.
    EXPECT_EQ(bench.content("b"), QStringLiteral("a"));
    EXPECT_EQ(bench.content("c"), QStringLiteral("b"));
    EXPECT_EQ(bench.content("t"), QStringLiteral("t"));
    // Two rows were ready; the four left out are the missing source, both halves of the swap and
    // the taken target.
    EXPECT_EQ(bench.lastMessage(),
              (RecordedMessage{QStringLiteral("ファイル名を変更しました\r2 件を変更し、変更できない 4 件は変更しませんでした。"),
                               QStringLiteral("完了")}));
    ASSERT_TRUE(QFile::exists(bench.undoPath()));

    bench.dialogs.clearRecords();
    bench.undo(true);
    EXPECT_EQ(bench.preview.shown.back().title, QStringLiteral("名前を元に戻す確認"));
    // Only renames that really happened are in the undo file, so the four skipped rows do not turn
    // up here.
    EXPECT_EQ(bench.preview.shown.back().plan.readyCount(), 2u);
    EXPECT_EQ(bench.onDisk(), (QStringList{"a", "b", "p", "q", "s", "t"}));
    // c→b has to run before b→a, the reverse of the first order, or b would still be in the way.
    EXPECT_EQ(bench.content("a"), QStringLiteral("a"));
    EXPECT_EQ(bench.content("b"), QStringLiteral("b"));
    EXPECT_EQ(bench.lastMessage(), (RecordedMessage{QStringLiteral("ファイル名を元に戻しました。"), QStringLiteral("完了")}));
}

TEST(RenameFromComparison, UndoNeverReplacesANameTakenMeanwhile)
{
    RenameBench bench({"a", "c"}, {{"a", "b"}, {"c", "d"}});
    bench.rename(true);
    ASSERT_EQ(bench.onDisk(), (QStringList{"b", "d"}));
    // Meanwhile a new file takes the old name a, and d goes away.
    bench.folder.write(QStringLiteral("files/a"), "new");
    // Each of the two undo steps now has its own obstacle: d→c has lost its source, and b→a finds
    // its target taken.
    QFile::remove(bench.files + QStringLiteral("/d"));

    bench.dialogs.clearRecords();
    bench.undo(true);
    // Undo lists the renames from the last to the first, so c→d, done second, is row 0.
    const RenamePlan &plan = bench.preview.shown.back().plan;
    ASSERT_EQ(plan.rows.size(), 2u);
    EXPECT_EQ(plan.rows[0].mark, RenameMark::SourceMissing) << "d→c, last done, comes first";
    EXPECT_EQ(plan.rows[1].mark, RenameMark::TargetExists) << "b→a";
    // The file now called b is still the old a. It keeps its new name, and the new file a keeps
    // its content.
    EXPECT_EQ(bench.onDisk(), (QStringList{"a", "b"}));
    EXPECT_EQ(bench.content("a"), QStringLiteral("new"));
    EXPECT_EQ(bench.lastMessage().text,
              QStringLiteral("ファイル名を元に戻しました。\r0 件を変更し、変更できない 2 件は変更しませんでした。"));

    // A file that is no undo file is refused with its reason.
    bench.dialogs.clearRecords();
    // The base list exists and can be read but does not have the form of an undo file, so the
    // refusal must come from its content.
    bench.dialogs.answerOpenFile(bench.basePath);
    ViewerContext c = bench.context();
    UndoRenames(c, bench.preview);
    ASSERT_EQ(bench.dialogs.messages().size(), 1);
    EXPECT_EQ(bench.dialogs.messages()[0].title, QStringLiteral("エラー"));
    EXPECT_TRUE(bench.dialogs.messages()[0].text.startsWith(QStringLiteral("元に戻すためのファイルを読み込めません。")));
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
    // The undo file comes before the first rename. If it cannot be written, every name stays, and
    // no empty undo file is left that a later undo might pick.
    EXPECT_EQ(bench.onDisk(), QStringList{"a"});
    EXPECT_FALSE(QFile::exists(bench.undoPath()));
    const QList<RecordedMessage> &messages = bench.dialogs.messages();
    ASSERT_EQ(messages.size(), 2) << "the warning, then the error; no completion";
    EXPECT_EQ(messages[1].title, QStringLiteral("エラー"));
    EXPECT_TRUE(messages[1].text.startsWith(QStringLiteral("元に戻すためのファイルを書き込めないため、名前を変更しませんでした。\r")))
        << messages[1].text.toStdString();

    // A later run writes its own undo file beside the first run's.
    bench.rename(true);
    EXPECT_EQ(bench.onDisk(), QStringList{"b"});
    ASSERT_TRUE(QFile::exists(bench.undoPath()));
    // Takes the name a again while b is still there, so the pair a→b is now refused for its
    // target.
    bench.folder.write(QStringLiteral("files/a"), "new a");
    bench.rename(true);
    EXPECT_EQ(bench.lastMessage().text, QStringLiteral("ファイル名を変更しました\r0 件を変更し、変更できない 1 件は変更しませんでした。"));
    // disc.undo is already there, so a second undo file would have had this name. A run that
    // renames nothing must not make one.
    EXPECT_FALSE(QFile::exists(bench.folder.file(QStringLiteral("disc.2.undo")))) << "nothing made, no file";
}

TEST(RenameFromComparison, AnUndoFileThatStopsTakingRecordsStopsTheRenames)
{
    QStringList names;
    std::vector<std::pair<QString, QString>> pairs;
    // 200 pairs, f0→g0 to f199→g199, are more than one batch, so the writing can fail after some
    // renames are done.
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
    // The warning, the error about the undo file and then the completion, which still reports how
    // far the run got.
    ASSERT_EQ(messages.size(), 3);
    EXPECT_TRUE(messages[1].text.startsWith(QStringLiteral("元に戻すためのファイルに書き込めなくなったため、残りの名前を変更しませんでした。\r")))
        << messages[1].text.toStdString();
    EXPECT_EQ(messages[2], (RecordedMessage{QStringLiteral("ファイル名を変更しました\r64 件を変更し、変更できない 136 件は変更しませんでした。"),
                                            QStringLiteral("完了")}));
    // Exactly the 64 files reported as changed have a new name; the other 136 of the 200 were not
    // touched once the undo file stopped taking records.
    EXPECT_EQ(bench.onDisk().filter(QRegularExpression(QStringLiteral("^g"))).size(), 64);

    bench.dialogs.clearRecords();
    // The undo file is still usable after the failed write and covers all 64 renames, so every
    // file gets its name back.
    bench.undo(true);
    EXPECT_EQ(bench.lastMessage(), (RecordedMessage{QStringLiteral("ファイル名を元に戻しました。"), QStringLiteral("完了")}));
    // The names were made in number order, but the folder lists them as text, where f10 comes
    // before f2.
    names.sort();
    EXPECT_EQ(bench.onDisk(), names);
}

TEST(RenameFromComparison, UnconfirmedRowsAreMarkedConfirmedOnDiskOrTickedAndDifferentOnesNeverRenamed)
{
    // Lists without facts: every pair unconfirmed. On disk a.txt's partner is a true copy,
    // b.txt's differs, c.txt's is gone.
    TempFolder folder;
    const QString base = folder.file(QStringLiteral("base")), other = folder.file(QStringLiteral("other"));
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        folder.write(QStringLiteral("base/") + name, QByteArray("content of ") + name);
    // Only two partners are written. c2.txt is named in the list but not on disk, so its content
    // can be neither confirmed nor refuted.
    folder.write(QStringLiteral("other/a2.txt"), "content of a.txt");
    folder.write(QStringLiteral("other/b2.txt"), "other bytes");
    std::vector<ListRecord> baseRecords, otherRecords;
    int key = 0;
    for (const auto &[from, to] : {std::pair{"a.txt", "a2.txt"}, {"b.txt", "b2.txt"}, {"c.txt", "c2.txt"}}) {
        ListRecord b = numberedRecord(key, QString::fromUtf8(from), base);
        // Gives each pair a key of its own: 1, 2 and 3. The compared record is copied after this,
        // so it has the same key and size and pairs with exactly one base record.
        b.CrcText = QString::number(++key, 16);
        ListRecord o = b;
        o.FileName = QString::fromUtf8(to);
        o.Folder = other;
        baseRecords.push_back(b);
        otherRecords.push_back(o);
    }
    const QString basePath = folder.write(QStringLiteral("base.csv"), listLines(baseRecords));
    const QString otherPath = folder.write(QStringLiteral("other.csv"), listLines(otherRecords));
    ViewerHarness v;
    v.dialogs.answerOpenFile(basePath).answerOpenFile(otherPath);
    ViewerContext c = v.context();
    ASSERT_TRUE(CompareLists(c));
    EXPECT_EQ(v.surface.countText, countText(3) + QStringLiteral("　ハッシュで一致 0・ディスクで一致 0・未確認 3"));

    // Cancelled at first: every row marked, none ready.
    v.preview.answer(false);
    RenameFromComparison(c, v.preview);
    ASSERT_EQ(v.preview.opened.size(), 1u);
    // opened holds the plan as the preview first received it, and shown the plan as it was left,
    // so ticks and confirmations appear only in the latter.
    for (const PlannedRename &p : v.preview.opened[0].rows) {
        EXPECT_EQ(p.mark, RenameMark::Unconfirmed);
        EXPECT_TRUE(p.content.unconfirmed());
    }
    EXPECT_EQ(viewertexts::markText(RenameMark::Unconfirmed), QStringLiteral("内容未確認（CRC-16のみ一致）"));
    EXPECT_EQ(v.preview.shown.back().plan.readyCount(), 0u);

    // Confirmed on disk in place, c's row ticked all the same; b's tick is refused as it differs.
    v.dialogs.clearRecords();
    // Two answers are needed: one for the question where the compared files lie, the other for the
    // warning before the renames.
    v.dialogs.answerMessage(MessageAnswer::Yes).answerMessage(MessageAnswer::Yes);
    // Rows count from 0, so this ticks b and c. The confirmation on disk comes first and finds b
    // different, which its tick cannot overrule; c stays unknown, and there the tick decides.
    v.preview.confirmOnDisk().tick({1, 2}).answer(true);
    RenameFromComparison(c, v.preview);
    const RenamePlan &plan = v.preview.shown.back().plan;
    std::vector<RenameMark> marks;
    for (const PlannedRename &p : plan.rows)
        marks.push_back(p.mark);
    EXPECT_EQ(marks, (std::vector<RenameMark>{RenameMark::Ready, RenameMark::ContentDiffers, RenameMark::Ready}))
        << "c's partner could not be read: it stays unconfirmed, and its tick makes it ready";
    EXPECT_TRUE(plan.rows[2].content.ticked);
    // a and c have their new names and b.txt keeps its old one, just as the marks said.
    EXPECT_EQ(QDir(base).entryList(QDir::Files, QDir::Name), (QStringList{"a2.txt", "b.txt", "c2.txt"}));
    EXPECT_EQ(v.column(7), (QStringList{"同じ（ディスク）", "異なる（ディスク）", "未確認"}));
    // Ticking does not confirm anything: c was renamed but still counts as unconfirmed. One
    // confirmed, one unconfirmed and one different make up the three pairs.
    EXPECT_EQ(v.surface.countText,
              countText(3) + QStringLiteral("　ハッシュで一致 0・ディスクで一致 1・未確認 1・内容が異なる 1"));
    const QList<RecordedMessage> &said = v.dialogs.messages();
    ASSERT_GE(said.size(), 2);
    EXPECT_EQ(said[0].buttons, MessageButtons::YesNo) << "where the compared files lie is asked first";
    EXPECT_EQ(said[1].title, QStringLiteral("内容の確認"));
    EXPECT_TRUE(said[1].text.contains(QStringLiteral("1 組のファイルを読めない"))) << said[1].text.toStdString();
    EXPECT_TRUE(said[1].text.contains(other + QStringLiteral("/c2.txt"))) << said[1].text.toStdString();
}

TEST(RenameFromComparison, APairTheFactsVouchForIsReadyAndAFactsFileOfAnotherListIsSaid)
{
    TempFolder folder;
    // The first two files have the same 4,000 bytes under different names, so their lists form a
    // pair and the facts can vouch for it. The third differs in size and content and only supplies
    // facts that belong to another list.
    folder.write(QStringLiteral("a/tax-2019.pdf"), QByteArray(4000, 'p'));
    folder.write(QStringLiteral("b/holiday.pdf"), QByteArray(4000, 'p'));
    folder.write(QStringLiteral("c/else.pdf"), QByteArray(3000, 'q'));
    const QString a = folder.file(QStringLiteral("a.CSV")), b = folder.file(QStringLiteral("b.CSV")),
                  c = folder.file(QStringLiteral("c.CSV"));
    // The lists are made by the real write command, which also leaves a .facts file beside each
    // one; the steps below rely on those files.
    for (const auto &[dir, list] : {std::pair{"a", a}, std::pair{"b", b}, std::pair{"c", c}})
        ASSERT_EQ(cli({QStringLiteral("write"), QStringLiteral("--crc"), folder.file(QString::fromUtf8(dir)),
                       QStringLiteral("-o"), list})
                      .status,
                  0);
    ViewerHarness v;
    v.dialogs.answerOpenFile(a).answerOpenFile(b);
    ViewerContext context = v.context();
    ASSERT_TRUE(CompareLists(context));
    EXPECT_EQ(v.column(7), QStringList{QStringLiteral("同じ（ハッシュ）")});
    v.preview.answer(false);
    RenameFromComparison(context, v.preview);
    ASSERT_EQ(v.preview.shown.size(), 1u);
    EXPECT_EQ(v.preview.shown[0].plan.rows.at(0).mark, RenameMark::Ready) << "no tick needed";

    // QFile::copy does not replace an existing file, so b's own facts have to go before c's can
    // take their name.
    ASSERT_TRUE(QFile::remove(b + QStringLiteral(".facts")));
    ASSERT_TRUE(QFile::copy(c + QStringLiteral(".facts"), b + QStringLiteral(".facts")));
    v.dialogs.clearRecords();
    v.dialogs.answerOpenFile(a).answerOpenFile(b);
    // Facts that do not fit the list do not stop the comparison. The pair is still made from CRC
    // and size, but it falls back from confirmed by hash to unconfirmed.
    ASSERT_TRUE(CompareLists(context));
    EXPECT_EQ(v.column(7), QStringList{QStringLiteral("未確認")});
    // Picks out the errors by title, as other messages may be shown as well; exactly one must name
    // the facts file and say what the pairs now rest on.
    QStringList errors;
    for (const RecordedMessage &m : v.dialogs.messages())
        if (m.title == QStringLiteral("エラー"))
            errors << m.text;
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("b.CSV.facts"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("CRC とサイズの表示だけで組を作ります"))) << errors[0].toStdString();
}
