/*
 * Checks how `compare` and `rename-pairs` grade pairs of files from two lists: by hash when both
 * facts files fit, by CRC-16 and rounded size when they don't, and by reading the files when
 * `--confirm` is given. The grade is the last column of each output line, which lastColumns picks
 * out. One test uses thousands of random files to get chance agreements, the other follows a true
 * copy until it is renamed. The steps build on each other: facts files are removed, folders moved
 * and files renamed on the way, so their order matters.
 */
#include "clirun.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <random>

using namespace zorvik;
using namespace zorvik::test;

namespace {

/// `count` files of random bytes, 2,049 to 3,071 each, in `folder`: their
/// CRC-16 and rounded sizes agree by chance now and then, their contents never.
void writeRandomFiles(const TempFolder &dir, const QString &folder, int count, std::mt19937 &random)
{
    // Both bounds lie strictly between 2 × 1,024 and 3 × 1,024, so the sizes differ in bytes but
    // share one text when rounded up to whole kilobytes. That leaves the CRC-16 alone to keep the
    // files apart.
    std::uniform_int_distribution<int> size(2049, 3071);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < count; ++i) {
        QByteArray bytes(size(random), Qt::Uninitialized);
        for (char &c : bytes)
            c = char(byte(random));
        // Padded to four digits: 7 gives f0007.bin. Both folders get the same names, so a pair's
        // names usually differ while the set of names does not.
        dir.write(folder + QStringLiteral("/f%1.bin").arg(i, 4, 10, QLatin1Char('0')), bytes);
    }
}

/// The last column of every line.
QStringList lastColumns(const QByteArray &out)
{
    QStringList words;
    // Splitting leaves an empty piece after the final newline, which is skipped. A line without a
    // tab would be taken whole, as lastIndexOf then gives -1 and mid starts at 0.
    for (const QByteArray &line : out.split('\n'))
        if (!line.isEmpty())
            words << QString::fromUtf8(line.mid(line.lastIndexOf('\t') + 1));
    return words;
}

} // namespace

TEST(ComparePairs, RandomFilesWhoseCrcAgreesByChancePairOnlyWithoutFactsAndConfirmingFindsThemDifferent)
{
    TempFolder dir;
    // A fixed seed makes runs repeatable. The generator is passed by reference, so folder b
    // continues the sequence and does not repeat the contents of a.
    std::mt19937 random(18);
    writeRandomFiles(dir, QStringLiteral("a"), 2000, random);
    writeRandomFiles(dir, QStringLiteral("b"), 2000, random);
    // The lists lie beside the folders a and b, not in them, so they don't become records
    // themselves.
    const QString a = dir.file(QStringLiteral("a.CSV")), b = dir.file(QStringLiteral("b.CSV"));
    ASSERT_EQ(cli({"write", "--crc", dir.file("a"), "-o", a}).status, 0);
    ASSERT_EQ(cli({"write", "--crc", dir.file("b"), "-o", b}).status, 0);
    ASSERT_TRUE(QFile::exists(a + QStringLiteral(".facts")));

    // Chance agreements of CRC and size exist here too, but the hashes from the facts files rule
    // them out.
    const CliRun withFacts = cli({"compare", a, b});
    EXPECT_EQ(withFacts.status, 0) << withFacts.err.toStdString();
    EXPECT_TRUE(withFacts.out.isEmpty()) << "no two of the files are the same";
    EXPECT_EQ(withFacts.err, QStringLiteral("0 pairs: 0 same-by-hash, 0 same-on-disk, 0 unconfirmed, 0 different-on-disk\n"));

    // The same lists without their facts: the CRC-16 and the rounded size alone pair dozens.
    ASSERT_TRUE(QFile::remove(a + QStringLiteral(".facts")));
    ASSERT_TRUE(QFile::remove(b + QStringLiteral(".facts")));
    const CliRun texts = cli({"compare", a, b});
    EXPECT_EQ(texts.status, 0);
    const QStringList unconfirmed = lastColumns(texts.out);
    // 2,000 × 2,000 pairs over 65,536 CRC values give about 61. The exact number depends on the
    // standard library's distributions, so only a low bound is asked; it also keeps the checks
    // below from passing on an empty list.
    ASSERT_GT(unconfirmed.size(), 20) << "about 61 expected by chance";
    EXPECT_EQ(unconfirmed, QStringList(unconfirmed.size(), QStringLiteral("unconfirmed")));
    // QString::arg replaces every %1, so the total and the unconfirmed count must be the same
    // number.
    EXPECT_TRUE(texts.err.contains(QStringLiteral("%1 pairs: 0 same-by-hash, 0 same-on-disk, %1 unconfirmed").arg(unconfirmed.size())))
        << texts.err.toStdString();

    const CliRun confirmed = cli({"compare", "--confirm", a, b});
    EXPECT_EQ(confirmed.status, 0) << confirmed.err.toStdString();
    // Confirming changes the grade but drops no line, hence the same count as before.
    EXPECT_EQ(lastColumns(confirmed.out), QStringList(unconfirmed.size(), QStringLiteral("different-on-disk")));

    // None of them is renamed, also when the unconfirmed ones are asked for.
    const QStringList before = QDir(dir.file("a")).entryList(QDir::Files, QDir::Name);
    // `--yes` alone does not take unconfirmed pairs: they are printed, nothing is renamed and the
    // status is 3.
    const CliRun blind = cli({"rename-pairs", "--yes", a, b});
    EXPECT_EQ(blind.status, 3);
    EXPECT_EQ(lastColumns(blind.out), QStringList(unconfirmed.size(), QStringLiteral("unconfirmed")));
    const CliRun taken = cli({"rename-pairs", "--confirm", "--unconfirmed", "--yes", a, b});
    EXPECT_EQ(taken.status, 3);
    // `--unconfirmed` does not override `--confirm`: a pair read and found different stays
    // blocked.
    EXPECT_TRUE(taken.out.contains("\tcontent-differs\tdifferent-on-disk\n")) << taken.out.toStdString();
    EXPECT_FALSE(taken.out.contains("\tready\t"));
    EXPECT_EQ(QDir(dir.file("a")).entryList(QDir::Files, QDir::Name), before);
}

