#include "listfile/listfilereader.h"
#include "listfile/listreader.h"
#include "platform/textcodec.h"
#include "referencelistreader.h"
#include "testfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <random>

#include <sys/stat.h>
#include <unistd.h>

using namespace zorvik;
using namespace zorvik::test;

namespace {

/// Also checks that the one-pass fields() agrees with field() on every record
/// (views of the same bytes), one slot past the record's fields staying empty.
ReferenceRead fromStore(const ListRead &read, int fieldCount)
{
    ReferenceRead out;
    std::vector<std::string_view> all(std::size_t(fieldCount) + 1, "stale");
    for (std::size_t r = 0; r < read.store->count(); ++r) {
        QStringList record;
        read.store->fields(r, all);
        for (int f = 0; f < fieldCount; ++f) {
            const std::string_view v = read.store->field(r, f);
            EXPECT_EQ(all[std::size_t(f)].data(), v.data()) << "record " << r << " field " << f;
            EXPECT_EQ(all[std::size_t(f)].size(), v.size()) << "record " << r << " field " << f;
            record << QString::fromUtf8(v.data(), qsizetype(v.size()));
        }
        EXPECT_TRUE(all.back().empty()) << "record " << r;
        out.records.push_back(record);
    }
    out.broken = read.failure && read.failure->is(FailureNumber::InputPastEnd);
    const bool other = read.failure && read.failure->is(FailureNumber::OtherLayout);
    EXPECT_EQ(other, read.layout.has_value());
    if (other && read.layout)
        out.otherLayoutLine = read.layout->line;
    return out;
}

ReferenceRead viaReadList(const QString &path, int fieldCount, const ListReadTuning &tuning = {})
{
    NoProgress none;
    const ListRead read = readList(path, fieldCount, none, tuning);
    EXPECT_EQ(read.end == WorkEnd::Done, !read.failure);
    if (read.failure) {
        EXPECT_TRUE(read.failure->is(FailureNumber::InputPastEnd) || read.failure->is(FailureNumber::OtherLayout))
            << read.failure->reason.toStdString();
    }
    return fromStore(read, fieldCount);
}

/// The loop every record-at-a-time reader has.
ReferenceRead viaListFileReader(const QString &path, int fieldCount)
{
    ReferenceRead out;
    ListFileReader reader;
    EXPECT_TRUE(reader.open(path).ok());
    while (!reader.AtEnd()) {
        Result<QStringList> record = reader.ReadRecord(fieldCount);
        if (!record && record.failure().is(FailureNumber::OtherLayout)) {
            // The reason names the line: "line N holds M fields ...".
            const QRegularExpressionMatch line =
                QRegularExpression(QStringLiteral("^line (\\d+) holds ")).match(record.failure().reason);
            EXPECT_TRUE(line.hasMatch()) << record.failure().reason.toStdString();
            out.otherLayoutLine = line.captured(1).toULongLong();
            break;
        }
        if (!record) {
            EXPECT_EQ(record.failure().number, FailureNumber::InputPastEnd);
            out.broken = true;
            break;
        }
        out.records.push_back(record.value());
    }
    return out;
}

/// Small blocks, so even a small list is cut in many places and the
/// chunks' guesses are checked against the whole text.
const ListReadTuning tunings[] = {{}, {16, 1}, {16, 4}, {61, 3}, {256, 8}};

const QByteArray line1 = "\"HDD\",\"report.doc\",\"12KB\",\"C:\\Documents\",\"2003/02/05\",\"1A2B\"";
const QStringList record1{"HDD", "report.doc", "12KB", "C:\\Documents", "2003/02/05", "1A2B"};
const QByteArray line109 = "\"a\",\"b\",\"c\",\"d\",\r\n";

QByteArray cp932(const QString &text) { return encodeCp932(text).value(); }

} // namespace

