#include "listfile/listshape.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zorvik {

namespace {

/// Where a 64-byte block holds each byte that shapes a record, one bit a byte.
struct ShapeMarks {
    std::uint64_t quote = 0;
    std::uint64_t comma = 0;
    std::uint64_t lineFeed = 0;
    std::uint64_t carriageReturn = 0;
};

ShapeMarks marksOf(const char *p)
{
    ShapeMarks m;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k));
        const int shift = 16 * k;
        m.quote |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quote)))) << shift;
        m.comma |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, comma)))) << shift;
        m.lineFeed |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)))) << shift;
        m.carriageReturn |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)))) << shift;
    }
#else
    for (int i = 0; i < 64; ++i) {
        const std::uint64_t bit = std::uint64_t(1) << i;
        switch (p[i]) {
        case '"': m.quote |= bit; break;
        case ',': m.comma |= bit; break;
        case '\n': m.lineFeed |= bit; break;
        case '\r': m.carriageReturn |= bit; break;
        default: break;
        }
    }
#endif
    return m;
}

/// Each bit the parity of the marks at and below it: set from an opening
/// quote up to the byte before its closing one.
std::uint64_t prefixParity(std::uint64_t x)
{
    x ^= x << 1;
    x ^= x << 2;
    x ^= x << 4;
    x ^= x << 8;
    x ^= x << 16;
    x ^= x << 32;
    return x;
}

/// Set bits of a sparse mask (a few commas a line), one step each: no call
/// into a library where the machine's own count cannot be assumed.
unsigned bitCount(std::uint64_t x)
{
    unsigned n = 0;
    for (; x != 0; x &= x - 1)
        ++n;
    return n;
}

} // namespace

bool isPlainListShape(std::string_view body, int fieldCount, LineEnds ends)
{
    if (body.empty() || body.back() != '\n' || fieldCount < 1)
        return false;
    const auto separators = unsigned(fieldCount - 1);
    std::uint64_t insideCarry = 0; // all ones when the block before ended inside a quoted text
    // The last byte of the block before: the file's start counts as a line's.
    std::uint64_t lastClose = 0, lastComma = 0, lastLineFeed = 1, lastReturn = 0;
    unsigned commas = 0; // on the line so far
    const std::size_t n = body.size();
    char tail[64];
    for (std::size_t at = 0; at < n; at += 64) {
        const char *p = body.data() + at;
        std::uint64_t valid = ~std::uint64_t(0);
        if (n - at < 64) {
            std::memset(tail, 0, sizeof tail);
            std::memcpy(tail, p, n - at);
            p = tail;
            valid = (std::uint64_t(1) << (n - at)) - 1;
        }
        const ShapeMarks m = marksOf(p);
        const std::uint64_t quote = m.quote & valid;
        const std::uint64_t inside = prefixParity(quote) ^ insideCarry;
        insideCarry = (inside >> 63) ? ~std::uint64_t(0) : 0;
        const std::uint64_t outside = ~inside & valid;
        const std::uint64_t open = quote & inside;
        const std::uint64_t close = quote & outside;
        const std::uint64_t comma = m.comma & outside;
        const std::uint64_t lineFeed = m.lineFeed & valid;
        const std::uint64_t cr = m.carriageReturn & outside;
        // Between the quoted texts only commas and line ends; no line feed inside one.
        if ((outside & ~quote & ~(comma | lineFeed | cr)) != 0 || (lineFeed & inside) != 0)
            return false;
        const std::uint64_t behindClose = close << 1 | lastClose;
        const std::uint64_t behindComma = comma << 1 | lastComma;
        const std::uint64_t behindLineFeed = lineFeed << 1 | lastLineFeed;
        const std::uint64_t behindReturn = cr << 1 | lastReturn;
        // A comma or a CR right behind a closing quote, a line feed behind
        // one or behind such a CR, an opening quote behind a comma or at a
        // line's start, and nothing else behind a comma, a line feed or a CR.
        if ((ends == LineEnds::CrLf && (lineFeed & ~behindReturn) != 0) || (comma & ~behindClose) != 0
            || (cr & ~behindClose) != 0
            || (lineFeed & ~(behindClose | behindReturn)) != 0 || (open & ~(behindComma | behindLineFeed)) != 0
            || ((comma | lineFeed | cr) & (behindComma | behindLineFeed)) != 0
            || ((quote | comma | cr) & behindReturn) != 0)
            return false;
        // fieldCount - 1 commas on every line.
        std::uint64_t rest = comma;
        for (std::uint64_t lineEnds = lineFeed; lineEnds != 0; lineEnds &= lineEnds - 1) {
            const std::uint64_t below = (lineEnds & (0 - lineEnds)) - 1;
            if (commas + bitCount(rest & below) != separators)
                return false;
            commas = 0;
            rest &= ~below;
        }
        commas += bitCount(rest);
        if (commas > separators)
            return false;
        lastClose = close >> 63;
        lastComma = comma >> 63;
        lastLineFeed = lineFeed >> 63;
        lastReturn = cr >> 63;
    }
    return true; // the body ends with a line feed, which is never inside a quoted text
}

} // namespace zorvik
