/*
 * Tests the list writer by the bytes it leaves on disk and by reading them back. A writer goes
 * through open, write calls and close; for a regular file the new text collects in an unfinished
 * file beside the list and takes the list's name only when close succeeds, so tests look at the
 * folder during and after a write. Text is CP932 until a value has no code there, and then the
 * whole file turns into UTF-8 with a byte order mark. Other tests cover refused records, bulk
 * writing from a store, and failures such as a full disk or a killed process.
 */
#include "listfile/listfilereader.h"
#include "listfile/listfilewriter.h"
#include "listfile/recordstore.h"
#include "filesizelimit.h"
#include "readlistrecords.h"
#include "testfiles.h"
#include "platform/textcodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <optional>
#include <vector>

#include <csignal>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zorvik {
namespace {

using Fields = std::vector<std::optional<QString>>;

// Writes the records and returns the file's raw bytes. The name is the same on each call, so a
// call replaces the previous output, and callers can read out.csv again afterwards.
QByteArray writeAndRead(const test::TempFolder &folder, const std::vector<Fields> &records)
{
    const QString path = folder.file(QStringLiteral("out.csv"));
    ListFileWriter writer;
    EXPECT_TRUE(writer.open(path).ok());
    for (const Fields &record : records)
        EXPECT_TRUE(writer.WriteRecord(record).ok());
    EXPECT_TRUE(writer.close().ok());
    return test::readAll(path);
}

TEST(ListFileWriter, WritesTheExactBytes)
{
    struct Case {
        const char *name;
        std::vector<Fields> records;
        QByteArray expected;
    };
    // An absent field and an empty one differ in the file: absent leaves nothing between the
    // commas, empty leaves two quotes.
    const std::nullopt_t absent = std::nullopt;
    // In the CP932 case 表 becomes 95 5C and the backslash after it 5C, so a second byte that looks
    // like a backslash stands next to a real one.
    const Case cases[] = {
        {"a current record",
         {{"HDD", "report.doc", "12KB", "C:\\Documents", "2003/02/05", "1A2B"}},
         "\"HDD\",\"report.doc\",\"12KB\",\"C:\\Documents\",\"2003/02/05\",\"1A2B\"\r\n"},
        {"empty texts are two quotes", {{"", "a,b.txt", "0B", "/x,y", "2003/02/05", ""}},
         "\"\",\"a,b.txt\",\"0B\",\"/x,y\",\"2003/02/05\",\"\"\r\n"},
        {"1.09: four texts and an absent field", {{"a", "b", "c", "d", absent}}, "\"a\",\"b\",\"c\",\"d\",\r\n"},
        {"1.11: five texts and an absent field", {{"a", "b", "c", "d", "e", absent}},
         "\"a\",\"b\",\"c\",\"d\",\"e\",\r\n"},
        {"absent fields anywhere", {{absent, "b", absent}}, ",\"b\",\r\n"},
        {"CP932 bytes",
         {{QString::fromUtf16(u"\u6F22\u5B57\uFF71\u2460\u2170\u8868\\")}},
         "\"" + QByteArray::fromHex("8abf8e9ab18740fa40955c5c") + "\"\r\n"},
        {"two records", {{"a"}, {"b", "c"}}, "\"a\"\r\n\"b\",\"c\"\r\n"},
        {"nothing written", {}, ""},
    };
    test::TempFolder folder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides are compared as hex so that a failure shows CP932 bytes legibly.
        EXPECT_EQ(writeAndRead(folder, c.records).toHex().toStdString(), c.expected.toHex().toStdString());
    }
}

TEST(ListFileWriter, LogLinesAndListRecords)
{
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("list.log"));
    ListFileWriter writer;
    ASSERT_TRUE(writer.open(path).ok());
    EXPECT_TRUE(writer.isOpen());
    // A log line is a record of one quoted field, so the comma in the path does not split it.
    ASSERT_TRUE(writer.WriteLine(QStringLiteral("/cd/bad,1.zip")).ok());
    ASSERT_TRUE(writer.WriteRecord(ListRecord{"RAM", "x", "1B", "/", "2003/02/05", "0"}).ok());
    ASSERT_TRUE(writer.close().ok());
    EXPECT_FALSE(writer.isOpen());
    EXPECT_TRUE(writer.close().ok()); // a second close is harmless
    EXPECT_EQ(test::readAll(path), "\"/cd/bad,1.zip\"\r\n\"RAM\",\"x\",\"1B\",\"/\",\"2003/02/05\",\"0\"\r\n");
}

TEST(ListFileWriter, RecordsReadBackWhole)
{
    const std::vector<ListRecord> records{
        {"HDD", "a,b.txt", "12KB", "/home/u/x,y", "2003/02/05", ""},
        {"", QString::fromUtf16(u"\u8868\u793A ,\uFF71.doc"), "1.5MB", "/", "2010/12/31", "FFFF"},
        {QString::fromUtf16(u"\u30C7\u30A3\u30B9\u30AF 1"), " spaced name ", "0B", "/mnt/cd", "1999/01/01", "1"},
    };
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("list.csv"));
    {
        ListFileWriter writer;
        ASSERT_TRUE(writer.open(path).ok());
        for (const ListRecord &r : records)
            ASSERT_TRUE(writer.WriteRecord(r).ok());
        ASSERT_TRUE(writer.close().ok());
    }
    EXPECT_EQ(detectEncoding(test::readAll(path).toStdString()), TextEncoding::Cp932);
    EXPECT_EQ(test::readListRecords(path), records);
}

