/*
 * Runs `merge` and `convert` and checks status, messages and the list left on disk. Most cases are
 * rows of a table: ExitsAndSaysAsDocumented writes the row's list as l.csv in a fresh folder, puts
 * that folder's path in place of %1, runs the command and compares the results. A separate test
 * covers runs that succeed while leaving something out, since these need more than one message
 * checked. Messages are expected on standard error; runCli fails any run that prints on standard
 * output.
 */
#include "clirun.h"
#include "toolsfixture.h"

#include <unistd.h>

#include <gtest/gtest.h>

namespace zorvik::test {
namespace {

/// The tools print nothing on standard output.
CliRun runCli(const QStringList &args)
{
    // The check is an EXPECT, so the run is still returned and the caller's own checks go on.
    CliRun run = cli(args);
    EXPECT_TRUE(run.out.isEmpty());
    return run;
}

// One row of the table: what is put in the folder, what is run and what must come of it.
struct CliCase {
    const char *name;
    QStringList args;      ///< "%1" stands for the test's folder
    QByteArray list;       ///< the folder's "l.csv"
    // In the table 0 is success, 2 bad usage and 3 a failure while working.
    int status;
    QString err;           ///< standard error begins with this
    QByteArray afterwards; ///< the list or merged list afterwards, empty: unchanged/none
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in CliCase's namespace.
// Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const CliCase &c, std::ostream *os) { *os << c.name; }

class ToolsCli : public ::testing::TestWithParam<CliCase> {};

const QByteArray list108 = line({"a", "b", "c", "d"});

TEST_P(ToolsCli, ExitsAndSaysAsDocumented)
{
    const CliCase &c = GetParam();
    TempFolder folder;
    // Written for every row, also where the arguments name another path, so that a failed
    // conversion can be shown to have left it alone.
    folder.write(QStringLiteral("l.csv"), c.list);
    QStringList args;
    // replace changes the string in place and the row is const, so a copy is altered.
    for (const QString &arg : c.args)
        args.append(QString(arg).replace(QStringLiteral("%1"), folder.path()));
    const CliRun run = runCli(args);
    EXPECT_EQ(run.status, c.status);
    // Standard error is no terminal here: the messages alone, no progress.
    EXPECT_TRUE(run.err.startsWith(QString(c.err).replace(QStringLiteral("%1"), folder.path()))) << run.err.toStdString();
    // A progress display that redraws its line would show up as a carriage return.
    EXPECT_FALSE(run.err.contains(QLatin1Char('\r')));
    // `merge` writes a new list under its own name, while `convert` rewrites the list it was
    // given; the file to look at follows from the first argument.
    const QString target = args.first() == QLatin1String("merge") ? folder.file(tools_text::mergedListName())
                                                                  : folder.file(QStringLiteral("l.csv"));
    // An empty `afterwards` means two things. For `convert` the list must equal what was written;
    // for `merge` it is taken literally, and reading the merged list must give nothing. Convert110
    // names its result, so that is compared; ConvertAnUnknownLayout names none, so l.csv must
    // still be list108.
    EXPECT_EQ(readAll(target), c.afterwards.isEmpty() && args.first() != QLatin1String("merge") ? c.list
                                                                                                 : c.afterwards);
}

// A new row needs a name of its own, as GoogleTest refuses duplicate test names. `err` is compared
// as a beginning, so a row may stop early, as "missing argument" does, where the rest of the
// message is of no interest.
INSTANTIATE_TEST_SUITE_P(
    Commands, ToolsCli,
    ::testing::Values(
        CliCase{"Merge", {"merge", "%1"}, records("a", 2), 0, QStringLiteral("結合完了\n"), records("a", 2)},
        CliCase{"MergeABrokenListFailsNamingIt", {"merge", "%1"}, "\"a\",\"b", 3,
                QStringLiteral("リストを読めません。\n%1/l.csv\nレコードの途中で終わっています（古い形式のリストかもしれません）。\n"
                               "zorvik-cli merge: %1/l.csv: input past end of file\n"),
                {}},
        // A folder that is not there fails as it does for find and write; only a missing argument is bad usage.
        CliCase{"MergeNotAFolder", {"merge", "%1/l.csv"}, list108, 3, QStringLiteral("zorvik-cli merge: %1/l.csv: not a folder\n"), {}},
        CliCase{"MergeAMissingFolder", {"merge", "%1/gone"}, list108, 3,
                QStringLiteral("zorvik-cli merge: %1/gone: No such file or directory\n"), {}},
        CliCase{"MergeWithoutAFolder", {"merge"}, list108, 2, QStringLiteral("zorvik-cli merge: missing argument"), {}},
        CliCase{"Convert108", {"convert", "--from", "1.08", "%1/l.csv"}, list108, 0, QStringLiteral("変換終了\n"),
                line({"a", "b", "c", "d"}, true)},
        CliCase{"Convert110", {"convert", "--from=1.10", "%1/l.csv"}, line({"a", "b", "c", "d", "e"}), 0,
                QStringLiteral("変換終了\n"), line({"a", "b", "c", "d", "e"}, true)},
        CliCase{"ConvertABrokenListSaysSo", {"convert", "--from", "1.10", "%1/l.csv"}, "\"a\",\"b\",\"c\"", 3,
                QStringLiteral("Dataが不正です\nファイル名にカンマや\"が使用されてる可能性があります\n"), {}},
        CliCase{"ConvertAListOfAnotherLayoutSaysWhichAndLeavesIt", {"convert", "--from", "1.10", "%1/l.csv"}, list108, 3,
                QStringLiteral("このリストは 1.08 の形式（1行に4項目）のようです。\n"
                               "変換しませんでした。先に「1.08から1.09にコンバート」で変換してください。\n"),
                {}},
        CliCase{"ConvertACurrentListAs110LeavesItWhole", {"convert", "--from", "1.10", "%1/l.csv"}, records("c", 10), 3,
                QStringLiteral("このリストは 1.12 の形式（1行に6項目）のようです。\n変換の必要はないため、変換しませんでした。\n"),
                {}},
        CliCase{"ConvertAMissingListFailsWithTheReason", {"convert", "--from", "1.08", "%1/none.csv"}, list108, 3,
                QStringLiteral("zorvik-cli convert: "), {}},
        CliCase{"ConvertAnUnknownLayout", {"convert", "--from", "1.09", "%1/l.csv"}, list108, 2,
                QStringLiteral("zorvik-cli convert: --from takes 1.08 or 1.10"), {}},
        CliCase{"ConvertWithoutLayout", {"convert", "%1/l.csv"}, list108, 2, QStringLiteral("zorvik-cli convert: missing --from"), {}}),
    caseName<CliCase>);

// What the tools leave out is named on standard error, one line each, and the run still succeeds.
TEST(ToolsCli, MergeAndConvertNameWhatTheyLeaveOut)
{
    TempFolder folder;
    // The second record has a bare double quote inside its name. The message must call it record 2
    // and join folder and name to /d/ab"c.
    folder.write(QStringLiteral("l.csv"), records("a", 1) + "HDD,ab\"c,1KB,/d,2024/01/01,AAAA\r\n");
    // The link's target does not exist, but its name ends in .csv, so `merge` comes across it and
    // has to say that it was skipped.
    ASSERT_EQ(::symlink("nowhere", folder.file(QStringLiteral("gone.csv")).toLocal8Bit().constData()), 0);
    const CliRun merged = runCli({QStringLiteral("merge"), folder.path()});
    EXPECT_EQ(merged.status, 0);
    // One good record and one left out: only the good one reaches the merged list.
    EXPECT_EQ(readAll(folder.file(tools_text::mergedListName())), records("a", 1));
    // Split into lines, contains asks for a whole line to be equal, not for a part of the text;
    // the order of the lines is left open.
    const QStringList lines = merged.err.split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral("zorvik-cli merge: left out, the link leads to no file: ")
                               + folder.file(QStringLiteral("gone.csv"))))
        << merged.err.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("zorvik-cli merge: left out of the list, a field holds a double quote: "
                                              "/d/ab\"c (%1, record 2)")
                                   .arg(folder.file(QStringLiteral("l.csv")))))
        << merged.err.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("名前をリストに書けないファイル1個は除きました。"))) << merged.err.toStdString();

    // Five fields to a record, the 1.10 layout, again with the quote in the second.
    folder.write(QStringLiteral("old.csv"), line({"a", "b", "c", "d", "e"}) + "HDD,x\"y,1KB,/o,2024/01/01\r\n");
    const CliRun converted =
        runCli({QStringLiteral("convert"), QStringLiteral("--from=1.10"), folder.file(QStringLiteral("old.csv"))});
    EXPECT_EQ(converted.status, 0);
    // The good record is converted in place and the other one is gone from the list.
    EXPECT_EQ(readAll(folder.file(QStringLiteral("old.csv"))), line({"a", "b", "c", "d", "e"}, true));
    EXPECT_TRUE(converted.err.contains(QStringLiteral("zorvik-cli convert: left out of the list, a field holds a double "
                                                      "quote: /o/x\"y (%1, record 2)\n")
                                           .arg(folder.file(QStringLiteral("old.csv")))))
        << converted.err.toStdString();
}

} // namespace
} // namespace zorvik::test
