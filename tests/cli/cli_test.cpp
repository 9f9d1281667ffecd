/*
 * Drives the command-line program from outside: a test lays out files in temporary folders, runs a
 * command, and compares exit status, both output streams and the files left behind. Most runs go
 * through cli(), which takes text arguments and an optional working folder; runRaw() forks by
 * itself where arguments must be raw bytes or standard output must fail. The expected statuses
 * form one scheme: 0 for success, 1 for damage found, 2 for bad usage, 3 for a failure, 4 for a
 * list written with files that could not be read. Messages are mostly compared whole, so a changed
 * word, line order or stream shows up here. Expected drive texts are worked out at run time, since
 * they depend on the machine that holds the temporary folder.
 */
#include "cataloguefixture.h"
#include "clirun.h"
#include "listfile/listfiletexts.h"
#include "listfile/listrecord.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace zorvik::test {
namespace {

/// The drive text the live system gives a folder, and the --label that makes it whatever it asks.
QString liveDriveText(const QString &folder)
{
    // The kind of drive under the temporary folder differs between machines, so the first field of
    // an expected record is computed. The L returned for a drive that asks for a label matches the
    // value the write tests pass with --label; both have to change together.
    const int kind = driveKindOf(folder);
    return asksForLabel(kind) ? QStringLiteral("L") : driveText(kind);
}

/// What a write given --label says after the closing message where the drive takes no label
/// (nothing where it does: the label is its drive text then).
QString labelNote(const QString &folder)
{
    const QString drive = liveDriveText(folder);
    // Comparing with L stands in for asking whether the label was used. That holds as long as
    // driveText() gives no plain L for a drive that takes no label.
    return drive == QLatin1String("L")
               ? QString()
               : QStringLiteral("zorvik-cli write: --label is not used here: the drive is not a removable disc or "
                                "CD/DVD, its records say %1\n")
                     .arg(drive);
}

TEST(Cli, HelpAndVersionGoToStandardOutputAndExitWithZero)
{
    for (const QStringList &args : {QStringList{"--help"}, QStringList{"-h"}}) {
        const CliRun run = cli(args);
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.err.isEmpty());
        const QString out = QString::fromUtf8(run.out);
        EXPECT_TRUE(out.startsWith(QStringLiteral("usage: zorvik-cli COMMAND"))) << out.toStdString();
        // The line break, two spaces and trailing space around the name demand an entry of its own
        // in the command table; a command mentioned in running text would not match.
        for (const char *command : {"write", "show", "crc", "zipcheck"})
            EXPECT_TRUE(out.contains(QStringLiteral("\n  %1 ").arg(QLatin1String(command)))) << command;
    }
    const CliRun version = cli({"--version"});
    EXPECT_EQ(version.status, 0);
    // Compared byte for byte, so a new version number has to be entered here as well.
    EXPECT_EQ(version.out, QByteArray("zorvik-cli (Zorvik) 1.12\n"));

    // Each command's own help names its options, and its arguments stay unread.
    const struct {
        // The write case with /no/such/folder proves that help wins over the other arguments: the
        // folder does not exist, yet the status stays 0 and standard error stays empty.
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
    const struct {
        QStringList args;
        // Matched as a prefix, so an entry may stop at an opening quote where a path of the
        // temporary folder would follow, as in the cases of an unexpected argument.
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
        // A message without a usage line would still split into two parts, the second one empty,
        // and then fail the usage check below. The size assertion only keeps at(1) from reading
        // past the end.
        const QStringList lines = run.err.split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 2) << shown;
        EXPECT_TRUE(lines.at(0).startsWith(QString::fromUtf8(c.what))) << run.err.toStdString();
        EXPECT_TRUE(lines.at(1).startsWith(QString::fromUtf8(c.usage))) << run.err.toStdString();
    }
    // Several of the refused commands name this list as their output or input. It must not exist
    // afterwards: usage is judged before anything is written.
    EXPECT_FALSE(QFile::exists(list));
}

TEST(Cli, DoubleDashEndsTheOptions)
{
    TempFolder dir;
    // Both files bear the names of real options, and the run gets their folder as its working
    // folder so that they can be named without a path. Only the double dash makes them files; BB3D
    // is the CRC-16/ARC of the digits 1 to 9.
    dir.write(QStringLiteral("--crc"), "123456789");
    dir.write(QStringLiteral("-h"), "123456789");
    const CliRun run = cli({"crc", "--", "--crc", "-h"}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, QByteArray("BB3D --crc\nBB3D -h\n"));
}

TEST(Cli, CrcOfManyFilesPrintsThemInArgumentOrder)
{
    TempFolder dir;
    QStringList args{QStringLiteral("crc")};
    QString expectedOut;
    // Sizes fall from 200 * 4099 = 819800 bytes to 4099, one fill byte per file, so a result
    // printed as soon as it is ready would come out of order.
    for (int i = 0; i < 200; ++i) {
        // Larger files first, so the small ones behind them are done sooner.
        const QByteArray bytes(qsizetype(200 - i) * 4099, char(i));
        const QString path = dir.write(QStringLiteral("f%1").arg(i), bytes);
        args.append(path);
        // The expected value comes from crc16ArcReference(), not from crc16Arc(), which other
        // tests here use for their expected values.
        expectedOut += crcText(crc16ArcReference(bytes.constData(), std::size_t(bytes.size()))) + QLatin1Char(' ') + path
                       + QLatin1Char('\n');
        if (i == 150) {
            args.append(path); // named twice, printed twice
            // The text ends with a line break, so section -1 is empty and section -2 is the last
            // whole line, the one just added for this file.
            expectedOut += expectedOut.section(QLatin1Char('\n'), -2, -2) + QLatin1Char('\n');
        }
    }
    const QString missing = dir.file(QStringLiteral("missing"));
    // Index 0 holds the command, so index 7 puts the missing file between f5 and f6. It adds
    // nothing to the expected output: the files behind it must still be printed, and only the
    // status and standard error tell of it.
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
    const QString reason = QString::fromLocal8Bit(std::strerror(ENOENT));
    // The whole of standard error is compared, so a path or reason said twice fails. Both
    // placeholders are filled by one arg() call, which does not search the inserted path for
    // further placeholders. Only zipcheck puts "cannot read" before the path.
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
        EXPECT_EQ(run.err, c.err);
    }
    // A relative path is named as it was given, not as the core made it absolute.
    const CliRun relative = cli({"write", "gone", "-o", "x.CSV"}, dir.path());
    // The working folder is set to the temporary one, so an absolute path in the message would
    // differ from the bare word gone.
    EXPECT_EQ(relative.status, 3);
    EXPECT_EQ(relative.err, QStringLiteral("zorvik-cli write: gone: %1\n").arg(reason));
}

