/*
 * Tests the reader that opens a list file and hands out its records. Failed opens are told apart
 * by their failure number and leave the reader at its end, so a loop on AtEnd() stops at once.
 * Records are read by a fixed field count, and what comes back for a short one depends on whether
 * its line ended or the data did. Random bytes then check that reading ends for damaged text too.
 */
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
    // The folder exists, so calling it not found would mislead; the test leaves open which other
    // number it gets.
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
    // The same reader opens all three files in turn without a close between them, so each open has
    // to drop the state of the one before.
    const QString first = folder.write(
        QStringLiteral("a.csv"), "\"HDD\",\"report.doc\",\"12KB\",\"C:\\Documents\",\"2003/02/05\",\"1A2B\"\r\n");
    const QString second = folder.write(QStringLiteral("b.csv"), "\"x\",\"y\"\r\n");
    const QString third = folder.write(QStringLiteral("c.csv"), "\"x\",\"y\"");
    ListFileReader reader;
    ASSERT_TRUE(reader.open(first).ok());
    Result<ListRecord> record = reader.ReadListRecord();
    ASSERT_TRUE(record.ok());
    EXPECT_EQ(*record, (ListRecord{"HDD", "report.doc", "12KB", "C:\\Documents", "2003/02/05", "1A2B"}));
    // The CR LF belongs to the record, so the end is reached without an empty record after it.
    EXPECT_TRUE(reader.AtEnd());
    const Result<ListRecord> past = reader.ReadListRecord();
    ASSERT_FALSE(past.ok());
    EXPECT_EQ(past.failure().number, FailureNumber::InputPastEnd);

    // A line of two fields is no record of six; two fields and then the data's end are one cut short.
    ASSERT_TRUE(reader.open(second).ok());
    const Result<ListRecord> shortLine = reader.ReadListRecord();
    ASSERT_FALSE(shortLine.ok());
    EXPECT_EQ(shortLine.failure().number, FailureNumber::OtherLayout);
    EXPECT_EQ(shortLine.failure().reason.toStdString(),
              "line 1 holds 2 fields where a record has 6, as every line of the list does, which is no list layout");
    ASSERT_TRUE(reader.open(third).ok());
    const Result<ListRecord> shortRecord = reader.ReadListRecord();
    ASSERT_FALSE(shortRecord.ok());
    EXPECT_EQ(shortRecord.failure().number, FailureNumber::InputPastEnd);
}

TEST(ListFileReader, RandomBytesNeverCrashOrHang)
{
    // Besides the list's own delimiters the bytes include 81, a CP932 lead byte, 5C, which can
    // follow it as a second byte, and the three bytes of a UTF-8 byte order mark.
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
        // The assertion is the loop's body: more than length + 1 records would mean that some
        // reads succeed without using up any bytes.
        while (!reader.AtEnd() && reader.ReadRecord(fieldCount).ok())
            ASSERT_LE(++records, length + 1) << bytes.toHex().toStdString();
    }
}

} // namespace
} // namespace zorvik