TEST(ListReader, ReadsByTheFieldRules)
{
    const struct {
        const char *name;
        QByteArray bytes;
        int fieldCount;
        ReferenceRead expected;
    } cases[] = {
        {"empty file", "", 6, {}},
        {"one record", line1 + "\r\n", 6, {{record1}}},
        {"last record without its line end", line1 + "\r\n" + line1, 6, {{record1, record1}}},
        {"commas in name and folder", "\"HDD\",\"a,b.txt\",\"1KB\",\"C:\\x,y\",\"2003/02/05\",\"\"\r\n", 6,
         {{{"HDD", "a,b.txt", "1KB", "C:\\x,y", "2003/02/05", ""}}}},
        {"1.11 lines end in a comma", "\"a\",\"b\",\"c\",\"d\",\"e\",\r\n\"f\",\"g\",\"h\",\"i\",\"j\",\r\n", 6,
         {{{"a", "b", "c", "d", "e", ""}, {"f", "g", "h", "i", "j", ""}}}},
        {"1.09 line read as five fields", line109, 5, {{{"a", "b", "c", "d", ""}}}},
        {"1.09 list of five lines read as six fields is another layout", line109 + line109 + line109 + line109 + line109,
         6, {{}, false, 1}},
        {"a comma then a line end at the end is one more field", "\"a\",\"b\",\r\n", 2, {{}, false, 1}},
        {"last line with five of six fields", line1 + "\r\n\"a\",\"b\",\"c\",\"d\",\"e\"\r\n", 6, {{record1}, false, 2}},
        {"last line cut short in its fifth field", line1 + "\r\n\"a\",\"b\",\"c\",\"d\",\"e", 6, {{record1}, true}},
        {"last line cut short behind a comma", line1 + "\r\n\"a\",\"b\",", 6, {{record1}, true}},
        {"label with a quote is cut at it", "\"my\"disc\",\"f.txt\",\"1KB\",\"D:\\\",\"2003/02/05\",\"\"\r\n", 6,
         {{{"my", "f.txt", "1KB", "D:\\", "2003/02/05", ""}}}},
        {"surplus fields stop the reading at their line", "\"a\",\"b\"\r\n\"a\",\"b\",\"c\"\r\n\"d\"\r\n", 2,
         {{{"a", "b"}}, false, 2}},
        {"missing fields stop the reading at their line", "\"a\"\r\n\"b\"\r\n\"c\",\"d\"\r\n", 2, {{}, false, 1}},
        {"comma then line end is one more empty field", "\"c\",\"d\"\n\"a\",\"b\",\r\n\"c\",\"d\"\r\n", 2,
         {{{"c", "d"}}, false, 2}},
        {"lines counted by every kind of line end", "\"a\",\"b\"\r\"a\",\"b\"\n\r\n\"a\",\"b\"\r\n\"c\"\r\n", 2,
         {{{"a", "b"}, {"a", "b"}, {"a", "b"}}, false, 5}},
        {"a line end inside quotes is no line end of the record", "\"a\r\nb\",\"c\"\r\n\"d\n\",\"e\",\"f\"\r\n", 2,
         {{{"a\r\nb", "c"}}, false, 3}},
        {"unquoted fields", "HDD,name.txt,1KB\r\n", 3, {{{"HDD", "name.txt", "1KB"}}}},
        {"spaces are kept", " a , \"b\" \r\n", 2, {{{" a ", " \"b\" "}}}},
        {"empty unquoted fields", "a,,b\r\n,\r\n", 3, {{{"a", "", "b"}}, false, 2}},
        {"comma before the data's end", "\"a\",", 2, {{{"a", ""}}}},
        {"comma before the data's end, one field a record", "\"a\",", 1, {{}, false, 1}},
        {"lone CR ends lines", "\"a\",\"b\"\r\"c\",\"d\"\r", 2, {{{"a", "b"}, {"c", "d"}}}},
        {"lone LF ends lines", "\"a\",\"b\"\n\"c\",\"d\"", 2, {{{"a", "b"}, {"c", "d"}}}},
        {"CR LF inside an unquoted field ends it", "a\r\nb\r\n", 2, {{}, false, 1}},
        {"blank lines make no records", "\r\n\r\n\"a\",\"b\"\r\n\r\n\n\r\"c\",\"d\"\r\n\r\n\r\n", 2,
         {{{"a", "b"}, {"c", "d"}}}},
        {"only line ends", "\r\n\n\r", 6, {}},
        {"text after a closing quote is passed over", "\"a\"xyz\"q\",\"b\"  \r\n", 2, {{{"a", "b"}}}},
        {"quoted text holds a line end", "\"a\r\nb\",\"c\"\r\n", 2, {{{"a\r\nb", "c"}}}},
        {"file ends inside a quote", "\"a\",\"b,c", 2, {{{"a", "b,c"}}}},
        {"file ends inside a quote, one field short", "\"a\",\"b", 3, {{}, true}},
        {"a lone quote", "\"", 1, {{{""}}}},
        {"CP932 name with a 0x5C trail byte", QByteArray::fromHex("22955c2e74787422") + ",\"x\"\r\n", 2,
         {{{QString::fromUtf16(u"\u8868.txt"), "x"}}}},
        {"CP932 Japanese", cp932(QStringLiteral("\"HDD\",\"写真.jpg\",\"1KB\",\"/資料\"\r\n")), 4,
         {{{"HDD", QStringLiteral("写真.jpg"), "1KB", QStringLiteral("/資料")}}}},
        {"UTF-8 with BOM", QByteArray(utf8Bom.data(), 3) + QStringLiteral("\"€\",\"ü\"\r\n").toUtf8(), 2,
         {{{QStringLiteral("€"), QStringLiteral("ü")}}}},
        {"UTF-8 without BOM", QStringLiteral("\"€\",\"\U0001F600 voilà\"\r\n").toUtf8(), 2,
         {{{QStringLiteral("€"), QStringLiteral("\U0001F600 voilà")}}}},
        {"neither encoding", QByteArray::fromHex("2280ff8122") + "\r\n", 1, {{{QString(3, QChar(0xFFFD))}}}},
        {"UTF-8 without BOM at first, then a byte of neither encoding",
         QStringLiteral("\"\u00FC\u20AC\"\r\n\"\u00E9t\u00E9\"\r\n\"ok\"\r\n").toUtf8() + "\"\xFF\"\r\n", 1,
         referenceReadText(QString::fromUtf8(decodeCp932(
                               QStringLiteral("\"\u00FC\u20AC\"\r\n\"\u00E9t\u00E9\"\r\n\"ok\"\r\n").toUtf8().toStdString()
                               + "\"\xFF\"\r\n")),
                           1)},
        {"CP932 kanji, half-width kana, NEC and IBM extensions",
         "\"" + QByteArray::fromHex("8abf8e9ab18740fa40") + "\"\r\n", 1,
         {{{QString::fromUtf16(u"\u6F22\u5B57\uFF71\u2460\u2170")}}}},
        {"UTF-8 without BOM that no CP932 holds",
         "\"" + QString::fromUtf16(u"\u00A5 \uD55C \U0001F600 voil\u00E0").toUtf8() + "\"\r\n", 1,
         {{{QString::fromUtf16(u"\u00A5 \uD55C \U0001F600 voil\u00E0")}}}},
    };
    TempFolder folder;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.write(QStringLiteral("case.csv"), c.bytes);
        EXPECT_EQ(referenceReadBytes(c.bytes, c.fieldCount), c.expected) << "the reference reader itself";
        EXPECT_EQ(viaListFileReader(path, c.fieldCount), c.expected);
        for (const ListReadTuning &tuning : tunings) {
            SCOPED_TRACE(testing::Message() << "blocks of " << tuning.blockSize);
            EXPECT_EQ(viaReadList(path, c.fieldCount, tuning), c.expected);
        }
    }
}

