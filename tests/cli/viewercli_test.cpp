/*
 * Runs the command line program through cli() on lists and files made in temporary folders, and
 * checks exit status, standard output and standard error. In these tests status 0 means the work
 * was done, 1 that verify found differences, 2 that the arguments were wrong, and 3 that something
 * could not be read or carried out. Tables of cases cover the single runs. The rename and undo
 * tests are sequences instead: a later run starts from the names an earlier run left on disk, so
 * their steps cannot be reordered.
 */
#include "discfiles.h"
#include "listbenches.h"
#include "viewer/viewertexts.h"

#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace zorvik;
using namespace zorvik::test;

// Puts bad arguments, unreadable lists and lists of another layout side by side. Bad arguments
// give 2 and a list that cannot be used gives 3, whether it stands first or second.
TEST(CommandLine, ComparisonCommandsExitStatuses)
{
    TempFolder folder;
    const QString good = folder.write(QStringLiteral("good.csv"), linesOf({keyedNamed(QStringLiteral("A"))}));
    // One whole record, then one that breaks off after its second field with no line end. The list
    // is therefore readable in part, which is what the broken-list message is about.
    const QString broken
        = folder.write(QStringLiteral("broken.csv"), linesOf({keyedNamed(QStringLiteral("A"))}) + "\"HDD\",\"c.txt\"");
    // Five fields where the other lists have six, so this is a whole list in the 1.10 layout and
    // not a damaged one.
    const QString older = folder.write(QStringLiteral("older.csv"), "\"HDD\",\"c.txt\",\"1KB\",\"/d\",\"2003/02/05\"\r\n");
    // Each message after the command and the list it is about, in the viewer's words.
    const auto said = [](const QStringList &args, const QString &list, const QString &text) {
        // The three texts go into one arg() call, which fills the places in a single pass. Chained
        // calls would look for place markers again in a path already put in.
        return (QStringLiteral("zorvik-cli %1: %2: %3\n").arg(args.first(), list, text)).toUtf8();
    };
    // The message text separates its lines with '\r', while the command line prints '\n', so the
    // text is converted before the search.
    const QString brokenText = QString(brokenListMessage()).replace('\r', '\n');
    const QString otherLayoutText = QStringLiteral("このリストは 1.10 の形式（1行に5項目）のようです。\n"
                                                   "先に zorvik-cli convert --from 1.10 %1 で変換してください。").arg(older);
    // otherLayoutMessage defaults to false, so only the rows with the older list have to name it.
    // The row with "--" shows that this argument is not counted as a list: the two paths after it
    // are enough for status 0.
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
        // Comparing contains() with the flag checks both directions: the message must be there for
        // a broken list and must be absent in the other cases. A usage error that also printed it
        // would fail here.
        EXPECT_EQ(run.err.contains(said(c.args, broken, brokenText)), c.brokenMessage)
            << c.args.join(' ').toStdString() << "\n" << run.err.toStdString();
        EXPECT_EQ(run.err.contains(said(c.args, older, otherLayoutText)), c.otherLayoutMessage)
            << c.args.join(' ').toStdString() << "\n" << run.err.toStdString();
    }
}

namespace {

// Fixes the fields other than name and folder, so the expected output lines can be written out
// literally and a hit depends on the name alone.
ListRecord namedIn(const QString &name, const QString &folder = QStringLiteral("/d"))
{
    return {QStringLiteral("HDD"), name, QStringLiteral("1KB"), folder, QStringLiteral("2003/02/05"), QStringLiteral("A1")};
}

} // namespace

