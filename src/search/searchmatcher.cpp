#include "search/searchmatcher.h"

#include "platform/textcodec.h"
#include "search/bytesearch.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <unicode/translit.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace zorvik {

namespace {

bool isAscii(std::string_view s)
{
    constexpr std::uint64_t high = 0x8080808080808080ULL;
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        if (w & high)
            return false;
    }
    for (; i < s.size(); ++i)
        if (std::uint8_t(s[i]) & 0x80)
            return false;
    return true;
}

/// The width rule: NFKC, but only on the forms that exist to differ in width,
/// so other compatibility characters (circled digits, ligatures) keep their
/// own identity. Shared by every thread: both parts are immutable.
class WidthNormalizer {
public:
    WidthNormalizer()
    {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2 *nfkc = icu::Normalizer2::getNFKCInstance(status);
        m_forms.add(0x3000); // the ideographic space
        m_forms.add(0xFF00, 0xFFEF);
        m_forms.freeze();
        if (U_SUCCESS(status))
            m_filtered = std::make_unique<icu::FilteredNormalizer2>(*nfkc, m_forms);
    }

    void apply(icu::UnicodeString &text) const
    {
        if (!m_filtered)
            return;
        UErrorCode status = U_ZERO_ERROR;
        if (m_filtered->isNormalized(text, status) || U_FAILURE(status))
            return;
        status = U_ZERO_ERROR;
        icu::UnicodeString out;
        m_filtered->normalize(text, out, status);
        if (U_SUCCESS(status))
            text = std::move(out);
    }

private:
    icu::UnicodeSet m_forms;
    std::unique_ptr<icu::FilteredNormalizer2> m_filtered;
};

const WidthNormalizer &widthNormalizer()
{
    static const WidthNormalizer normalizer;
    return normalizer;
}

/// Transliterators may not be shared between threads, so each thread has its own.
void toKatakana(icu::UnicodeString &text)
{
    thread_local const std::unique_ptr<icu::Transliterator> transliterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> t(
            icu::Transliterator::createInstance(icu::UnicodeString(u"Hiragana-Katakana"), UTRANS_FORWARD, status));
        return U_SUCCESS(status) ? std::move(t) : nullptr;
    }();
    if (transliterator)
        transliterator->transliterate(text);
}

/// True when the UTF-8 text holds a hiragana letter (U+3041 to U+309F).
bool holdsHiragana(std::string_view s)
{
    for (std::size_t i = 0; i + 2 < s.size(); ++i) {
        if (std::uint8_t(s[i]) != 0xE3)
            continue;
        const auto second = std::uint8_t(s[i + 1]);
        const auto third = std::uint8_t(s[i + 2]);
        if ((second == 0x81 && third >= 0x81) || (second == 0x82 && third <= 0x9F))
            return true;
    }
    return false;
}

/// `kana`: the whole text holds hiragana, which is what turns on the kana
/// rule (that rule widens half-width katakana too, in every piece alike).
void normalizePiece(std::string_view utf8, const SearchOptions &options, bool kana, std::string &out)
{
    if (isAscii(utf8)) {
        // Neither width forms nor kana are ASCII, and ASCII folds to its lower case.
        const std::size_t start = out.size();
        out.append(utf8);
        if (options.ignoreCase)
            for (std::size_t i = start; i < out.size(); ++i)
                if (out[i] >= 'A' && out[i] <= 'Z')
                    out[i] = char(out[i] - 'A' + 'a');
        return;
    }
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), std::int32_t(utf8.size())));
    if (options.ignoreWidth)
        widthNormalizer().apply(text);
    // Width first: half-width katakana becomes the full-width katakana the
    // kana rule produces.
    if (kana)
        toKatakana(text);
    if (options.ignoreCase)
        text.foldCase();
    text.toUTF8String(out); // appends
}

/// The code point whose UTF-8 sequence starts at `at`, or -1 for a byte
/// that starts no well-formed sequence.
UChar32 codePointAt(std::string_view s, std::size_t at)
{
    UChar32 c = 0;
    std::int32_t i = 0;
    const auto length = std::int32_t(std::min<std::size_t>(s.size() - at, 4));
    U8_NEXT(reinterpret_cast<const std::uint8_t *>(s.data() + at), i, length, c);
    return c;
}

/// True when no rule of the options joins the characters on either side of
/// `at`: an ASCII character always starts afresh; otherwise a character that
/// composes with nothing before it and is none of the kana voicing marks.
bool safeCut(std::string_view s, std::size_t at)
{
    const auto byte = std::uint8_t(s[at]);
    if (byte < 0x80)
        return true;
    if ((byte & 0xC0) == 0x80)
        return false; // inside a character
    const UChar32 c = codePointAt(s, at);
    if (c < 0 || (c >= 0x3099 && c <= 0x309C) || c == 0xFF9E || c == 0xFF9F || u_getCombiningClass(c) != 0)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfkc = icu::Normalizer2::getNFKCInstance(status);
    return U_SUCCESS(status) && nfkc->hasBoundaryBefore(c);
}

