#include "platform/textcodec.h"

#include "platform/cp932tables.h"

#include <QStringDecoder>

#include <QtGlobal>

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zorvik {

namespace {

bool isAsciiWord(const unsigned char *p)
{
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return (w & 0x8080808080808080ULL) == 0;
}

/// End of the run of ASCII bytes starting at `p`.
const unsigned char *asciiRunEnd(const unsigned char *p, const unsigned char *end)
{
#if defined(__SSE2__)
    while (end - p >= 16) {
        const int mask = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
        if (mask != 0)
            return p + __builtin_ctz(unsigned(mask));
        p += 16;
    }
#endif
    while (end - p >= 8 && isAsciiWord(p))
        p += 8;
    while (p < end && *p < 0x80)
        ++p;
    return p;
}

/// Copies the run of ASCII bytes at `p` to `o`, 16 or 8 at a time while it
/// lasts (so up to 15 bytes past the run are written and then overwritten,
/// never more than are left to read); returns the run's length.
std::size_t copyAsciiRun(const unsigned char *p, const unsigned char *end, char *o)
{
    const unsigned char *start = p;
#if defined(__SSE2__)
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(o), v);
        const int mask = _mm_movemask_epi8(v);
        if (mask != 0)
            return std::size_t(p - start) + std::size_t(__builtin_ctz(unsigned(mask)));
        p += 16;
        o += 16;
    }
#endif
    // Short texts (most fields) end in eight-byte words before single bytes.
    while (end - p >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        std::memcpy(o, &w, 8);
        if (const std::uint64_t high = w & 0x8080808080808080ULL; high != 0) {
            static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
            return std::size_t(p - start) + std::size_t(__builtin_ctzll(high) / 8);
        }
        p += 8;
        o += 8;
    }
    while (p < end && *p < 0x80)
        *o++ = char(*p++);
    return std::size_t(p - start);
}

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

/// Length of the well-formed UTF-8 sequence at `p`, or 0 when it is not one
/// (overlong forms, surrogates and code points past U+10FFFF are not).
std::size_t utf8SequenceLength(const unsigned char *p, const unsigned char *end)
{
    const unsigned c = p[0];
    const std::ptrdiff_t left = end - p;
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        return left >= 2 && isContinuation(p[1]) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (left < 3 || !isContinuation(p[1]) || !isContinuation(p[2]))
            return 0;
        if (c == 0xE0 && p[1] < 0xA0)
            return 0;
        if (c == 0xED && p[1] > 0x9F)
            return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (left < 4 || !isContinuation(p[1]) || !isContinuation(p[2]) || !isContinuation(p[3]))
            return 0;
        if (c == 0xF0 && p[1] < 0x90)
            return 0;
        if (c == 0xF4 && p[1] > 0x8F)
            return 0;
        return 4;
    }
    return 0;
}

bool isValidUtf8(std::string_view text)
{
    auto p = reinterpret_cast<const unsigned char *>(text.data());
    const auto end = p + text.size();
    while (p < end) {
        if (*p < 0x80) {
            p = asciiRunEnd(p, end);
            continue;
        }
        const std::size_t n = utf8SequenceLength(p, end);
        if (n == 0)
            return false;
        p += n;
    }
    return true;
}

/// Room for decoding `raw` that the result does not keep much of: only a
/// byte of 0x80 or more yields more than one byte (at most three), the
/// ASCII copying never writes past what later bytes fill, and +4 covers a
/// character stored as one four-byte copy.
std::size_t tightCapacity(std::string_view raw)
{
    std::size_t high = 0;
    for (const char c : raw)
        high += std::uint8_t(c) >> 7;
    return raw.size() + 2 * high + 4;
}