namespace {

/// A random list: mostly records as the writers make them, with lines of
/// other shapes among them (unquoted, empty, blank lines, names holding line
/// ends, text after a quote, a quote never closed), and with `otherLines`
/// also lines that are no record of `fieldCount` fields (fields too many or
/// too few, a line end in the text after a quote, a comma at the line's end).
QString randomListText(std::mt19937 &random, int lines, int fieldCount, bool otherLines)
{
    const QString names[] = {QStringLiteral("a.txt"), QStringLiteral("写真_01.jpg"), QStringLiteral("x,y"),
                             QStringLiteral("報告書"), QStringLiteral("ｱｲｳ"), QStringLiteral(" sp ")};
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    QString out;
    for (int l = 0; l < lines; ++l) {
        int shape = pick(40);
        if (!otherLines && (shape <= 1 || shape == 4 || shape == 6))
            shape = 8;
        int fields = fieldCount;
        if (shape == 0)
            fields = fieldCount + 1;
        else if (shape == 1)
            fields = fieldCount - 1;
        for (int f = 0; f < fields; ++f) {
            if (f > 0)
                out += QLatin1Char(',');
            const QString text = names[pick(6)];
            switch (shape) {
            case 2: out += text; break; // unquoted
            case 3: if (f == 2) break; [[fallthrough]]; // an absent field
            default: out += QLatin1Char('"') + text + QLatin1Char('"'); break;
            }
            if (shape == 4 && f == 1)
                out += QStringLiteral("\"\r\nmore\""); // text after a quote, holding a line end
            if (shape == 5 && f == 0)
                out += QStringLiteral(" x");
            if (shape == 8 && f == 1) {
                const QString inside[] = {QStringLiteral("\"a\r\nb\""), QStringLiteral("\"\n\""),
                                          QStringLiteral("\"x\ry\r\n\n\"")};
                out.chop(1);
                out += inside[pick(3)].mid(1); // a name holding line ends, its quotes closed
            }
        }
        if (shape == 6)
            out += QLatin1Char(','); // a 1.09 or 1.11 line
        const QString ends[] = {QStringLiteral("\r\n"), QStringLiteral("\n"), QStringLiteral("\r"),
                                QStringLiteral("\r\n\r\n")};
        out += shape == 7 ? ends[pick(4)] : ends[0];
    }
    if (pick(4) == 0)
        out += QStringLiteral("\"cut");
    return out;
}

} // namespace