/// ICU counts in int32_t and a UTF-16 text can be half as long again as its
/// UTF-8 (case folding writes up to three units for a two-byte letter), so
/// no piece handed to it is longer than this.
constexpr std::size_t longestPiece = std::size_t(1) << 30;

/// Where the piece that starts at `from` ends: the last safe cut within
/// `pieceBytes`, or failing one the first after it. A text with no safe cut
/// in `longestPiece` bytes (only combining marks) is cut at a character.
std::size_t pieceEnd(std::string_view s, std::size_t from, std::size_t pieceBytes)
{
    if (s.size() - from <= pieceBytes)
        return s.size();
    for (std::size_t at = from + pieceBytes; at > from; --at)
        if (safeCut(s, at))
            return at;
    const std::size_t limit = std::min(s.size(), from + longestPiece);
    for (std::size_t at = from + pieceBytes + 1; at < limit; ++at)
        if (safeCut(s, at))
            return at;
    if (limit == s.size())
        return limit;
    std::size_t at = limit;
    while (at > from + 1 && (std::uint8_t(s[at]) & 0xC0) == 0x80)
        --at;
    return at;
}

void normalizeInto(std::string_view utf8, const SearchOptions &options, std::string &out, std::size_t pieceBytes)
{
    out.clear();
    pieceBytes = std::clamp<std::size_t>(pieceBytes, 1, longestPiece);
    const bool kana = options.ignoreKana && holdsHiragana(utf8);
    for (std::size_t from = 0; from < utf8.size();) {
        const std::size_t end = pieceEnd(utf8, from, pieceBytes);
        normalizePiece(utf8.substr(from, end - from), options, kana, out);
        from = end;
    }
}

void normalizeInto(std::string_view utf8, const SearchOptions &options, std::string &out)
{
    normalizeInto(utf8, options, out, normalizedPieceBytes);
}

/// Length of the UTF-8 sequence that starts at `at` (1 for a stray byte).
std::size_t characterAt(std::string_view s, std::size_t at)
{
    std::size_t next = at + 1;
    while (next < s.size() && (std::uint8_t(s[next]) & 0xC0) == 0x80)
        ++next;
    return next - at;
}

} // namespace

std::string normalizedForSearch(std::string_view utf8, const SearchOptions &options, std::size_t pieceBytes)
{
    if (!options.folds())
        return std::string(utf8);
    std::string out;
    normalizeInto(utf8, options, out, pieceBytes);
    return out;
}

SearchMatcher::SearchMatcher(const QString &text, SearchOptions options)
    : SearchMatcher(std::string_view(text.toUtf8().toStdString()), options)
{
}

SearchMatcher::SearchMatcher(std::string_view utf8Text, SearchOptions options) : m_options(options)
{
    if (utf8Text.empty()) {
        m_options.wildcards = false; // an empty text finds every name, as the plain search does
        return;
    }
    if (!m_options.wildcards) {
        m_needle = normalizedForSearch(utf8Text, m_options);
        return;
    }
    // Literal runs are normalised on their own, so a full-width ＊ or ？ in
    // the text stays a character to match, as it can be in a name.
    std::size_t runStart = 0;
    auto flushRun = [&](std::size_t end) {
        const std::string run = normalizedForSearch(utf8Text.substr(runStart, end - runStart), m_options);
        for (const char c : run)
            m_pattern.push_back(std::int16_t(std::uint8_t(c)));
        m_needle += run;
    };
    for (std::size_t i = 0; i < utf8Text.size(); ++i) {
        const char c = utf8Text[i];
        if (c != '*' && c != '?')
            continue;
        flushRun(i);
        runStart = i + 1;
        if (c == '?')
            m_pattern.push_back(anyOne);
        else if (m_pattern.empty() || m_pattern.back() != anyRun)
            m_pattern.push_back(anyRun);
    }
    flushRun(utf8Text.size());
}

bool SearchMatcher::matches(std::string_view utf8Name) const
{
    if (utf8Name.empty())
        return false;
    if (m_needle.empty() && m_pattern.empty())
        return true; // the empty text
    if (!m_options.folds()) {
        if (m_options.wildcards)
            return matchesPattern(utf8Name);
        return utf8Name.find(m_needle) != std::string_view::npos;
    }
    return matchesFolded(utf8Name);
}

bool SearchMatcher::matchesFolded(std::string_view name) const
{
    std::string_view compared = name;
    // Only case can change an ASCII name; otherwise the name is rewritten.
    thread_local std::string folded;
    if (m_options.ignoreCase || !isAscii(name)) {
        normalizeInto(name, m_options, folded);
        compared = folded;
    }
    if (m_options.wildcards)
        return matchesPattern(compared);
    return compared.find(m_needle) != std::string_view::npos;
}

