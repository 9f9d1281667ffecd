#include "search/searchmatcher.h"

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>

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

void normalizeInto(std::string_view utf8, const SearchOptions &options, std::string &out)
{
    out.clear();
    if (isAscii(utf8)) {
        // Neither width forms nor kana are ASCII, and ASCII folds to its lower case.
        out.assign(utf8);
        if (options.ignoreCase)
            for (char &c : out)
                if (c >= 'A' && c <= 'Z')
                    c = char(c - 'A' + 'a');
        return;
    }
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), std::int32_t(utf8.size())));
    if (options.ignoreWidth)
        widthNormalizer().apply(text);
    // Width first: half-width katakana becomes the full-width katakana the
    // kana rule produces.
    if (options.ignoreKana && holdsHiragana(utf8))
        toKatakana(text);
    if (options.ignoreCase)
        text.foldCase();
    text.toUTF8String(out);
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

std::string normalizedForSearch(std::string_view utf8, const SearchOptions &options)
{
    if (!options.folds())
        return std::string(utf8);
    std::string out;
    normalizeInto(utf8, options, out);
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

/// The plain search over a store read from a file: one memmem pass over the
/// whole text, each occurrence matched to the record whose text holds it and
/// counted when it lies inside that record's FileName; the pass goes on from
/// the next record, so the other fields cost no more than the bytes they hold.
std::vector<std::uint32_t> plainInTextOrder(const RecordStore &store, std::string_view needle)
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
            hits.push_back(std::uint32_t(record));
            if (++record < n)
                at = store.recordOffset(record);
        } else if (match < nameStart + name.size()) {
            at = match + 1; // runs past the name's end; a later start may still fit
        } else if (++record < n) {
            at = store.recordOffset(record);
        }
    }
    return hits;
}

} // namespace

std::vector<std::uint32_t> filterFileNames(const RecordStore &store, const SearchMatcher &matcher)
{
    if (matcher.options().isPlain() && !matcher.needle().empty())
        return plainInTextOrder(store, matcher.needle());
    std::vector<std::uint32_t> hits;
    const std::size_t n = store.count();
    for (std::size_t i = 0; i < n; ++i)
        if (matcher.matches(store.field(i, ListField::FileName)))
            hits.push_back(std::uint32_t(i));
    return hits;
}

} // namespace zorvik
