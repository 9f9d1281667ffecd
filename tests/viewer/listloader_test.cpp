/*
 * Checks the bulk loader, readListStore, against ListFileReader, which reads the same file one
 * record at a time. Each case is a block of bytes written to a temporary folder and read both
 * ways; the number of records, each record and the kind of failure must agree. The small cases
 * vary the shape and encoding of records, and the large ones place such shapes where the loader
 * passes from one chunk to the next. The remaining tests state their results directly: what a
 * broken or unreadable file leaves behind, how progress is counted and how a read is cancelled.
 */
#include "listfile/listfilereader.h"
#include "viewer/listloader.h"
#include "testfiles.h"
#include "platform/textcodec.h"
#include "viewerfixtures.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <sys/stat.h>

using namespace zorvik;
using namespace zorvik::test;

namespace {

/// Everything ListFileReader gives for a file, and the failure it stopped on.
struct ReaderOutcome {
    // The complete records read before any failure, in file order.
    QList<ListRecord> records;
    // Empty when the file was read to its end.
    std::optional<FailureNumber> failure;
};

// Reads until the end or the first failure. A file that cannot be opened gives no records, and a
// record that fails is not appended, so the list holds only complete ones.
ReaderOutcome readWithListFileReader(const QString &path)
{
    ReaderOutcome out;
    ListFileReader reader;
    if (Status s = reader.open(path); !s) {
        out.failure = s.failure().number;
        return out;
    }
    while (!reader.AtEnd()) {
        Result<ListRecord> r = reader.ReadListRecord();
        if (!r) {
            out.failure = r.failure().number;
            break;
        }
        out.records.append(*r);
    }
    return out;
}

/// The bulk loader must cut every file exactly as the record reader does,
/// whatever its chunks.
void expectSameAsReader(const QString &path)
{
    // An ASSERT that fails in here leaves only this helper, so the caller goes on with its next
    // case; GoogleTest also requires such a function to return void.
    NoProgress none;
    const ListRead read = readListStore(path, none);
    const ReaderOutcome expected = readWithListFileReader(path);
    // Must hold before the loop, which uses the expected count to index the loader's store.
    ASSERT_EQ(read.store->count(), std::size_t(expected.records.size())) << path.toStdString();
    for (qsizetype i = 0; i < expected.records.size(); ++i) {
        ASSERT_EQ(read.store->record(std::size_t(i)), expected.records[i]) << "record " << i;
    }
    // Failures are compared by presence and number, not by message. The numbers are read only if
    // both sides failed, since either optional may be empty.
    EXPECT_EQ(read.failure.has_value(), expected.failure.has_value());
    if (read.failure && expected.failure) {
        EXPECT_EQ(read.failure->number, *expected.failure);
    }
}

// The result is unwrapped without a check, so callers pass only text that CP932 can hold; lines
// with € or ü are made with toUtf8() instead.
QByteArray cp932(const QString &text) { return encodeCp932(text).value(); }

/// About 3 MiB of lines, so the file spans several chunks.
QByteArray manyLines(const std::function<QByteArray(int)> &line, int count = 40000)
{
    // The callback gets the line's index, which lets a case put one odd line at a chosen depth in
    // the file.
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += line(i);
    return out;
}

/// Lines up to just short of 1 MiB, then a quoted text whose line end is
/// the last one within the first MiB, so the first chunk ends inside a field.
QByteArray quotedLineEndAtChunkEnd()
{
    QByteArray out;
    int i = 0;
    // Stops within 200 bytes of 1 MiB, which leaves room for the last whole line and for the
    // opening of the quoted record below.
    while (out.size() < (1 << 20) - 200)
        out += listLine(numberedRecord(i++));
    out += "\"HDD\",\"two\r\n";
    // Fills up to 50 bytes past the 1 MiB mark without a line end. At a size of 1,048,400 this
    // adds 226 bytes and ends at 1,048,626, so the last line end before 1,048,576 is the one
    // inside the quotes.
    out += QByteArray((1 << 20) - out.size() + 50, 'x');
    out += "\",\"1KB\",\"/d\",\"\",\"\"\r\n";
    // Ordinary records follow up to 2.5 MiB, so a wrong cut at the quoted line end would also
    // misplace the fields after it.
    while (out.size() < (5 << 19))
        out += listLine(numberedRecord(i++));
    return out;
}

} // namespace

