#include "platform/textcodec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

namespace zorvik {
namespace {

std::string bytes(const char *hex)
{
    return QByteArray::fromHex(hex).toStdString();
}

QString decoded(const std::string &raw)
{
    const std::string utf8 = decodeListBytes(raw);
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

bool isWellFormedUtf8(const std::string &s)
{
    // Qt turns ill-formed input into U+FFFD, so only well-formed text survives unchanged.
    const QString q = QString::fromUtf8(s.data(), qsizetype(s.size()));
    return q.toUtf8().toStdString() == s;
}

struct Cp932Fixture {
    const char *hex;
    const char16_t *text;
};

// Real CP932 codes, including the ones where CP932 and plain Shift_JIS tables part.
const Cp932Fixture cp932Fixtures[] = {
    {"b1", u"\uFF71"},       // half-width katakana A
    {"b1dedf", u"\uFF71\uFF9E\uFF9F"},
    {"8abf", u"\u6F22"},     // kanji
    {"82a0", u"\u3042"},     // hiragana A
    {"8740", u"\u2460"},     // NEC special: circled one
    {"8754", u"\u2160"},     // NEC special: Roman numeral one
    {"fa40", u"\u2170"},     // IBM extension: small Roman numeral one
    {"fa5c", u"\u7E8A"},     // IBM extension kanji, trail byte 0x5C
    {"955c", u"\u8868"},     // kanji whose trail byte is 0x5C
    {"5c", u"\\"},           // 0x5C is the backslash, not the yen sign
    {"7e", u"~"},
    {"8160", u"\uFF5E"},     // full-width tilde (Shift_JIS would give U+301C)
    {"815c", u"\u2015"},     // horizontal bar (Shift_JIS: U+2014)
    {"817c", u"\uFF0D"},     // full-width minus (Shift_JIS: U+2212)
    {"8161", u"\u2225"},     // parallel to (Shift_JIS: U+2016)
    {"f040", u"\uE000"},     // user-defined area
    {"48444422", u"HDD\""},
};

TEST(TextCodec, DecodesAndEncodesRealCp932Bytes)
{
    for (const Cp932Fixture &f : cp932Fixtures) {
        const QString text = QString::fromUtf16(f.text);
        SCOPED_TRACE(f.hex);
        EXPECT_EQ(decoded(bytes(f.hex)), text);
        EXPECT_TRUE(fitsCp932(text));
        EXPECT_EQ(encodeCp932(text).value().toHex().toStdString(), f.hex);
        std::string viaUtf8 = "x";
        EXPECT_TRUE(appendCp932FromUtf8(viaUtf8, text.toStdString()));
        EXPECT_EQ(viaUtf8, "x" + bytes(f.hex));
        EXPECT_EQ(detectEncoding(bytes(f.hex)), TextEncoding::Cp932);
    }
}

TEST(TextCodec, DuplicateCodesDecodeAndEncodeToOneForm)
{
    // NEC-selected IBM extensions (0xED/0xEE) decode like the IBM rows, and
    // text is then written with the IBM code; it still fits, as it reads back the same.
    EXPECT_EQ(decoded(bytes("ed40")), QString::fromUtf16(u"\u7E8A"));
    EXPECT_EQ(encodeCp932(u"\u7E8A").value().toHex(), "fa5c");
    EXPECT_EQ(decoded(bytes("fa4a")), QString::fromUtf16(u"\u2160"));
    EXPECT_EQ(encodeCp932(u"\u2160").value().toHex(), "8754");
}

TEST(TextCodec, TextThatDoesNotRoundTripDoesNotFit)
{
    const char16_t *misfits[] = {
        u"\u00A5",             // yen sign: CP932 would store 0x5C, which reads back as '\'
        u"\u203E",             // overline: stored as 0x7E, reads back as '~'
        u"\u301C",             // wave dash: stored as 0x8160, reads back as U+FF5E
        u"\u2016",             // double vertical line: 0x8161 reads back as U+2225
        u"\u00A2",             // cent sign: 0x8191 reads back as U+FFE0
        u"\uD55C\uAD6D",       // Hangul
        u"\U0001F600",         // an emoji (a surrogate pair)
        u"\uFFFD",
        u"\u00E9",             // e acute
        u"abc\u00A5def",
    };
    for (const char16_t *m : misfits) {
        const QString text = QString::fromUtf16(m);
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(fitsCp932(text));
        const Result<QByteArray> alone = encodeCp932(text);
        ASSERT_FALSE(alone.ok()); // never a name with '?' in its place
        EXPECT_EQ(alone.failure().number, FailureNumber::InvalidArgument);
        std::string out = "kept";
        EXPECT_FALSE(appendCp932FromUtf8(out, text.toStdString()));
        EXPECT_EQ(out, "kept");
        out = "kept";
        EXPECT_FALSE(appendCp932(out, text));
        EXPECT_EQ(out, "kept");
    }
    const char16_t loneSurrogate[] = {u'a', 0xD800, 0};
    EXPECT_FALSE(fitsCp932(QString::fromUtf16(loneSurrogate)));
    std::string out;
    EXPECT_FALSE(appendCp932FromUtf8(out, "\xC3")); // truncated UTF-8
    EXPECT_FALSE(appendCp932FromUtf8(out, "\xC0\xAF")); // overlong '/'
    EXPECT_TRUE(fitsCp932(u""));
    EXPECT_TRUE(fitsCp932(u"report.doc \u6F22\u5B57\uFF71\u2460\u2170"));
}

TEST(TextCodec, EncodingIntoRoomStaysInTheRoomTheUtf8Takes)
{
    // ASCII runs of every length around the 8- and 16-byte steps, with a
    // two-byte, a one-byte (half-width) or no CP932 character at each place.
    for (const char16_t *other : {u"\u6F22", u"\uFF71", u""}) {
        for (int length = 0; length <= 40; ++length) {
            for (int at = 0; at <= length; ++at) {
                const QString text = QString(at, u'a') + QString::fromUtf16(other) + QString(length - at, u'b');
                const std::string utf8 = text.toStdString();
                std::string room(utf8.size() + 16, '#');
                const std::size_t n = encodeCp932FromUtf8Into(utf8, room.data());
                ASSERT_NE(n, cp932DoesNotFit) << length << " " << at;
                EXPECT_EQ(room.substr(0, n), encodeCp932(text).value().toStdString()) << length << " " << at;
                EXPECT_EQ(room.substr(utf8.size()), std::string(16, '#')) << length << " " << at;
            }
        }
    }
    char room[8];
    EXPECT_EQ(encodeCp932FromUtf8Into("ab\xC2\xA5", room), cp932DoesNotFit); // the yen sign
    EXPECT_EQ(encodeCp932FromUtf8Into("", room), 0u);
}

TEST(TextCodec, EveryFittingCharacterReadsBackAsItself)
{
    int fitting = 0;
    for (char32_t cp = 0; cp < 0x10000; ++cp) {
        if (cp >= 0xD800 && cp < 0xE000)
            continue;
        const QString text{QChar(char16_t(cp))};
        if (!fitsCp932(text))
            continue;
        ++fitting;
        ASSERT_EQ(decoded(encodeCp932(text).value().toStdString()), text) << std::hex << unsigned(cp);
    }
    // ASCII, half-width kana, JIS X 0208, NEC and IBM extensions, user-defined area.
    EXPECT_GT(fitting, 7000 + 1880);
}

TEST(TextCodec, ByteOrderMarkMeansUtf8)
{
    const std::string utf8 = "\"\xC2\xA5\",\"\xED\x95\x9C\"";
    EXPECT_EQ(decodeListBytes(std::string(utf8Bom) + utf8), utf8);
    EXPECT_EQ(detectEncoding(std::string(utf8Bom) + utf8), TextEncoding::Utf8WithBom);
    EXPECT_EQ(decodeListBytes(std::string(utf8Bom)), "");
    // Ill-formed bytes after a BOM still give well-formed text.
    EXPECT_EQ(decodeListBytes(std::string(utf8Bom) + "a\xFF" "b"), "a\xEF\xBF\xBD" "b");
}

TEST(TextCodec, BytesThatAreNotCp932)
{
    struct Case {
        const char *name;
        std::string raw;
        QString expected;
        TextEncoding encoding;
    };
    const QString bad = QString(QChar(0xFFFD));
    const Case cases[] = {
        // Valid UTF-8 without a BOM that is no valid CP932 (0xA0, and 0x98 0x80) is taken as UTF-8.
        {"utf8 without bom", "voil\xC3\xA0 \xF0\x9F\x98\x80.txt", QString::fromUtf16(u"voil\u00E0 \U0001F600.txt"),
         TextEncoding::Utf8},
        {"single bytes CP932 lacks", "a\x80" "b\xA0\xFD\xFE\xFF", "a" + bad + "b" + bad + bad + bad + bad,
         TextEncoding::Cp932},
        {"lone lead byte at the end", "abc\x81", "abc" + bad, TextEncoding::Cp932},
        {"lead byte before a quote keeps the quote", "\"\x81\",\"x\"", "\"" + bad + "\",\"x\"", TextEncoding::Cp932},
        {"unassigned code", "\x85\x40z", bad + "z", TextEncoding::Cp932},
        {"good and bad mixed", "\x8a\xbf\x80", QString::fromUtf16(u"\u6F22") + bad, TextEncoding::Cp932},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decoded(c.raw), c.expected);
        EXPECT_EQ(detectEncoding(c.raw), c.encoding);
        EXPECT_EQ(decodeListText(QByteArrayView(c.raw.data(), qsizetype(c.raw.size()))), c.expected);
    }
}

TEST(TextCodec, RandomBytesAlwaysGiveWellFormedUtf8)
{
    std::mt19937 random(932);
    const unsigned char alphabet[] = {0x22, 0x2C, 0x0D, 0x0A, 0x41, 0x5C, 0x81, 0x82, 0x9F, 0xE0, 0xFC,
                                      0xA0, 0x80, 0xFF, 0xB1, 0x40, 0xEF, 0xBB, 0xBF, 0xC3, 0xF0, 0x00};
    for (int round = 0; round < 3000; ++round) {
        std::string raw(random() % 64, '\0');
        for (char &c : raw)
            c = char(round % 2 ? alphabet[random() % sizeof alphabet] : random() % 256);
        const std::string out = decodeListBytes(raw);
        ASSERT_TRUE(isWellFormedUtf8(out)) << QByteArray::fromStdString(raw).toHex().toStdString();
        (void)detectEncoding(raw);
    }
}

TEST(TextCodec, DecodingIntoABufferMatchesTheWholeDecodeWhereverTheHighBytesFall)
{
    // A non-ASCII character at every offset of a run longer than the 16-byte
    // copy, so each tail length of the run is met; the buffer is prefilled to
    // show that nothing past the returned length is counted.
    const std::string pieces[] = {"\x93\xfa", "\xb1", "\x80", "\xff", "\x81\x22"};
    for (const std::string &piece : pieces) {
        for (std::size_t at = 0; at < 40; ++at) {
            std::string raw(40, 'a');
            raw.insert(at, piece);
            bool bad = false;
            const std::string whole = decodeCp932(raw, &bad);
            std::string buffer(decodedCapacity(raw.size()), '#');
            bool badInto = !bad;
            const std::size_t n = decodeCp932Into(raw, buffer.data(), &badInto);
            ASSERT_EQ(buffer.substr(0, n), whole) << at;
            EXPECT_EQ(badInto, bad);
            EXPECT_TRUE(isWellFormedUtf8(whole));

            std::string lenient(decodedCapacity(raw.size()), '#');
            lenient.resize(decodeUtf8LenientInto(raw, lenient.data()));
            EXPECT_EQ(lenient, decodeUtf8Lenient(raw)) << at;
            EXPECT_TRUE(isWellFormedUtf8(lenient));
        }
    }
}

TEST(TextCodec, Utf16ToUtf8)
{
    std::string out = "x";
    appendUtf8FromUtf16(out, QString::fromUtf16(u"\u00A5\U0001F600"));
    EXPECT_EQ(out, "x\xC2\xA5\xF0\x9F\x98\x80");
    const char16_t lone[] = {u'a', 0xDC00, u'b', 0};
    out.clear();
    appendUtf8FromUtf16(out, QString::fromUtf16(lone));
    EXPECT_EQ(out, "a\xEF\xBF\xBD" "b");
}

TEST(TextCodec, FirstUseFromManyThreadsAtOnce)
{
    const std::string raw = bytes("8abf8740fa40b15c");
    std::vector<std::thread> threads;
    std::vector<std::string> results(8);
    for (std::size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = decodeListBytes(raw); });
    for (std::thread &t : threads)
        t.join();
    for (const std::string &r : results)
        EXPECT_EQ(QString::fromStdString(r), QString::fromUtf16(u"\u6F22\u2460\u2170\uFF71\\"));
}

} // namespace
} // namespace zorvik