TEST(Cli, ZipCheckTellsAnUnreadableFileFromADamagedOne)
{
    // Permission bits do not stop root from reading, so the locked file would be opened and
    // reported as damaged like the other one.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    TempFolder dir;
    const QString locked = dir.write(QStringLiteral("locked.zip"), "no archive");
    const QString bad = dir.write(QStringLiteral("bad.zip"), "no archive");
    // Both files hold the same bytes, so the mode alone makes the difference between them.
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    const CliRun run = cli({"zipcheck", locked, bad});
    // One file is unreadable and one is damaged: the failure status 3 wins over the 1 that damage
    // alone gives.
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, (QStringLiteral("damaged %1\n").arg(bad)).toUtf8());
    EXPECT_EQ(run.err, QStringLiteral("zorvik-cli zipcheck: cannot read %1: %2\n")
                           .arg(locked, QString::fromLocal8Bit(std::strerror(EACCES))));
}

/// A list's bytes: CP932 records, each field quoted, CR LF after each record.
QByteArray listBytes(const QList<QStringList> &records)
{
    QByteArray bytes;
    // Fields are put between quotes as they are, so a field must not contain a quote itself. Every
    // character must exist in CP932 too, because value() is taken without a check; tests that need
    // other characters build UTF-8 bytes by hand.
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
    // Between them the records hold double-byte names, an empty CRC, and a tab, a backslash, a
    // line break and a comma inside quoted fields. The line break must not end its record and the
    // comma must not split its field.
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
    // This record exists only in the UTF-8 list, which is why the second comparison below expects
    // one line more than the first.
    utf8Bytes += QStringLiteral("\"L\",\"ü€.txt\",\"1B\",\"/x\",\"2003/02/09\",\"1\"\r\n").toUtf8();
    const QString utf8 = dir.write(QStringLiteral("utf8.CSV"), utf8Bytes);

    // Tabs and line breaks inside a field are printed as escapes, so a line has six columns and a
    // record takes one line. The backslash is doubled, otherwise a name with a real backslash
    // before a t could not be told from one with a tab. An empty CRC still leaves its tab at the
    // end.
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
    EXPECT_EQ(run.out, expected + QStringLiteral("L\tü€.txt\t1B\t/x\t2003/02/09\t1\n").toUtf8());

    // A file of no bytes counts as a list without records, not as a broken one.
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
    // The third record stops after three fields and has no line end. The two whole records ahead
    // of it must reach standard output even though the run ends with 3.
    const QString broken = dir.write(QStringLiteral("broken.CSV"), whole + "\"HDD\",\"c.txt\",\"3B\"");
    const CliRun run = cli({"show", broken});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, QByteArray("HDD\ta.txt\t1B\t/x\t2003/02/05\t\nHDD\tb.txt\t2B\t/x\t2003/02/05\t\n"));
    QString message = brokenListMessage();
    // Any CR in the shared message text is expected as LF on standard error.
    message.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    EXPECT_EQ(run.err, QStringLiteral("zorvik-cli show: %1: %2\n").arg(broken, message));
}

