#include "listfile/listfilereader.h"
#include "testfiles.h"
#include "platform/textcodec.h"

#include <QFile>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace zorvik {
namespace {

using Records = std::vector<QStringList>;

struct ReadOutcome {
    Records records;
    bool broken = false; ///< ended with input past end of file

    bool operator==(const ReadOutcome &) const = default;
};

std::ostream &operator<<(std::ostream &os, const ReadOutcome &o)
{
    for (const QStringList &r : o.records) {
        os << "[";
        for (const QString &f : r)
            os << "<" << f.toStdString() << ">";
        os << "]";
    }
    return os << (o.broken ? " then 62" : "");
}

/// The loop every reader has: while not at the end, read a record of N fields.
ReadOutcome readAll(const QString &path, int fieldCount)
{
    ReadOutcome outcome;
    ListFileReader reader;
    const Status opened = reader.open(path);
    EXPECT_TRUE(opened.ok());
    while (!reader.AtEnd()) {
        Result<QStringList> record = reader.ReadRecord(fieldCount);
        if (!record) {
            EXPECT_EQ(record.failure().number, FailureNumber::InputPastEnd);
            outcome.broken = true;
            break;
        }
        EXPECT_EQ(record->size(), fieldCount);
        outcome.records.push_back(record.value());
    }
    reader.close();
    return outcome;
}

struct ReadCase {
    const char *name;
    QByteArray bytes;
    int fieldCount;
    ReadOutcome expected;
};

const QByteArray line1 = "\"HDD\",\"report.doc\",\"12KB\",\"C:\\Documents\",\"2003/02/05\",\"1A2B\"";
const QStringList record1{"HDD", "report.doc", "12KB", "C:\\Documents", "2003/02/05", "1A2B"};

TEST(ListFileReader, ReadsByTheFieldRules)
{
    const ReadCase cases[] = {
        {"empty file", "", 6, {}},
        {"one record", line1 + "\r\n", 6, {{record1}}},
        {"last record without its line end", line1 + "\r\n" + line1, 6, {{record1, record1}}},
        {"commas in name and folder",
         "\"HDD\",\"a,b.txt\",\"1KB\",\"C:\\x,y\",\"2003/02/05\",\"\"\r\n", 6,
         {{{"HDD", "a,b.txt", "1KB", "C:\\x,y", "2003/02/05", ""}}}},
        {"1.11 line ends in a comma", "\"a\",\"b\",\"c\",\"d\",\"e\",\r\n\"f\",\"g\",\"h\",\"i\",\"j\",\r\n", 6,
         {{{"a", "b", "c", "d", "e", ""}, {"f", "g", "h", "i", "j", ""}}}},
        {"1.09 line read as five fields", "\"a\",\"b\",\"c\",\"d\",\r\n", 5, {{{"a", "b", "c", "d", ""}}}},
        {"last line with five of six fields", line1 + "\r\n\"a\",\"b\",\"c\",\"d\",\"e\"\r\n", 6, {{record1}, true}},
        {"label with a quote is cut at it",
         "\"my\"disc\",\"f.txt\",\"1KB\",\"D:\\\",\"2003/02/05\",\"\"\r\n", 6,
         {{{"my", "f.txt", "1KB", "D:\\", "2003/02/05", ""}}}},
        {"surplus fields go to the next record", "\"a\",\"b\",\"c\"\r\n\"d\"\r\n", 2, {{{"a", "b"}, {"c", "d"}}}},
        {"missing fields come from the next line", "\"a\"\r\n\"b\"\r\n\"c\",\"d\"\r\n", 2,
         {{{"a", "b"}, {"c", "d"}}}},
        {"comma then line end is one more empty field", "\"a\",\"b\",\r\n\"c\",\"d\"\r\n", 2,
         {{{"a", "b"}, {"", "c"}}, true}},
        {"unquoted fields", "HDD,name.txt,1KB\r\n", 3, {{{"HDD", "name.txt", "1KB"}}}},
        {"spaces are kept", " a , \"b\" \r\n", 2, {{{" a ", " \"b\" "}}}},
        {"empty unquoted fields", "a,,b\r\n,\r\n", 3, {{{"a", "", "b"}}, true}},
        {"comma before the data's end", "\"a\",", 2, {{{"a", ""}}}},
        {"lone CR ends lines", "\"a\",\"b\"\r\"c\",\"d\"\r", 2, {{{"a", "b"}, {"c", "d"}}}},
        {"lone LF ends lines", "\"a\",\"b\"\n\"c\",\"d\"", 2, {{{"a", "b"}, {"c", "d"}}}},
        {"CR LF inside an unquoted field ends it", "a\r\nb\r\n", 2, {{{"a", "b"}}}},
        {"blank lines make no records", "\r\n\r\n\"a\",\"b\"\r\n\r\n\n\r\"c\",\"d\"\r\n\r\n\r\n", 2,
         {{{"a", "b"}, {"c", "d"}}}},
        {"only line ends", "\r\n\n\r", 6, {}},
        {"text after a closing quote is passed over", "\"a\"xyz\"q\",\"b\"  \r\n", 2, {{{"a", "b"}}}},
        {"quoted text holds a line end", "\"a\r\nb\",\"c\"\r\n", 2, {{{"a\r\nb", "c"}}}},
        {"file ends inside a quote", "\"a\",\"b,c", 2, {{{"a", "b,c"}}}},
        {"file ends inside a quote, one field short", "\"a\",\"b", 3, {{}, true}},
        {"a lone quote", "\"", 1, {{{""}}}},
        {"CP932 name with a 0x5C trail byte",
         QByteArray::fromHex("22955c2e74787422") + ",\"x\"\r\n", 2,
         {{{QString::fromUtf16(u"\u8868.txt"), "x"}}}},
    };
    test::TempFolder folder;
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.write(QStringLiteral("case.csv"), c.bytes);
        EXPECT_EQ(readAll(path, c.fieldCount), c.expected);
    }
}

