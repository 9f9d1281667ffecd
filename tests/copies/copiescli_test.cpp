#include "clirun.h"
#include "copiesfixture.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace zorvik;
using namespace zorvik::test;

namespace {

DiscFile file(const char *folder, const char *name, std::int64_t size, int content, const char *crc)
{
    return {QString::fromUtf8(folder), QString::fromUtf8(name), size, content, QString::fromUtf8(crc)};
}

/// Four discs: a and b with facts, c and d without; x on a, b and (by texts) c;
/// w only by texts on c and d; a folder of b copying one of a; y1, y2, y3 share
/// texts, not content; z and the empty file are on one disc only.
void writeDiscs(const TempFolder &folder)
{
    writeDisc(folder, QStringLiteral("a.csv"),
              {file("/d", "x1", 3000, 1, "AB"), file("/d", "y1", 3000, 2, "CD"), file("/d", "z1", 3000, 3, "EF"),
               file("/p", "p1", 100, 10, "10"), file("/p", "p2", 200, 11, "11"), file("/d", "e", 0, 0, "0")},
              true);
    writeDisc(folder, QStringLiteral("b.csv"),
              {file("/d", "x2", 3000, 1, "AB"), file("/d", "y2", 3000, 4, "CD"), file("/q", "q1", 200, 11, "11"),
               file("/q", "q2", 100, 10, "10")},
              true);
    writeDisc(folder, QStringLiteral("c.csv"),
              {file("/c", "x3", 3000, -1, "AB"), file("/c", "y3", 3000, -1, "CD"), file("/c", "w1", 3000, -1, "99"),
               file("/c", "unread", 3000, -1, "")},
              false);
    writeDisc(folder, QStringLiteral("d.csv"), {file("/e", "w2", 3000, -1, "99")}, false);
}

/// What the lines should be, as the bytes printed, so that a failure shows them.
std::string printed(const QStringList &lines)
{
    return lines.isEmpty() ? std::string() : (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toStdString();
}

} // namespace

TEST(CopiesCommand, PrintsGroupsCopiedFoldersAndTheExtraCopiesBytes)
{
    TempFolder folder;
    writeDiscs(folder);
    const QString a = folder.file(QStringLiteral("a.csv"));
    const QString b = folder.file(QStringLiteral("b.csv"));
    const QString c = folder.file(QStringLiteral("c.csv"));
    const QString d = folder.file(QStringLiteral("d.csv"));
    const CliRun run = cli({QStringLiteral("copies"), folder.path()});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    const QStringList want = {
        "group\t1\t3000\t3\tunconfirmed",
        "copy\t1\t" + a + "\t/d\tx1\tsame-by-hash",
        "copy\t1\t" + b + "\t/d\tx2\tsame-by-hash",
        "copy\t1\t" + c + "\t/c\tx3\tunconfirmed",
        "group\t2\t2KB\t2\tunconfirmed",
        "copy\t2\t" + c + "\t/c\tw1\tunconfirmed",
        "copy\t2\t" + d + "\t/e\tw2\tunconfirmed",
        "folder\t1\t300\t2\tsame-by-hash\t" + b + "\t/q\t" + a + "\t/p",
        // The extra copies: x2 (by hash), x3 and w2 (by texts: 2KB, as 2048), q1 and q2; each against the kept copy's list.
        "extra\t" + b + "\t3\t3300\t0",
        "extra\t" + c + "\t1\t0\t3000",
        "extra\t" + d + "\t1\t0\t2048",
        "extra-pair\t" + a + "\t" + b + "\t3\t3300\t0",
        "extra-pair\t" + a + "\t" + c + "\t1\t0\t3000",
        "extra-pair\t" + c + "\t" + d + "\t1\t0\t2048",
    };
    EXPECT_EQ(run.out.toStdString(), printed(want));
    EXPECT_TRUE(run.err.contains(QStringLiteral("2 groups, 5 copies, 1 copied folders; 1 records without CRC or hash, "
                                                "1 empty files")))
        << run.err.toStdString();
}

TEST(CopiesCommand, SingleAndInSayWhatOneDiscAloneHolds)
{
    TempFolder folder;
    writeDiscs(folder);
    const QString a = folder.file(QStringLiteral("a.csv"));
    const QString b = folder.file(QStringLiteral("b.csv"));
    const QString c = folder.file(QStringLiteral("c.csv"));
    struct Case {
        QStringList args;
        QStringList want;
    };
    const std::vector<Case> cases = {
        {{"--single"},
         {a + "\t/d\ty1\t3000\t1", a + "\t/d\tz1\t3000\t1", b + "\t/d\ty2\t3000\t1", c + "\t/c\ty3\t2KB\t1"}},
        {{"--single", "--in", "b.csv"}, {b + "\t/d\ty2\t3000\t1"}},
        {{"--single", "--in", folder.file("d.csv")}, {}},
        // The groups that have a copy on d, all their copies shown; d's extra bytes and pairs.
        {{"--in", "d.csv"},
         {"group\t1\t2KB\t2\tunconfirmed", "copy\t1\t" + c + "\t/c\tw1\tunconfirmed",
          "copy\t1\t" + folder.file("d.csv") + "\t/e\tw2\tunconfirmed",
          "extra\t" + folder.file("d.csv") + "\t1\t0\t2048",
          "extra-pair\t" + c + "\t" + folder.file("d.csv") + "\t1\t0\t2048"}},
    };
    for (const Case &t : cases) {
        const CliRun run = cli(QStringList{QStringLiteral("copies"), folder.path()} + t.args);
        EXPECT_EQ(run.status, 0) << t.args.join(' ').toStdString() << run.err.toStdString();
        EXPECT_EQ(run.out.toStdString(), printed(t.want)) << t.args.join(' ').toStdString();
    }
}

TEST(CopiesCommand, ABrokenListIgnoredFactsAndAnUnknownListAreSaid)
{
    TempFolder folder;
    writeDiscs(folder);
    // b's list changed after its facts were written: they are not used, its records go by texts.
    QFile b(folder.file(QStringLiteral("b.csv")));
    ASSERT_TRUE(b.open(QIODevice::Append));
    b.write("\"DISC\",\"late\",\"1KB\",\"/d\",\"2020/01/02\",\"77\"\r\n");
    b.close();
    const CliRun changed = cli({QStringLiteral("copies"), folder.path()});
    EXPECT_EQ(changed.status, 0);
    EXPECT_TRUE(changed.err.contains(QStringLiteral("zorvik-cli copies: %1: b.csv.facts ").arg(folder.file(QStringLiteral("b.csv")))))
        << changed.err.toStdString();
    EXPECT_TRUE(changed.out.contains("copy\t1\t" + folder.file(QStringLiteral("b.csv")).toUtf8() + "\t/d\tx2\tunconfirmed"));

    folder.write(QStringLiteral("broken.csv"), "\"DISC\",\"cut\",\"1KB\",\"/d\"");
    const CliRun broken = cli({QStringLiteral("copies"), folder.path()});
    EXPECT_EQ(broken.status, 3);
    EXPECT_TRUE(broken.err.contains(folder.file(QStringLiteral("broken.csv")))) << broken.err.toStdString();
    EXPECT_TRUE(broken.out.contains("group\t1\t"));

    const CliRun unknown = cli({QStringLiteral("copies"), folder.path(), QStringLiteral("--in"), QStringLiteral("none.csv")});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("none.csv is not a list of"))) << unknown.err.toStdString();
    const CliRun noFolder = cli({QStringLiteral("copies"), folder.file(QStringLiteral("missing"))});
    EXPECT_EQ(noFolder.status, 3);
}
