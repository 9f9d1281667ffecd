#include "listfile/chunkcut.h"

#include "listfile/listrecord.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zorvik {

namespace {

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

/// What a record's field adds to the progress: DriveLabel, FileName,
/// SizeText and Folder their characters, DateText nothing, CrcText twice its.
constexpr int progressWeights[listRecordFieldCount] = {1, 1, 1, 1, 0, 2};

/// Characters of UTF-8 text: every byte that does not continue a sequence
/// (10xxxxxx), counted eight bytes at a time.
qint64 characterCount(const char *p, std::size_t n)
{
    constexpr std::uint64_t high = 0x8080808080808080ULL;
    qint64 continuation = 0;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        if ((w & high) == 0)
            continue;
        continuation += __builtin_popcountll(w & ~(w << 1) & high);
    }
    for (; i < n; ++i)
        continuation += (std::uint8_t(p[i]) & 0xC0) == 0x80;
    return qint64(n) - continuation;
}

/// The closing quote of a quoted text whose first byte is at `p`, or null
/// when the data ends first; `ascii` is cleared when the text holds a byte
/// of 0x80 or more.
const char *closingQuote(const char *p, const char *end, bool &ascii)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const unsigned quotes = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quote)));
        const unsigned high = unsigned(_mm_movemask_epi8(v));
        if (quotes != 0) {
            if (high & ((quotes & (0u - quotes)) - 1))
                ascii = false;
            return p + __builtin_ctz(quotes);
        }
        if (high != 0)
            ascii = false;
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        if (*p == '"')
            return p;
        if (std::uint8_t(*p) >= 0x80)
            ascii = false;
    }
    return nullptr;
}

} // namespace

std::size_t quotedRecord(std::string_view text, std::size_t at, int fieldCount, qint64 &counted)
{
    const char *base = text.data();
    const char *end = base + text.size();
    const char *p = base + at;
    qint64 chars = 0;
    for (int f = 0; f < fieldCount; ++f) {
        if (p >= end || *p != '"')
            return otherShape;
        const char *open = p + 1;
        bool ascii = true;
        const char *close = closingQuote(open, end, ascii);
        if (close == nullptr)
            return otherShape;
        const auto length = std::size_t(close - open);
        if (const int weight = progressWeights[f]; weight != 0)
            chars += weight * (ascii ? qint64(length) : characterCount(open, length));
        p = close + 1;
        if (f + 1 < fieldCount) {
            if (p < end && *p == ',')
                ++p;
            else
                return otherShape;
        }
    }
    counted = chars;
    if (p == end)
        return text.size();
    if (*p == '\n')
        return std::size_t(p + 1 - base);
    if (*p == '\r')
        return std::size_t((p + 1 < end && p[1] == '\n' ? p + 2 : p + 1) - base);
    return otherShape;
}

RecordEnd scanRecord(ListFieldScanner &scanner, int fieldCount, qint64 &chars, bool &hitEnd)
{
    const std::string_view text = scanner.text();
    const char *end = text.data() + text.size();
    chars = 0;
    return scanner.readRecord(fieldCount, [&](int f, std::string_view field) {
        if (field.data() + field.size() == end)
            hitEnd = true;
        if (const int weight = progressWeights[f]; weight != 0)
            chars += weight * characterCount(field.data(), field.size());
    });
}

void cutChunk(std::string_view text, int fieldCount, ChunkCut &cut)
{
    // Records of the usual shape are cut here, the first other one and all
    // behind it by the scanner, so the rules stay those of the scanner.
    std::size_t at = 0;
    for (;;) {
        while (at < text.size() && isLineEnd(text[at]))
            ++at; // blank lines make no records
        if (at >= text.size())
            return;
        qint64 chars = 0;
        const std::size_t next = quotedRecord(text, at, fieldCount, chars);
        if (next == otherShape)
            break;
        cut.starts.push_back(std::uint32_t(at));
        cut.counted += chars;
        at = next;
    }
    ListFieldScanner scanner(text, at, false);
    while (!scanner.atEnd()) {
        const std::size_t start = scanner.beginRecord();
        qint64 chars = 0;
        switch (scanRecord(scanner, fieldCount, chars, cut.hitEnd)) {
        case RecordEnd::Whole:
            cut.starts.push_back(std::uint32_t(start));
            cut.counted += chars;
            continue;
        case RecordEnd::DataEnded: cut.incomplete = true; break;
        case RecordEnd::LineEnded:
        case RecordEnd::CommaAfter: cut.mismatch = true; break;
        }
        cut.clean = false;
        return;
    }
    if (cut.hitEnd)
        cut.clean = false;
}

} // namespace zorvik