/// Writes UTF-8 text to `out`, each byte that starts no well-formed sequence
/// becoming U+FFFD; returns the bytes written (at most three per byte read).
std::size_t sanitizeUtf8Into(std::string_view text, char *out)
{
    auto p = reinterpret_cast<const unsigned char *>(text.data());
    const auto end = p + text.size();
    char *o = out;
    while (p < end) {
        if (*p < 0x80) {
            const std::size_t n = copyAsciiRun(p, end, o);
            p += n;
            o += n;
            continue;
        }
        const std::size_t n = utf8SequenceLength(p, end);
        if (n == 0) {
            std::memcpy(o, replacementSeq.bytes, 3);
            o += 3;
            ++p;
        } else {
            std::memcpy(o, p, n);
            o += n;
            p += n;
        }
    }
    return std::size_t(o - out);
}

/// Copies UTF-8 text, each byte that starts no well-formed sequence becoming U+FFFD.
std::string sanitizedUtf8(std::string_view text)
{
    if (isValidUtf8(text))
        return std::string(text);
    std::string out;
    out.resize(tightCapacity(text));
    out.resize(sanitizeUtf8Into(text, out.data()));
    return out;
}

/// Decodes a code point from UTF-8 at `p`; 0 length for ill-formed input.
char32_t decodeUtf8(const unsigned char *p, std::size_t n)
{
    switch (n) {
    case 1:
        return p[0];
    case 2:
        return char32_t(p[0] & 0x1F) << 6 | (p[1] & 0x3F);
    case 3:
        return char32_t(p[0] & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
    default:
        return char32_t(p[0] & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6
            | (p[3] & 0x3F);
    }
}

void appendCode(std::string &out, std::uint16_t code)
{
    if (code < 0x100) {
        out.push_back(char(code));
    } else {
        const char two[2] = {char(code >> 8), char(code & 0xFF)};
        out.append(two, 2);
    }
}

/// Length in bytes of the CP932 character at `p`; 0 when the bytes there are
/// no valid CP932 character.
std::size_t cp932CharLength(const Cp932Tables &t, const unsigned char *p, const unsigned char *end)
{
    const Utf8Seq s = t.single[*p];
    if (s.length != 0)
        return 1;
    if (s.bytes[0] == leadSeq.bytes[0] && end - p >= 2
        && t.pairs[std::size_t(t.leadIndex[*p]) * 256 + p[1]].length != 0)
        return 2;
    return 0;
}

bool isValidCp932(std::string_view raw)
{
    const Cp932Tables &t = tables();
    auto p = reinterpret_cast<const unsigned char *>(raw.data());
    const auto end = p + raw.size();
    while (p < end) {
        if (*p < 0x80) {
            p = asciiRunEnd(p, end);
            continue;
        }
        const std::size_t n = cp932CharLength(t, p, end);
        if (n == 0)
            return false;
        p += n;
    }
    return true;
}

bool startsWithBom(std::string_view raw) { return raw.substr(0, utf8Bom.size()) == utf8Bom; }

} // namespace

bool fitsCp932(QStringView text)
{
    const Cp932Tables &t = tables();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80 && t.encode[u] == 0)
            return false; // surrogates never have a code, so non-BMP text never fits
    }
    return true;
}

bool appendCp932(std::string &out, QStringView text)
{
    const Cp932Tables &t = tables();
    const std::size_t start = out.size();
    out.reserve(start + std::size_t(text.size()) * 2);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            out.push_back(char(u));
            continue;
        }
        const std::uint16_t code = t.encode[u];
        if (code == 0) {
            out.resize(start);
            return false;
        }
        appendCode(out, code);
    }
    return true;
}

Result<QByteArray> encodeCp932(QStringView text)
{
    std::string out;
    if (!appendCp932(out, text))
        return Failure{FailureNumber::InvalidArgument,
                       QStringLiteral("%1 cannot be stored in CP932").arg(text.toString())};
    return QByteArray(out.data(), qsizetype(out.size()));
}

