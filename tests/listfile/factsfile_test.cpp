/*
 * Tests the facts file kept beside a list, from its text form up to the file on disk. factsText()
 * and parseFacts() are checked against each other, against one spelled-out text and against many
 * damaged texts. The FactsBeside fixture then writes, loads and removes facts next to a real list.
 * Facts are tied to their list by its length and hash and by the record count the caller passes,
 * so a test must identify the list in its present state before writing facts that are to match.
 * Tests about permissions, links and FIFOs use POSIX calls to set up the folder.
 */
#include "listfile/factsfile.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace zorvik {
namespace {

// A table whose values strain the text form: texts with spaces, a percent sign, an equals sign, a
// line end, a tab and characters outside ASCII, numbers at both ends of 64 bits, and records with
// and without a hash.
FactsTable awkwardTable()
{
    FactsTable table;
    table.options.folder = QStringLiteral("D:\\写真 100%\n\t=x");
    table.options.fileFolder = QStringLiteral("/media/disc/ a b /写真 😀");
    table.options.pattern = QStringLiteral("*.jpg");
    table.options.recursive = true;
    table.options.crc = true;
    table.options.zipTest = false;
    // A null QString equals an empty one in Qt, so the comparison holds whether the parser gives
    // back null or empty.
    table.options.driveText = QString();
    table.options.keepExtensions = false;
    table.list = ListIdentity{123456789, 0xfedcba9876543210ULL};
    table.records = {
        {0, 0, std::nullopt},
        {INT64_MAX, INT64_MIN, ContentHash{0x0123456789abcdefULL, 0xfedcba9876543210ULL}},
        {3095, 1700000000123456789LL, ContentHash{0, 1}},
        {7, -1, std::nullopt},
    };
    return table;
}

void expectSameTable(const FactsTable &got, const FactsTable &want)
{
    EXPECT_EQ(got.options, want.options);
    EXPECT_EQ(got.list, want.list);
    EXPECT_EQ(got.records, want.records);
}

TEST(FactsFile, TextRoundTripsEveryFolderLabelAndValue)
{
    const FactsTable table = awkwardTable();
    const QByteArray text = factsText(table);
    // One header line and one line per record, nothing of the texts' own line ends left raw.
    EXPECT_EQ(text.count('\n'), 1 + qsizetype(table.records.size()));
    Result<FactsTable> parsed = parseFacts(std::string_view(text.constData(), std::size_t(text.size())), 100);
    ASSERT_TRUE(parsed.ok()) << parsed.failure().reason.toStdString();
    expectSameTable(*parsed, table);
}

TEST(FactsFile, TextIsTheDocumentedFormat)
{
    // The pattern, recursive, zip-test and keep-extensions options are left at their defaults, so
    // the expected text also fixes what those are.
    FactsTable table;
    table.options.folder = QStringLiteral("C:\\a b");
    table.options.fileFolder = QStringLiteral("/d/%");
    table.options.crc = true;
    table.options.driveText = QStringLiteral("HDD");
    table.list = ListIdentity{42, 0xabcULL};
    // Each half of a hash fills 16 digits with leading zeros, so {1, 2} becomes 32 digits, and a
    // record without a hash ends after its second number.
    table.records = {{5, 1000000001, ContentHash{0x1ULL, 0x2ULL}}, {0, -5, std::nullopt}};
    EXPECT_EQ(factsText(table).toStdString(),
              "zorvik-facts 1 records=2 list-size=42 list-hash=0000000000000abc folder=C:\\a%20b "
              "file-folder=/d/%25 pattern=*.* recursive=0 crc=1 zip-test=0 drive=HDD keep-extensions=1\n"
              "5 1000000001 00000000000000010000000000000002\n"
              "0 -5\n");
}

// Takes the count as text, not as a number, so that cases can give it forms such as 01 or +1. The
// rest of the header is valid as it stands, which leaves the count and the lines added after it as
// the only things to refuse.
std::string headerWith(std::string_view records)
{
    return "zorvik-facts 1 records=" + std::string(records) +
           " list-size=1 list-hash=0000000000000001 folder=a file-folder=b pattern=*.* recursive=0 crc=0 "
           "zip-test=0 drive= keep-extensions=1\n";
}

std::string repeated(std::string_view line, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += line;
    return out;
}

TEST(FactsFile, HostileTextIsRefusedNeverTrusted)
{
    // The undamaged text has to pass first; otherwise a fault in the shared header would make the
    // refusals below succeed for the wrong reason.
    const std::string good = headerWith("1") + "1 2\n";
    ASSERT_TRUE(parseFacts(good, 10).ok());
    struct Case {
        const char *name;
        std::string text;
    };
    const std::string hash31(31, 'a');
    // The cuts follow the header's layout: the format name takes 12 characters and the name with
    // its version 14, so inserting at 14 doubles the space before records. Inserting at size() - 1
    // lands just before the line end.
    const Case cases[] = {
        {"empty", ""},
        {"no line end", headerWith("0").substr(0, headerWith("0").size() - 1)},
        {"another format", "other-facts" + headerWith("0").substr(12)},
        {"another version", "zorvik-facts 2" + headerWith("0").substr(14)},
        {"CR LF lines", headerWith("1").insert(headerWith("1").size() - 1, "\r") + "1 2\r\n"},
        {"a key missing", "zorvik-facts 1 records=0 list-size=1\n"},
        {"keys reordered",
         "zorvik-facts 1 list-size=1 records=0 list-hash=0000000000000001 folder=a file-folder=b pattern=*.* "
         "recursive=0 crc=0 zip-test=0 drive= keep-extensions=1\n"},
        {"a field too many", headerWith("0").insert(headerWith("0").size() - 1, " extra=1")},
        {"two spaces", headerWith("0").insert(14, " ")},
        {"a bad escape", headerWith("0").replace(headerWith("0").find("folder=a"), 8, "folder=%G1")},
        {"a cut escape", headerWith("0").replace(headerWith("0").find("folder=a"), 8, "folder=%4")},
        {"an escape giving no UTF-8", headerWith("0").replace(headerWith("0").find("folder=a"), 8, "folder=%FF")},
        {"a flag of 2", headerWith("0").replace(headerWith("0").find("crc=0"), 5, "crc=2")},
        {"a short list hash", headerWith("0").replace(headerWith("0").find("0000000000000001"), 16, "1")},
        {"fewer records than announced", headerWith("2") + "1 2\n"},
        {"more records than announced", headerWith("1") + "1 2\n3 4\n"},
        {"a record count with a leading zero", headerWith("01") + "1 2\n"},
        {"a signed count", headerWith("+1") + "1 2\n"},
        {"a negative size", headerWith("1") + "-1 2\n"},
        {"minus zero", headerWith("1") + "1 -0\n"},
        {"a size past 64 bits", headerWith("1") + "9223372036854775808 2\n"},
        {"one field", headerWith("1") + "1\n"},
        {"four fields", headerWith("1") + "1 2 " + std::string(32, 'a') + " x\n"},
        {"a trailing space", headerWith("1") + "1 2 \n"},
        {"a hash of 31 digits", headerWith("1") + "1 2 " + hash31 + "\n"},
        {"a hash not hexadecimal", headerWith("1") + "1 2 " + std::string(31, 'a') + "g\n"},
        {"a last line without its end", headerWith("1") + "1 2"},
        {"a record line too long", headerWith("1") + "1 " + std::string(200, '1') + "\n"},
        {"a header too long", "zorvik-facts 1 records=0 folder=" + std::string(70000, 'a') + "\n"},
        {"more records than the list can have", headerWith("11") + repeated("1 2\n", 11)},
        {"a count no memory holds", headerWith("18446744073709551615") + "1 2\n"},
        {"a count too large for the text", headerWith("9") + "1 2\n"},
    };
    for (const Case &c : cases) {
        // With a limit of 10, the case of 11 records fails on the limit alone, since its count and
        // its lines agree.
        Result<FactsTable> parsed = parseFacts(c.text, 10);
        EXPECT_FALSE(parsed.ok()) << c.name;
        if (!parsed.ok()) {
            EXPECT_FALSE(parsed.failure().reason.isEmpty()) << c.name;
        }
    }
}

/// A facts file large enough to be read in pieces at once reads as one read
/// line by line would: the same records in order, and a fault deep inside
/// (a bad line, one line too many) told as exactly.
TEST(FactsFile, ALargeFileReadInPiecesIsTheSameAsReadLineByLine)
{
    FactsTable table = awkwardTable();
    table.records.clear();
    // Every third record has no hash, so line lengths vary. The 19-digit second numbers give 5.7
    // million characters and the 200,000 hashes of 32 digits another 6.4 million, well past the
    // 8,388,608 asserted below.
    for (std::int64_t i = 0; i < 300000; ++i)
        table.records.push_back({i * 977, 1700000000000000000LL + i,
                                 i % 3 == 0 ? std::nullopt
                                            : std::optional(ContentHash{std::uint64_t(i) * 0x9e3779b97f4a7c15ULL,
                                                                        std::uint64_t(i)})});
    const QByteArray text = factsText(table);
    ASSERT_GT(text.size(), 8 << 20) << "big enough for the pieces";
    const std::string_view view(text.constData(), std::size_t(text.size()));
    Result<FactsTable> parsed = parseFacts(view, table.records.size());
    ASSERT_TRUE(parsed.ok()) << parsed.failure().reason.toStdString();
    expectSameTable(*parsed, table);

    // Line 200,002 of the file (record 200,000) spoilt: its size no number.
    std::string spoilt(view);
    // Skipping 200,001 line ends, the header's and those of 200,000 records, puts at on the first
    // digit of the next line.
    std::size_t at = 0;
    for (int line = 0; line < 200001; ++line)
        at = spoilt.find('\n', at) + 1;
    spoilt[at] = 'x';
    Result<FactsTable> bad = parseFacts(spoilt, table.records.size());
    ASSERT_FALSE(bad.ok());
    EXPECT_TRUE(bad.failure().reason.endsWith(QStringLiteral("(line 200002)"))) << bad.failure().reason.toStdString();

    // One record line more than the header says.
    std::string longer(view);
    longer += "5 6\n";
    // The limit is raised by one as well, so that the refusal comes from the header's count and
    // not from the limit.
    Result<FactsTable> more = parseFacts(longer, table.records.size() + 1);
    ASSERT_FALSE(more.ok());
    EXPECT_TRUE(more.failure().reason.contains(QStringLiteral("more records"))) << more.failure().reason.toStdString();
}

TEST(FactsFile, ListIdentityIsItsLengthAndHashAcrossBlocks)
{
    test::TempFolder folder;
    QByteArray bytes;
    // The text ends somewhat past 3 MiB, and its numbers keep changing, so a block read twice,
    // skipped or swapped should change the hash.
    for (int i = 0; bytes.size() < (3 << 20) + 17; ++i)
        bytes += QByteArray::number(qint64(i) * 7919) + ',';
    const QString list = folder.write(QStringLiteral("big.csv"), bytes);
    Result<ListIdentity> identity = identifyList(list);
    ASSERT_TRUE(identity.ok());
    EXPECT_EQ(identity->size, std::uint64_t(bytes.size()));
    EXPECT_EQ(identity->hash64, bytesHash64(bytes.constData(), std::size_t(bytes.size())));
    EXPECT_FALSE(identifyList(folder.file(QStringLiteral("missing.csv"))).ok());
    EXPECT_FALSE(identifyList(folder.path()).ok());
}

// Gives each test its own folder with a list of two records in it. folder is declared before list
// because members are initialised in that order and list's initialiser writes into folder.
class FactsBeside : public ::testing::Test {
protected:
    test::TempFolder folder;
    QString list = folder.write(QStringLiteral("disc.CSV"), "\"HDD\",\"a.txt\",\"1B\",\"D:\\\",\"2003/02/05\",\"\"\r\n"
                                                             "\"HDD\",\"b.txt\",\"2B\",\"D:\\\",\"2003/02/05\",\"\"\r\n");