TEST(ListFileWriter, OlderLayoutsReadBackWithAnEmptyLastField)
{
    test::TempFolder folder;
    const std::nullopt_t absent = std::nullopt;
    // The last field is written as absent but reads back as empty text: a read gives strings,
    // which do not show the difference here.
    writeAndRead(folder, {{"a", "b,c", "d", "e", "f", absent}, {"g", "h", "i", "j", "k", absent}});
    const std::vector<ListRecord> expected{{"a", "b,c", "d", "e", "f", ""}, {"g", "h", "i", "j", "k", ""}};
    EXPECT_EQ(test::readListRecords(folder.file(QStringLiteral("out.csv"))), expected);

    writeAndRead(folder, {{"a", "b", "c", "d", absent}});
    ListFileReader reader;
    ASSERT_TRUE(reader.open(folder.file(QStringLiteral("out.csv"))).ok());
    // Five fields are read because the comma before the line end opens a fifth, empty one.
    const Result<QStringList> fields = reader.ReadRecord(5);
    ASSERT_TRUE(fields.ok());
    EXPECT_EQ(*fields, (QStringList{"a", "b", "c", "d", ""}));
    EXPECT_TRUE(reader.AtEnd());
}

TEST(ListFileWriter, NamesCp932CannotHoldMakeTheWholeFileUtf8)
{
    // None of these names fits CP932: they hold the yen sign U+00A5, an emoji, Hangul, and the
    // wave dash U+301C, in whose place CP932 has the fullwidth tilde U+FF5E.
    const char16_t *names[] = {u"\u00A5100.txt", u"smile \U0001F600.png", u"\uD55C\uAD6D\uC5B4.doc",
                               u"wave\u301C.txt"};
    const ListRecord before{"HDD", QString::fromUtf16(u"\u6F22\u5B57.txt"), "1KB", "/a", "2003/02/05", "1A"};
    const ListRecord after{"HDD", QString::fromUtf16(u"\uFF71\u2460.txt"), "2KB", "/b", "2003/02/06", ""};
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("list.csv"));
    for (const char16_t *name : names) {
        const ListRecord odd{"HDD", QString::fromUtf16(name), "3KB", "/c", "2003/02/07", "2B"};
        SCOPED_TRACE(odd.FileName.toStdString());
        ListFileWriter writer;
        ASSERT_TRUE(writer.open(path).ok());
        // The first record has already been taken as CP932 when the odd name arrives, so it has to
        // be converted, and the third must follow as UTF-8 although CP932 could hold it.
        ASSERT_TRUE(writer.WriteRecord(before).ok());
        ASSERT_TRUE(writer.WriteRecord(odd).ok());
        ASSERT_TRUE(writer.WriteRecord(after).ok());
        ASSERT_TRUE(writer.close().ok());

        QByteArray expected(utf8Bom.data(), 3);
        for (const ListRecord *r : {&before, &odd, &after}) {
            expected += "\"" + r->DriveLabel.toUtf8() + "\",\"" + r->FileName.toUtf8() + "\",\""
                + r->SizeText.toUtf8() + "\",\"" + r->Folder.toUtf8() + "\",\"" + r->DateText.toUtf8()
                + "\",\"" + r->CrcText.toUtf8() + "\"\r\n";
        }
        EXPECT_EQ(test::readAll(path), expected);
        EXPECT_EQ(test::readListRecords(path), (std::vector<ListRecord>{before, odd, after}));
    }
}

/// The store's records written at once and one by one as UTF-8 fields.
std::pair<QByteArray, QByteArray> storeWrittenBothWays(const test::TempFolder &folder, const RecordStore &store,
                                                      std::size_t first, std::size_t count, int fieldCount)
{
    const QString atOnce = folder.file(QStringLiteral("at-once.csv"));
    const QString oneByOne = folder.file(QStringLiteral("one-by-one.csv"));
    ListFileWriter writer;
    EXPECT_TRUE(writer.open(atOnce).ok());
    EXPECT_TRUE(writer.WriteRecords(store, first, count, fieldCount).ok());
    EXPECT_TRUE(writer.close().ok());
    EXPECT_TRUE(writer.open(oneByOne).ok());
    std::vector<std::optional<std::string_view>> fields(static_cast<std::size_t>(fieldCount));
    for (std::size_t r = first; r < first + count; ++r) {
        // Fields past the store's own become absent: with 6 in the store and 7 asked for, each
        // line ends in a bare comma.
        for (int f = 0; f < fieldCount; ++f)
            fields[std::size_t(f)] = f < store.fieldCount() ? std::optional(store.field(r, f)) : std::nullopt;
        EXPECT_TRUE(writer.WriteRecord(fields).ok());
    }
    EXPECT_TRUE(writer.close().ok());
    return {test::readAll(atOnce), test::readAll(oneByOne)};
}

