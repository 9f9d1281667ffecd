#pragma once

#include "platform/failure.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

namespace zorvik {

/// How a list file or log is stored on disk. Writers only ever produce
/// Cp932 or Utf8WithBom; Utf8 is what a reader finds in a file without a BOM
/// that is not valid CP932 but valid UTF-8.
enum class TextEncoding { Cp932, Utf8WithBom, Utf8 };

/// The UTF-8 byte-order mark a file starts with when some text of it does not fit CP932.
inline constexpr std::string_view utf8Bom{"\xEF\xBB\xBF", 3};

/// True when every character of `text` encodes to CP932 and decodes back to itself
/// (so U+00A5, which CP932 stores as 0x5C = '\', does not fit).
bool fitsCp932(QStringView text);

/// CP932 bytes of `text`; a failure when some character does not fit, so
/// no name is ever stored changed (say with '?' in its place).
Result<QByteArray> encodeCp932(QStringView text);
/// Appends CP932 bytes of UTF-8 text that fits; returns false, leaving `out`
/// as it was, when some character does not fit or the UTF-8 is ill-formed.
bool appendCp932FromUtf8(std::string &out, std::string_view utf8);
/// What encodeCp932FromUtf8Into gives for text that does not fit.
inline constexpr std::size_t cp932DoesNotFit = std::string_view::npos;
/// appendCp932FromUtf8 into a buffer of at least `utf8.size()` bytes (CP932
/// never takes more), for writers that reserve a whole record at once;
/// returns the bytes written, or cp932DoesNotFit (the buffer's bytes then
/// mean nothing).
std::size_t encodeCp932FromUtf8Into(std::string_view utf8, char *out);
/// The same from UTF-16 text.
bool appendCp932(std::string &out, QStringView text);
/// Appends UTF-8 bytes of `text`; an unpaired surrogate becomes U+FFFD.
void appendUtf8FromUtf16(std::string &out, QStringView text);

/// Decodes a whole file's bytes to UTF-8 (without BOM): BOM -> UTF-8; else
/// CP932; bytes that are not valid CP932 are taken as UTF-8 when the whole
/// file is valid UTF-8, otherwise they become U+FFFD. The result is always
/// well-formed UTF-8, whatever the input.
std::string decodeListBytes(std::string_view raw);
/// CP932 alone, U+FFFD for bad bytes; `sawBadBytes` tells whether any were
/// met (so a caller decoding a file piecewise can apply the UTF-8 rule itself).
std::string decodeCp932(std::string_view raw, bool *sawBadBytes = nullptr);
/// UTF-8 with every ill-formed byte replaced by U+FFFD.
std::string decodeUtf8Lenient(std::string_view raw);

/// Room a caller gives the decoding calls below for `rawSize` bytes: every
/// byte yields at most three, and a character is stored as one four-byte copy.
constexpr std::size_t decodedCapacity(std::size_t rawSize) { return 3 * rawSize + 4; }
/// decodeCp932 into a buffer of at least decodedCapacity(raw.size()) bytes,
/// so a caller decoding piece by piece can reuse one buffer; returns the
/// bytes written.
std::size_t decodeCp932Into(std::string_view raw, char *out, bool *sawBadBytes = nullptr);
/// decodeUtf8Lenient into such a buffer; returns the bytes written.
std::size_t decodeUtf8LenientInto(std::string_view raw, char *out);
QString decodeListText(QByteArrayView raw);

/// True when the bytes are well-formed UTF-8 throughout.
bool isWellFormedUtf8(std::string_view text);

/// True when every byte is CP932 that decodeCp932Into decodes without a bad byte.
bool isCleanCp932(std::string_view raw);
/// True when the clean CP932 bytes hold only characters that no other CP932
/// code decodes to as well (so looking for these bytes finds every spelling).
bool hasOneCp932Form(std::string_view cp932);
/// True when the clean CP932 bytes are what the writers' encoding makes of
/// their own decoding: decoded and encoded again, they come back unchanged.
bool isCp932AsWritten(std::string_view cp932);
/// True for a byte that starts a two-byte CP932 character.
bool isCp932LeadByte(unsigned char byte);

/// Which encoding a reader would pick for these bytes.
TextEncoding detectEncoding(std::string_view raw);

} // namespace zorvik