// Checks that the options change which names match, and that the hits come in the list's order
// with tabs between the fields.
TEST(CommandLine, SearchTakesTheViewersOptions)
{
    TempFolder folder;
    // The names differ in one respect at a time: an upper case ending, half-width katakana,
    // hiragana, and a tab inside the name. The tab must come out as a backslash and a "t", or the
    // line would seem to have one field more.
    const QString list = folder.write(
        QStringLiteral("l.csv"),
        linesOf({namedIn("Photo.JPG"), namedIn("ｼｬｼﾝ.jpg"), namedIn("しゃしん.png"), namedIn("a\tb.jpg")}, true));
    // Without options "photo" does not find "Photo.JPG", and an empty result still ends with 0.
    // The full-width "シャシン" needs --ignore-width to meet "ｼｬｼﾝ" and --ignore-kana to meet "しゃしん".
    // With --wildcards alone, "*.jpg" passes over "Photo.JPG" because letter case still counts.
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

// Searches a folder of lists. A list that is only partly readable still gives the hits from its
// readable records, but the run then ends with 3 and names that list.
TEST(CommandLine, FindPrintsEachHitAfterItsListAndNamesTheListsItCouldNotReadWhole)
{
    TempFolder folder;
    const QString one = folder.write(QStringLiteral("one.csv"), linesOf({namedIn("写真1.jpg"), namedIn("b.txt")}, true));
    // The upper case ending shows that ".CSV" is taken as a list too. The first record is whole
    // and must be found; the second breaks off after two fields, and its name, which also contains
    // the search text, must not be printed.
    const QString two = folder.write(QStringLiteral("Two.CSV"),
                                     linesOf({namedIn("写真2.JPG", "/x")}, true) + "\"HDD\",\"写真3.jpg\"");
    // Holds a matching record under a name that does not end in ".csv". No expected output
    // mentions it, so reading it would fail the cases below.
    folder.write(QStringLiteral("skip.txt"), linesOf({namedIn("写真4.jpg")}, true));
    const QByteArray oneLine = one.toUtf8() + "\tHDD\t写真1.jpg\t1KB\t/d\t2003/02/05\tA1\n";
    const QByteArray twoLine = two.toUtf8() + "\tHDD\t写真2.JPG\t1KB\t/x\t2003/02/05\tA1\n";
    const QByteArray brokenText = QString(brokenListMessage()).replace('\r', '\n').toLocal8Bit();
    const QString dir = folder.path();
    // Status 3 comes from the broken list even when the hits are all in the other one, as with
    // "b.txt". The order is not by character code: "one.csv" comes before "Two.CSV" although 'T'
    // has the lower code.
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
        // The --help row gives {} as its output, which makes a null QByteArray and means "not
        // checked". The rows with "" hold an empty but non-null one, so there the output must
        // really be empty.
        if (!c.out.isNull()) {
            EXPECT_EQ(run.out, c.out) << name;
        }
        EXPECT_EQ(run.err.contains(brokenText), c.broken) << name;
        if (c.broken) {
            EXPECT_TRUE(run.err.contains(two.toLocal8Bit())) << "the broken list is named";
        }
    }

    // With the broken list gone, the same search ends with 0 and writes nothing to standard error.
    // This shows that the 3 above came from that list alone.
    QFile::remove(two);
    const CliRun whole = cli({QStringLiteral("find"), dir, QStringLiteral("写真")});
    EXPECT_EQ(whole.status, 0) << whole.err.toStdString();
    EXPECT_EQ(whole.out, oneLine);
    EXPECT_TRUE(whole.err.isEmpty());

    // A list name that leads nowhere is named, and the other lists are still searched.
    const QString gone = QDir(dir).filePath(QStringLiteral("gone.csv"));
    // The link's target does not exist, so the folder shows a name ending in ".csv" that cannot be
    // opened. ASSERT is used because the checks below mean nothing without the link.
    ASSERT_EQ(::symlink("nowhere.csv", gone.toLocal8Bit().constData()), 0);
    const CliRun linked = cli({QStringLiteral("find"), dir, QStringLiteral("写真")});
    EXPECT_EQ(linked.status, 3);
    EXPECT_EQ(linked.out, oneLine);
    EXPECT_TRUE(linked.err.contains((QStringLiteral("zorvik-cli find: ") + gone + QStringLiteral(": ")).toUtf8()))
        << linked.err.toStdString();
}

