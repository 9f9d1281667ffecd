/*
 * Runs the stats and treemap commands through cli() and judges them by exit status, printed text
 * and the files they leave. The first three tests write the same four-record list into a temporary
 * folder and pass its path as an argument. The last one starts from real files, has the write
 * command list them, then feeds that list to stats. Size texts in a list are rounded, so byte
 * counts are marked exact or approximate, and a facts file beside the list replaces the estimates
 * with true counts.
 */
#include "clirun.h"
#include "listlines.h"
#include "testfiles.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace zorvik {
namespace {

using namespace zorvik::test;

// The arguments run folder, name, size, date, but the record wants the folder fourth, after the
// size. The drive is fixed and the last field stays empty.
ListRecord record(const char *folder, const char *name, const char *size, const char *date)
{
    return {QStringLiteral("HDD"), QString::fromUtf8(name), QString::fromUtf8(size), QString::fromUtf8(folder),
            QString::fromUtf8(date), QString()};
}

QByteArray discList()
{
    // Chosen to cover mixed-case extensions, a tab inside a name, a nested folder, and sizes both
    // with and without a unit that rounds.
    return listLines({
        record("/disc", "readme.txt", "100B", "2001/05/06"),
        record("/disc/photos", "a\tb.JPG", "2KB", "2003/02/05"),
        record("/disc/photos/old", "c.jpg", "900B", "1999/12/31"),
        record("/disc/music", "d.mp3", "1.5MB", "2010/10/10"),
    });
}

TEST(StatsCommand, PrintsTotalsGroupsAndTheLargestTabSeparated)
{
    TempFolder folder;
    const QString list = folder.write(QStringLiteral("disc.csv"), discList());
    const CliRun run = cli({QStringLiteral("stats"), QStringLiteral("--largest"), QStringLiteral("2"), list});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, QString());
    // 2KB counts as 2048 + 512 = 2560 and 1.5MB as 1500 * 1024 = 1536000, while 100B and 900B
    // count as they stand; the sum is 1539560 with two approximate sizes. Groups come largest
    // first. JPG and jpg share one extension, and /disc/photos takes in its subfolder old, so both
    // show 2560 + 900 = 3460. The tab in the name is printed as a backslash and a t, which keeps
    // the columns apart.
    const QByteArray expected = "files\t4\n"
                                "folders\t3\n"
                                "bytes\t1539560\tapproximate\n"
                                "approximate\t2\n"
                                "newest\t2010/10/10\t/disc/music/d.mp3\n"
                                "oldest\t1999/12/31\t/disc/photos/old/c.jpg\n"
                                "extension\tmp3\t1\t1536000\tapproximate\n"
                                "extension\tjpg\t2\t3460\tapproximate\n"
                                "extension\ttxt\t1\t100\texact\n"
                                "folder\t/disc/music\t1\t1536000\tapproximate\n"
                                "folder\t/disc/photos\t2\t3460\tapproximate\n"
                                "folder\t/disc\t1\t100\texact\n"
                                "largest\t1536000\tapproximate\t/disc/music/d.mp3\n"
                                "largest\t2560\tapproximate\t/disc/photos/a\\tb.JPG\n";
    EXPECT_EQ(run.out, expected);
}