TEST(ListLoader, SmallFilesReadAsTheRecordReaderReadsThem)
{
    // Several cases turn on records being cut by fields and not by lines. Seven fields followed by
    // five make twelve, enough for two records if g starts the second one. Where the fields do not
    // come out as a multiple of six, as with a lone line of five, the loader must stop with the
    // same failure as the reader.
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty", ""},
        {"one record", "\"HDD\",\"a.txt\",\"1KB\",\"/d\",\"2003/02/05\",\"1A2B\"\r\n"},
        {"no final line end", "\"HDD\",\"a.txt\",\"1KB\",\"/d\",\"2003/02/05\",\"1A2B\""},
        {"comma inside quotes", "\"HDD\",\"a,b.txt\",\"1KB\",\"/x,y\",\"2003/02/05\",\"\"\r\n"},
        {"1.11 line ending in a comma", "\"HDD\",\"a.txt\",\"1KB\",\"/d\",\"2003/02/05\",\r\n"},
        {"last record has five fields",
         "\"HDD\",\"a.txt\",\"1KB\",\"/d\",\"2003/02/05\",\"1\"\r\n\"HDD\",\"b.txt\",\"1KB\",\"/d\",\"2003/02/05\"\r\n"},
        {"seven fields shift the next record",
         "\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\"\r\n\"h\",\"i\",\"j\",\"k\",\"l\"\r\n"},
        {"japanese in CP932", cp932(QStringLiteral("\"HDD\",\"日本語ファイル.txt\",\"1KB\",\"/写真\",\"2003/02/05\",\"F\"\r\n"))},
        {"UTF-8 with BOM", QByteArray("\xEF\xBB\xBF") + QStringLiteral("\"HDD\",\"€.txt\",\"1KB\",\"/d\",\"\",\"\"\r\n").toUtf8()},
        {"UTF-8 without BOM", QStringLiteral("\"HDD\",\"ünïcödé€.txt\",\"1KB\",\"/d\",\"\",\"\"\r\n").toUtf8()},
        {"bad bytes in neither encoding", "\"HDD\",\"a\x80\xFF.txt\",\"1KB\",\"/d\",\"\",\"\"\r\n"},
        // Usual records around ones of other shapes, which leave the inline cutting for the scanner.
        {"blank lines, lone CR and lone LF between records",
         "\r\n\n\"a\",\"b\",\"c\",\"d\",\"e\",\"f\"\r\"g\",\"h\",\"i\",\"j\",\"k\",\"l\"\n\"m\",\"n\",\"o\",\"p\",\"q\",\"r\"\r"},
        {"unquoted and empty fields", "\"a\",\"b\",\"c\",\"d\",\"e\",\"f\"\r\nH,n,,d,,\r\n\"g\",\"h\",\"i\",\"j\",\"k\",\"l\"\r\n"},
        {"characters after a closing quote", "\"a\" x,\"b\",\"c\",\"d\",\"e\",\"f\" \r\n\"g\",\"h\",\"i\",\"j\",\"k\",\"l\"\r\n"},
        {"quoted line end, then usual records",
         "\"a\",\"b\r\nc\",\"c\",\"d\",\"e\",\"f\"\r\n\"g\",\"h\",\"i\",\"j\",\"k\",\"l\"\r\n"},
        {"a line of five fields, then usual records",
         "\"a\",\"b\",\"c\",\"d\",\"e\"\r\n\"g\",\"h\",\"i\",\"j\",\"k\",\"l\"\r\n\"m\",\"n\",\"o\",\"p\",\"q\",\"r\"\r\n"},
        {"a quote never closed", "\"a\",\"b\",\"c\",\"d\",\"e\",\"f\"\r\n\"g\",\"h\",\"i\",\"j\",\"k\",\"l"},
        {"a comma at the data's end", "\"a\",\"b\",\"c\",\"d\",\"e\","},
        {"long fields past the 16-byte search", cp932(QStringLiteral(
             "\"HDD\",\"とても長い日本語のファイル名_0123456789abcdef.txt\",\"1KB\",\"/home/user/長いフォルダ/0123456789\",\"\",\"1A\"\r\n"))},
    };
    TempFolder folder;
    for (const auto &c : cases) {
        // All cases write the same file name, so the trace is what tells which case a failure
        // belongs to.
        SCOPED_TRACE(c.name);
        expectSameAsReader(folder.write(QStringLiteral("list.csv"), c.bytes));
    }
}