// Empty files share one CRC and one size text, so pairing by those texts would join unrelated
// files. Only the pair with content, c.txt and d.txt, may lead to a rename.
TEST(CommandLine, RenamePairsPlansNoRenameForEmptyFiles)
{
    // Two empty files on each side would give four rows, each naming a file
    // after another that merely shares its emptiness.
    RenameSetup setup({QStringLiteral("a.txt"), QStringLiteral("c.txt"), QStringLiteral("e.txt")}, {}, {});
    // Gives the empty files the same CRC text "0" and the size text of zero bytes. They thus agree
    // in both texts that pairing compares, and only the rule about empty files keeps them apart.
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

    const CliRun shown = cli({QStringLiteral("rename-pairs"), QStringLiteral("--unconfirmed"), setup.basePath, setup.comparedPath});
    EXPECT_EQ(shown.status, 0) << shown.err.toStdString();
    // The new name is placed in the base file's own folder. The folder "/x" from the other list
    // does not appear in the target.
    EXPECT_EQ(shown.out, (setup.files + "/c.txt\t" + setup.files + "/d.txt\tready\tunconfirmed\n").toUtf8());
    const CliRun compared = cli({QStringLiteral("compare"), setup.basePath, setup.comparedPath});
    // compare prints one line for the single pair, c.txt with d.txt. With --only-base the two
    // lines are a.txt and e.txt, so the empty files count as having no partner instead of
    // vanishing from both outputs.
    EXPECT_EQ(compared.out.count('\n'), 1) << compared.out.toStdString();
    const CliRun onlyBase = cli({QStringLiteral("compare"), QStringLiteral("--only-base"), setup.basePath, setup.comparedPath});
    EXPECT_EQ(onlyBase.out.count('\n'), 2) << "both empty files have no partner";
}

// Four runs on the same files: --yes alone, --unconfirmed alone, both together, and both once
// more. Only the third may change the disk, and the fourth meets the names it left.
TEST(CommandLine, RenamePairsShowsTheRenamesAndMakesThemOnlyWithYes)
{
    RenameSetup setup({QStringLiteral("a.txt"), QStringLiteral("c.txt")}, {}, {});
    setup.folder.write(QStringLiteral("base.csv"),
                       linesOf({setup.at(QStringLiteral("A"), QStringLiteral("a.txt")),
                                setup.at(QStringLiteral("C"), QStringLiteral("c.txt"))}));
    // The records stand in the opposite order to the base list. The plan below still has a.txt
    // first, so its rows follow the base list.
    setup.folder.write(QStringLiteral("other.csv"),
                       linesOf({setup.at(QStringLiteral("C"), QStringLiteral("d.txt"), QStringLiteral("/x")),
                                setup.at(QStringLiteral("A"), QStringLiteral("b.txt"), QStringLiteral("/x"))}));
    // The two rows stay the same in the four runs; only the mark in the third column differs.
    auto plan = [&](const char *mark) {
        return (setup.files + "/a.txt\t" + setup.files + "/b.txt\t" + mark + "\tunconfirmed\n" + setup.files
                + "/c.txt\t" + setup.files + "/d.txt\t" + mark + "\tunconfirmed\n")
            .toUtf8();
    };

    // The mark "unconfirmed" in the third column says the row is held back for that reason.
    // Nothing is renamed, and since --yes asked for renames, the status is 3 and not 0.
    const CliRun blind = cli({QStringLiteral("rename-pairs"), setup.basePath, setup.comparedPath, QStringLiteral("--yes")});
    EXPECT_EQ(blind.status, 3) << "without facts every pair is unconfirmed, and not renamed unless asked";
    EXPECT_EQ(blind.out, plan("unconfirmed"));
    EXPECT_EQ(setup.onDisk(), (QStringList{"a.txt", "c.txt"}));

    const CliRun shown = cli({QStringLiteral("rename-pairs"), setup.basePath, setup.comparedPath, QStringLiteral("--unconfirmed")});
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.out, plan("ready"));
    EXPECT_EQ(setup.onDisk(), (QStringList{"a.txt", "c.txt"}));

    const CliRun made = cli({QStringLiteral("rename-pairs"), setup.basePath, setup.comparedPath, QStringLiteral("--unconfirmed"), QStringLiteral("--yes")});
    EXPECT_EQ(made.status, 0) << made.err.toStdString();
    EXPECT_EQ(made.out, plan("ready"));
    EXPECT_EQ(setup.onDisk(), (QStringList{"b.txt", "d.txt"}));

    // The sources a.txt and c.txt are gone, and their targets exist from the run before. The row
    // reports the missing source, not the taken target, and both rows count as not made.
    const CliRun again = cli({QStringLiteral("rename-pairs"), setup.basePath, setup.comparedPath, QStringLiteral("--unconfirmed"), QStringLiteral("--yes")});
    EXPECT_EQ(again.status, 3) << "rows that could not be made";
    EXPECT_EQ(again.out, plan("source-missing"));
    EXPECT_TRUE(again.err.contains("0 renamed, 2 not")) << again.err.toStdString();
}