std::size_t encodeCp932FromUtf8Into(std::string_view utf8, char *out)
{
    const Cp932Tables *t = nullptr; // taken at the first non-ASCII character: most texts have none
    auto p = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto end = p + utf8.size();
    char *o = out;
    // No character takes more bytes in CP932 than in UTF-8, so `o` never
    // passes `out` plus what was read, and the 16-byte copies stay in the room.
    while (p < end) {
        if (*p < 0x80) {
            const std::size_t n = copyAsciiRun(p, end, o);
            p += n;
            o += n;
            continue;
        }
        const std::size_t n = utf8SequenceLength(p, end);
        if (!t)
            t = &tables();
        const char32_t cp = n == 0 || n == 4 ? 0 : decodeUtf8(p, n);
        const std::uint16_t code = cp == 0 ? 0 : t->encode[cp];
        if (code == 0)
            return cp932DoesNotFit;
        if (code < 0x100) {
            *o++ = char(code);
        } else {
            *o++ = char(code >> 8);
            *o++ = char(code & 0xFF);
        }
        p += n;
    }
    return std::size_t(o - out);
}

bool appendCp932FromUtf8(std::string &out, std::string_view utf8)
{
    const std::size_t start = out.size();
    out.resize(start + utf8.size());
    const std::size_t n = encodeCp932FromUtf8Into(utf8, out.data() + start);
    out.resize(n == cp932DoesNotFit ? start : start + n);
    return n != cp932DoesNotFit;
}

