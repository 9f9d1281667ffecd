/*
 * Runs the built command-line program as a separate process and checks its exit status, standard
 * output and standard error. The tests lay out their input in temporary folders, start the
 * program, mostly through cli(), and compare the result with literal text or with text built by
 * the program's own helpers. The statuses expected are 0 for success, 1 when an archive check
 * finds damage, 2 for bad usage and 3 when something could not be read or written as asked. The
 * process sees the live system, so FakeServices has no effect on it and liveDriveText() works out
 * the drive field.
 */
#include "cataloguefixture.h"
#include "listfile/listrecord.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zorvik::test {
namespace {

// Standard output stays raw bytes so that encoding and line ends can be compared exactly. Standard
// error is decoded as UTF-8, which suits messages but loses bytes that are not valid UTF-8.
struct CliRun {
    int status = -1;
    QByteArray out;
    QString err;
};

// Runs the program to its end in the test's own working folder. A run longer than 30 seconds is
// recorded as a failure, but the calling test goes on. Tests that need another working folder or
// the raw error bytes set up their own QProcess.
CliRun cli(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral(ZORVIK_CLI), args);
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitCode(), process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

/// The drive text the live system gives a folder, and the --label that makes it whatever it asks.
QString liveDriveText(const QString &folder)
{
    // The tests pass "--label L" on any machine. Kinds that ask for a label then give "L" in the
    // list, while the others keep their own text, so the expected field has to follow the kind of
    // drive the temporary folder is on.
    const int kind = driveKindOf(folder);
    return asksForLabel(kind) ? QStringLiteral("L") : driveText(kind);
}

TEST(Cli, HelpAndVersionGoToStandardOutputAndExitWithZero)
{
    for (const QStringList &args : {QStringList{"--help"}, QStringList{"-h"}}) {
        const CliRun run = cli(args);
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.err.isEmpty());
        const QString out = QString::fromUtf8(run.out);
        EXPECT_TRUE(out.startsWith(QStringLiteral("usage: zorvik-cli COMMAND"))) << out.toStdString();
        // The line break, two spaces and trailing space pin the name to the start of a line in the
        // command list, so a mention inside a sentence does not count.
        for (const char *command : {"write", "show", "crc", "zipcheck"})
            EXPECT_TRUE(out.contains(QStringLiteral("\n  %1 ").arg(QLatin1String(command)))) << command;
    }
    const CliRun version = cli({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, QByteArray("zorvik-cli (Zorvik) 1.12\n"));

    // Each command's own help names its options, and its arguments stay unread.
    const struct {
        QStringList args;
        QStringList mentions;
    } commandHelp[] = {
        {{"write", "--help"}, {"usage: zorvik-cli write", "-o, --output LIST", "--crc", "--zip-check", "--no-ext",
                                "--label TEXT"}},
        {{"write", "/no/such/folder", "-h"}, {"usage: zorvik-cli write"}},
        {{"show", "--help"}, {"usage: zorvik-cli show [options] LIST", "\\t"}},
        {{"crc", "-h"}, {"usage: zorvik-cli crc [options] FILE..."}},
        {{"zipcheck", "--help"}, {"usage: zorvik-cli zipcheck [options] FILE..."}},
    };
    for (const auto &c : commandHelp) {
        const CliRun run = cli(c.args);
        EXPECT_EQ(run.status, 0) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << c.args.join(' ').toStdString();
        for (const QString &mention : c.mentions)
            EXPECT_TRUE(QString::fromUtf8(run.out).contains(mention)) << mention.toStdString();
    }
}

TEST(Cli, BadUsageSaysWhatIsWrongWithAShortUsageAndExitsWithTwo)
{
    TempFolder dir;
    const QString list = dir.file("x.CSV");
    // The messages are compared as beginnings, because some go on with a path known only at run
    // time. The general usage is expected until a command is recognised, and from then on that
    // command's own.
    const struct {
        QStringList args;
        const char *what; ///< the first line on standard error
        const char *usage;
    } bad[] = {
        {{}, "zorvik-cli: no command given", "usage: zorvik-cli COMMAND"},
        {{"nonsense"}, "zorvik-cli: unknown command 'nonsense'", "usage: zorvik-cli COMMAND"},
        {{"--bogus"}, "zorvik-cli: Unknown option 'bogus'.", "usage: zorvik-cli COMMAND"},
        {{"write"}, "zorvik-cli write: missing argument DIR", "usage: zorvik-cli write"},
        {{"write", dir.path()}, "zorvik-cli write: missing argument -o LIST", "usage: zorvik-cli write"},
        {{"write", dir.path(), "-o"}, "zorvik-cli write: Missing value after '-o'.", "usage: zorvik-cli write"},
        {{"write", dir.path(), "-o", "  "}, "zorvik-cli write: the list path -o is empty", "usage: zorvik-cli write"},
        {{"write", dir.path(), "-o", list, "--bogus"}, "zorvik-cli write: Unknown option 'bogus'.",
         "usage: zorvik-cli write"},
        {{"write", dir.path(), dir.path(), "-o", list},
         "zorvik-cli write: unexpected argument '" /* the second folder */, "usage: zorvik-cli write"},
        {{"show"}, "zorvik-cli show: missing argument LIST", "usage: zorvik-cli show"},
        {{"show", list, list}, "zorvik-cli show: unexpected argument '", "usage: zorvik-cli show"},
        {{"crc"}, "zorvik-cli crc: missing argument FILE", "usage: zorvik-cli crc"},
        {{"zipcheck"}, "zorvik-cli zipcheck: missing argument FILE", "usage: zorvik-cli zipcheck"},
        {{"zipcheck", "--crc", list}, "zorvik-cli zipcheck: Unknown option 'crc'.", "usage: zorvik-cli zipcheck"},
    };
    for (const auto &c : bad) {
        const CliRun run = cli(c.args);
        const std::string shown = c.args.join(' ').toStdString();
        EXPECT_EQ(run.status, 2) << shown;
        EXPECT_TRUE(run.out.isEmpty()) << shown;
        const QStringList lines = run.err.split(QLatin1Char('\n'));
        // Stops the test here, as at(0) and at(1) below need two entries.
        ASSERT_GE(lines.size(), 2) << shown;
        EXPECT_TRUE(lines.at(0).startsWith(QString::fromUtf8(c.what))) << run.err.toStdString();
        EXPECT_TRUE(lines.at(1).startsWith(QString::fromUtf8(c.usage))) << run.err.toStdString();
    }
    // Several cases name a usable output list next to their mistake; none of them may have started
    // writing it.
    EXPECT_FALSE(QFile::exists(list));
}

TEST(Cli, DoubleDashEndsTheOptions)
{
    TempFolder dir;
    // Both files are named like options, and without the "--" the "-h" would print the help. The
    // names have to be given relative to the working folder, since a full path would begin with a
    // slash and not look like an option.
    dir.write(QStringLiteral("--crc"), "123456789");
    dir.write(QStringLiteral("-h"), "123456789");
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral(ZORVIK_CLI), {"crc", "--", "--crc", "-h"});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    // BB3D is the well-known CRC-16/ARC check value of the text 123456789.
    EXPECT_EQ(process.readAllStandardOutput(), QByteArray("BB3D --crc\nBB3D -h\n"));
}