// Follows one set of files through plan, rename, trial undo, undo, and a second undo. The pairs a
// to b and b to c form a chain, so b must be moved away before a can take its name.
TEST(CommandLine, RenamePairsPrintsThePlanAndUndoRenamePutsTheNamesBack)
{
    RenameBench bench({"a", "b", "s", "t"}, {{"a", "b"}, {"b", "c"}, {"s", "t"}});
    const QString f = bench.files;
    const QString other = bench.folder.file(QStringLiteral("other.csv"));
    // The target b exists, yet a to b is "ready" because b itself is to be renamed. The target t
    // also exists, but t stays where it is, so s to t is "target-exists".
    const QByteArray plan = (f + "/a\t" + f + "/b\tready\tunconfirmed\n" + f + "/b\t" + f + "/c\tready\tunconfirmed\n" + f
                             + "/s\t" + f + "/t\ttarget-exists\tunconfirmed\n")
                                .toUtf8();
    const CliRun shown = cli({QStringLiteral("rename-pairs"), bench.basePath, other, QStringLiteral("--unconfirmed")});
    EXPECT_EQ(shown.status, 0) << shown.err.toStdString();
    EXPECT_EQ(shown.out, plan);
    EXPECT_EQ(bench.onDisk(), (QStringList{"a", "b", "s", "t"}));
    // Showing the plan must not leave an undo file, since there is nothing to put back.
    EXPECT_FALSE(QFile::exists(bench.undoPath()));

    const CliRun made = cli({QStringLiteral("rename-pairs"), bench.basePath, other, QStringLiteral("--unconfirmed"), QStringLiteral("--yes")});
    EXPECT_EQ(made.status, 3) << "one row was not made";
    EXPECT_EQ(made.out, plan);
    EXPECT_TRUE(made.err.contains("2 renamed, 1 not")) << made.err.toStdString();
    EXPECT_EQ(bench.onDisk(), (QStringList{"b", "c", "s", "t"}));
    // The rest of the test reads this file, so the test stops here if it is missing. It is written
    // although one of the three rows was not made.
    ASSERT_TRUE(QFile::exists(bench.undoPath()));

    const CliRun dry = cli({QStringLiteral("undo-rename"), QStringLiteral("--dry-run"), bench.undoPath()});
    EXPECT_EQ(dry.status, 0);
    // The undo file holds only the two renames that were made, with the names turned round; s and
    // t do not appear. The rows have no certainty column.
    EXPECT_EQ(dry.out, (f + "/b\t" + f + "/a\tready\n" + f + "/c\t" + f + "/b\tready\n").toUtf8());
    EXPECT_EQ(bench.onDisk(), (QStringList{"b", "c", "s", "t"}));

    const CliRun undone = cli({QStringLiteral("undo-rename"), bench.undoPath()});
    EXPECT_EQ(undone.status, 0) << undone.err.toStdString();
    EXPECT_EQ(bench.onDisk(), (QStringList{"a", "b", "s", "t"}));
    // The right names on disk would not show that the right files carry them. Each file holds its
    // first name as content, so a swap of a and b would be seen here.
    EXPECT_EQ(bench.content("a"), QStringLiteral("a"));
    EXPECT_EQ(bench.content("b"), QStringLiteral("b"));

    // Now a and b both exist and c does not. Carrying out b to a again would overwrite a, so the
    // rows must be "unchanged", and that counts as success.
    const CliRun again = cli({QStringLiteral("undo-rename"), bench.undoPath()});
    EXPECT_EQ(again.status, 0) << "nothing left to put back, and nothing wrong";
    EXPECT_EQ(again.out, (f + "/b\t" + f + "/a\tunchanged\n" + f + "/c\t" + f + "/b\tunchanged\n").toUtf8());
    EXPECT_EQ(bench.onDisk(), (QStringList{"a", "b", "s", "t"}));
    EXPECT_EQ(bench.content("b"), QStringLiteral("b")) << "b was not replaced by c's old name";

    // A readable file of the wrong kind gives 3 with a reason, while leaving out the argument is a
    // usage error and gives 2.
    const CliRun notUndo = cli({QStringLiteral("undo-rename"), bench.basePath});
    EXPECT_EQ(notUndo.status, 3);
    EXPECT_TRUE(notUndo.err.contains("not an undo file")) << notUndo.err.toStdString();
    EXPECT_EQ(cli({QStringLiteral("undo-rename")}).status, 2);
}