// Many records are encoded on several threads: the bytes stay those of
// writing them one by one, also when a name CP932 cannot hold turns the file
// UTF-8 in some later slice, and fields past the store's are absent.
TEST(ListFileWriter, ManyRecordsAtOnceAreTheBytesOfWritingThemOneByOne)
{
    test::TempFolder folder;
    constexpr std::size_t many = 100'000;
    struct Case {
        const char *name;
        std::size_t misfitAt; ///< the record whose name CP932 cannot hold, or `many` for none
        std::size_t first, count;
        int fieldCount;
    };
    // Positions are counted in the store, not in the written range. FewRecords writes records 1 to
    // 10, which include its misfit at 3, while APartOfTheStore writes 1,000 to 60,999 and so
    // leaves out the misfit at 70,000.
    const Case cases[] = {
        {"AllCp932", many, 0, many, 6},
        {"AllCp932WithAnAbsentField", many, 0, many, 7},
        {"FewerFieldsThanTheStore", many, 0, many, 4},
        {"AMisfitInALaterSlice", 40'000, 0, many, 6},
        {"AMisfitInALaterRound", 90'000, 0, many, 6},
        {"AMisfitFirst", 0, 0, many, 6},
        {"APartOfTheStore", 70'000, 1'000, 60'000, 6},
        {"FewRecords", 3, 1, 10, 6},
    };
    for (const Case &c : cases) {
        std::vector<ListRecord> records;
        records.reserve(many);
        // The records vary between ASCII and double-byte names and between empty and filled last
        // fields, so that lines differ in length and a slice put in the wrong place changes the
        // bytes.
        for (std::size_t i = 0; i < many; ++i) {
            const QString n = QString::number(i);
            records.push_back({QStringLiteral("HDD"),
                               i == c.misfitAt ? QString::fromUtf16(u"\uD55C") + n
                                   : i % 5 == 0 ? QString::fromUtf16(u"\u5199\u771F_") + n + QStringLiteral(".jpg")
                                                : QStringLiteral("document_") + n + QStringLiteral(".pdf"),
                               n + QStringLiteral("KB"), QStringLiteral("C:\\data"), QStringLiteral("2003/02/05"),
                               i % 7 == 0 ? QString() : QStringLiteral("1A2B")});
        }
        const auto store = RecordStore::fromRecords(records);
        const auto [atOnce, oneByOne] = storeWrittenBothWays(folder, *store, c.first, c.count, c.fieldCount);
        EXPECT_FALSE(atOnce.isEmpty()) << c.name;
        EXPECT_TRUE(atOnce == oneByOne) << c.name;
        // The byte order mark appears exactly when the misfit lies in the written range; many as
        // misfitAt lies past it, since 100,000 is not below 0 + 100,000.
        EXPECT_EQ(atOnce.startsWith(QByteArray::fromStdString(std::string(utf8Bom))),
                  c.misfitAt >= c.first && c.misfitAt < c.first + c.count)
            << c.name;
    }
}

/// Every writer meets the one rule: a text that reads back as itself is
/// written, one holding a double quote (which would read back as another
/// text) is refused whole, and writing goes on with the next record.
TEST(ListFileWriter, EveryWriterWritesWhatReadsBackAndRefusesTheRest)
{
    enum class Way { QStringFields, Utf8Fields, StoreOne, StoreBulkLeavingOut, StoreBulkStopping, LogLine };
    const struct {
        const char *name;
        QString text;
        bool refused;
    } texts[] = {
        {"a quote inside", QStringLiteral("ab\"c"), true},
        {"a quote alone", QStringLiteral("\""), true},
        {"a quote first", QStringLiteral("\"abc"), true},
        {"CP932", QString::fromUtf16(u"\u6F22\u5B57\uFF71\u2460 a,b"), false},
        {"UTF-8 only", QString::fromUtf16(u"\uD55C\uAE00 \U0001F600"), false},
    };
    const struct {
        const char *name;
        Way way;
    } ways[] = {{"field writer", Way::QStringFields},           {"UTF-8 field writer", Way::Utf8Fields},
                {"store, one record", Way::StoreOne},    {"store in bulk, leaving out", Way::StoreBulkLeavingOut},
                {"store in bulk, stopping", Way::StoreBulkStopping}, {"log line", Way::LogLine}};
    constexpr std::size_t bulk = 40'000; // more than two slices: encoded on several threads
    constexpr std::size_t bulkAt = 20'000;
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("out.csv"));
    for (const auto &way : ways) {
        for (const auto &t : texts) {
            SCOPED_TRACE(std::string(way.name) + ", " + t.name);
            auto recordOf = [&](const QString &name) {
                return ListRecord{QStringLiteral("HDD"), name, QStringLiteral("1KB"), QStringLiteral("/d"),
                                  QStringLiteral("2003/02/05"), QStringLiteral("1A2B")};
            };
            // Three records are enough for the ways that write one by one: the one under test has
            // a neighbour on each side, which shows whether writing goes on.
            std::vector<ListRecord> records{recordOf(QStringLiteral("before")), recordOf(t.text),
                                            recordOf(QStringLiteral("after"))};
            std::size_t at = 1;
            if (way.way == Way::StoreBulkLeavingOut || way.way == Way::StoreBulkStopping) {
                records.clear();
                // The bulk ways get 40,000 records with the text under test in the middle, at
                // index 20,000; the others are named by their index, so a missing or misplaced one
                // shows.
                for (std::size_t i = 0; i < bulk; ++i)
                    records.push_back(recordOf(i == bulkAt ? t.text : QString::number(i)));
                at = bulkAt;
            }
            ListFileWriter writer;
            ASSERT_TRUE(writer.open(path).ok());
            // status keeps the last failure and stays at success if there is none. The loops go on
            // after a refusal, which lets the record after it prove that the writer still works.
            Status status;
            std::vector<std::size_t> refused;
            switch (way.way) {
            case Way::QStringFields:
            case Way::LogLine:
                for (const ListRecord &r : records) {
                    const Status s = way.way == Way::LogLine ? writer.WriteLine(r.FileName) : writer.WriteRecord(r);
                    if (!s)
                        status = s;
                }
                break;
            case Way::Utf8Fields:
                for (const ListRecord &r : records) {
                    const std::array<std::string, 6> bytes{r.DriveLabel.toStdString(), r.FileName.toStdString(),
                                                           r.SizeText.toStdString(),   r.Folder.toStdString(),
                                                           r.DateText.toStdString(),   r.CrcText.toStdString()};
                    // The slots only view the strings in bytes, which therefore have to live until
                    // WriteRecord returns.
                    std::array<std::optional<std::string_view>, 6> fields;
                    std::copy(bytes.begin(), bytes.end(), fields.begin());
                    if (const Status s = writer.WriteRecord(std::span<const std::optional<std::string_view>>(fields)); !s)
                        status = s;
                }
                break;
            case Way::StoreOne: {
                const auto store = RecordStore::fromRecords(records);
                for (std::size_t i = 0; i < store->count(); ++i)
                    if (const Status s = writer.WriteRecords(*store, i, 1, 6); !s)
                        status = s;
                break;
            }
            case Way::StoreBulkLeavingOut:
            case Way::StoreBulkStopping: {
                const auto store = RecordStore::fromRecords(records);
                // The last argument chooses the mode: with a list the writer skips refused
                // records, notes their indexes there and reports success; with null it stops at
                // the first one and fails.
                status = writer.WriteRecords(*store, 0, store->count(), 6,
                                             way.way == Way::StoreBulkLeavingOut ? &refused : nullptr);
                break;
            }
            }
            const bool stops = way.way == Way::StoreBulkStopping && t.refused;
            const bool leavesOut = way.way == Way::StoreBulkLeavingOut && t.refused;
            if (t.refused && !leavesOut) {
                ASSERT_FALSE(status.ok());
                EXPECT_TRUE(status.failure().is(FailureNumber::RecordRefused)) << status.failure().reason.toStdString();
            } else {
                EXPECT_TRUE(status.ok());
            }
            EXPECT_EQ(refused, leavesOut ? std::vector<std::size_t>{bulkAt} : std::vector<std::size_t>{});
            // A refusal is no write failure: the file is still closed whole.
            ASSERT_TRUE(writer.close().ok());

            // Builds the names that should be in the file. With a refusal at index 20,000 of
            // 40,000, stopping leaves the 20,000 names before it, while leaving out gives 39,999.
            // With three records written one by one, before and after remain.
            std::vector<QString> expected;
            for (std::size_t i = 0; i < records.size(); ++i) {
                if (i == at && t.refused)
                    continue;
                if (stops && i > at)
                    break;
                expected.push_back(records[i].FileName);
            }
            std::vector<QString> names;
            if (way.way == Way::LogLine) {
                ListFileReader reader;
                ASSERT_TRUE(reader.open(path).ok());
                while (!reader.AtEnd()) {
                    Result<QStringList> line = reader.ReadRecord(1);
                    ASSERT_TRUE(line.ok());
                    names.push_back(line->constFirst());
                }
            } else {
                for (const ListRecord &r : test::readListRecords(path)) {
                    names.push_back(r.FileName);
                    // Apart from the name all records are alike, so each can be rebuilt from its
                    // name and compared whole.
                    EXPECT_EQ(r, recordOf(r.FileName));
                }
            }
            EXPECT_TRUE(names == expected) << names.size() << " records read back, " << expected.size() << " written";
        }
    }
}

TEST(ListFileWriter, SwitchRewritesWhatIsAlreadyOnDisk)
{
    // Enough CP932 records to pass the write buffer, so part of the file is
    // on disk before the first name that CP932 cannot hold.
    std::vector<ListRecord> records;
    for (int i = 0; i < 20000; ++i) {
        records.push_back({"HDD", QString::fromUtf16(u"\u8868\u793A") + QString::number(i) + ".txt", "1KB",
                           QString::fromUtf16(u"/\u30C7\u30FC\u30BF"), "2003/02/05", QString::number(i, 16)});
    }
    records.push_back({"HDD", QString::fromUtf16(u"\u00A5.txt"), "1KB", "/", "2003/02/05", ""});
    records.push_back({"HDD", "last.txt", "1KB", "/", "2003/02/05", ""});
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("big.csv"));
    ListFileWriter writer;
    ASSERT_TRUE(writer.open(path).ok());
    for (const ListRecord &r : records)
        ASSERT_TRUE(writer.WriteRecord(r).ok());
    ASSERT_TRUE(writer.close().ok());
    const QByteArray bytes = test::readAll(path);
    // Guards the test itself: a short list might fit in the buffer and never have been on disk
    // before the switch.
    ASSERT_GT(bytes.size(), 1 << 20);
    EXPECT_TRUE(bytes.startsWith(QByteArray(utf8Bom.data(), 3)));
    // The mark belongs at the start alone; rewriting must not add a second one.
    EXPECT_EQ(bytes.count(QByteArray(utf8Bom.data(), 3)), 1);
    EXPECT_EQ(test::readListRecords(path), records);
}

/// Every entry of a folder, hidden ones too.
QStringList everyEntry(const test::TempFolder &folder)
{
    // QDir::System brings in FIFOs and links that lead nowhere, which QDir leaves out otherwise,
    // so a stray file of such a kind shows up too.
    return QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                         QDir::Name);
}