TEST(Cli, CrcOfManyFilesPrintsThemInArgumentOrder)
{
    TempFolder dir;
    QStringList args{QStringLiteral("crc")};
    QString expectedOut;
    // Sizes fall from 819800 bytes for f0 (200 * 4099) to 4099 bytes for f199. If results were
    // printed as they became ready, the small files could overtake the large ones and the order
    // would differ.
    for (int i = 0; i < 200; ++i) {
        // Larger files first, so the small ones behind them are done sooner.
        const QByteArray bytes(qsizetype(200 - i) * 4099, char(i));
        const QString path = dir.write(QStringLiteral("f%1").arg(i), bytes);
        args.append(path);
        expectedOut += crcText(crc16ArcReference(bytes.constData(), std::size_t(bytes.size()))) + QLatin1Char(' ') + path
                       + QLatin1Char('\n');
        if (i == 150) {
            args.append(path); // named twice, printed twice
            // The text ends in a line feed, so its last section is empty and section -2 is the
            // last whole line. After "A x\nB y\n" the sections are "A x", "B y" and an empty one,
            // and "B y" is repeated.
            expectedOut += expectedOut.section(QLatin1Char('\n'), -2, -2) + QLatin1Char('\n');
        }
    }
    const QString missing = dir.file(QStringLiteral("missing"));
    // Index 0 holds the command, so index 7 puts the missing file between f5 and f6. The files
    // after it must still be summed: expectedOut has no line for the missing one, yet holds all
    // the rest.
    args.insert(7, missing);
    const CliRun run = cli(args);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, expectedOut);
    EXPECT_EQ(run.err, QStringLiteral("zorvik-cli crc: %1: %2\n").arg(missing, QString::fromLocal8Bit(std::strerror(ENOENT))));
}