// A row that repeats a rename already made counts neither as renamed nor as failed, so it does not
// turn the status into 3.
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
    // b1 and b2 are copies of a, so they keep its CRC and size texts and both pair with it. They
    // differ only in folder, which plays no part in the target, and so both rows ask for a to b.
    ListRecord b1 = a, b2 = a, t = c;
    b1.FileName = b2.FileName = QStringLiteral("b");
    b1.Folder = QStringLiteral("/one");
    b2.Folder = QStringLiteral("/two");
    t.FileName = QStringLiteral("taken");
    const QString base = folder.write(QStringLiteral("disc.csv"), listLines({a}));
    const QString other = folder.write(QStringLiteral("other.csv"), listLines({b1, b2}));
    const CliRun made = cli({QStringLiteral("rename-pairs"), base, other, QStringLiteral("--unconfirmed"), QStringLiteral("--yes")});
    EXPECT_EQ(made.status, 0) << made.err.toStdString();
    EXPECT_EQ(made.out, (files + "/a\t" + files + "/b\tready\tunconfirmed\n" + files + "/a\t" + files + "/b\tduplicate\tunconfirmed\n").toUtf8());
    EXPECT_TRUE(made.err.contains("1 renamed, 0 not")) << made.err.toStdString();

    // A rename refused at the system call names the name that was taken.
    const QString base2 = folder.write(QStringLiteral("disc2.csv"), listLines({c}));
    const QString other2 = folder.write(QStringLiteral("other2.csv"), listLines({t}));
    // The target "taken" exists, so c keeps its name and is still there for the direct call below.
    // That call checks the reason itself, which must begin with the path of the target and not of
    // the source.
    EXPECT_EQ(cli({QStringLiteral("rename-pairs"), base2, other2, QStringLiteral("--unconfirmed"), QStringLiteral("--yes")}).status, 3);
    const Status taken = renameNoReplace(files + QStringLiteral("/c"), files + QStringLiteral("/taken"));
    ASSERT_FALSE(taken);
    EXPECT_TRUE(taken.failure().reason.startsWith(files + QStringLiteral("/taken"))) << taken.failure().reason.toStdString();
}

// A list kept inside the folder it describes must not report itself or its log as new files. Names
// that no list can hold are counted once in the closing line and do not make the check fail.
TEST(CommandLine, VerifySaysOnceWhatItLeftOutAndPassesOverItsOwnList)
{
    Disc disc;
    const std::vector<ListRecord> records = disc.records(false);
    // The list kept in the folder it lists, with its log beside it.
    const QString inside = disc.temp.write(QStringLiteral("disc/cd.csv"), listLines(records));
    disc.temp.write(QStringLiteral("disc/cd.log"), "x");
    const CliRun clean = cli({"verify", inside});
    EXPECT_EQ(clean.status, 0) << clean.out.toStdString();
    EXPECT_EQ(clean.err, "0 unchanged, 0 changed, 0 missing, 0 new, 0 unreadable, 4 texts-match\n");

    // The byte 0xFF occurs in no valid UTF-8 text, so this name is created from raw bytes. The
    // second name contains a quotation mark, the character that encloses the list's fields.
    ASSERT_TRUE(createRawName(disc.top, "bad\xFF.txt"));
    disc.temp.write(QStringLiteral("disc/sub/q\".txt"), "q");
    const CliRun leftOut = cli({"verify", inside});
    EXPECT_EQ(leftOut.status, 0) << "no list could name them";
    EXPECT_EQ(leftOut.err,
              "0 unchanged, 0 changed, 0 missing, 0 new, 0 unreadable, 4 texts-match, 2 left out (names a list cannot hold)\n");
    // Four lines for the four listed files. The two names left out appear only in the count on
    // standard error.
    EXPECT_EQ(leftOut.out.count('\n'), 4);
}

