/*
 * Builds the lookup tables between CP932 and Unicode by running each code through iconv once. The
 * constructor sets ASCII by hand, then calls readSingles, readPairs and readEncoding in that
 * order: the second needs the lead indexes the first hands out, and the third checks against the
 * code points both collected. The counts and as-written flags are derived from those results.
 * tables() shares one instance.
 */
#include "platform/cp932tables.h"

#include <QtGlobal>

#include <cerrno>
#include <cstddef>

namespace zorvik {

namespace {

/// Converts `in` through `cd`; returns the output length, -1 for an invalid
/// sequence, -2 for an incomplete one.
int convert(iconv_t cd, const char *in, std::size_t inLength, char *out, std::size_t outCapacity)
{
    // Puts the converter back in its initial state, so an earlier failed conversion cannot affect
    // this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char *inPtr = const_cast<char *>(in);
    char *outPtr = out;
    std::size_t inLeft = inLength;
    std::size_t outLeft = outCapacity;
    // Callers test for an exact length, so either negative result counts as "no mapping".
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == std::size_t(-1) || inLeft != 0)
        return errno == EINVAL ? -2 : -1;
    return int(outCapacity - outLeft);
}

char32_t codePointOfUtf32le(const char *b)
{
    // Going through uint8_t first stops a byte of 0x80 or more from being sign-extended over the
    // others.
    return char32_t(std::uint8_t(b[0])) | char32_t(std::uint8_t(b[1])) << 8 | char32_t(std::uint8_t(b[2])) << 16
        | char32_t(std::uint8_t(b[3])) << 24;
}

} // namespace

Cp932Tables::Cp932Tables()
    : pairs(std::size_t(leadCount) * 256, invalidSeq)
    , encode(0x10000, 0)
    , pairCodePoints(pairs.size(), 0)
    , forms(0x10000, 0)
{
    // 0xFF means "not a lead byte"; real indexes run from 0 to 59.
    leadIndex.fill(0xFF);
    for (unsigned b = 0; b < 0x80; ++b) {
        single[b] = utf8Of(b);
        encode[b] = std::uint16_t(b);
        forms[b] = 1;
        singleAsWritten[b] = true;
    }
    for (unsigned b = 0x80; b < 0x100; ++b)
        single[b] = invalidSeq;

    // Without a CP932 converter only ASCII is known: nothing else fits (so
    // writers choose UTF-8) and other bytes decode as U+FFFD, never a crash.
    iconv_t toUnicode = iconv_open("UTF-32LE", "CP932");
    iconv_t fromUnicode = iconv_open("CP932", "UTF-32LE");
    if (toUnicode == iconv_t(-1) || fromUnicode == iconv_t(-1)) {
        qWarning("zorvik: glibc iconv has no CP932 converter; only ASCII is read and written as CP932");
        if (toUnicode != iconv_t(-1))
            iconv_close(toUnicode);
        if (fromUnicode != iconv_t(-1))
            iconv_close(fromUnicode);
        return;
    }

    std::array<char32_t, 256> singleCp{};
    std::vector<char32_t> pairCp(pairs.size(), 0);
    readSingles(toUnicode, singleCp);
    readPairs(toUnicode, pairCp);
    readEncoding(fromUnicode, singleCp, pairCp);
    for (unsigned b = 0x80; b < 0x100; ++b)
        if (singleCp[b] != 0)
            ++forms[singleCp[b]];
    // The count is one byte wide, so it stops at 0xFF and does not wrap to 0.
    for (const char32_t cp : pairCp)
        if (cp != 0 && forms[cp] < 0xFF)
            ++forms[cp];
    // Where several codes decode to one character, only the code that `encode` holds for it is
    // marked as written.
    for (unsigned b = 0; b < 0x100; ++b)
        singleAsWritten[b] = b < 0x80 || (singleCp[b] != 0 && encode[singleCp[b]] == b);
    pairAsWritten.assign(pairCp.size(), 0);
    for (unsigned lead = 0x80; lead < 0x100; ++lead) {
        if (leadIndex[lead] == 0xFF)
            continue;
        for (unsigned trail = 0; trail < 0x100; ++trail) {
            const std::size_t at = std::size_t(leadIndex[lead]) * 256 + trail;
            pairAsWritten[at] = pairCp[at] != 0 && encode[pairCp[at]] == (lead << 8 | trail);
        }
    }
    // Moved only now, as the loops above still read pairCp.
    pairCodePoints = std::move(pairCp);
    iconv_close(toUnicode);
    iconv_close(fromUnicode);
}