TEST(ComparePairs, ATrueCopyIsSameByHashAndRenamedAndAFactsFileOfAnotherListIsSaidAndLeftUnused)
{
    TempFolder dir;
    QByteArray content(5000, Qt::Uninitialized);
    std::mt19937 random(7);
    // The conversion keeps the low eight bits of each number.
    for (char &c : content)
        c = char(random());
    dir.write(QStringLiteral("a/tax-2019.pdf"), content);
    dir.write(QStringLiteral("b/holiday.pdf"), content);
    // A shorter content gives list c facts of its own, which can't fit list b when copied there
    // below.
    dir.write(QStringLiteral("c/other.pdf"), content.left(4000));
    const QString a = dir.file(QStringLiteral("a.CSV")), b = dir.file(QStringLiteral("b.CSV")),
                  c = dir.file(QStringLiteral("c.CSV"));
    for (const auto &[folder, list] : {std::pair{"a", a}, std::pair{"b", b}, std::pair{"c", c}})
        ASSERT_EQ(cli({"write", "--crc", dir.file(folder), "-o", list}).status, 0);

    const CliRun compared = cli({"compare", a, b});
    EXPECT_EQ(lastColumns(compared.out), QStringList{"same-by-hash"}) << compared.out.toStdString();
    EXPECT_TRUE(compared.err.contains("1 pairs: 1 same-by-hash")) << compared.err.toStdString();

    // A facts file that belongs to another list: said, left unused, the pair made by the texts.
    ASSERT_TRUE(QFile::remove(b + QStringLiteral(".facts")));
    // QFile::copy does not overwrite, so b's own facts file had to be removed first.
    ASSERT_TRUE(QFile::copy(c + QStringLiteral(".facts"), b + QStringLiteral(".facts")));
    const CliRun foreign = cli({"compare", a, b});
    EXPECT_EQ(foreign.status, 0);
    EXPECT_EQ(lastColumns(foreign.out), QStringList{"unconfirmed"});
    // The viewer's words, whole, after the command.
    EXPECT_TRUE(foreign.err.startsWith("zorvik-cli compare: b.CSV.facts ")) << foreign.err.toStdString();
    EXPECT_TRUE(foreign.err.contains("使わずに続けます。\nリストの CRC とサイズの表示だけで組を作ります。\n"))
        << foreign.err.toStdString();
    const CliRun held = cli({"rename-pairs", "--yes", a, b});
    EXPECT_EQ(held.status, 3) << "an unconfirmed row is not renamed unasked";
    EXPECT_TRUE(QFile::exists(dir.file("a/tax-2019.pdf")));

    // Confirmed on disk, it is ready; the compared files may lie elsewhere now.
    ASSERT_TRUE(QDir().rename(dir.file("b"), dir.file("moved")));
    // List b still names the old folder, so its file can't be read and the pair keeps its grade.
    const CliRun away = cli({"compare", "--confirm", a, b});
    EXPECT_EQ(lastColumns(away.out), QStringList{"unconfirmed"});
    EXPECT_TRUE(away.err.contains("row 1: unreachable, stays unconfirmed")) << away.err.toStdString();
    // Options that don't go together are bad usage, status 2; a root that does not exist is a
    // failure, status 3.
    EXPECT_EQ(cli({"compare", "--other-root", dir.file("moved"), a, b}).status, 2) << "a root goes with --confirm";
    EXPECT_EQ(cli({"compare", "--confirm", "--only-base", a, b}).status, 2);
    EXPECT_EQ(cli({"compare", "--confirm", "--base-root", dir.file("nothing"), a, b}).status, 3) << "no such folder";
    // With the other root given, the copy is found under its new folder and read, and
    // a/tax-2019.pdf takes the name holiday.pdf.
    const CliRun reRooted = cli({"rename-pairs", "--confirm", "--other-root", dir.file("moved"), "--yes", a, b});
    EXPECT_EQ(reRooted.status, 0) << reRooted.err.toStdString();
    EXPECT_EQ(lastColumns(reRooted.out), QStringList{"same-on-disk"});
    EXPECT_TRUE(QFile::exists(dir.file("a/holiday.pdf")));

    // With --unconfirmed an unconfirmed pair is renamed as asked.
    dir.write(QStringLiteral("d/x.pdf"), content);
    const QString d = dir.file(QStringLiteral("d.CSV"));
    ASSERT_EQ(cli({"write", "--crc", dir.file("d"), "-o", d}).status, 0);
    ASSERT_TRUE(QFile::remove(d + QStringLiteral(".facts")));
    // Here d is the base and a supplies the name. List a was written before the rename above, so
    // it still says tax-2019.pdf, and that is the name x.pdf gets.
    const CliRun asked = cli({"rename-pairs", "--unconfirmed", "--yes", d, a});
    EXPECT_EQ(asked.status, 0) << asked.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(asked.out), dir.file("d/x.pdf") + "\t" + dir.file("d/tax-2019.pdf") + "\tready\tunconfirmed\n");
    EXPECT_TRUE(QFile::exists(dir.file("d/tax-2019.pdf")));
}
