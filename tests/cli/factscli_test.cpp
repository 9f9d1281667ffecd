/*
 * Runs the `sums` and `update` commands on small temporary folders and judges them by exit status,
 * output and the files left behind. Each test first makes a list with `write`; later commands work
 * from that list and the facts file beside it, whose name is the list's plus `.facts`. Printed
 * sums go through xxhCheck to the real xxh128sum, so an independent program decides whether they
 * hold. With the facts file removed, both commands must end with status 3, and `update` must leave
 * the list's bytes alone.
 */
#include "cataloguefixture.h"
#include "clirun.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace zorvik::test {
namespace {

/// Runs Debian's xxh128sum -c on a file of sums, in `folder`; its exit status and output.
std::pair<int, QByteArray> xxhCheck(const QString &sums, const QString &folder = {})
{
    QProcess checker;
    // The FAILED lines and the warnings may come on different channels; merged, one readAll gets
    // both for the test's message.
    checker.setProcessChannelMode(QProcess::MergedChannels);
    if (!folder.isEmpty())
        checker.setWorkingDirectory(folder);
    checker.start(QStringLiteral("xxh128sum"), {QStringLiteral("-c"), sums});
    // False after 60 seconds, but also when the program could not be started; -1 keeps either
    // apart from xxh128sum's own exit codes.
    if (!checker.waitForFinished(60000))
        return {-1, checker.readAll()};
    // After a crash exitCode means nothing, so -1 is given instead.
    return {checker.exitStatus() == QProcess::NormalExit ? checker.exitCode() : -1, checker.readAll()};
}

TEST(FactsCli, SumsAreCheckedByXxh128sumAndAChangedFileFailsTheCheck)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xxh128sum")).isEmpty())
        GTEST_SKIP() << "xxh128sum (Debian's xxhash) is not installed";
    TempFolder dir;
    // The list and the sums files are kept in a second folder, so that they are not among the
    // files listed and the count of three lines holds.
    TempFolder out;
    dir.write(QStringLiteral("a b.txt"), "alpha");
    // A space, a non-ASCII folder name, a longer file and an empty one: each must survive the way
    // from list to sums line to xxh128sum.
    dir.write(QStringLiteral("写真/c.jpg"), QByteArray(300000, 'c'));
    dir.write(QStringLiteral("empty"), "");
    const QString list = out.file(QStringLiteral("x.CSV"));
    ASSERT_EQ(cli({"write", dir.path(), "-o", list, "--crc", "--recursive", "--label", "L"}).status, 0);

    CliRun run = cli({"sums", list});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.count('\n'), 3);
    const QString sums = out.write(QStringLiteral("sums.txt"), run.out);
    auto [status, said] = xxhCheck(sums);
    EXPECT_EQ(status, 0) << said.toStdString();

    // Relative to the folder written, for a disc mounted elsewhere.
    run = cli({"sums", "--relative", list});
    ASSERT_EQ(run.status, 0);
    EXPECT_FALSE(run.out.contains(dir.path().toUtf8()));
    const QString relative = out.write(QStringLiteral("relative.txt"), run.out);
    // The relative names resolve only with the written folder as working directory, which is why
    // it is passed here and not above.
    std::tie(status, said) = xxhCheck(relative, dir.path());
    EXPECT_EQ(status, 0) << said.toStdString();

    // Same name and same five bytes of length, so only the hash can tell the difference.
    dir.write(QStringLiteral("a b.txt"), "ALPHA");
    std::tie(status, said) = xxhCheck(sums);
    EXPECT_NE(status, 0);
    EXPECT_TRUE(said.contains("a b.txt: FAILED")) << said.toStdString();
}

TEST(FactsCli, SumsSaysWhatIsMissingInsteadOfPrintingNothingAsSuccess)
{
    TempFolder dir;
    TempFolder out;
    dir.write(QStringLiteral("a.txt"), "alpha");
    const QString list = out.file(QStringLiteral("x.CSV"));
    ASSERT_EQ(cli({"write", dir.path(), "-o", list, "--label", "L"}).status, 0);
    // Written without CRC: no hash to print.
    CliRun run = cli({"sums", list});
    // Status 4 stands for a facts file that is there but holds no hash; a facts file that is gone
    // gives 3 below.
    EXPECT_EQ(run.status, 4);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains(QStringLiteral("1 records have no hash"))) << run.err.toStdString();

    QFile::remove(list + QStringLiteral(".facts"));
    run = cli({"sums", list});
    EXPECT_EQ(run.status, 3);
    EXPECT_TRUE(run.err.contains(QStringLiteral("write the list again"))) << run.err.toStdString();
}

TEST(FactsCli, UpdatePrintsWhatChangedAndRefusesAListWithoutFacts)
{
    TempFolder dir;
    TempFolder out;
    dir.write(QStringLiteral("a.txt"), "alpha");
    dir.write(QStringLiteral("b.txt"), "bravo");
    // The date is part of the printed lines, so each file gets the fixture's time.
    dir.touch(QStringLiteral("a.txt"), fixtureTime);
    dir.touch(QStringLiteral("b.txt"), fixtureTime);
    const QString list = out.file(QStringLiteral("x.CSV"));
    ASSERT_EQ(cli({"write", dir.path(), "-o", list, "--crc", "--label", "L"}).status, 0);
    dir.write(QStringLiteral("c.txt"), "charlie");
    dir.touch(QStringLiteral("c.txt"), fixtureTime);
    QFile::remove(dir.file(QStringLiteral("b.txt")));

    CliRun run = cli({"update", list});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QString folder = folderText(dir.path());
    const int kind = driveKindOf(dir.path());
    // The drive column depends on where the temporary folder lies: the label given to `write` for
    // kinds that ask for one, otherwise the text of the kind.
    const QString drive = asksForLabel(kind) ? QStringLiteral("L") : driveText(kind);
    // QString::arg fills markers by number, not by position, so %4, the drive, may stand first.
    // The size is 7B for the seven letters of "charlie".
    const QString c = QStringLiteral("added\t%4\tc.txt\t7B\t%1\t%2\t%3\n")
                          .arg(folder, fixtureDate(), crcText(crc16Arc("charlie", 7)), drive);
    const QString b = QStringLiteral("removed\t%4\tb.txt\t5B\t%1\t%2\t%3\n")
                          .arg(folder, fixtureDate(), crcText(crc16Arc("bravo", 5)), drive);
    // Added lines come before removed ones, though b.txt sorts before c.txt.
    EXPECT_EQ(QString::fromUtf8(run.out), c + b);
    EXPECT_TRUE(run.err.contains(QStringLiteral("1 added, 1 removed, 0 changed, 1 unchanged, 1 files read")))
        << run.err.toStdString();
    // The sums follow the update.
    run = cli({"sums", list});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.contains("c.txt"));
    EXPECT_FALSE(run.out.contains("b.txt"));

    QFile::remove(list + QStringLiteral(".facts"));
    const QByteArray before = readAll(list);
    run = cli({"update", list});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, catalogue_text::updateNeedsFacts(QStringLiteral("x.CSV")).prepend(QStringLiteral("zorvik-cli update: ")) + QLatin1Char('\n'));
    EXPECT_EQ(readAll(list), before);
}

} // namespace
} // namespace zorvik::test