void Cp932Tables::readSingles(iconv_t toUnicode, std::array<char32_t, 256> &singleCp)
{
    char out[16];
    int nextLead = 0;
    for (unsigned b = 0x80; b < 0x100; ++b) {
        if (isLeadByte(b)) {
            // Lead bytes are numbered without the gap between their ranges: 0x81 is 0, 0x9F is 30,
            // 0xE0 is 31 and 0xFC is 59.
            leadIndex[b] = std::uint8_t(nextLead++);
            single[b] = leadSeq;
            continue;
        }
        const char in = char(b);
        // Four bytes of UTF-32 are exactly one character.
        if (convert(toUnicode, &in, 1, out, sizeof out) == 4) {
            const char32_t cp = codePointOfUtf32le(out);
            if (cp != 0 && cp < 0x10000) {
                singleCp[b] = cp;
                single[b] = utf8Of(cp);
            }
        }
    }
}

void Cp932Tables::readPairs(iconv_t toUnicode, std::vector<char32_t> &pairCp)
{
    char out[16];
    for (unsigned lead = 0x80; lead < 0x100; ++lead) {
        if (leadIndex[lead] == 0xFF)
            continue;
        for (unsigned trail = 0x40; trail < 0x100; ++trail) {
            if (!isTrailByte(trail))
                continue;
            const char in[2] = {char(lead), char(trail)};
            if (convert(toUnicode, in, 2, out, sizeof out) != 4)
                continue;
            const char32_t cp = codePointOfUtf32le(out);
            // Zero stands for "none" in the tables, and values from 0x10000 up would lie past the
            // end of `encode` and `forms`. Surrogates are not characters.
            if (cp == 0 || cp >= 0x10000 || (cp >= 0xD800 && cp < 0xE000))
                continue;
            // For the pair 0x82 0xA0 the lead index is 1, so the place is 256 + 160 = 416.
            const std::size_t at = std::size_t(leadIndex[lead]) * 256 + trail;
            pairCp[at] = cp;
            pairs[at] = utf8Of(cp);
        }
    }
}

/// A character fits only when its CP932 code decodes back to it: this
/// drops glibc's one-way mappings such as U+00A5 -> 0x5C and U+203E -> 0x7E.
void Cp932Tables::readEncoding(iconv_t fromUnicode, const std::array<char32_t, 256> &singleCp,
                               const std::vector<char32_t> &pairCp)
{
    char out[16];
    // Starts at 0x80 because the constructor has already entered ASCII.
    for (char32_t cp = 0x80; cp < 0x10000; ++cp) {
        if (cp >= 0xD800 && cp < 0xE000)
            continue;
        const char in[4] = {char(cp & 0xFF), char((cp >> 8) & 0xFF), 0, 0};
        const int n = convert(fromUnicode, in, 4, out, sizeof out);
        if (n == 1) {
            const unsigned b = std::uint8_t(out[0]);
            if (b >= 0x80 && singleCp[b] == cp)
                encode[cp] = std::uint16_t(b);
        } else if (n == 2) {
            const unsigned lead = std::uint8_t(out[0]);
            const unsigned trail = std::uint8_t(out[1]);
            // The lead index is tested first, as 0xFF would point past the end of pairCp.
            if (leadIndex[lead] != 0xFF && pairCp[std::size_t(leadIndex[lead]) * 256 + trail] == cp)
                encode[cp] = std::uint16_t(lead << 8 | trail);
        }
    }
}

const Cp932Tables &tables()
{
    static const Cp932Tables instance; // thread-safe lazy initialisation
    return instance;
}

} // namespace zorvik