TEST(ListFileReader, DetectsTheEncoding)
{
    const QString kanji = QString::fromUtf16(u"\u6F22\u5B57\uFF71\u2460\u2170");
    const QString foreign = QString::fromUtf16(u"\u00A5 \uD55C \U0001F600 voil\u00E0");
    struct Case {
        const char *name;
        QByteArray bytes;
        QString expected;
    };
    const Case cases[] = {
        {"CP932", "\"" + QByteArray::fromHex("8abf8e9ab18740fa40") + "\"\r\n", kanji},
        {"UTF-8 with BOM", QByteArray(utf8Bom.data(), 3) + "\"" + foreign.toUtf8() + "\"\r\n", foreign},
        {"UTF-8 without BOM", "\"" + foreign.toUtf8() + "\"\r\n", foreign},
        {"garbage", QByteArray::fromHex("2280ff8122") + "\r\n", QString(3, QChar(0xFFFD))},
    };
    test::TempFolder folder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.write(QStringLiteral("list.csv"), c.bytes);
        EXPECT_EQ(readAll(path, 1), (ReadOutcome{{{c.expected}}}));
    }
}

TEST(ListFileReader, OpenFailures)
{
    test::TempFolder folder;
    ListFileReader reader;
    const Status missing = reader.open(folder.file(QStringLiteral("none.csv")));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.failure().number, FailureNumber::FileNotFound);
    const Status inMissingFolder = reader.open(folder.file(QStringLiteral("no/such/list.csv")));
    ASSERT_FALSE(inMissingFolder.ok());
    EXPECT_EQ(inMissingFolder.failure().number, FailureNumber::FileNotFound);
    const Status directory = reader.open(folder.path());
    ASSERT_FALSE(directory.ok());
    EXPECT_NE(directory.failure().number, FailureNumber::FileNotFound);
    EXPECT_TRUE(reader.AtEnd());

    // Not regular files: a FIFO used to block the open for ever, /dev/zero to
    // be read until memory ran out.
    const QByteArray fifo = QFile::encodeName(folder.file(QStringLiteral("pipe.csv")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    for (const QString &path : {QFile::decodeName(fifo), QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(path.toStdString());
        const Status opened = reader.open(path);
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.failure().number, FailureNumber::Other);
        EXPECT_TRUE(reader.AtEnd());
    }
}

TEST(ListFileReader, ReadsListRecordsAndReopens)
{
    test::TempFolder folder;
    const QString first = folder.write(QStringLiteral("a.csv"), line1 + "\r\n");
    const QString second = folder.write(QStringLiteral("b.csv"), "\"x\",\"y\"\r\n");
    ListFileReader reader;
    ASSERT_TRUE(reader.open(first).ok());
    Result<ListRecord> record = reader.ReadListRecord();
    ASSERT_TRUE(record.ok());
    EXPECT_EQ(*record, (ListRecord{"HDD", "report.doc", "12KB", "C:\\Documents", "2003/02/05", "1A2B"}));
    EXPECT_TRUE(reader.AtEnd());
    const Result<ListRecord> past = reader.ReadListRecord();
    ASSERT_FALSE(past.ok());
    EXPECT_EQ(past.failure().number, FailureNumber::InputPastEnd);

    ASSERT_TRUE(reader.open(second).ok());
    const Result<ListRecord> shortRecord = reader.ReadListRecord();
    ASSERT_FALSE(shortRecord.ok());
    EXPECT_EQ(shortRecord.failure().number, FailureNumber::InputPastEnd);
}

TEST(ListFileReader, RandomBytesNeverCrashOrHang)
{
    const char alphabet[] = {'"', ',', '\r', '\n', 'a', ' ', '\x81', '\x5c', '\x80', '\xEF', '\xBB', '\xBF'};
    std::mt19937 random(62);
    test::TempFolder folder;
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes;
        const int length = int(random() % 48);
        for (int i = 0; i < length; ++i)
            bytes.append(alphabet[random() % sizeof alphabet]);
        const QString path = folder.write(QStringLiteral("fuzz.csv"), bytes);
        ListFileReader reader;
        ASSERT_TRUE(reader.open(path).ok());
        const int fieldCount = 1 + int(random() % 6);
        int records = 0;
        while (!reader.AtEnd() && reader.ReadRecord(fieldCount).ok())
            ASSERT_LE(++records, length + 1) << bytes.toHex().toStdString();
    }
}

} // namespace
} // namespace zorvik
