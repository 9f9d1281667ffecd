#include "cataloguefixture.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace zorvik::test {
namespace {

struct CliRun {
    int status = -1;
    QByteArray out;
    QString err;
};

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
    const int kind = GetDriveTypeA(folder);
    return asksForLabel(kind) ? QStringLiteral("L") : driveText(kind);
}

TEST(Cli, BadUsageExitsWithTwo)
{
    TempFolder dir;
    const QStringList bad[] = {
        {},
        {"nonsense"},
        {"write"},
        {"write", dir.path()},
        {"write", dir.path(), "-o"},
        {"write", dir.path(), "-o", "  "},
        {"write", dir.path(), "-o", dir.file("x.CSV"), "--bogus"},
        {"write", dir.path(), dir.path(), "-o", dir.file("x.CSV")},
        {"write", dir.file("missing"), "-o", dir.file("x.CSV")},
        {"crc"},
        {"zipcheck"},
    };
    for (const QStringList &args : bad)
        EXPECT_EQ(cli(args).status, 2) << args.join(' ').toStdString();
    EXPECT_FALSE(QFile::exists(dir.file("x.CSV")));
}

TEST(Cli, WriteReportsLikeTheWindowAndExitsByOutcome)
{
    TempFolder dir;
    TempFolder out;
    dir.write(QStringLiteral("a.txt"), "123456789");
    dir.touch(QStringLiteral("a.txt"), fixtureTime);
    dir.write(QStringLiteral("bad.zip"), "no archive");
    dir.touch(QStringLiteral("bad.zip"), fixtureTime);
    const QString drive = liveDriveText(dir.path());
    const QString list = out.file(QStringLiteral("x.CSV"));

    CliRun run = cli({"write", dir.path(), "-o", list, "--crc", "--label", "L"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, QStringLiteral("書き込み終了\n"));
    EXPECT_EQ(readAll(list), recordLine({drive, "a.txt", "9B", folderText(dir.path()), fixtureDate(), "BB3D"})
                                 + recordLine({drive, "bad.zip", "10B", folderText(dir.path()), fixtureDate(),
                                               crcText(crc16Arc("no archive", 10))}));

    run = cli({"write", dir.path(), "-o", list, "--zip-check", "--no-ext", "--label", "L"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, QStringLiteral("1個の破損、又は拡張子が違いがあります。\n詳しくはLOGを参照してください\n書き込み終了\n"));
    EXPECT_EQ(readAll(out.file(QStringLiteral("x.log"))),
              recordLine({QStringLiteral("bad.zipが破損、又は拡張子が違います。")}));
    EXPECT_TRUE(readAll(list).startsWith(recordLine({drive, "a", "9B", folderText(dir.path()), fixtureDate(), ""})));

    dir.write(QStringLiteral("abc"), "");
    run = cli({"write", dir.path(), "-o", list, "--no-ext", "--label", "L"});
    EXPECT_EQ(run.status, 3);
    EXPECT_FALSE(run.err.contains(QStringLiteral("書き込み終了")));

    // A name without a suffix gets the dialog's default one, and the log its place beside it.
    run = cli({"write", dir.path(), "-o", out.file(QStringLiteral("plain")), "--zip-check", "--label", "L"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(QFile::exists(out.file(QStringLiteral("plain.CSV"))));
    EXPECT_TRUE(QFile::exists(out.file(QStringLiteral("plain.log"))));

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
    const QByteArray raw = QFile::encodeName(dir.path()) + "/bad\xFF.txt";
    const QString list = out.file(QStringLiteral("x.CSV"));

    QProcess process;
    process.start(QStringLiteral(ZORVIK_CLI), {"write", dir.path(), "-o", list, "--label", "L"});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    const QByteArray err = process.readAllStandardError();
    EXPECT_TRUE(err.startsWith(QStringLiteral("書き込み終了\n名前をリストに書けないファイル2個は除きました\n").toUtf8()))
        << err.constData();
    const QByteArray prefix = "zorvik-cli: left out of the list, its name cannot be written: ";
    EXPECT_TRUE(err.contains(prefix + QFile::encodeName(dir.file(QStringLiteral("q\"uote.txt"))) + "\n"));
    EXPECT_TRUE(err.contains(prefix + raw + "\n"));
    EXPECT_EQ(readAll(list).count("\r\n"), 1);
}

TEST(Cli, WriteRecursiveListsEveryFolderBelowAndNamesTheUnreadableOnes)
{
    TempFolder dir;
    TempFolder out;
    for (const char *name : {"top.txt", "sub/a.txt", "sub/deeper/b.txt", ".hidden/c.txt", "Z/d.txt"}) {
        dir.write(QString::fromLatin1(name), "x");
        dir.touch(QString::fromLatin1(name), fixtureTime);
    }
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
    EXPECT_EQ(readAll(list), record(base, "top.txt") + record(base + "/sub", "a.txt")
                                 + record(base + "/sub/deeper", "b.txt") + record(base + "/Z", "d.txt"));

    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    const QByteArray locked = QFile::encodeName(dir.file(QStringLiteral("sub/deeper")));
    ASSERT_EQ(::chmod(locked.constData(), 0), 0);
    run = cli({"write", dir.path(), "-o", list, "--label", "L", "--recursive"});
    ::chmod(locked.constData(), 0700);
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
    EXPECT_EQ(run.out, (QStringLiteral("BB3D %1\n").arg(text)).toUtf8());

    run = cli({"zipcheck", empty, bad});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, (QStringLiteral("ok %1\ndamaged %2\n").arg(empty, bad)).toUtf8());
    EXPECT_EQ(cli({"zipcheck", empty}).status, 0);
}

} // namespace
} // namespace zorvik::test