TEST(Cli, AFailureNamesTheFileOnceWithTheSystemsReason)
{
    TempFolder dir;
    const QString missing = dir.file(QStringLiteral("missing.zip"));
    const QString folder = dir.file(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The reason is taken from strerror() rather than written out, so the expected wording follows
    // the system the test runs on.
    const QString reason = QString::fromLocal8Bit(std::strerror(ENOENT));
    // The two-argument arg() fills both places in one pass, so a percent sign inside a path is not
    // taken for another place marker. A folder given to crc exists but cannot be read as a file,
    // which gives EISDIR instead of ENOENT.
    const struct {
        QStringList args;
        QString err;
    } cases[] = {
        {{"crc", missing}, QStringLiteral("zorvik-cli crc: %1: %2\n").arg(missing, reason)},
        {{"crc", folder}, QStringLiteral("zorvik-cli crc: %1: %2\n").arg(folder, QString::fromLocal8Bit(std::strerror(EISDIR)))},
        {{"zipcheck", missing}, QStringLiteral("zorvik-cli zipcheck: cannot read %1: %2\n").arg(missing, reason)},
        {{"show", missing}, QStringLiteral("zorvik-cli show: %1: %2\n").arg(missing, reason)},
        {{"write", missing, "-o", dir.file("x.CSV")}, QStringLiteral("zorvik-cli write: %1: %2\n").arg(missing, reason)},
    };
    for (const auto &c : cases) {
        const CliRun run = cli(c.args);
        EXPECT_EQ(run.status, 3) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << c.args.join(' ').toStdString();
        // Comparing the whole text, not just its beginning, is what shows that the path appears
        // once and nothing follows the reason.
        EXPECT_EQ(run.err, c.err);
    }
    // A relative path is named as it was given, not as the core made it absolute.
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral(ZORVIK_CLI), {"write", "gone", "-o", "x.CSV"});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 3);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()),
              QStringLiteral("zorvik-cli write: gone: %1\n").arg(reason));
}

TEST(Cli, ZipCheckTellsAnUnreadableFileFromADamagedOne)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    TempFolder dir;
    const QString locked = dir.write(QStringLiteral("locked.zip"), "no archive");
    const QString bad = dir.write(QStringLiteral("bad.zip"), "no archive");
    // Mode 0 takes read permission even from the owner, so opening the file fails with EACCES
    // while the file still exists.
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    const CliRun run = cli({"zipcheck", locked, bad});
    // The unreadable file alone would give 3 and the damaged one 1; the 3 wins. The unreadable
    // file comes first and does not keep the second from being tested.
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, (QStringLiteral("damaged %1\n").arg(bad)).toUtf8());
    EXPECT_EQ(run.err, QStringLiteral("zorvik-cli zipcheck: cannot read %1: %2\n")
                           .arg(locked, QString::fromLocal8Bit(std::strerror(EACCES))));
}