/// The usual wildcard walk: on a mismatch, go back to the last `*` and let
/// it take one more character. `?` and `*` step by whole UTF-8 characters,
/// so a literal never starts inside one.
bool SearchMatcher::matchesPattern(std::string_view name) const
{
    const std::size_t patternSize = m_pattern.size();
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starP = patternSize; // none yet
    std::size_t starN = 0;
    while (n < name.size()) {
        if (p < patternSize && m_pattern[p] == anyRun) {
            starP = p++;
            starN = n;
        } else if (p < patternSize && m_pattern[p] == anyOne) {
            n += characterAt(name, n);
            ++p;
        } else if (p < patternSize && m_pattern[p] == std::int16_t(std::uint8_t(name[n]))) {
            ++n;
            ++p;
        } else if (starP != patternSize) {
            p = starP + 1;
            starN += characterAt(name, starN);
            n = starN;
        } else {
            return false;
        }
    }
    while (p < patternSize && m_pattern[p] == anyRun)
        ++p;
    return p == patternSize;
}

namespace {

/// True when `at` starts a character of the clean CP932 text that starts a character at `from`.
bool startsCp932Character(std::string_view text, std::size_t from, std::size_t at)
{
    std::size_t i = from;
    while (i < at)
        i += isCp932LeadByte(std::uint8_t(text[i])) ? std::size_t(2) : std::size_t(1);
    return i == at;
}

/// The plain search over a store read from a file: one memmem pass over the
/// whole text, each occurrence matched to the record whose text holds it and
/// counted when it lies inside that record's FileName; the pass goes on from
/// the next record, so the other fields cost no more than the bytes they hold.
/// Over clean CP932 text (`cp932`, the needle's CP932 bytes) an occurrence
/// counts only where it starts on a character of the name, never on the trail
/// byte of a two-byte one (a clean text then ends it on one too).
std::vector<std::uint32_t> plainInText(const RecordStore &store, std::string_view needle, bool cp932)
{
    std::vector<std::uint32_t> hits;
    const std::string_view text = store.allText();
    const std::size_t n = store.count();
    std::size_t record = 0;
    std::size_t at = n ? store.recordOffset(0) : text.size();
    while (record < n && at < text.size()) {
        const void *found = ::memmem(text.data() + at, text.size() - at, needle.data(), needle.size());
        if (!found)
            break;
        const std::size_t match = std::size_t(static_cast<const char *>(found) - text.data());
        // The last record starting at or before the match.
        std::size_t low = record, high = n;
        while (high - low > 1) {
            const std::size_t mid = low + (high - low) / 2;
            (store.recordOffset(mid) <= match ? low : high) = mid;
        }
        record = low;
        const std::string_view name = store.field(record, ListField::FileName);
        const std::size_t nameStart = std::size_t(name.data() - text.data());
        if (match < nameStart) {
            at = nameStart;
        } else if (match + needle.size() <= nameStart + name.size()) {
            if (!cp932 || startsCp932Character(text, nameStart, match)) {
                hits.push_back(std::uint32_t(record));
                if (++record < n)
                    at = store.recordOffset(record);
            } else {
                at = match + 1;
            }
        } else if (match < nameStart + name.size()) {
            at = match + 1; // runs past the name's end; a later start may still fit
        } else if (++record < n) {
            at = store.recordOffset(record);
        }
    }
    return hits;
}

} // namespace

std::vector<std::uint32_t> filterCp932FileNames(const RecordStore &store, const SearchMatcher &matcher)
{
    if (matcher.options().isPlain() && !matcher.needle().empty()) {
        std::string needle(matcher.needle().size(), '\0');
        const std::size_t length = encodeCp932FromUtf8Into(matcher.needle(), needle.data());
        if (length != cp932DoesNotFit && hasOneCp932Form(std::string_view(needle.data(), length))) {
            needle.resize(length);
            return plainInText(store, needle, true);
        }
    }
    // ASCII decodes to itself; any other name is decoded on its own, as the
    // whole text would have decoded it.
    std::vector<std::uint32_t> hits;
    std::string decoded;
    NameVerdicts verdicts;
    const std::size_t n = store.count();
    for (std::size_t i = 0; i < n; ++i) {
        std::string_view name = store.field(i, ListField::FileName);
        if (isAscii(name)) {
            if (matcher.matches(name))
                hits.push_back(std::uint32_t(i));
            continue;
        }
        decoded.resize(decodedCapacity(name.size()));
        decoded.resize(decodeCp932Into(name, decoded.data()));
        if (verdicts.matches(matcher, decoded))
            hits.push_back(std::uint32_t(i));
    }
    return hits;
}

std::vector<std::uint32_t> filterFileNames(const RecordStore &store, const SearchMatcher &matcher)
{
    if (matcher.options().isPlain() && !matcher.needle().empty())
        return plainInText(store, matcher.needle(), false);
    // Names recur within a list too: a folding search normalises each
    // name that is not ASCII once.
    std::vector<std::uint32_t> hits;
    NameVerdicts verdicts;
    const bool remember = matcher.options().folds();
    const std::size_t n = store.count();
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view name = store.field(i, ListField::FileName);
        if (remember && !isAscii(name) ? verdicts.matches(matcher, name) : matcher.matches(name))
            hits.push_back(std::uint32_t(i));
    }
    return hits;
}

} // namespace zorvik