    // Builds facts that match the list as it is on disk at the time of the call. The awkward
    // table's four records are cut to the first two by default, and a larger count is filled up
    // with {1, 2}, so 5000 adds 4996 of them. The list must exist, as the result of identifyList()
    // is dereferenced.
    FactsTable tableForList(std::size_t records = 2)
    {
        FactsTable table = awkwardTable();
        table.records.resize(records, RecordFacts{1, 2, std::nullopt});
        table.list = *identifyList(list);
        return table;
    }
};

TEST_F(FactsBeside, WrittenFactsLoadAsMatching)
{
    EXPECT_EQ(factsPathFor(list), list + QStringLiteral(".facts"));
    const FactsTable table = tableForList();
    ASSERT_TRUE(writeFactsBeside(list, table).ok());
    const LoadedFacts loaded = loadFactsBeside(list, 2);
    ASSERT_EQ(loaded.state, FactsState::Matching) << loaded.message.toStdString();
    ASSERT_TRUE(loaded.matching());
    expectSameTable(*loaded.table, table);
    ASSERT_NE(loaded.record(1), nullptr);
    EXPECT_EQ(*loaded.record(1), table.records[1]);
    EXPECT_EQ(loaded.record(2), nullptr);
    // Nothing but the list and its facts is left in the folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(FactsBeside, FactsThatDoNotBelongAreIgnoredWithAMessage)
{
    // Having no facts is normal, so it comes without a message, unlike facts that are there and
    // ignored.
    EXPECT_EQ(loadFactsBeside(list, 2).state, FactsState::Absent);
    EXPECT_TRUE(loadFactsBeside(list, 2).message.isEmpty());

    ASSERT_TRUE(writeFactsBeside(list, tableForList()).ok());
    // The file itself is intact; only the count of 3 asked for disagrees with its two records, and
    // then no record may be handed out.
    const LoadedFacts otherCount = loadFactsBeside(list, 3);
    EXPECT_EQ(otherCount.state, FactsState::Ignored);
    EXPECT_FALSE(otherCount.matching());
    EXPECT_EQ(otherCount.record(0), nullptr);
    EXPECT_TRUE(otherCount.message.contains(QStringLiteral("disc.CSV.facts"))) << otherCount.message.toStdString();

    // The list edited after its facts were written: one byte more, or the same length changed.
    QByteArray listBytes = test::readAll(list);
    // Swapping a for c keeps the list's length, so only the hash can tell that the list has
    // changed.
    listBytes[listBytes.indexOf("a.txt")] = 'c';
    folder.write(QStringLiteral("disc.CSV"), listBytes);
    const LoadedFacts edited = loadFactsBeside(list, 2);
    EXPECT_EQ(edited.state, FactsState::Ignored);
    EXPECT_FALSE(edited.message.isEmpty());
    EXPECT_NE(edited.message, otherCount.message);

    folder.write(QStringLiteral("disc.CSV.facts"), QByteArray(5000, '\x01'));
    const LoadedFacts garbage = loadFactsBeside(list, 2);
    EXPECT_EQ(garbage.state, FactsState::Ignored);
    EXPECT_FALSE(garbage.message.isEmpty());

    // Larger than facts of two records can be: refused before it is read whole.
    folder.write(QStringLiteral("disc.CSV.facts"), factsText(tableForList(5000)));
    EXPECT_EQ(loadFactsBeside(list, 2).state, FactsState::Ignored);
}

TEST_F(FactsBeside, AFifoUnderTheNameDoesNotHangTheLoad)
{
    const QByteArray fifo = QFile::encodeName(factsPathFor(list));
    // Opening a FIFO for plain reading waits for a writer, and none ever comes here, so the load
    // has to recognise it without waiting.
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    EXPECT_EQ(loadFactsBeside(list, 2).state, FactsState::Ignored);
    // The write replaces it with a file.
    ASSERT_TRUE(writeFactsBeside(list, tableForList()).ok());
    EXPECT_EQ(loadFactsBeside(list, 2).state, FactsState::Matching);
}

TEST_F(FactsBeside, APlantedLinkIsReplacedNotWrittenThrough)
{
    const QString victim = folder.write(QStringLiteral("victim.txt"), "keep me");
    const QByteArray facts = QFile::encodeName(factsPathFor(list));
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), facts.constData()), 0);
    ASSERT_TRUE(writeFactsBeside(list, tableForList()).ok());
    EXPECT_EQ(test::readAll(victim), QByteArray("keep me"));
    EXPECT_FALSE(QFileInfo(factsPathFor(list)).isSymLink());
    EXPECT_EQ(loadFactsBeside(list, 2).state, FactsState::Matching);
}