TEST(Cli, ShowSaysWhatAListOfAnotherLayoutSeemsToBe)
{
    TempFolder dir;
    const QByteArray whole = listBytes({{"HDD", "a.txt", "1B", "/x", "2003/02/05", ""},
                                        {"HDD", "b.txt", "2B", "/x", "2003/02/05", ""}});
    QByteArray old110;
    // Each line has five fields where the current layout has six. As all lines agree, the message
    // can name the older layout instead of calling the list uneven.
    for (int i = 0; i < 6; ++i)
        old110 += "\"HDD\",\"f" + QByteArray::number(i) + ".txt\",\"1KB\",\"/x\",\"2003/02/05\"\r\n";
    const QString older = dir.write(QStringLiteral("older.CSV"), old110);
    const QString uneven = dir.write(QStringLiteral("uneven.CSV"), whole + "\"HDD\",\"c.txt\",\"3B\",\"/x\",\"2003/02/05\"\r\n" + whole);
    const struct {
        // The message for the older list holds %1 twice, and one arg() call fills both places with
        // this path.
        QString list;
        QByteArray out;
        QString err;
    } cases[] = {
        {older, "",
         QStringLiteral("zorvik-cli show: %1: このリストは 1.10 の形式（1行に5項目）のようです。\n"
                        "先に zorvik-cli convert --from 1.10 %1 で変換してください。\n")
             .arg(older)},
        {uneven, "HDD\ta.txt\t1B\t/x\t2003/02/05\t\nHDD\tb.txt\t2B\t/x\t2003/02/05\t\n",
         QStringLiteral("zorvik-cli show: %1: 3 行目が5項目で、ほかの行と項目の数が違うため読み込めません。\n"
                        "ファイル名にカンマや\"が使用されているか、形式の違うリストが混ざっている可能性があります。\n")
             .arg(uneven)},
    };
    for (const auto &c : cases) {
        const CliRun run = cli({"show", c.list});
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

TEST(Cli, ShowPrintsRecordsOfEveryShapeAcrossItsBlocks)
{
    // The writers' records among ones of other shapes, over many blocks of
    // lines: each printed as the reading rules cut it, escaped.
    const auto escaped = [](const std::string &field) {
        // Working on single bytes is enough for UTF-8: the bytes of a multi-byte character are all
        // 0x80 or above, so none of them can be taken for a backslash, tab or line break.
        std::string out;
        for (const char c : field) {
            switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
            }
        }
        return out;
    };
    // Lengths and positions sit around eight bytes: a text of exactly eight, a backslash or CR as
    // the eighth byte, nine tabs in a row, and longer texts with a special character early or
    // late. None contains a quote, since the fields are quoted below without any change.
    const char *const texts[] = {"", "a", "tab\there", "back\\slash and more than eight", "cr\rlf\n", "12345678",
                                 "1234567\\", "\t\t\t\t\t\t\t\t\t", "abcdefg\rhijklmno", "abc\ndefghijk"};
    std::string list = "\xEF\xBB\xBF";
    std::string expected;
    for (int i = 0; i < 40000; ++i) {
        std::vector<std::string> fields;
        // Neighbouring fields lie three texts apart in the table of ten: record 0 takes entries 0,
        // 3, 6, 9, 2 and 5. The second field also gets the record number and two Japanese
        // characters, so a lost, doubled or swapped record changes the output.
        for (int f = 0; f < 6; ++f)
            fields.push_back(std::string(texts[std::size_t(i + f * 3) % std::size(texts)]) + (f == 1 ? std::to_string(i) + "写真" : ""));
        switch (i % 7) {
        case 3: // text behind a closing quote is passed over
            list += "\"" + fields[0] + "\"xx,";
            break;
        case 5: // an unquoted first field
            // The field is replaced before the expected line is built from it, so both sides see
            // the same text.
            fields[0] = "plain";
            list += "plain,";
            break;
        default:
            list += "\"" + fields[0] + "\",";
        }
        for (std::size_t f = 1; f < 6; ++f)
            list += "\"" + fields[f] + (f < 5 ? "\"," : "\"");
        // Every eleventh record, beginning with the first, ends with LF alone; both line ends must
        // work within one list.
        list += i % 11 == 0 ? "\n" : "\r\n";
        for (std::size_t f = 0; f < 6; ++f)
            expected += (f ? "\t" : "") + escaped(fields[f]);
        expected += '\n';
    }
    TempFolder dir;
    const QString path = dir.write(QStringLiteral("shapes.csv"), QByteArray::fromStdString(list));
    const CliRun run = cli({"show", path});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // EXPECT_TRUE on the comparison keeps a mismatch short; EXPECT_EQ would print both texts,
    // which run to megabytes.
    EXPECT_TRUE(run.out == QByteArray::fromStdString(expected));
}

TEST(Cli, WriteReportsLikeTheWindowAndExitsByOutcome)
{
    TempFolder dir;
    // The lists go to a folder of their own, so neither a list nor a log turns up among the files
    // that the next run lists.
    TempFolder out;
    dir.write(QStringLiteral("a.txt"), "123456789");
    // A fixed modification time makes the date field equal to fixtureDate().
    dir.touch(QStringLiteral("a.txt"), fixtureTime);
    dir.write(QStringLiteral("bad.zip"), "no archive");
    dir.touch(QStringLiteral("bad.zip"), fixtureTime);
    const QString drive = liveDriveText(dir.path());
    const QString list = out.file(QStringLiteral("x.CSV"));

    CliRun run = cli({"write", dir.path(), "-o", list, "--crc", "--label", "L"});
    EXPECT_EQ(run.status, 0);
    // The note about an unused label is empty on some machines, so it is appended by a helper
    // instead of being part of the text.
    EXPECT_EQ(run.err, QStringLiteral("書き込み終了\n") + labelNote(dir.path()));
    EXPECT_EQ(readAll(list), recordLine({drive, "a.txt", "9B", folderText(dir.path()), fixtureDate(), "BB3D"})
                                 + recordLine({drive, "bad.zip", "10B", folderText(dir.path()), fixtureDate(),
                                               crcText(crc16Arc("no archive", 10))}));

    // The same list is written again, now with the archive test. One damaged archive gives status
    // 1, but the list is still written and the closing message still follows the warning.
    run = cli({"write", dir.path(), "-o", list, "--zip-check", "--no-ext", "--label", "L"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, QStringLiteral("1個の破損、又は拡張子が違いがあります。\n詳しくはLOG（%1）を参照してください。\n書き込み終了\n")
                               .arg(out.file(QStringLiteral("x.log")))
                           + labelNote(dir.path()));
    // The log takes the list's path with the suffix log, x.CSV giving x.log, and holds one quoted
    // record for each finding.
    EXPECT_EQ(readAll(out.file(QStringLiteral("x.log"))),
              recordLine({QStringLiteral("bad.zipが破損、又は拡張子が違います。")}));
    // With --no-ext the file a.txt is listed as a, and without --crc the last field is empty. Only
    // the first record is checked here.
    EXPECT_TRUE(readAll(list).startsWith(recordLine({drive, "a", "9B", folderText(dir.path()), fixtureDate(), ""})));

    // The new file has no suffix in its name. That is enough to make a --no-ext write fail with 3,
    // and the closing message must then be absent.
    dir.write(QStringLiteral("abc"), "");
    run = cli({"write", dir.path(), "-o", list, "--no-ext", "--label", "L"});
    EXPECT_EQ(run.status, 3);
    EXPECT_FALSE(run.err.contains(QStringLiteral("書き込み終了")));

    // A name without a suffix gets the dialog's default one, and the log its place beside it.
    run = cli({"write", dir.path(), "-o", out.file(QStringLiteral("plain")), "--zip-check", "--label", "L"});
    // The status is 1 again because bad.zip is still in the folder; the point here is the two file
    // names below.
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(QFile::exists(out.file(QStringLiteral("plain.CSV"))));
    EXPECT_TRUE(QFile::exists(out.file(QStringLiteral("plain.log"))));

    // A folder with nothing to list is a failure with its own message, not a successful empty
    // list.
    TempFolder empty;
    run = cli({"write", empty.path(), "-o", list, "--label", "L"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, QStringLiteral("ファイルが存在しません\n"));
}

TEST(Cli, WriteRefusesAFolderAsItsListAndMakesNoFileInTheWorkingFolder)
{
    TempFolder dir;
    TempFolder work;
    dir.write(QStringLiteral("a.txt"), "1");
    const QString target = dir.file(QStringLiteral("lists"));
    ASSERT_TRUE(QDir().mkpath(target));
    // The four spellings are an existing folder, the same with a slash, the working folder, and a
    // folder that does not exist and is known as one only by its final slash. The last two are
    // relative, hence the separate working folder.
    for (const QString &named : {target, target + QStringLiteral("/"), QStringLiteral("."), QStringLiteral("new/")}) {
        const CliRun run = cli({"write", dir.path(), "-o", named}, work.path());
        EXPECT_EQ(run.status, 2) << named.toStdString();
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("zorvik-cli write: the list path -o names a folder: ")))
            << run.err.toStdString();
    }
    // Hidden entries are included, so a temporary file left under a dotted name would be found
    // too.
    EXPECT_TRUE(QDir(work.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    EXPECT_TRUE(QDir(target).isEmpty());
}

TEST(Cli, WritePrintsEachLeftOutPathOnStandardError)
{
    TempFolder dir;
    TempFolder out;
    dir.write(QStringLiteral("a.txt"), "x");
    dir.write(QStringLiteral("q\"uote.txt"), "x");
    // The byte 0xFF cannot occur in UTF-8, so this name cannot be made through QString and needs
    // the raw helper.
    ASSERT_TRUE(createRawName(dir.path(), "bad\xFF.txt"));
    const QByteArray raw = QFile::encodeName(dir.path()) + "/bad\xFF.txt";
    const QString list = out.file(QStringLiteral("x.CSV"));

    const CliRun run = cli({"write", dir.path(), "-o", list, "--label", "L"});
    EXPECT_EQ(run.status, 0);
    // The raw bytes are compared because decoding to text would replace 0xFF, and the path could
    // no longer be matched exactly.
    const QByteArray err = run.rawErr;
    EXPECT_TRUE(err.startsWith(QStringLiteral("書き込み終了\n名前をリストに書けないファイル2個は除きました。\n").toUtf8()))
        << err.constData();
    const QByteArray prefix = "zorvik-cli: left out of the list, its name cannot be written: ";
    EXPECT_TRUE(err.contains(prefix + QFile::encodeName(dir.file(QStringLiteral("q\"uote.txt"))) + "\n"));
    EXPECT_TRUE(err.contains(prefix + raw + "\n"));
    // Three files lie in the folder and two are left out, so a single record remains. Leaving
    // files out does not change the status, which is 0 above.
    EXPECT_EQ(readAll(list).count("\r\n"), 1);
}

TEST(Cli, WriteRecursiveListsEveryFolderBelowAndNamesTheUnreadableOnes)
{
    TempFolder dir;
    TempFolder out;
    // The hidden folder is absent from every expected list. The folder Z shows the order: it comes
    // after sub, whereas sorting by byte value would put the capital letter first.
    for (const char *name : {"top.txt", "sub/a.txt", "sub/deeper/b.txt", ".hidden/c.txt", "Z/d.txt"}) {
        dir.write(QString::fromLatin1(name), "x");
        dir.touch(QString::fromLatin1(name), fixtureTime);
    }
    // The link leads from sub back to the top folder. Following it would list the same files again
    // under ever longer paths; the exact comparison below allows no such record.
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
    EXPECT_EQ(run.err, QStringLiteral("書き込み終了\n") + labelNote(dir.path()));
    // A folder's own files come before those of its subfolders, and a subfolder is finished,
    // deeper ones included, before the next one starts.
    EXPECT_EQ(readAll(list), record(base, "top.txt") + record(base + "/sub", "a.txt")
                                 + record(base + "/sub/deeper", "b.txt") + record(base + "/Z", "d.txt"));

    // The checks above have already run when root gets here; only the part that depends on
    // permissions is passed over.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    const QByteArray locked = QFile::encodeName(dir.file(QStringLiteral("sub/deeper")));
    ASSERT_EQ(::chmod(locked.constData(), 0), 0);
    // The mode is put back directly after the run and before the checks, because a folder with
    // mode 0 cannot be emptied by its owner.
    run = cli({"write", dir.path(), "-o", list, "--label", "L", "--recursive"});
    ::chmod(locked.constData(), 0700);
    // An unreadable folder is named on standard error but leaves the status at 0, unlike an
    // unreadable file, which gives 4 in the next test.
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("書き込み終了\n読み込めないフォルダ1個は除きました。\n") + base
                                   + QStringLiteral("/sub/deeper\n")))
        << run.err.toStdString();
    EXPECT_EQ(readAll(list), record(base, "top.txt") + record(base + "/sub", "a.txt") + record(base + "/Z", "d.txt"));
}

TEST(Cli, WriteListsAFileItCannotReadWithoutItsCrcAndExitsFour)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    TempFolder dir;
    TempFolder out;
    for (const char *name : {"top.txt", "sub/locked.bin", "sub/ok.txt", "sub/locked.zip"}) {
        dir.write(QString::fromLatin1(name), "123456789");
        dir.touch(QString::fromLatin1(name), fixtureTime);
    }
    const QString base = folderText(dir.path());
    const QString lockedBin = base + QStringLiteral("/sub/locked.bin");
    const QString lockedZip = base + QStringLiteral("/sub/locked.zip");
    // Mode 0 stops the contents from being read, while size and date can still be had from the
    // folder. That is why both files appear below with 9B and a date.
    for (const QString &locked : {lockedBin, lockedZip})
        ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    const QString drive = liveDriveText(dir.path());
    const QString list = out.file(QStringLiteral("x.CSV"));
    const QString denied = QString::fromLocal8Bit(std::strerror(EACCES));
    auto record = [&](const QString &folder, const QString &name, const QString &crc) {
        return recordLine({drive, name, "9B", folder, fixtureDate(), crc});
    };

    CliRun run = cli({"write", dir.path(), "-o", list, "--crc", "--recursive", "--label", "L"});
    EXPECT_EQ(run.status, 4);
    // The locked files keep their place in the order and have an empty CRC field, so a reader of
    // the list sees them as present but not read.
    EXPECT_EQ(readAll(list), record(base, "top.txt", "BB3D") + record(base + "/sub", "locked.bin", "")
                                 + record(base + "/sub", "locked.zip", "") + record(base + "/sub", "ok.txt", "BB3D"));
    // The fourth placeholder stands in the middle of the text since the label note comes after the
    // general messages and before the lines with the reasons. It may be filled with nothing.
    EXPECT_EQ(run.err, QStringLiteral("書き込み終了\n読み込めないファイル2個は中身を読まずに書きました。\n%1\n%2\n%4"
                                      "zorvik-cli write: listed without being read: %1: %3\n"
                                      "zorvik-cli write: listed without being read: %2: %3\n")
                           .arg(lockedBin, lockedZip, denied, labelNote(dir.path())));

    // Unreadable is no damage: logged and told apart, and the status says the list has a hole.
    run = cli({"write", dir.path(), "-o", list, "--zip-check", "--recursive", "--label", "L"});
    EXPECT_EQ(run.status, 4);
    // Only the archive is logged. Without --crc the contents of locked.bin are not needed, so it
    // is not counted, and the message speaks of one unreadable file.
    EXPECT_EQ(readAll(out.file(QStringLiteral("x.log"))), recordLine({QStringLiteral("locked.zipが読み込めません。")}));
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("読み込めないZIPが1個あります。\n詳しくはLOG（%1）を参照してください。\n"
                                                  "書き込み終了\n")
                                       .arg(out.file(QStringLiteral("x.log")))))
        << run.err.toStdString();
}