TEST(ListLoader, FilesOfSeveralChunksReadAsTheRecordReaderReadsThem)
{
    // arg() fills the lowest marker first, so the first call sets the file name and the second the
    // folder: i = 9 gives 写真9.jpg in /資料/2.
    const QString japanese = QStringLiteral("\"HDD\",\"写真%1.jpg\",\"12KB\",\"/資料/%2\",\"2003/02/05\",\"1A\"\r\n");
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"CP932", manyLines([&](int i) { return cp932(japanese.arg(i).arg(i % 7)); })},
        {"a line of seven fields in the middle", manyLines([&](int i) {
             // The extra field moves every later one by a place: 39,999 lines of six and one of
             // seven make 240,001 fields, which is 40,000 records and one field over. The shift
             // has to carry on through all later chunks.
             return i == 12000 ? QByteArray("\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\"\r\n") : numberedList(1);
         })},
        {"a quoted line end across chunks", manyLines([&](int i) {
             return i == 10500 ? QByteArray("\"HDD\",\"two\r\nlines\",\"1KB\",\"/d\",\"\",\"\"\r\n") : numberedList(1);
         })},
        {"UTF-8 without BOM after plain ASCII chunks", manyLines([&](int i) {
             // Plain ASCII bytes are the same in CP932 and UTF-8, so the first 20,000 lines say
             // nothing about the encoding, and it must not be settled from them.
             return i < 20000 ? numberedList(1) : japanese.arg(i).arg(0).toUtf8();
         })},
        {"CP932 with a stray bad byte and UTF-8 later", manyLines([&](int i) {
             // The bad byte stands near the start and valid UTF-8 comes only after 15,000 lines,
             // so no single chunk shows the mixture that the whole file has.
             if (i == 5)
                 return QByteArray("\"HDD\",\"bad\x80.txt\",\"1KB\",\"/d\",\"\",\"\"\r\n");
             return i < 15000 ? cp932(japanese.arg(i).arg(1)) : QStringLiteral("\"HDD\",\"ü€%1\",\"\",\"\",\"\",\"\"\r\n").arg(i).toUtf8();
         })},
        {"broken last record", manyLines([&](int) { return numberedList(1); }) + "\"HDD\",\"cut\",\"1KB\""},
        {"a quoted line end where a chunk ends", quotedLineEndAtChunkEnd()},
        {"UTF-8 without BOM only in the last lines", manyLines([&](int i) {
             // Only the last ten lines, 39,990 to 39,999, show the encoding; the text before them
             // must still come out as the reader gives it.
             return i < 39990 ? numberedList(1) : QStringLiteral("\"HDD\",\"ü€%1\",\"\",\"\",\"\",\"\"\r\n").arg(i).toUtf8();
         })},
        {"CP932 with a byte of neither encoding only in the last lines", manyLines([&](int i) {
             return i < 39990 ? cp932(japanese.arg(i).arg(2)) : QByteArray("\"HDD\",\"x\xFF\",\"\",\"\",\"\",\"\"\r\n");
         })},
        {"unquoted records in a later chunk", manyLines([&](int i) {
             return i % 9000 == 8999 ? QByteArray("HDD,plain.txt,1KB,/d,2003/02/05,1A\r\n") : numberedList(1);
         })},
    };
    TempFolder folder;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // 3 << 19 is 1.5 MiB, above the 1 MiB of a chunk. If the generated lines became shorter, a
        // case could fit into one chunk and pass without trying what it is for.
        ASSERT_GT(c.bytes.size(), 3 << 19) << "more than one chunk";
        expectSameAsReader(folder.write(QStringLiteral("list.csv"), c.bytes));
    }
}

