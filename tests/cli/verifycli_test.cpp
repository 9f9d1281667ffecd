/*
 * Checks what `verify` reports when files on disk drift from a written list, with and without a
 * facts file that fits. The first test keeps one folder and list and adds damage, then a move, so
 * each run's counts include the changes made before it. The second takes away the facts' use,
 * first by writing without CRC, then by editing the list, and expects a stated reason and a weaker
 * comparison. Both read the summary on standard error and the rows on standard output.
 */
#include "clirun.h"
#include "testfiles.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace zorvik;
using namespace zorvik::test;

namespace {

/// Gives `path` other bytes of the same length and puts its modification
/// time back to the nanosecond: what bit rot, or tampering that covers its
/// tracks, leaves.
void rot(const QString &path)
{
    // The word struct is needed, since the function stat hides the type of the same name.
    struct stat before {};
    // A failed ASSERT returns from this helper only, not from the calling test, and it compiles
    // only because the helper returns void.
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    ASSERT_FALSE(bytes.isEmpty());
    // One flipped bit: "alpha" becomes "Alpha", still five bytes.
    bytes[0] = char(bytes[0] ^ 0x20);
    // readAll left the position at the end; without going back the write would append and the
    // length would grow.
    file.seek(0);
    file.write(bytes);
    // Closing flushes the buffered bytes. Done after the time is restored, that write would set a
    // new modification time.
    file.close();
    // The first entry is the access time, left as it is by UTIME_OMIT; the second is the saved
    // modification time.
    const timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

} // namespace

TEST(CommandLine, VerifyWithTheWriteOutsFactsTellsDamagedAndMovedFilesAndExitsByThem)
{
    TempFolder temp;
    temp.write(QStringLiteral("disc/a.txt"), "alpha");
    temp.write(QStringLiteral("disc/b.txt"), "bravo");
    temp.write(QStringLiteral("disc/sub/c.txt"), "charlie");
    const QString top = temp.file(QStringLiteral("disc"));
    const QString list = temp.file(QStringLiteral("cd.csv"));
    ASSERT_EQ(cli({"write", "--crc", "--recursive", top, "-o", list}).status, 0);
    ASSERT_TRUE(QFile::exists(list + QStringLiteral(".facts")));

    const CliRun clean = cli({"verify", list});
    EXPECT_EQ(clean.status, 0) << clean.err.toStdString();
    EXPECT_EQ(clean.err, "3 unchanged, 0 changed, 0 missing, 0 new, 0 unreadable\n");
    EXPECT_TRUE(clean.out.startsWith("unchanged\t")) << clean.out.toStdString();

    rot(temp.file(QStringLiteral("disc/a.txt")));
    // Size and time still agree with the list, so only the content can give the damage away, and
    // it does so without `--content`.
    const CliRun rotted = cli({"verify", list});
    EXPECT_EQ(rotted.status, 5) << rotted.err.toStdString();
    EXPECT_TRUE(rotted.out.startsWith("damaged\tHDD\ta.txt\t5B\t")) << rotted.out.toStdString();
    EXPECT_EQ(rotted.err, "2 unchanged, 0 changed, 0 missing, 0 new, 0 unreadable, 1 damaged\n");

    // Name and folder both change, so neither can link the file to its old record.
    ASSERT_TRUE(QFile::rename(temp.file(QStringLiteral("disc/b.txt")), temp.file(QStringLiteral("disc/sub/b2.txt"))));
    const CliRun moved = cli({"verify", list});
    EXPECT_EQ(moved.status, 5) << "damage is said before any other difference";
    // One row tells both ends of the move, old→new, first for the name and then for the folder.
    EXPECT_TRUE(moved.out.contains("moved\tHDD\tb.txt→b2.txt\t5B\t" + top.toUtf8() + "→" + top.toUtf8() + "/sub\t"))
        << moved.out.toStdString();
    EXPECT_FALSE(moved.out.contains("\nnew\t")) << moved.out.toStdString();
    // The three records are c.txt unchanged, a.txt damaged and b.txt moved; the move counts
    // neither as missing nor as new.
    EXPECT_EQ(moved.err, "1 unchanged, 0 changed, 0 missing, 0 new, 0 unreadable, 1 damaged, 1 moved\n");
}

TEST(CommandLine, VerifyWithoutUsableFactsSaysWhyAndMatchesByTextsOnly)
{
    TempFolder temp;
    temp.write(QStringLiteral("disc/a.txt"), "alpha");
    const QString top = temp.file(QStringLiteral("disc"));
    const QString list = temp.file(QStringLiteral("cd.csv"));
    ASSERT_EQ(cli({"write", top, "-o", list}).status, 0);

    // Written without CRC: no hashes to compare the content with.
    const CliRun content = cli({"verify", "--content", list});
    // Missing hashes are reported but are no failure: the status follows the comparison that could
    // still be made.
    EXPECT_EQ(content.status, 0);
    EXPECT_TRUE(content.err.contains("--content: the list has no matching facts file with hashes")) << content.err.toStdString();
    EXPECT_TRUE(content.out.startsWith("unchanged\t")) << "the exact size and time still decide";

    // The list edited after its facts file was written.
    QFile edited(list);
    ASSERT_TRUE(edited.open(QIODevice::ReadWrite));
    QByteArray text = edited.readAll();
    // Both words have three letters, so writing from the start covers the old text exactly and
    // leaves no remains at the end.
    text.replace("HDD", "DVD");
    edited.seek(0);
    edited.write(text);
    edited.close();
    const CliRun ignored = cli({"verify", list});
    EXPECT_EQ(ignored.status, 0) << ignored.err.toStdString();
    EXPECT_TRUE(ignored.err.startsWith("zorvik-cli verify: ")) << ignored.err.toStdString();
    // The row shows the edited text DVD, and its grade is texts-match, not unchanged, because the
    // facts with exact size and time are no longer used.
    EXPECT_TRUE(ignored.out.startsWith("texts-match\tDVD\ta.txt\t")) << ignored.out.toStdString();
    EXPECT_TRUE(ignored.err.endsWith("0 unchanged, 0 changed, 0 missing, 0 new, 0 unreadable, 1 texts-match\n"))
        << ignored.err.toStdString();
}