// First checks runs against an unchanged disc, then changes the disc and checks one line for each
// kind of finding.
TEST(CommandLine, VerifyPrintsAStatusLinePerFileAndExitsByWhatItFound)
{
    Disc disc;
    const std::vector<ListRecord> records = disc.records(false);
    const QString whole = disc.temp.write(QStringLiteral("whole.csv"), listLines(records));
    const QString broken = disc.temp.write(QStringLiteral("broken.csv"), listLines(records) + "\"HDD\",\"x.txt\"");
    // The same records with their folders moved under another root. Verified as they stand, the
    // four files are missing; with --root pointing at the real folder they match again.
    std::vector<ListRecord> elsewhere = records;
    for (ListRecord &r : elsewhere)
        r.Folder.replace(disc.top, QStringLiteral("/media/cdrom"));
    const QString moved = disc.temp.write(QStringLiteral("moved.csv"), listLines(elsewhere));
    const QByteArray brokenText = QString(brokenListMessage()).replace('\r', '\n').toLocal8Bit();

    const struct {
        QStringList args;
        int status;
        QByteArray errHas;
    } unchanged[] = {
        {{"verify", whole}, 0, "0 unchanged, 0 changed, 0 missing, 0 new, 0 unreadable, 4 texts-match\n"},
        {{"verify", "--root", disc.top, moved}, 0, "4 texts-match"},
        {{"verify", moved}, 1, "0 unchanged, 0 changed, 4 missing, 0 new"},
        {{"verify", broken}, 3, brokenText},
        {{"verify", disc.temp.file("none.csv")}, 3, "none.csv"},
        {{"verify", "--root", disc.temp.file("nowhere"), whole}, 3, "not a folder"},
        {{"verify"}, 2, "missing argument"},
        {{"verify", whole, whole}, 2, "unexpected argument"},
    };
    // errHas needs to be only a part of the message, so a row can name just the words that tell
    // its failure from the others.
    for (const auto &c : unchanged) {
        const CliRun run = cli(c.args);
        EXPECT_EQ(run.status, c.status) << c.args.join(' ').toStdString() << "\n" << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.errHas)) << c.args.join(' ').toStdString() << "\n" << run.err.toStdString();
    }

    disc.temp.write(QStringLiteral("disc/a.txt"), QByteArray(2000, 'x'));
    // Writing the file gave it a new modification time, so the date is set afterwards. The row
    // below then reports only the size as changed, beside the date from the list.
    disc.temp.touch(QStringLiteral("disc/a.txt"), 1044403200);
    QFile::remove(disc.temp.file(QStringLiteral("disc/sub/c.txt")));
    disc.temp.write(QStringLiteral("disc/sub/tab\there.txt"), "new");
    const CliRun run = cli({"verify", whole});
    EXPECT_EQ(run.status, 1);
    const QByteArray top = disc.top.toUtf8();
    const QByteArray sub = disc.sub.toUtf8();
    const QByteArray date = records[0].DateText.toUtf8();
    // This file is written during the test, so its date cannot be a fixed text and is read back
    // from the disk. The file must exist here, because the result is dereferenced without a check.
    const QByteArray newDate = fileFacts(disc.temp.file(QStringLiteral("disc/sub/tab\there.txt")))->dateText.toUtf8();
    // Listed files come first, in list order, and the new file last. 2000 bytes show as "1KB"
    // because the size is cut down to whole units of 1024. The new file has an empty disc field,
    // as no record gives it one, and the tab in its name is written as a backslash and a "t".
    EXPECT_EQ(run.out, "changed:size\tHDD\ta.txt\t5B→1KB\t" + top + "\t" + date + "\t\n"
                       "texts-match\tHDD\tb.txt\t5B\t" + top + "\t" + date + "\t\n"
                       "missing\tHDD\tc.txt\t7B\t" + sub + "\t" + date + "\t\n"
                       "texts-match\tHDD\td.txt\t5B\t" + sub + "\t" + date + "\t\n"
                       "new\t\ttab\\there.txt\t3B\t" + sub + "\t" + newDate + "\t\n");
    EXPECT_EQ(run.err, "0 unchanged, 1 changed, 1 missing, 1 new, 0 unreadable, 2 texts-match\n");
}