TEST_F(FactsBeside, AFailedWriteLeavesTheEarlierFactsWhole)
{
    ASSERT_TRUE(writeFactsBeside(list, tableForList()).ok());
    const QByteArray before = test::readAll(factsPathFor(list));
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into a folder without write permission";
    // Without write permission on the folder no file can be created or renamed in it. Root is not
    // held by that, hence the skip above.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0500), 0);
    FactsTable other = tableForList();
    other.options.folder = QStringLiteral("elsewhere");
    EXPECT_FALSE(writeFactsBeside(list, other).ok());
    // Permission is restored so that the folder can be emptied when the test ends.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0700), 0);
    EXPECT_EQ(test::readAll(factsPathFor(list)), before);
}

TEST_F(FactsBeside, RemovingTakesOnlyTheFactsAndMissingIsNoFailure)
{
    EXPECT_TRUE(removeFactsBeside(list).ok());
    ASSERT_TRUE(writeFactsBeside(list, tableForList()).ok());
    EXPECT_TRUE(removeFactsBeside(list).ok());
    EXPECT_FALSE(QFileInfo::exists(factsPathFor(list)));
    EXPECT_TRUE(QFileInfo::exists(list));
    // A folder under the facts' name is neither deleted nor replaced: both calls have to report
    // failure.
    QDir(folder.path()).mkdir(QStringLiteral("disc.CSV.facts"));
    EXPECT_FALSE(removeFactsBeside(list).ok());
    EXPECT_FALSE(writeFactsBeside(list, tableForList()).ok());
}

} // namespace
} // namespace zorvik