void appendUtf8FromUtf16(std::string &out, QStringView text)
{
    out.reserve(out.size() + std::size_t(text.size()) * 3);
    const char16_t *p = text.utf16();
    const char16_t *end = p + text.size();
    while (p < end) {
        char32_t u = *p++;
        if (u < 0x80) {
            out.push_back(char(u));
            continue;
        }
        if (u >= 0xD800 && u < 0xE000) {
            if (u < 0xDC00 && p < end && *p >= 0xDC00 && *p < 0xE000) {
                const char32_t cp = 0x10000 + ((u - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
                const char four[4] = {char(0xF0 | (cp >> 18)), char(0x80 | ((cp >> 12) & 0x3F)),
                                      char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
                out.append(four, 4);
                continue;
            }
            u = 0xFFFD; // an unpaired surrogate has no UTF-8 form
        }
        const Utf8Seq s = utf8Of(u);
        out.append(s.bytes, s.length);
    }
}

std::size_t decodeCp932Into(std::string_view raw, char *out, bool *sawBadBytes)
{
    const Cp932Tables &t = tables();
    auto p = reinterpret_cast<const unsigned char *>(raw.data());
    const auto end = p + raw.size();
    char *o = out;
    bool bad = false;

    // Each character is stored as one four-byte copy, of which only its
    // length counts; the room asked for covers the spill.
    while (p < end) {
        if (*p < 0x80) {
            const std::size_t n = copyAsciiRun(p, end, o);
            p += n;
            o += n;
            continue;
        }
        const Utf8Seq s = t.single[*p];
        if (s.length != 0) {
            std::memcpy(o, &s, 4);
            o += s.length;
            ++p;
            continue;
        }
        std::size_t badLength = 1;
        if (s.bytes[0] == leadSeq.bytes[0] && end - p >= 2) {
            const Utf8Seq pair = t.pairs[std::size_t(t.leadIndex[*p]) * 256 + p[1]];
            if (pair.length != 0) {
                std::memcpy(o, &pair, 4);
                o += pair.length;
                p += 2;
                continue;
            }
            // An unassigned code with a proper trail byte is one bad character;
            // any other byte after a lead is read afresh, so a quote or
            // comma there is never swallowed.
            if (isTrailByte(p[1]))
                badLength = 2;
        }
        bad = true;
        std::memcpy(o, &replacementSeq, 4);
        o += 3;
        p += badLength;
    }
    if (sawBadBytes)
        *sawBadBytes = bad;
    return std::size_t(o - out);
}

std::string decodeCp932(std::string_view raw, bool *sawBadBytes)
{
    std::string out;
    out.resize(tightCapacity(raw));
    out.resize(decodeCp932Into(raw, out.data(), sawBadBytes));
    return out;
}

std::size_t decodeUtf8LenientInto(std::string_view raw, char *out) { return sanitizeUtf8Into(raw, out); }

std::string decodeUtf8Lenient(std::string_view raw)
{
    return sanitizedUtf8(raw);
}

std::string decodeListBytes(std::string_view raw)
{
    if (startsWithBom(raw))
        return sanitizedUtf8(raw.substr(utf8Bom.size()));
    bool bad = false;
    std::string decoded = decodeCp932(raw, &bad);
    // Bytes that are no CP932 may be a UTF-8 file written elsewhere without a BOM.
    if (bad && isValidUtf8(raw))
        return std::string(raw);
    return decoded;
}


QString decodeListText(QByteArrayView raw)
{
    const std::string utf8 = decodeListBytes(std::string_view(raw.data(), std::size_t(raw.size())));
    // The file's own BOM is gone already; a U+FEFF after it is text, which
    // QString::fromUtf8 would drop as if it were a second mark.
    QStringDecoder toText(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return toText(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

bool isWellFormedUtf8(std::string_view text) { return isValidUtf8(text); }

namespace {

/// Walks clean CP932 bytes character by character, handing each one's code
/// (a byte, or lead << 8 | trail) and code point to `take` until it says no;
/// false when a byte decodes to nothing or `take` said no.
template <typename Take>
bool eachCp932Character(std::string_view raw, Take &&take)
{
    const Cp932Tables &t = tables();
    auto p = reinterpret_cast<const unsigned char *>(raw.data());
    const auto end = p + raw.size();
    while (p < end) {
        if (*p < 0x80) {
            const unsigned char *run = asciiRunEnd(p, end);
            for (; p < run; ++p)
                if (!take(unsigned(*p), char32_t(*p)))
                    return false;
            continue;
        }
        const Utf8Seq s = t.single[*p];
        if (s.length != 0) {
            if (!take(unsigned(*p), decodeUtf8(reinterpret_cast<const unsigned char *>(s.bytes), s.length)))
                return false;
            ++p;
            continue;
        }
        if (s.bytes[0] != leadSeq.bytes[0] || end - p < 2)
            return false;
        const std::size_t at = std::size_t(t.leadIndex[*p]) * 256 + p[1];
        const char32_t cp = t.pairCodePoints[at];
        if (cp == 0 || !take(unsigned(p[0]) << 8 | p[1], cp))
            return false;
        p += 2;
    }
    return true;
}

} // namespace

bool isCleanCp932(std::string_view raw)
{
    const Cp932Tables &t = tables();
    auto p = reinterpret_cast<const unsigned char *>(raw.data());
    const auto end = p + raw.size();
    while (p < end) {
        if (*p < 0x80) {
            p = asciiRunEnd(p, end);
            continue;
        }
        const Utf8Seq s = t.single[*p];
        if (s.length != 0) {
            ++p;
            continue;
        }
        if (s.bytes[0] != leadSeq.bytes[0] || end - p < 2
            || t.pairs[std::size_t(t.leadIndex[*p]) * 256 + p[1]].length == 0)
            return false;
        p += 2;
    }
    return true;
}

bool hasOneCp932Form(std::string_view cp932)
{
    const Cp932Tables &t = tables();
    return eachCp932Character(cp932, [&t](unsigned, char32_t cp) { return t.forms[cp] == 1; });
}

bool isCp932AsWritten(std::string_view cp932)
{
    const Cp932Tables &t = tables();
    auto p = reinterpret_cast<const unsigned char *>(cp932.data());
    const auto end = p + cp932.size();
    while (p < end) {
        if (*p < 0x80) {
            p = asciiRunEnd(p, end);
            continue;
        }
        if (t.single[*p].length != 0) {
            if (!t.singleAsWritten[*p])
                return false;
            ++p;
            continue;
        }
        if (t.single[*p].bytes[0] != leadSeq.bytes[0] || end - p < 2
            || !t.pairAsWritten[std::size_t(t.leadIndex[*p]) * 256 + p[1]])
            return false;
        p += 2;
    }
    return true;
}

bool isCp932LeadByte(unsigned char byte) { return isLeadByte(byte); }

TextEncoding detectEncoding(std::string_view raw)
{
    if (startsWithBom(raw))
        return TextEncoding::Utf8WithBom;
    if (!isValidCp932(raw) && isValidUtf8(raw))
        return TextEncoding::Utf8;
    return TextEncoding::Cp932;
}

} // namespace zorvik