/// A list's bytes: CP932 records, each field quoted, CR LF after each record.
QByteArray listBytes(const QList<QStringList> &records)
{
    QByteArray bytes;
    // Fields go between the quotes as they are, so a double quote inside a field would break the
    // record. The text must also be one CP932 can hold, because value() is taken without a check.
    for (const QStringList &fields : records) {
        QStringList quoted;
        for (const QString &field : fields)
            quoted << QLatin1Char('"') + field + QLatin1Char('"');
        bytes += encodeCp932(quoted.join(QLatin1Char(','))).value() + "\r\n";
    }
    return bytes;
}

TEST(Cli, ShowPrintsEveryRecordAsTabSeparatedUtf8InFieldOrder)
{
    TempFolder dir;
    // The records cover the awkward cases: Japanese text, an empty last field, and a tab, a
    // backslash, a comma and a line break inside quoted fields.
    const QList<QStringList> records = {
        {"HDD", "a.txt", "9B", "/data", "2003/02/05", "BB3D"},
        {"CD-1", "日本語の名前.txt", "1.46MB", "/media/cd/写真", "2003/02/06", ""},
        {"L", "tab\there.txt", "1B", "/back\\slash", "2003/02/07", "0"},
        {"L", "two\r\nlines,comma.txt", "2B", "/x", "2003/02/08", "F"},
    };
    const QString cp932 = dir.write(QStringLiteral("list.CSV"), listBytes(records));
    // The same records as the writer stores names CP932 cannot hold: UTF-8 behind a byte-order mark.
    QByteArray utf8Bytes("\xEF\xBB\xBF");
    for (const QStringList &fields : records)
        utf8Bytes += (QLatin1Char('"') + fields.join(QStringLiteral("\",\"")) + QStringLiteral("\"\r\n")).toUtf8();
    utf8Bytes += QStringLiteral("\"L\",\"ü€.txt\",\"1B\",\"/x\",\"2003/02/09\",\"1\"\r\n").toUtf8();
    const QString utf8 = dir.write(QStringLiteral("utf8.CSV"), utf8Bytes);

    // A tab, CR, LF or backslash inside a field comes out as a backslash escape, so a record stays
    // on one line with exactly five real tabs. The empty last field of the second record still
    // leaves its tab at the end. C++ doubles each backslash again: the four before "slash" stand
    // for two printed ones, made from the single one in the list.
    const QByteArray expected = QStringLiteral("HDD\ta.txt\t9B\t/data\t2003/02/05\tBB3D\n"
                                               "CD-1\t日本語の名前.txt\t1.46MB\t/media/cd/写真\t2003/02/06\t\n"
                                               "L\ttab\\there.txt\t1B\t/back\\\\slash\t2003/02/07\t0\n"
                                               "L\ttwo\\r\\nlines,comma.txt\t2B\t/x\t2003/02/08\tF\n")
                                    .toUtf8();
    CliRun run = cli({"show", cp932});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    EXPECT_EQ(run.out, expected);

    run = cli({"show", utf8});
    EXPECT_EQ(run.status, 0);
    // The encoding of the list must not show in the output: the first four lines are the same
    // bytes as for the CP932 list.
    EXPECT_EQ(run.out, expected + QStringLiteral("L\tü€.txt\t1B\t/x\t2003/02/09\t1\n").toUtf8());

    // A list of no bytes is a valid list without records, not a broken one.
    const QString empty = dir.write(QStringLiteral("empty.CSV"), QByteArray());
    run = cli({"show", empty});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.isEmpty());
}

