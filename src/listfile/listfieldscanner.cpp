#include "listfile/listfieldscanner.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zorvik {

namespace {

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }
bool isDelimiter(char c) { return c == ',' || c == '\r' || c == '\n'; }

/// First comma or line end from `p`, or `end`.
const char *findDelimiter(const char *p, const char *end)
{
    // After a closing quote the comma usually comes at once.
    if (p < end && isDelimiter(*p))
        return p;
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, comma), _mm_cmpeq_epi8(v, cr)),
                                         _mm_cmpeq_epi8(v, lf));
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0)
            return p + __builtin_ctz(unsigned(mask));
        p += 16;
    }
#endif
    while (p < end && !isDelimiter(*p))
        ++p;
    return p;
}

/// First double quote from `p`, or null when the data ends first. Inline,
/// as most quoted texts are a few bytes long and a call costs more than the search.
const char *findQuote(const char *p, const char *end)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(v, quote));
        if (mask != 0)
            return p + __builtin_ctz(unsigned(mask));
        p += 16;
    }
#endif
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    while (end - p >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        w ^= ones * std::uint8_t('"'); // a quote becomes a zero byte
        // The lowest flagged byte is always a true zero, the one wanted.
        if (const std::uint64_t zero = (w - ones) & ~w & highs; zero != 0) {
            static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
            return p + __builtin_ctzll(zero) / 8;
        }
        p += 8;
    }
    for (; p < end; ++p) {
        if (*p == '"')
            return p;
    }
    return nullptr;
}

} // namespace

bool ListFieldScanner::atEnd() const
{
    if (m_pos >= m_text.size())
        return true;
    if (m_afterComma)
        return false;
    for (std::size_t i = m_pos; i < m_text.size(); ++i) {
        if (!isLineEnd(m_text[i]))
            return false;
    }
    return true;
}

std::size_t ListFieldScanner::beginRecord()
{
    if (!m_afterComma) {
        while (m_pos < m_text.size() && isLineEnd(m_text[m_pos]))
            ++m_pos;
    }
    return m_pos;
}

void ListFieldScanner::passSeparator(std::size_t at)
{
    const std::size_t size = m_text.size();
    m_afterComma = false;
    m_lineEnd = false;
    if (at >= size) {
        m_pos = size;
        return;
    }
    const char c = m_text[at];
    m_lineEnd = c != ',';
    if (c == ',') {
        m_afterComma = true;
        m_pos = at + 1;
    } else if (c == '\r' && at + 1 < size && m_text[at + 1] == '\n') {
        m_pos = at + 2;
    } else {
        m_pos = at + 1; // a lone CR or LF
    }
}

bool ListFieldScanner::readField(std::string_view &field, bool firstOfRecord)
{
    const std::size_t size = m_text.size();
    // After a comma the next field starts right there, even when it is empty.
    if (firstOfRecord)
        beginRecord();
    if (m_pos >= size) {
        field = m_text.substr(size); // empty, but still inside the text, so offsets stay valid
        m_lineEnd = false;
        if (!m_afterComma)
            return false;
        m_afterComma = false;
        return true;
    }

    const char *base = m_text.data();
    const char *p = base + m_pos;
    const char *end = base + size;
    if (*p == '"') {
        const char *open = p + 1;
        const char *close = findQuote(open, end);
        if (close == nullptr) {
            field = std::string_view(open, std::size_t(end - open));
            m_pos = size;
            m_afterComma = false;
            m_lineEnd = false;
            return true;
        }
        field = std::string_view(open, std::size_t(close - open));
        passSeparator(std::size_t(findDelimiter(close + 1, end) - base));
        return true;
    }
    const char *delimiter = findDelimiter(p, end);
    field = std::string_view(p, std::size_t(delimiter - p));
    passSeparator(std::size_t(delimiter - base));
    return true;
}

} // namespace zorvik