// The content of a list that exists before a write; its one record differs from what the tests
// write, so old and new can't be confused.
const QByteArray oldList = "\"HDD\",\"old.txt\",\"1B\",\"/\",\"2003/02/05\",\"\"\r\n";

/// Enough records to pass the write buffer several times, so the unfinished
/// file is on disk before the end.
void writeManyLines(ListFileWriter &writer, int count, const QString &text = QString(200, QLatin1Char('n')))
{
    // With the default text a line takes 204 bytes and its number, so 20,000 lines come to about
    // 4.2 MB. The number at the end lets callers check the first and last line.
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(writer.WriteLine(text + QString::number(i)).ok());
}

TEST(ListFileWriter, ReplaceModeShowsTheOldFileUntilCloseThenTheNewOneWhole)
{
    test::TempFolder folder;
    const QString path = folder.write(QStringLiteral("cd01.CSV"), oldList);
    // 0640 differs from the modes a new file usually gets, so the check at the end shows that it
    // was carried over.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ListFileWriter writer;
    ASSERT_TRUE(writer.open(path).ok());
    writeManyLines(writer, 20000);
    EXPECT_EQ(test::readAll(path), oldList);
    // The unfinished file is hidden and matches no list pattern.
    const QStringList during = everyEntry(folder);
    ASSERT_EQ(during.size(), 2);
    // Anything that collects lists by pattern while the write goes on must find the old list only,
    // so the unfinished name may not end in .csv or .CSV.
    EXPECT_EQ(QDir(folder.path()).entryList({"*.csv", "*.CSV"}, QDir::Files | QDir::Hidden),
              QStringList{"cd01.CSV"});
    for (const QString &name : during) {
        if (name != QLatin1String("cd01.CSV")) {
            EXPECT_TRUE(name.startsWith(QLatin1String(".cd01.CSV."))) << name.toStdString();
        }
    }

    ASSERT_TRUE(writer.close().ok());
    EXPECT_EQ(everyEntry(folder), QStringList{"cd01.CSV"});
    const QByteArray written = test::readAll(path);
    EXPECT_TRUE(written.startsWith("\"" + QByteArray(200, 'n') + "0\"\r\n"));
    EXPECT_TRUE(written.endsWith("19999\"\r\n"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u); // the old file's permissions carry over
}

TEST(ListFileWriter, ReplaceModeThroughALinkReplacesTheFileItLeadsTo)
{
    test::TempFolder folder;
    const QString real = folder.write(QStringLiteral("real.csv"), oldList);
    const QString link = folder.file(QStringLiteral("link.csv"));
    ASSERT_TRUE(QFile::link(real, link));
    ListFileWriter writer;
    ASSERT_TRUE(writer.open(link).ok());
    ASSERT_TRUE(writer.WriteLine(QStringLiteral("new")).ok());
    ASSERT_TRUE(writer.close().ok());
    // The link stays a link; replacing the link itself would leave real.csv with the old list.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(test::readAll(real), "\"new\"\r\n");
    EXPECT_EQ(everyEntry(folder), (QStringList{"link.csv", "real.csv"}));
}

TEST(ListFileWriter, ANameOfTheProgramsOwnReplacesALinkAndLeavesWhatItLeadsTo)
{
    struct Case {
        const char *what;
        std::function<QString(const test::TempFolder &elsewhere)> destination; ///< what the link leads to
    };
    const Case cases[] = {
        {"a list elsewhere", [](const test::TempFolder &elsewhere) { return elsewhere.write("kept.csv", oldList); }},
        {"nothing", [](const test::TempFolder &elsewhere) { return elsewhere.file("missing.csv"); }},
        {"a FIFO",
         [](const test::TempFolder &elsewhere) {
             const QString fifo = elsewhere.file("fifo");
             EXPECT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
             return fifo;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder folder;
        test::TempFolder elsewhere;
        // The destination lies in another folder, so the check of folder's entries below sees only
        // the link's name and leftovers of the writer.
        const QString destination = c.destination(elsewhere);
        const QFileInfo before(destination);
        // Only a regular file is read, as reading the FIFO would wait for a writer that never
        // comes.
        const QByteArray earlier = before.isFile() ? test::readAll(destination) : QByteArray();
        const QString link = folder.file(QStringLiteral("cd01.undo"));
        ASSERT_TRUE(QFile::link(destination, link));
        ListFileWriter writer;
        // FollowLinks::No makes the writer treat the link as the thing to replace, where the
        // default goes on to the file behind it.
        ASSERT_TRUE(writer.open(link, FollowLinks::No).ok());
        writeManyLines(writer, 20000);
        ASSERT_TRUE(writer.close().ok());
        const QFileInfo replaced(link);
        EXPECT_FALSE(replaced.isSymLink());
        EXPECT_TRUE(replaced.isFile());
        EXPECT_TRUE(test::readAll(link).endsWith("19999\"\r\n"));
        EXPECT_EQ(everyEntry(folder), QStringList{"cd01.undo"});
        const QFileInfo after(destination);
        EXPECT_EQ(after.exists(), before.exists());
        // The file behind the link keeps its bytes; for nothing or a FIFO both sides are empty.
        EXPECT_EQ(after.isFile() ? test::readAll(destination) : QByteArray(), earlier);
    }
}

TEST(ListFileWriter, TheSwitchToUtf8GivesTheBytesOfWritingUtf8FromTheStart)
{
    // Double-byte CP932 characters whose second byte is '\\' (表, ソ), a
    // line break inside a field, and records longer than the small blocks.
    std::vector<Fields> records;
    // Each record has four fields with the last absent, and 30 of the 30,000, those at 7, 1007 and
    // so on, hold a line break that must not be taken for a record's end.
    for (int i = 0; i < 30000; ++i) {
        records.push_back({QStringLiteral("HDD"), QString::fromUtf16(u"\u8868\u793A\u30BD") + QString::number(i),
                           i % 1000 == 7 ? QStringLiteral("two\nlines") : QStringLiteral("1KB"), std::nullopt});
    }
    const Fields odd{QStringLiteral("HDD"), QString::fromUtf16(u"smile \U0001F600.png"), QStringLiteral("3KB"),
                     QStringLiteral("/c")};
    QByteArray expected(utf8Bom.data(), 3);
    // Spells out independently of the writer what a line should be: texts in quotes, an absent
    // field as nothing, commas between and CR LF at the end.
    auto utf8Of = [](const Fields &fields) {
        QByteArray line;
        for (std::size_t f = 0; f < fields.size(); ++f)
            line += (f ? "," : "") + (fields[f] ? "\"" + fields[f]->toUtf8() + "\"" : QByteArray());
        return line + "\r\n";
    };
    const std::size_t oddAt = 25000; // past the first flushes: most of the list is on disk
    // The odd record goes in before record 25,000 and adds to the 30,000, here and in the write
    // loop below alike, so both sides hold 30,001 records.
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i == oddAt)
            expected += utf8Of(odd);
        expected += utf8Of(records[i]);
    }
    const std::size_t defaultBlock = listFileUtf8SwitchBlock;
    // Blocks of 1 and 5 bytes can end in the middle of double-byte characters, where a second byte
    // 5C must not be taken for a character of its own; the large ones hold many records.
    for (const std::size_t block : {std::size_t(1), std::size_t(5), std::size_t(100), std::size_t(65536), defaultBlock}) {
        SCOPED_TRACE(block);
        // The block size is a global the writer reads, so it is put back after the loop for the
        // tests that follow.
        listFileUtf8SwitchBlock = block;
        test::TempFolder folder;
        const QString path = folder.write(QStringLiteral("out.csv"), oldList);
        ListFileWriter writer;
        ASSERT_TRUE(writer.open(path).ok());
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (i == oddAt) {
                ASSERT_TRUE(writer.WriteRecord(odd).ok());
            }
            ASSERT_TRUE(writer.WriteRecord(records[i]).ok());
        }
        EXPECT_EQ(everyEntry(folder).size(), 2) << "one unfinished file, the earlier one gone";
        EXPECT_EQ(test::readAll(path), oldList);
        ASSERT_TRUE(writer.close().ok());
        EXPECT_EQ(test::readAll(path), expected);
        EXPECT_EQ(everyEntry(folder), QStringList{"out.csv"});

        // Given up after the switch, nothing is left of either file.
        ASSERT_TRUE(writer.open(path).ok());
        ASSERT_TRUE(writer.WriteRecord(records[0]).ok());
        ASSERT_TRUE(writer.WriteRecord(odd).ok());
        // discard() ends the write without touching the list: here the list closed just above has
        // to survive.
        writer.discard();
        EXPECT_EQ(everyEntry(folder), QStringList{"out.csv"});
        EXPECT_EQ(test::readAll(path), expected);
    }
    listFileUtf8SwitchBlock = defaultBlock;
}