TEST(ListLoader, BrokenListKeepsTheCompleteRecords)
{
    TempFolder folder;
    // Two whole records, then one that lacks its sixth field when the data ends.
    const QString path =
        folder.write(QStringLiteral("list.csv"), numberedList(2) + "\"HDD\",\"b.txt\",\"1KB\",\"/d\",\"2003/02/05\"\r\n");
    NoProgress none;
    const ListRead read = readListStore(path, none);
    ASSERT_TRUE(read.failure);
    EXPECT_TRUE(read.failure->is(FailureNumber::InputPastEnd));
    // The five fields already read are dropped, not stored as a half-filled record, and the
    // failure comes together with the store and not in place of it.
    ASSERT_EQ(read.store->count(), 2u);
    EXPECT_EQ(read.store->record(1), numberedRecord(1));
}

TEST(ListLoader, FilesThatCannotBeReadFailWithoutRecords)
{
    TempFolder folder;
    NoProgress none;
    const ListRead missing = readListStore(folder.file(QStringLiteral("none.csv")), none);
    ASSERT_TRUE(missing.failure);
    EXPECT_TRUE(missing.failure->is(FailureNumber::FileNotFound));
    const ListRead directory = readListStore(folder.path(), none);
    ASSERT_TRUE(directory.failure);
    // A directory may fail in whatever way the system reports, but it must not look like a list
    // that was cut short.
    EXPECT_FALSE(directory.failure->is(FailureNumber::InputPastEnd));
    EXPECT_EQ(directory.store->count(), 0u);

    // A FIFO with no writer used to block the open for ever.
    const QString fifo = folder.file(QStringLiteral("pipe.csv"));
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here. A loader
    // that opened it that way would make this test hang and not fail.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const ListRead pipe = readListStore(fifo, none);
    ASSERT_TRUE(pipe.failure);
    EXPECT_TRUE(pipe.failure->is(FailureNumber::Other));
    EXPECT_EQ(pipe.store->count(), 0u);
}

TEST(ListLoader, ProgressCountsCharactersAgainstTheLengthAndCanCancel)
{
    class Recorder final : public Progress {
    public:
        // Keeps the latest numbers before answering, so they can be read after a cancel too.
        // Returning false is what asks the loader to stop.
        bool step(qint64 done, qint64 stepTotal, const QString &) override
        {
            last = done;
            total = stepTotal;
            ++calls;
            return !stop;
        }
        qint64 last = 0, total = 0;
        int calls = 0;
        bool stop = false;
    };
    TempFolder folder;
    // DriveLabel 1, FileName 3 (two of them double-byte), SizeText 3, Folder 2, twice CrcText 2; DateText is not counted.
    const QString path = folder.write(
        QStringLiteral("list.csv"), cp932(QStringLiteral("\"H\",\"写真a\",\"1KB\",\"/d\",\"2003/02/05\",\"1A\"\r\n")));
    Recorder recorder;
    ListRead read = readListStore(path, recorder);
    EXPECT_FALSE(read.failure);
    // Comes to 13. The two Japanese characters count once each although they take two bytes in the
    // file.
    EXPECT_EQ(recorder.last, 1 + 3 + 3 + 2 + 2 * 2);
    // The total comes from the file's size in bytes plus five per cent: this line has 42 bytes,
    // which gives 44.1, rounded to 44. Done and total are thus in different units, and done need
    // not reach the total.
    EXPECT_EQ(recorder.total, qint64(std::llround(1.05 * double(QFileInfo(path).size()))));

    Recorder stopper;
    stopper.stop = true;
    // Even this file of one record must report a step, otherwise the request to stop would never
    // be seen.
    read = readListStore(path, stopper);
    ASSERT_TRUE(read.failure);
    EXPECT_TRUE(read.failure->is(FailureNumber::Cancelled));
}