TEST(StatsAndTreemapCommands, ExitStatuses)
{
    TempFolder folder;
    const QString list = folder.write(QStringLiteral("disc.csv"), discList());
    // Four whole records followed by one that ends after its second field.
    const QString broken = folder.write(QStringLiteral("broken.csv"), discList() + "\"HDD\",\"x\"");
    const QString png = folder.file(QStringLiteral("out.png"));
    // Status 2 answers arguments that are missing or out of range; 3 answers a list, folder or
    // output path that can't be used.
    const struct {
        QStringList args;
        int status;
    } cases[] = {
        {{"stats"}, 2},
        {{"stats", list, "--largest", "-1"}, 2},
        {{"stats", folder.file("missing.csv")}, 3},
        // What was read whole is counted; the status says the list broke off.
        {{"stats", broken}, 3},
        {{"treemap", list}, 2},
        {{"treemap", list, "-o", png, "--width", "0"}, 2},
        {{"treemap", list, "-o", png, "--height", "100000"}, 2},
        {{"treemap", list, "-o", png, "--width", "wide"}, 2},
        {{"treemap", broken, "-o", png}, 3},
        {{"treemap", list, "-o", folder.file("no/such/folder.png")}, 3},
        {{"treemap", list, "-o", png, "--folder", "/elsewhere"}, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const CliRun run = cli(c.args);
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        if (c.status != 0) {
            EXPECT_FALSE(run.err.isEmpty());
        }
    }
    // Every treemap case above that names this picture must fail, so one file check covers them
    // all.
    EXPECT_FALSE(QFile::exists(png)) << "no picture of a list that broke off";
    const CliRun partial = cli({QStringLiteral("stats"), broken});
    EXPECT_TRUE(partial.out.startsWith("files\t4\n"));
}

TEST(TreemapCommand, WritesThePictureAskedFor)
{
    TempFolder folder;
    const QString list = folder.write(QStringLiteral("disc.csv"), discList());
    const QString png = folder.file(QStringLiteral("map.png"));
    const CliRun run = cli({QStringLiteral("treemap"), list, QStringLiteral("-o"), png, QStringLiteral("--width"),
                            QStringLiteral("700"), QStringLiteral("--height"), QStringLiteral("300")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    QImage image;
    ASSERT_TRUE(image.load(png, "PNG"));
    EXPECT_EQ(image.size(), QSize(700, 300));

    const QString svg = folder.file(QStringLiteral("photos.svg"));
    const CliRun zoomed = cli({QStringLiteral("treemap"), list, QStringLiteral("-o"), svg, QStringLiteral("--folder"),
                               QStringLiteral("/disc/photos")});
    ASSERT_EQ(zoomed.status, 0) << zoomed.err.toStdString();
    const QString text = QString::fromUtf8(readAll(svg));
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml")));
    // The zoom keeps subfolders: c.jpg lies in old, one level below the folder asked for.
    EXPECT_TRUE(text.contains(QStringLiteral("/disc/photos/old/c.jpg")));
    EXPECT_FALSE(text.contains(QStringLiteral("d.mp3"))) << "only the folder asked for";
}

} // namespace
} // namespace zorvik

namespace zorvik {
namespace {

/// A list written with its facts file: the statistics count the files' exact
/// bytes; the list alone its size texts.
TEST(StatsCommand, CountsExactBytesFromTheFactsBesideTheList)
{
    TempFolder disc;
    disc.write(QStringLiteral("top.bin"), QByteArray(3000, 'a'));
    disc.write(QStringLiteral("sub/one.bin"), QByteArray(5000, 'b'));
    disc.write(QStringLiteral("sub/deeper/two.txt"), QByteArray(70001, 'c'));
    // A second folder keeps the list and its facts file out of the tree being listed.
    TempFolder lists;
    const QString list = lists.file(QStringLiteral("disc.csv"));
    const CliRun write = cli({QStringLiteral("write"), QStringLiteral("--recursive"), disc.path(), QStringLiteral("-o"), list});
    ASSERT_EQ(write.status, 0) << write.err.toStdString();
    // Returns an empty array when no bytes line was printed, which then fails the caller's
    // comparison.
    const auto bytesLine = [&] {
        const CliRun run = cli({QStringLiteral("stats"), list});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        for (const QByteArray &line : run.out.split('\n')) {
            if (line.startsWith("bytes\t"))
                return line;
        }
        return QByteArray();
    };
    ASSERT_TRUE(QFile::exists(list + QStringLiteral(".facts")));
    EXPECT_EQ(bytesLine(), "bytes\t78001\texact");
    ASSERT_TRUE(QFile::remove(list + QStringLiteral(".facts")));
    // Without the facts, 3000, 5000 and 70001 bytes are known only as 2, 4 and 68 whole KB, each
    // counted with half a KB added: 77312 instead of 78001.
    EXPECT_EQ(bytesLine(), QByteArray("bytes\t") + QByteArray::number(2 * 1024 + 512 + 4 * 1024 + 512 + 68 * 1024 + 512)
                               + "\tapproximate");
}

} // namespace
} // namespace zorvik