TEST(ListFileWriter, ReplaceModeEndingWithoutCommitLeavesTheOldFileWhole)
{
    struct Case {
        const char *name;
        std::function<void(ListFileWriter &)> end;
    };
    const Case cases[] = {
        {"discard", [](ListFileWriter &w) { w.discard(); }},
        {"destruction without close", [](ListFileWriter &) {}},
        {"a write fails part way (file size limit)",
         [](ListFileWriter &w) {
             // A line is 204 bytes, so 64 KiB hold 321 of them; as lines are buffered, the failure
             // may come later, and the loop only needs it to come within 20,000.
             test::FileSizeLimit limit(64 * 1024);
             bool failed = false;
             for (int i = 0; i < 20000 && !failed; ++i)
                 failed = !w.WriteLine(QString(200, QLatin1Char('n'))).ok();
             EXPECT_TRUE(failed);
             // A write failure is remembered: close must fail too, so that a file cut short does
             // not take the list's name.
             EXPECT_FALSE(w.close().ok());
         }},
        {"the last flush fails at close (file size limit)",
         [](ListFileWriter &w) {
             // The 104 bytes of this line exceed the limit of 10, but nothing reaches the disk
             // until close flushes the buffer.
             test::FileSizeLimit limit(10);
             EXPECT_TRUE(w.WriteLine(QString(100, QLatin1Char('n'))).ok()); // still buffered
             const Status closed = w.close();
             ASSERT_FALSE(closed.ok());
             EXPECT_TRUE(closed.failure().reason.contains(QLatin1String("cd01.CSV")))
                 << closed.failure().reason.toStdString();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const QString path = folder.write(QStringLiteral("cd01.CSV"), oldList);
        {
            // The inner block destroys the writer before the folder is looked at; for the empty
            // case that destruction is the ending under test.
            ListFileWriter writer;
            ASSERT_TRUE(writer.open(path).ok());
            ASSERT_TRUE(writer.WriteLine(QStringLiteral("new")).ok());
            c.end(writer);
        }
        EXPECT_EQ(test::readAll(path), oldList);
        EXPECT_EQ(everyEntry(folder), QStringList{"cd01.CSV"});
    }
}

TEST(ListFileWriter, ANewFileThatFailsLeavesNoFileAtAll)
{
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("new.csv"));
    ListFileWriter writer;
    ASSERT_TRUE(writer.open(path).ok());
    ASSERT_TRUE(writer.WriteLine(QStringLiteral("x")).ok());
    {
        // The line is 5 bytes long, so with a limit of 1 the flush at close fails. With no earlier
        // file to keep, nothing at all may be left.
        test::FileSizeLimit limit(1);
        EXPECT_FALSE(writer.close().ok());
    }
    EXPECT_TRUE(everyEntry(folder).isEmpty());
}

TEST(ListFileWriter, AWriterKilledHalfwayLeavesTheOldFileWhole)
{
    test::TempFolder folder;
    const QString path = folder.write(QStringLiteral("cd01.CSV"), oldList);
    // The child reports over this pipe when its lines are written, so the kill comes during an
    // open write and not before it.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        // The writer lives in the child alone. pause() holds it open, and SIGKILL ends the process
        // without destructors, so no cleanup of the writer runs.
        ListFileWriter writer;
        bool ok = writer.open(path).ok();
        // Past the write buffer several times: the unfinished file is on disk.
        for (int i = 0; ok && i < 20000; ++i)
            ok = writer.WriteLine(QString(200, QLatin1Char('n'))).ok();
        const char byte = ok ? 'y' : 'n';
        (void)::write(ready[1], &byte, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    // Waits for the child's report. The parent has closed its own write end, so a child that dies
    // early gives 0 here instead of a wait without end.
    EXPECT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(byte, 'y');
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(test::readAll(path), oldList);
    // What the kill left is hidden and no list.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"cd01.CSV"});
    EXPECT_EQ(QDir(folder.path()).entryList({"*.csv", "*.CSV"}, QDir::Files | QDir::Hidden),
              QStringList{"cd01.CSV"});
}

TEST(ListFileWriter, TwoWritersToOneNameGiveOneWholeList)
{
    test::TempFolder folder;
    const QString path = folder.write(QStringLiteral("cd01.CSV"), oldList);
    ListFileWriter first;
    ListFileWriter second;
    // Both writers are open on one name at once, so each needs an unfinished file of its own.
    ASSERT_TRUE(first.open(path).ok());
    ASSERT_TRUE(second.open(path).ok());
    QByteArray firstText;
    QByteArray secondText;
    // Interleaved past the write buffer, so both are on disk at once.
    for (int i = 0; i < 20000; ++i) {
        const QString a = QStringLiteral("first %1").arg(i) + QString(100, QLatin1Char('a'));
        const QString b = QStringLiteral("second %1").arg(i) + QString(90, QLatin1Char('b'));
        ASSERT_TRUE(first.WriteLine(a).ok());
        ASSERT_TRUE(second.WriteLine(b).ok());
        firstText += "\"" + a.toLatin1() + "\"\r\n";
        secondText += "\"" + b.toLatin1() + "\"\r\n";
    }
    // The last close wins: the first list is whole after its own close, and the second then
    // replaces it entirely, with no mixing.
    ASSERT_TRUE(first.close().ok());
    EXPECT_EQ(test::readAll(path), firstText);
    ASSERT_TRUE(second.close().ok());
    EXPECT_EQ(test::readAll(path), secondText);
    EXPECT_EQ(everyEntry(folder), QStringList{"cd01.CSV"});
}

TEST(ListFileWriter, ALongNameStillGetsItsUnfinishedFileBesideIt)
{
    test::TempFolder folder;
    // 251 letters and .CSV make 255 bytes, the most that common Linux file systems allow in a
    // name. Adding to the name would pass that limit, so the unfinished file's name has to be
    // shortened.
    const QString name = QString(251, QLatin1Char('l')) + QStringLiteral(".CSV");
    ListFileWriter writer;
    ASSERT_TRUE(writer.open(folder.file(name)).ok());
    ASSERT_TRUE(writer.WriteLine(QStringLiteral("x")).ok());
    ASSERT_TRUE(writer.close().ok());
    EXPECT_EQ(everyEntry(folder), QStringList{name});
}

TEST(ListFileWriter, AFileThisUserMayNotWriteIsRefusedAndKept)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    test::TempFolder folder;
    const QString path = folder.write(QStringLiteral("cd01.CSV"), oldList);
    // Replacing a file by renaming needs permission only on its folder, so without a check of the
    // file itself a read-only list would be lost.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    ListFileWriter writer;
    EXPECT_FALSE(writer.open(path).ok());
    EXPECT_EQ(test::readAll(path), oldList);
}

TEST(ListFileWriter, OpenFailures)
{
    test::TempFolder folder;
    ListFileWriter writer;
    const Status missingFolder = writer.open(folder.file(QStringLiteral("no/such/list.csv")));
    ASSERT_FALSE(missingFolder.ok());
    EXPECT_EQ(missingFolder.failure().number, FailureNumber::FileNotFound);
    EXPECT_FALSE(writer.isOpen());
    // After a failed open there is no file to write to, and a write must say so instead of
    // dropping the text.
    EXPECT_FALSE(writer.WriteLine(QStringLiteral("x")).ok());

    const Status directory = writer.open(folder.path());
    ASSERT_FALSE(directory.ok());
    EXPECT_FALSE(writer.isOpen());
}

TEST(ListFileWriter, FifoWithoutReaderFailsAtOnceAndWithOneGetsTheBytes)
{
    test::TempFolder folder;
    const QByteArray fifo = QFile::encodeName(folder.file(QStringLiteral("pipe.csv")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    ListFileWriter writer;
    // Opened for reading as well, the writer used to be the FIFO's own reader:
    // the records vanished at close and a long list blocked for ever.
    const Status noReader = writer.open(QFile::decodeName(fifo));
    ASSERT_FALSE(noReader.ok());
    // Opening a FIFO for writing alone without waiting fails on Linux when nobody has it open for
    // reading, which the writer reports as an unavailable device.
    EXPECT_EQ(noReader.failure().number, FailureNumber::DeviceUnavailable);

    // O_NONBLOCK lets the reading end open although no writer is there yet; the test opens both
    // ends in turn and would otherwise wait for itself.
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(writer.open(QFile::decodeName(fifo)).ok());
    ASSERT_TRUE(writer.WriteLine(QStringLiteral("a,b")).ok());
    // The bytes stay in the FIFO after close because the reader still has it open; the few here
    // fit without anyone reading meanwhile.
    ASSERT_TRUE(writer.close().ok());
    char bytes[64];
    const ssize_t n = ::read(reader, bytes, sizeof bytes);
    ::close(reader);
    EXPECT_EQ(QByteArray(bytes, int(std::max<ssize_t>(n, 0))), "\"a,b\"\r\n");
}

TEST(ListFileWriter, FullDiskIsAFailure)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    {
        // Writes to /dev/full fail as on a full disk. Few bytes stay in the buffer until close, so
        // that is where the first failure shows.
        ListFileWriter writer;
        ASSERT_TRUE(writer.open(QStringLiteral("/dev/full")).ok());
        ASSERT_TRUE(writer.WriteLine(QStringLiteral("buffered")).ok());
        EXPECT_FALSE(writer.close().ok());
    }
    ListFileWriter writer;
    ASSERT_TRUE(writer.open(QStringLiteral("/dev/full")).ok());
    const QString longName(1000, QLatin1Char('n'));
    bool failed = false;
    // Up to 3,000 lines of 1,004 bytes, about 3 MB, must overrun the buffer, so the failure shows
    // in a write.
    for (int i = 0; i < 3000 && !failed; ++i)
        failed = !writer.WriteLine(longName).ok();
    EXPECT_TRUE(failed);
    // The failure sticks: later writes and close fail as well, so a caller that checks only close
    // still learns of it.
    EXPECT_FALSE(writer.WriteLine(QStringLiteral("after")).ok());
    EXPECT_FALSE(writer.close().ok());
}

TEST(ListFileWriter, HundredThousandRecords)
{
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("many.csv"));
    ListFileWriter writer;
    ASSERT_TRUE(writer.open(path).ok());
    for (int i = 0; i < 100000; ++i) {
        ASSERT_TRUE(writer.WriteRecord(ListRecord{"HDD", QString::number(i) + ".jpg", "100KB", "/photos",
                                                  "2003/02/05", QString::number(i % 65536, 16).toUpper()})
                        .ok());
    }
    ASSERT_TRUE(writer.close().ok());
    ListFileReader reader;
    ASSERT_TRUE(reader.open(path).ok());
    int count = 0;
    ListRecord last;
    while (!reader.AtEnd()) {
        Result<ListRecord> record = reader.ReadListRecord();
        ASSERT_TRUE(record.ok());
        last = record.value();
        ++count;
    }
    EXPECT_EQ(count, 100000);
    // The last number is 99,999, and 99,999 % 65,536 is 34,463, in upper-case hex 869F.
    EXPECT_EQ(last, (ListRecord{"HDD", "99999.jpg", "100KB", "/photos", "2003/02/05", "869F"}));
}

} // namespace
} // namespace zorvik
