#pragma once

#include <iconv.h>

#include <array>
#include <cstdint>
#include <vector>

// The CP932 tables the text codec decodes and encodes with, for the codec's own files.

namespace zorvik {

/// UTF-8 bytes of one decoded character, copied as four bytes at once; only
/// `length` of them count, the rest are overwritten by what follows.
struct Utf8Seq {
    char bytes[3];
    std::uint8_t length;
};
static_assert(sizeof(Utf8Seq) == 4);

inline constexpr Utf8Seq invalidSeq{{0, 0, 0}, 0};
inline constexpr Utf8Seq leadSeq{{1, 0, 0}, 0}; ///< marks a lead byte in the single-byte table
inline constexpr Utf8Seq replacementSeq{{'\xEF', '\xBF', '\xBD'}, 3};

inline constexpr int leadCount = 60; ///< 0x81-0x9F and 0xE0-0xFC

inline bool isLeadByte(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
inline bool isTrailByte(unsigned b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

inline Utf8Seq utf8Of(char32_t cp)
{
    Utf8Seq s{{0, 0, 0}, 0};
    if (cp < 0x80) {
        s.bytes[0] = char(cp);
        s.length = 1;
    } else if (cp < 0x800) {
        s.bytes[0] = char(0xC0 | (cp >> 6));
        s.bytes[1] = char(0x80 | (cp & 0x3F));
        s.length = 2;
    } else {
        s.bytes[0] = char(0xE0 | (cp >> 12));
        s.bytes[1] = char(0x80 | ((cp >> 6) & 0x3F));
        s.bytes[2] = char(0x80 | (cp & 0x3F));
        s.length = 3;
    }
    return s;
}

/// Our own CP932 tables, built once from glibc's "CP932" converter (never
/// "SHIFT_JIS", whose table differs), so the hot paths are plain lookups.
struct Cp932Tables {
    std::array<Utf8Seq, 256> single{};
    std::array<std::uint8_t, 256> leadIndex{};
    std::vector<Utf8Seq> pairs;       ///< leadCount * 256, by lead index and trail byte
    std::vector<std::uint16_t> encode; ///< BMP code point -> CP932 code; 0 when it does not round-trip
    std::vector<char32_t> pairCodePoints; ///< as `pairs`, each pair's code point (0: none)
    std::vector<std::uint8_t> forms;      ///< BMP code point -> how many CP932 codes decode to it
    std::array<bool, 256> singleAsWritten{}; ///< the byte is what encoding its character writes
    std::vector<std::uint8_t> pairAsWritten; ///< as `pairs`: the pair is what encoding its character writes

    Cp932Tables();

private:
    /// The single bytes and the lead bytes; `singleCp` gets each byte's code point.
    void readSingles(iconv_t toUnicode, std::array<char32_t, 256> &singleCp);
    /// The two-byte codes; `pairCp` gets each pair's code point.
    void readPairs(iconv_t toUnicode, std::vector<char32_t> &pairCp);
    void readEncoding(iconv_t fromUnicode, const std::array<char32_t, 256> &singleCp,
                      const std::vector<char32_t> &pairCp);
};

/// The tables, built on first use.
const Cp932Tables &tables();

} // namespace zorvik