TEST(Cli, ShowPrintsTheRecordsBeforeABreakThenTheBrokenListMessage)
{
    TempFolder dir;
    const QByteArray whole = listBytes({{"HDD", "a.txt", "1B", "/x", "2003/02/05", ""},
                                        {"HDD", "b.txt", "2B", "/x", "2003/02/05", ""}});
    // The third record stops after three fields and has no line end. The two whole records before
    // it must still be printed, although the run ends with 3.
    const QString broken = dir.write(QStringLiteral("broken.CSV"), whole + "\"HDD\",\"c.txt\",\"3B\"");
    const CliRun run = cli({"show", broken});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, QByteArray("HDD\ta.txt\t1B\t/x\t2003/02/05\t\nHDD\tb.txt\t2B\t/x\t2003/02/05\t\n"));
    QString message = brokenListMessage();
    // The program prints the carriage returns of this message as line feeds, so the expected text
    // gets the same change.
    message.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    EXPECT_EQ(run.err, QStringLiteral("zorvik-cli show: %1: %2\n").arg(broken, message));
}

TEST(Cli, ShowSaysWhatAListOfAnotherLayoutSeemsToBe)
{
    TempFolder dir;
    const QByteArray whole = listBytes({{"HDD", "a.txt", "1B", "/x", "2003/02/05", ""},
                                        {"HDD", "b.txt", "2B", "/x", "2003/02/05", ""}});
    // Six lines of five fields each, without the CRC field. As the lines agree with one another,
    // the program takes the list for the 1.10 layout and prints no record.
    QByteArray old110;
    for (int i = 0; i < 6; ++i)
        old110 += "\"HDD\",\"f" + QByteArray::number(i) + ".txt\",\"1KB\",\"/x\",\"2003/02/05\"\r\n";
    const QString older = dir.write(QStringLiteral("older.CSV"), old110);
    const QString uneven = dir.write(QStringLiteral("uneven.CSV"), whole + "\"HDD\",\"c.txt\",\"3B\",\"/x\",\"2003/02/05\"\r\n" + whole);
    // The path is needed twice in the first message, and a single arg() fills both "%1" places.
    const struct {
        QString list;
        QByteArray out;
        QString err;
    } cases[] = {
        {older, "",
         QStringLiteral("zorvik-cli show: %1: line 1 holds 5 fields where a record has 6: the list seems to have the "
                        "1.10 layout; convert it first: zorvik-cli convert --from 1.10 %1\n")
             .arg(older)},
        {uneven, "HDD\ta.txt\t1B\t/x\t2003/02/05\t\nHDD\tb.txt\t2B\t/x\t2003/02/05\t\n",
         QStringLiteral("zorvik-cli show: %1: line 3 holds 5 fields where a record has 6, and the list's lines differ "
                        "in their fields (a comma or a double quote in a name, or lists of different layouts joined, "
                        "may have broken it)\n")
             .arg(uneven)},
    };
    for (const auto &c : cases) {
        const CliRun run = cli({"show", c.list});
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

TEST(Cli, WriteReportsLikeTheWindowAndExitsByOutcome)
{
    TempFolder dir;
    // The list and its log go to a folder of their own; in the source folder they would become
    // files to be listed on the next run.
    TempFolder out;
    dir.write(QStringLiteral("a.txt"), "123456789");
    // Setting the file time makes the date field predictable, so whole records can be compared.
    dir.touch(QStringLiteral("a.txt"), fixtureTime);
    dir.write(QStringLiteral("bad.zip"), "no archive");
    dir.touch(QStringLiteral("bad.zip"), fixtureTime);
    const QString drive = liveDriveText(dir.path());
    const QString list = out.file(QStringLiteral("x.CSV"));

    CliRun run = cli({"write", dir.path(), "-o", list, "--crc", "--label", "L"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, QStringLiteral("書き込み終了\n"));
    // "123456789" is 9 bytes and "no archive" is 10, hence 9B and 10B. Without --zip-check the bad
    // archive is an ordinary file, and the run ends with 0.
    EXPECT_EQ(readAll(list), recordLine({drive, "a.txt", "9B", folderText(dir.path()), fixtureDate(), "BB3D"})
                                 + recordLine({drive, "bad.zip", "10B", folderText(dir.path()), fixtureDate(),
                                               crcText(crc16Arc("no archive", 10))}));

    run = cli({"write", dir.path(), "-o", list, "--zip-check", "--no-ext", "--label", "L"});
    // A damaged archive gives 1, but the list is still written and the closing message still comes
    // last. The log takes the list's name with the suffix .log.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, QStringLiteral("1個の破損、又は拡張子が違いがあります。\n詳しくはLOGを参照してください\n書き込み終了\n"));
    EXPECT_EQ(readAll(out.file(QStringLiteral("x.log"))),
              recordLine({QStringLiteral("bad.zipが破損、又は拡張子が違います。")}));
    // This run replaced the earlier list: --no-ext turned a.txt into a, and without --crc the last
    // field is empty.
    EXPECT_TRUE(readAll(list).startsWith(recordLine({drive, "a", "9B", folderText(dir.path()), fixtureDate(), ""})));

    // Adding the file abc makes the --no-ext run fail: it ends with 3 and the closing message must
    // not appear.
    dir.write(QStringLiteral("abc"), "");
    run = cli({"write", dir.path(), "-o", list, "--no-ext", "--label", "L"});
    EXPECT_EQ(run.status, 3);
    EXPECT_FALSE(run.err.contains(QStringLiteral("書き込み終了")));

    // A name without a suffix gets the dialog's default one, and the log its place beside it.
    run = cli({"write", dir.path(), "-o", out.file(QStringLiteral("plain")), "--zip-check", "--label", "L"});
    // bad.zip is still in the folder, so the archive check gives 1 again; that is also what causes
    // a log to be written.
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(QFile::exists(out.file(QStringLiteral("plain.CSV"))));
    EXPECT_TRUE(QFile::exists(out.file(QStringLiteral("plain.log"))));

    // A folder without files is an error with its own message, not an empty list.
    TempFolder empty;
    run = cli({"write", empty.path(), "-o", list, "--label", "L"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, QStringLiteral("ファイルが存在しません\n"));
}

TEST(Cli, WritePrintsEachLeftOutPathOnStandardError)
{
    TempFolder dir;
    TempFolder out;
    dir.write(QStringLiteral("a.txt"), "x");
    dir.write(QStringLiteral("q\"uote.txt"), "x");
    ASSERT_TRUE(createRawName(dir.path(), "bad\xFF.txt"));
    // The path is joined from bytes because 0xFF is not valid UTF-8 and might not survive a trip
    // through QString.
    const QByteArray raw = QFile::encodeName(dir.path()) + "/bad\xFF.txt";
    const QString list = out.file(QStringLiteral("x.CSV"));

    // Started directly rather than through cli(), which would decode standard error and lose the
    // 0xFF byte checked below.
    QProcess process;
    process.start(QStringLiteral(ZORVIK_CLI), {"write", dir.path(), "-o", list, "--label", "L"});
    ASSERT_TRUE(process.waitForFinished(30000));
    // Leaving names out does not count as a failure.
    EXPECT_EQ(process.exitCode(), 0);
    const QByteArray err = process.readAllStandardError();
    EXPECT_TRUE(err.startsWith(QStringLiteral("書き込み終了\n名前をリストに書けないファイル2個は除きました\n").toUtf8()))
        << err.constData();
    const QByteArray prefix = "zorvik-cli: left out of the list, its name cannot be written: ";
    EXPECT_TRUE(err.contains(prefix + QFile::encodeName(dir.file(QStringLiteral("q\"uote.txt"))) + "\n"));
    EXPECT_TRUE(err.contains(prefix + raw + "\n"));
    // One line end means one record: only a.txt is in the list.
    EXPECT_EQ(readAll(list).count("\r\n"), 1);
}

TEST(Cli, WriteRecursiveListsEveryFolderBelowAndNamesTheUnreadableOnes)
{
    TempFolder dir;
    TempFolder out;
    // The file in .hidden must not turn up in any list below.
    for (const char *name : {"top.txt", "sub/a.txt", "sub/deeper/b.txt", ".hidden/c.txt", "Z/d.txt"}) {
        dir.write(QString::fromLatin1(name), "x");
        dir.touch(QString::fromLatin1(name), fixtureTime);
    }
    // The link leads from sub back to the top folder. Following it would list the same files again
    // under sub/up, and without end.
    ASSERT_TRUE(QFile::link(QStringLiteral(".."), dir.file(QStringLiteral("sub/up"))));
    const QString drive = liveDriveText(dir.path());
    const QString base = folderText(dir.path());
    const QString list = out.file(QStringLiteral("x.CSV"));
    auto record = [&](const QString &folder, const QString &name) {
        return recordLine({drive, name, "1B", folder, fixtureDate(), ""});
    };

    CliRun run = cli({"write", dir.path(), "-o", list, "--label", "L"});
    EXPECT_EQ(readAll(list), record(base, "top.txt"));

    run = cli({"write", dir.path(), "-o", list, "--label", "L", "--recursive"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, QStringLiteral("書き込み終了\n"));
    // A folder's own files come before those of its subfolders, and sub comes before Z, though
    // plain byte order would put the capital first.
    EXPECT_EQ(readAll(list), record(base, "top.txt") + record(base + "/sub", "a.txt")
                                 + record(base + "/sub/deeper", "b.txt") + record(base + "/Z", "d.txt"));

    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    const QByteArray locked = QFile::encodeName(dir.file(QStringLiteral("sub/deeper")));
    // Mode 0 makes the folder unreadable for its owner. The mode is restored right after the run,
    // before the checks, since a folder that cannot be opened cannot be emptied either.
    ASSERT_EQ(::chmod(locked.constData(), 0), 0);
    run = cli({"write", dir.path(), "-o", list, "--label", "L", "--recursive"});
    ::chmod(locked.constData(), 0700);
    // An unreadable subfolder is reported and left out, but the run still counts as a success,
    // unlike a missing top folder, which gives 3.
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("書き込み終了\n読み込めないフォルダ1個は除きました\n") + base
                                   + QStringLiteral("/sub/deeper\n")))
        << run.err.toStdString();
    EXPECT_EQ(readAll(list), record(base, "top.txt") + record(base + "/sub", "a.txt") + record(base + "/Z", "d.txt"));
}

TEST(Cli, CrcAndZipCheckPrintOneLineAFile)
{
    TempFolder dir;
    const QString text = dir.write(QStringLiteral("check.txt"), "123456789");
    // The four bytes are the signature of a zip end-of-central-directory record, and 18 zero bytes
    // complete it. These 22 bytes form the smallest valid archive, one without entries.
    const QString empty = dir.write(QStringLiteral("empty.zip"), QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    const QString bad = dir.write(QStringLiteral("bad.zip"), "no archive");

    CliRun run = cli({"crc", text, empty});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, (QStringLiteral("BB3D %1\n%2 %3\n")
                            .arg(text, crcText(crc16Arc(QByteArray("PK\x05\x06", 4).append(18, '\0').constData(), 22)),
                                 empty))
                           .toUtf8());
    run = cli({"crc", dir.file("missing"), text});
    EXPECT_EQ(run.status, 3);
    // The missing file comes first and leaves no line on standard output, yet the next file is
    // still summed.
    EXPECT_EQ(run.out, (QStringLiteral("BB3D %1\n").arg(text)).toUtf8());

    run = cli({"zipcheck", empty, bad});
    // Damage alone gives 1, as every file could be read.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, (QStringLiteral("ok %1\ndamaged %2\n").arg(empty, bad)).toUtf8());
    EXPECT_EQ(cli({"zipcheck", empty}).status, 0);
}

} // namespace
} // namespace zorvik::test