TEST(ListReader, AllFieldsOfARecordAtOnceAreTheFieldsOneByOne)
{
    // A store built from records, asked for fewer, all and more fields than it has.
    const std::vector<ListRecord> records{{"HDD", "写真.jpg", "3KB", "C:\\data", "2003/02/05", "1A2B"},
                                          {"", "", "", "", "", ""}};
    const auto store = RecordStore::fromRecords(records);
    for (const std::size_t asked : {std::size_t(0), std::size_t(2), std::size_t(6), std::size_t(8)}) {
        std::vector<std::string_view> all(asked, "stale");
        for (std::size_t r = 0; r < store->count(); ++r) {
            store->fields(r, all);
            for (std::size_t f = 0; f < asked; ++f)
                EXPECT_EQ(all[f], store->field(r, int(f))) << "asked " << asked << " record " << r << " field " << f;
        }
    }
}

TEST(ListReader, RandomListsReadAsTheReferenceReadsThem)
{
    std::mt19937 random(2026);
    TempFolder folder;
    for (int round = 0; round < 60; ++round) {
        for (int fieldCount : {4, 5, 6}) {
            const QString text = randomListText(random, 1 + int(random() % 60), fieldCount, round % 3 == 0);
            QByteArray bytes;
            if (round % 2 == 0 && fitsCp932(text))
                bytes = encodeCp932(text).value();
            else
                bytes = QByteArray(utf8Bom.data(), 3) + text.toUtf8();
            const QString path = folder.write(QStringLiteral("random.csv"), bytes);
            const ReferenceRead expected = referenceReadBytes(bytes, fieldCount);
            SCOPED_TRACE(testing::Message() << "round " << round << ", " << fieldCount << " fields");
            ASSERT_EQ(viaListFileReader(path, fieldCount), expected);
            for (const ListReadTuning &tuning : tunings) {
                SCOPED_TRACE(testing::Message() << "blocks of " << tuning.blockSize);
                ASSERT_EQ(viaReadList(path, fieldCount, tuning), expected);
            }
        }
    }
}