TEST(Cli, WriteWhoseLogCannotBeCreatedKeepsTheEarlierListAndExitsThree)
{
    TempFolder dir;
    TempFolder out;
    dir.write(QStringLiteral("bad.zip"), "no archive");
    const QString list = out.write(QStringLiteral("x.CSV"), "earlier");
    const QString log = out.file(QStringLiteral("x.log"));
    // A folder at the log's path makes opening it for writing fail with EISDIR, and this works for
    // root as well.
    ASSERT_TRUE(QDir().mkdir(log));
    const CliRun run = cli({"write", dir.path(), "-o", list, "--zip-check", "--label", "L"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(readAll(list), QByteArray("earlier"));
    // Besides the unchanged content, the folder must hold the two entries it had before, so no
    // half-written temporary file stays behind. Hidden names are included for that reason.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"x.CSV", "x.log"}));
    // Said once, in the window's words with the system's reason.
    EXPECT_EQ(run.err, QStringLiteral("LOGを書き込めないため、リストを書き換えませんでした。\nopen %1: %2\n")
                           .arg(log, QString::fromLocal8Bit(std::strerror(EISDIR))));
}

TEST(Cli, CrcAndZipCheckPrintOneLineAFile)
{
    TempFolder dir;
    const QString text = dir.write(QStringLiteral("check.txt"), "123456789");
    // The end record of a ZIP directory, its four signature bytes and 18 zero bytes, is a complete
    // archive without members: 22 bytes in all, and zipcheck must call it ok.
    const QString empty = dir.write(QStringLiteral("empty.zip"), QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    const QString bad = dir.write(QStringLiteral("bad.zip"), "no archive");

    CliRun run = cli({"crc", text, empty});
    EXPECT_EQ(run.status, 0);
    // The CRC is taken over the same 22 bytes the archive was written from. The temporary array
    // lives until the end of the full expression, so its data pointer is valid during the call.
    EXPECT_EQ(run.out, (QStringLiteral("BB3D %1\n%2 %3\n")
                            .arg(text, crcText(crc16Arc(QByteArray("PK\x05\x06", 4).append(18, '\0').constData(), 22)),
                                 empty))
                           .toUtf8());
    // The missing file comes first, and the readable one behind it is still worked on.
    run = cli({"crc", dir.file("missing"), text});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, (QStringLiteral("BB3D %1\n").arg(text)).toUtf8());

    run = cli({"zipcheck", empty, bad});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, (QStringLiteral("ok %1\ndamaged %2\n").arg(empty, bad)).toUtf8());
    EXPECT_EQ(cli({"zipcheck", empty}).status, 0);
}


TEST(Cli, ZipCheckOfManyArchivesPrintsThemInArgumentOrder)
{
    // Archives are tested several at once; what is said of them keeps the order they were named in.
    TempFolder dir;
    const QByteArray zip64 = test::readAll(test::dataFile(QStringLiteral("zip64.zip")));
    // Without this stop, an unreadable test file would make the reads at fixed offsets below run
    // outside the array.
    ASSERT_FALSE(zip64.isEmpty());
    // The first member's first byte of data, behind its local header, name and extra field.
    const auto le16 = [&zip64](qsizetype at) { return qsizetype(quint8(zip64.at(at))) | qsizetype(quint8(zip64.at(at + 1))) << 8; };
    QByteArray flipped = zip64;
    // A local header has 30 fixed bytes, with the name length at offset 26 and the extra field
    // length at 28. With a name of 5 bytes and an extra field of 20, the data would start at 55.
    const qsizetype data = 30 + le16(26) + le16(28);
    // One changed bit in the member's data leaves all headers intact, so the damage can be found
    // only by reading the contents.
    flipped[data] = char(flipped.at(data) ^ 0x40);
    const QList<std::pair<QByteArray, const char *>> kinds{
        {QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'), "ok"},
        {zip64, "ok"},
        {flipped, "damaged"},
        {"no archive", "damaged"},
        {test::readAll(test::dataFile(QStringLiteral("zipcrypto.zip"))), "damaged"},
    };
    QStringList args{QStringLiteral("zipcheck")};
    QString expectedOut;
    for (int i = 0; i < 120; ++i) {
        // Any five archives in a row from a multiple of five cover all five kinds, and the term i
        // / 5 shifts the pattern by one each time: 0, 2, 4, 1, 3, then 1, 3, 0, 2, 4. Verdicts in
        // the wrong order therefore do not match by a simple repeat.
        const auto &[bytes, verdict] = kinds.at((i * 7 + i / 5) % kinds.size());
        const QString path = dir.write(QStringLiteral("a%1.zip").arg(i), bytes);
        args.append(path);
        expectedOut += QLatin1String(verdict) + QLatin1Char(' ') + path + QLatin1Char('\n');
    }
    const QString missing = dir.file(QStringLiteral("missing.zip"));
    // With the command at index 0, the missing file follows 49 archives and stands before a49. The
    // damaged archives alone would give 1; the missing one raises the status to 3.
    args.insert(50, missing);
    const CliRun run = cli(args);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, expectedOut);
    EXPECT_EQ(run.err, QStringLiteral("zorvik-cli zipcheck: cannot read %1: %2\n")
                           .arg(missing, QString::fromLocal8Bit(std::strerror(ENOENT))));
}


/// A run whose arguments are given as bytes (QProcess would pass them as text) and whose standard
/// output goes to the file `outPath` (a file, /dev/full) or, when it is empty, into a pipe nobody reads.
struct RawRun {
    int status = -1; ///< the exit status; -1 when a signal ended the program
    int signal = 0;
    QByteArray out;
    QByteArray err;
};

// Starts the program with fork and execv, waits for it to end, and then reads back what it wrote.
// Standard error goes to a file in a temporary folder, so the child cannot block on a full pipe.
// With ignoreBrokenPipe the program starts with SIGPIPE ignored, a setting that survives execv;
// otherwise the default action is restored first.
RawRun runRaw(const QList<QByteArray> &args, const QByteArray &outPath, bool ignoreBrokenPipe = false)
{
    TempFolder files;
    const QByteArray errPath = QFile::encodeName(files.file(QStringLiteral("err")));
    const bool toPipe = outPath.isEmpty();
    // This list owns the bytes that argv points into, so it must not change once the pointers are
    // taken. The first entry is the program itself, as argv requires.
    QList<QByteArray> owned{QByteArray(ZORVIK_CLI)};
    owned += args;
    std::vector<char *> argv;
    for (QByteArray &arg : owned)
        argv.push_back(arg.data());
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    int pipeEnds[2] = {-1, -1};
    if (toPipe) {
        // Both ends are made before the fork, so the read end is already gone when the child
        // inherits the write end.
        EXPECT_EQ(::pipe(pipeEnds), 0);
        ::close(pipeEnds[0]); // closed before the program starts: its first write finds no reader
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGPIPE, ignoreBrokenPipe ? SIG_IGN : SIG_DFL);
        // The file is emptied on opening, since callers pass the same path for many runs and must
        // not read an earlier run's output.
        const int out = toPipe ? pipeEnds[1] : ::open(outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The child leaves through _exit, which skips the exit handlers and buffered output it
        // copied from the test process. 126 marks a failed redirection and 127 a failed start;
        // neither is a status the tests expect.
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
            ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (toPipe)
        ::close(pipeEnds[1]);
    RawRun run;
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    if (WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    // /dev/full is not read back: reads from it deliver zero bytes without end.
    if (!toPipe && outPath != "/dev/full")
        run.out = readAll(QFile::decodeName(outPath));
    run.err = readAll(QFile::decodeName(errPath));
    return run;
}

TEST(Cli, EveryCommandPrintsNamesAndRecordsEscapedAsShowDoes)
{
    TempFolder dir;
    const QString folder = dir.path() + QStringLiteral("/files");
    // The names hold a tab, a line break and a backslash. The contents matter too: x has the CRC
    // 2200 and yy has 72E2, the values in both lists, so the records agree with the real files.
    dir.write(QStringLiteral("files/t\tab"), "x");
    dir.write(QStringLiteral("files/n\nl\\b"), "yy");
    const QString base = dir.write(QStringLiteral("base.csv"),
                                   listBytes({{"HDD", "t\tab", "1B", folder, "2003/02/05", "2200"},
                                              {"HDD", "n\nl\\b", "2B", folder, "2003/02/05", "72E2"},
                                              {"HDD", "only\\base\r", "3B", "/x\ty", "2003/02/05", "1"}}));
    // The first two records match those of the base list in size and CRC but not in name, which
    // makes them pairs. The third ones differ in both, so each list keeps one record without a
    // partner.
    const QString other = dir.write(QStringLiteral("other.csv"),
                                    listBytes({{"HDD", "T\tAB", "1B", "/o", "2003/02/06", "2200"},
                                               {"HDD", "back\\slash", "2B", "/o", "2003/02/06", "72E2"},
                                               {"HDD", "only\nother", "4B", "/o", "2003/02/06", "2"}}));
    const QString f = folder;
    // Only standard output is compared, as the statuses differ between the cases. The rename rows
    // join the base record's folder with the other list's name, so /o does not occur in them.
    const struct {
        QStringList args;
        QString out;
    } cases[] = {
        {{"compare", base, other},
         QStringLiteral("1\tt\\tab\t%1\tT\\tAB\t/o\t2003/02/05\t2200\tunconfirmed\n"
                        "2\tn\\nl\\\\b\t%1\tback\\\\slash\t/o\t2003/02/05\t72E2\tunconfirmed\n")
             .arg(f)},
        // Six fields, as search prints them, however many tabs a name holds.
        {{"compare", "--only-base", base, other}, QStringLiteral("HDD\tonly\\\\base\\r\t3B\t/x\\ty\t2003/02/05\t1\n")},
        {{"compare", "--only-other", base, other}, QStringLiteral("HDD\tonly\\nother\t4B\t/o\t2003/02/06\t2\n")},
        {{"rename-pairs", "--unconfirmed", base, other},
         QStringLiteral("%1/t\\tab\t%1/T\\tAB\tready\tunconfirmed\n%1/n\\nl\\\\b\t%1/back\\\\slash\tready\tunconfirmed\n").arg(f)},
        {{"crc", f + "/t\tab", f + "/n\nl\\b"}, QStringLiteral("2200 %1/t\\tab\n72E2 %1/n\\nl\\\\b\n").arg(f)},
        {{"zipcheck", f + "/t\tab"}, QStringLiteral("damaged %1/t\\tab\n").arg(f)},
    };
    for (const auto &c : cases) {
        const CliRun run = cli(c.args);
        EXPECT_EQ(QString::fromUtf8(run.out), c.out) << c.args.join(' ').toStdString();
    }

    // Undoing prints its rows the same way, last rename first.
    ASSERT_EQ(cli({"rename-pairs", base, other, "--unconfirmed", "--yes"}).status, 0);
    // The run before this really renames the files, so it has to come after the table, whose crc
    // and zipcheck cases need the old names. It leaves base.undo beside base.csv, and the dry run
    // prints from that what would be turned back.
    const CliRun undo = cli({"undo-rename", "--dry-run", dir.file(QStringLiteral("base.undo"))});
    EXPECT_EQ(undo.status, 0) << undo.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(undo.out),
              QStringLiteral("%1/back\\\\slash\t%1/n\\nl\\\\b\tready\n%1/T\\tAB\t%1/t\\tab\tready\n").arg(f));
}

TEST(Cli, AWriteErrorOnStandardOutputIsSaidAndExitsWithThree)
{
    TempFolder dir;
    const QString file = dir.write(QStringLiteral("files/a.txt"), "123456789");
    QList<QStringList> records;
    // Enough lines that the output fails on its way, not only at its last flush.
    for (int i = 0; i < 5000; ++i)
        records.append({"HDD", QStringLiteral("a%1.txt").arg(i), "9B", dir.path() + "/files", "2003/02/05", "BB3D"});
    const QString list = dir.write(QStringLiteral("lists/l.csv"), listBytes(records));
    // One record is shared with the long list and one is not, so compare, --only-base and
    // rename-pairs all have something to print.
    const QString other = dir.write(QStringLiteral("lists/o.csv"),
                                    listBytes({records.first(), {"HDD", "z.txt", "1B", "/z", "2003/02/05", "1"}}));
    const QByteArray l = QFile::encodeName(list);
    const QByteArray o = QFile::encodeName(other);
    const QList<QList<QByteArray>> commands = {
        {"--help"},
        {"--version"},
        {"show", "--help"},
        {"verify", "-h"},
        {"show", l},
        {"search", l, "a"},
        {"find", QFile::encodeName(dir.file("lists")), "a"},
        {"compare", l, o},
        {"compare", "--only-base", o, l},
        {"verify", l},
        {"rename-pairs", l, o},
        {"crc", QFile::encodeName(file)},
        {"zipcheck", QFile::encodeName(file)},
    };
    // Every write to /dev/full fails with ENOSPC, so the reason in the message is known
    // beforehand.
    const QByteArray said = "zorvik-cli: write error: " + QByteArray(std::strerror(ENOSPC)) + "\n";
    const QByteArray outPath = QFile::encodeName(dir.file(QStringLiteral("out")));
    for (const QList<QByteArray> &args : commands) {
        const std::string shown = args.join(' ').toStdString();
        const RawRun normal = runRaw(args, outPath);
        // The normal run shows that the command prints something and does not end with 3 by
        // itself, so the 3 below can come only from the failed output. Zero is not demanded:
        // zipcheck on a text file, for one, reports damage.
        ASSERT_NE(normal.status, 3) << shown;
        EXPECT_FALSE(normal.out.isEmpty()) << shown;
        const RawRun full = runRaw(args, "/dev/full");
        EXPECT_EQ(full.status, 3) << shown;
        // Only the end is compared, because a command may have written other messages to standard
        // error before.
        EXPECT_TRUE(full.err.endsWith(said)) << shown << ": " << full.err.toStdString();
        EXPECT_EQ(full.err.count("write error"), 1) << shown;
    }

    // A reader that went away is told nothing: the signal ends the program, or,
    // when it is ignored, the program ends with 3 without a word.
    for (const QList<QByteArray> &args : {QList<QByteArray>{"show", l}, QList<QByteArray>{"--help"}}) {
        // An empty output path selects the pipe without a reader. The long list and the short help
        // are both tried, since the help may not be written before the final flush.
        const RawRun killed = runRaw(args, {});
        EXPECT_EQ(killed.signal, SIGPIPE);
        EXPECT_TRUE(killed.err.isEmpty()) << killed.err.toStdString();
        const RawRun ignored = runRaw(args, {}, true);
        EXPECT_EQ(ignored.status, 3);
        EXPECT_TRUE(ignored.err.isEmpty()) << ignored.err.toStdString();
    }
}

TEST(Cli, EveryHelpIsTheUtf8ItsTextsHold)
{
    const CliRun top = cli({"--help"});
    EXPECT_TRUE(QString::fromUtf8(top.out).contains(QStringLiteral("結合.csv"))) << top.out.toStdString();
    // The empty name stands for the program's own help without a command.
    for (const char *command : {"", "write", "show", "crc", "zipcheck", "merge", "convert", "compare", "search", "find",
                                "rename-pairs", "undo-rename", "verify"}) {
        const QStringList args = *command ? QStringList{command, "--help"} : QStringList{"--help"};
        const CliRun run = cli(args);
        EXPECT_EQ(run.status, 0) << command;
        const QString text = QString::fromUtf8(run.out);
        // Bytes that are no UTF-8 become U+FFFD when decoded and three other bytes when encoded
        // again, so the round trip would not give the same output.
        EXPECT_EQ(text.toUtf8(), run.out) << command << ": not UTF-8";
        // Bytes of UTF-8 read one by one as Latin-1 show up as these.
        for (const QChar c : text)
            EXPECT_FALSE(c.unicode() >= 0x80 && c.unicode() <= 0xFF) << command << ": " << text.toStdString();
    }
}

TEST(Cli, AnArgumentThatIsNoUtf8IsRefusedAndNoOtherPathIsUsed)
{
    TempFolder dir;
    const QByteArray root = QFile::encodeName(dir.path());
    // Each name beside the one its U+FFFD spelling would have named.
    for (const QByteArray &folder : {root + "/x\xff", root + "/x\xef\xbf\xbd"}) {
        // Both folders and their files are made through system calls, as raw bytes. The second
        // folder is the trap: a program that decoded the bad byte to U+FFFD would find an existing
        // folder there and work on the wrong one without any error.
        ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
        const QByteArray file = folder + "/f";
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "123456789", 9), 9);
        ::close(fd);
    }
    const QByteArray list = QFile::encodeName(dir.write(QStringLiteral("l\xef\xbf\xbd.csv"),
                                                        listBytes({{"HDD", "f", "9B", "/x", "2003/02/05", "BB3D"}})));
    // A second name for the same file, differing only in the bad byte, so show would find a good
    // list under either spelling.
    ASSERT_EQ(::link(list.constData(), (root + "/l\xff.csv").constData()), 0);
    const QByteArray good = QFile::encodeName(dir.path() + QStringLiteral("/x\uFFFD"));
    const struct {
        QList<QByteArray> args;
        // Counted from 1 with the command as the first argument: in the --output= case the option
        // and its value are one argument, which gives 3 instead of 4.
        int position;
        QByteArray shown;
    } cases[] = {
        {{"write", root + "/x\xff", "-o", root + "/new.csv"}, 2, "/x\\xff"},
        {{"write", good, "-o", root + "/out\xff.csv"}, 4, "/out\\xff.csv"},
        {{"write", good, "--output=" + root + "/out\xff.csv"}, 3, "/out\\xff.csv"},
        {{"show", root + "/l\xff.csv"}, 2, "/l\\xff.csv"},
        {{"crc", root + "/x\xef\xbf\xbd/f", root + "/x\xff/f"}, 3, "/x\\xff/f"},
    };
    for (const auto &c : cases) {
        const std::string shown = c.args.join(' ').toStdString();
        const RawRun run = runRaw(c.args, QFile::encodeName(dir.file(QStringLiteral("out"))));
        EXPECT_EQ(run.status, 2) << shown;
        // In the crc case the first file is valid, for a U+FFFD properly encoded in a name is no
        // error. Still nothing is printed for it: the arguments are checked before the work
        // starts.
        EXPECT_TRUE(run.out.isEmpty()) << shown;
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("zorvik-cli: argument %1 is not valid UTF-8").arg(c.position).toUtf8()))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.shown)) << run.err.toStdString();
        // The output names are tried as given, in their U+FFFD spelling and with the default
        // suffix in place of their own. None may exist after a refusal.
        for (const char *made : {"/new.csv", "/out\xff.csv", "/out\xef\xbf\xbd.csv", "/out\xff.CSV"})
            EXPECT_NE(::access((root + made).constData(), F_OK), 0) << shown << " made " << made;
    }
}

} // namespace
} // namespace zorvik::test