TEST(ListReader, UsualListsOfManyBlocksInBothEncodings)
{
    QString text;
    for (int i = 0; i < 3000; ++i)
        text += QStringLiteral("\"HDD\",\"写真%1.jpg\",\"12KB\",\"/資料/%2\",\"2003/02/05\",\"1A\"\r\n").arg(i).arg(i % 7);
    const QByteArray encodings[] = {encodeCp932(text).value(), QByteArray(utf8Bom.data(), 3) + text.toUtf8(), text.toUtf8()};
    TempFolder folder;
    for (const QByteArray &bytes : encodings) {
        const QString path = folder.write(QStringLiteral("list.csv"), bytes);
        const ReferenceRead expected = referenceReadBytes(bytes, 6);
        ASSERT_EQ(expected.records.size(), 3000u);
        for (const ListReadTuning &tuning : {ListReadTuning{}, ListReadTuning{4096, 4}, ListReadTuning{777, 2}})
            EXPECT_EQ(viaReadList(path, 6, tuning), expected);
    }
}

TEST(ListReader, ProgressCountsCharactersAgainstTheLengthAndCanCancel)
{
    class Recorder final : public Progress {
    public:
        bool step(qint64 done, qint64 stepTotal, const QString &) override
        {
            last = done;
            total = stepTotal;
            return ++calls < stopAfter;
        }
        qint64 last = 0, total = 0;
        int calls = 0;
        int stopAfter = 1 << 30;
    };
    TempFolder folder;
    // DriveLabel 1, FileName 3 (two of them double-byte), SizeText 3, Folder 2, twice CrcText 2; DateText is not counted.
    const QString path = folder.write(
        QStringLiteral("list.csv"), cp932(QStringLiteral("\"H\",\"写真a\",\"1KB\",\"/d\",\"2003/02/05\",\"1A\"\r\n")));
    Recorder recorder;
    ListRead read = readList(path, 6, recorder);
    EXPECT_EQ(read.end, WorkEnd::Done);
    EXPECT_EQ(recorder.last, 1 + 3 + 3 + 2 + 2 * 2);
    EXPECT_EQ(recorder.total, qint64(std::llround(1.05 * double(QFileInfo(path).size()))));

    Recorder stopper;
    stopper.stopAfter = 1;
    read = readList(path, 6, stopper);
    EXPECT_EQ(read.end, WorkEnd::Cancelled);
    EXPECT_FALSE(read.failure) << "a cancel is no failure";

    // Cancelled part way, the records read whole stay.
    QByteArray many;
    for (int i = 0; i < 200; ++i)
        many += "\"HDD\",\"" + QByteArray::number(i) + "\",\"1KB\",\"/d\",\"\",\"\"\r\n";
    const QString longer = folder.write(QStringLiteral("many.csv"), many);
    Recorder midway;
    midway.stopAfter = 3;
    read = readList(longer, 6, midway, ListReadTuning{512, 1});
    EXPECT_EQ(read.end, WorkEnd::Cancelled);
    ASSERT_GT(read.store->count(), 0u);
    ASSERT_LT(read.store->count(), 200u);
    EXPECT_EQ(read.store->text(read.store->count() - 1, ListField::FileName),
              QString::number(read.store->count() - 1));
}

/// Changes the file being read at its n-th step, as another program would.
class ChangesTheFileAt final : public Progress {
public:
    ChangesTheFileAt(int atCall, std::function<void()> change) : m_atCall(atCall), m_change(std::move(change)) {}
    bool step(qint64, qint64, const QString &) override
    {
        if (++m_calls == m_atCall)
            m_change();
        return true;
    }

private:
    int m_atCall;
    std::function<void()> m_change;
    int m_calls = 0;
};

TEST(ListReader, AFileThatShrinksWhileItIsReadFailsWithoutACrash)
{
    QByteArray bytes;
    for (int i = 0; i < 20000; ++i)
        bytes += "\"HDD\",\"file" + QByteArray::number(i) + ".txt\",\"1KB\",\"/data\",\"2003/02/05\",\"1A\"\r\n";
    TempFolder folder;
    const QString path = folder.write(QStringLiteral("list.csv"), bytes);
    for (int atCall : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "truncated at call " << atCall);
        folder.write(QStringLiteral("list.csv"), bytes);
        ChangesTheFileAt truncating(atCall, [&] { EXPECT_EQ(::truncate(QFile::encodeName(path).constData(), 1000), 0); });
        const ListRead read = readList(path, 6, truncating, ListReadTuning{std::size_t(64) << 10, 1});
        EXPECT_EQ(read.end, WorkEnd::Failed);
        ASSERT_TRUE(read.failure);
        EXPECT_FALSE(read.failure->is(FailureNumber::InputPastEnd));
        EXPECT_LT(read.store->count(), 20000u);
    }

    // A file that grows meanwhile is read as long as it was when the read started.
    folder.write(QStringLiteral("list.csv"), bytes);
    ChangesTheFileAt appending(1, [&] {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::Append));
        out.write(bytes);
    });
    const ListRead grown = readList(path, 6, appending, ListReadTuning{std::size_t(64) << 10, 4});
    EXPECT_EQ(grown.end, WorkEnd::Done);
    EXPECT_FALSE(grown.failure);
    EXPECT_EQ(grown.store->count(), 20000u);
}

TEST(ListReader, FilesThatCannotBeReadOrHeldFailWithoutRecords)
{
    TempFolder folder;
    NoProgress none;
    const ListRead missing = readList(folder.file(QStringLiteral("none.csv")), 6, none);
    ASSERT_TRUE(missing.failure);
    EXPECT_EQ(missing.end, WorkEnd::Failed);
    EXPECT_TRUE(missing.failure->is(FailureNumber::FileNotFound));
    const ListRead directory = readList(folder.path(), 6, none);
    ASSERT_TRUE(directory.failure);
    EXPECT_FALSE(directory.failure->is(FailureNumber::InputPastEnd));
    EXPECT_EQ(directory.store->count(), 0u);

    // A FIFO with no writer used to block the open for ever.
    const QString fifo = folder.file(QStringLiteral("pipe.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const ListRead pipe = readList(fifo, 6, none);
    ASSERT_TRUE(pipe.failure);
    EXPECT_TRUE(pipe.failure->is(FailureNumber::Other));

    // Larger than 32-bit offsets reach: refused before a byte is read (the file is sparse).
    const QString huge = folder.write(QStringLiteral("huge.csv"), line1 + "\r\n");
    ASSERT_EQ(::truncate(QFile::encodeName(huge).constData(), off_t(5) << 30), 0);
    const ListRead tooLarge = readList(huge, 6, none);
    EXPECT_EQ(tooLarge.end, WorkEnd::Failed);
    ASSERT_TRUE(tooLarge.failure);
    EXPECT_TRUE(tooLarge.failure->is(FailureNumber::OutOfMemory));
    EXPECT_EQ(tooLarge.store->count(), 0u);
}
