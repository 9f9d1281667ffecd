#include "search/bytesearch.h"

#include "listfile/listrecord.h"
#include "listfile/listshape.h"
#include "platform/textcodec.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zorvik {

namespace {

/// True when `at` starts a character of clean CP932 text that starts one at `from`.
bool startsCp932Character(const char *text, std::size_t from, std::size_t at)
{
    std::size_t i = from;
    while (i < at)
        i += isCp932LeadByte(std::uint8_t(text[i])) ? std::size_t(2) : std::size_t(1);
    return i == at;
}

/// The first place `needle` (two bytes or more) starts in [from, end), or
/// null: sixteen places are tried at once by their first and last bytes
/// and only those are compared whole.
const char *findText(const char *from, const char *end, std::string_view needle)
{
    const std::size_t k = needle.size();
    const char *p = from;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(needle.front());
    const __m128i last = _mm_set1_epi8(needle.back());
    while (end - p >= std::ptrdiff_t(k - 1 + 16)) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + k - 1));
        auto candidates = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (candidates != 0) {
            const char *at = p + __builtin_ctz(candidates);
            if (std::memcmp(at + 1, needle.data() + 1, k - 2) == 0)
                return at;
            candidates &= candidates - 1;
        }
        p += 16;
    }
#endif
    return static_cast<const char *>(::memmem(p, std::size_t(end - p), needle.data(), k));
}

/// Line feeds in [from, end), sixteen bytes looked at a time (a line feed
/// or two among them, each counted in one step).
std::size_t lineFeedsIn(const char *from, const char *end)
{
    std::size_t count = 0;
    const char *p = from;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16)
        for (auto mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), lf)));
             mask != 0; mask &= mask - 1)
            ++count;
#endif
    for (; p < end; ++p)
        count += *p == '\n';
    return count;
}

const char *findByte(const char *from, const char *end, char c)
{
    return static_cast<const char *>(std::memchr(from, c, std::size_t(end - from)));
}

/// The fields of the line at `line` of a list of the plain shape, as views.
std::array<std::string_view, listRecordFieldCount> lineFields(const char *line, const char *end)
{
    std::array<std::string_view, listRecordFieldCount> fields;
    const char *p = line + 1; // behind the opening quote
    for (std::string_view &field : fields) {
        const char *close = findByte(p, end, '"');
        field = std::string_view(p, std::size_t(close - p));
        p = close + 3; // behind `","`
    }
    return fields;
}

QString textOf(std::string_view field, bool cp932, std::string &decoded)
{
    if (!cp932)
        return QString::fromUtf8(field.data(), qsizetype(field.size()));
    decoded.resize(decodedCapacity(field.size()));
    decoded.resize(decodeCp932Into(field, decoded.data()));
    return QString::fromUtf8(decoded.data(), qsizetype(decoded.size()));
}

} // namespace

bool NameVerdicts::matches(const SearchMatcher &matcher, std::string_view name)
{
    m_key.assign(name);
    if (const auto known = m_verdicts.find(m_key); known != m_verdicts.end())
        return known->second;
    const bool verdict = matcher.matches(name);
    if (m_verdicts.size() >= mostNames)
        m_verdicts = {};
    m_verdicts.emplace(m_key, verdict);
    return verdict;
}

namespace {

/// The fields of a line of the plain shape at `line`, decoded, as a record.
ListRecord recordOf(const char *line, const char *end, bool cp932, std::string &decoded)
{
    const auto f = lineFields(line, end);
    return {textOf(f[0], cp932, decoded), textOf(f[1], cp932, decoded), textOf(f[2], cp932, decoded),
            textOf(f[3], cp932, decoded), textOf(f[4], cp932, decoded), textOf(f[5], cp932, decoded)};
}

bool isAsciiText(std::string_view s)
{
    for (const char c : s)
        if (std::uint8_t(c) >= 0x80)
            return false;
    return true;
}

/// Every line's name to the matcher, decoded on its own as the whole text
/// would have decoded it (ASCII decodes to itself).
ByteSearchHits matchEveryName(std::string_view body, bool cp932, const SearchMatcher &matcher,
                              NameVerdicts &verdicts)
{
    ByteSearchHits found;
    std::vector<ListRecord> hits;
    std::string decoded;
    std::string name;
    const char *p = body.data();
    const char *end = p + body.size();
    for (std::uint32_t record = 0; p < end; ++record) {
        const char *nameStart = findByte(p + 1, end, '"') + 3;
        const char *nameEnd = findByte(nameStart, end, '"');
        std::string_view raw(nameStart, std::size_t(nameEnd - nameStart));
        // An ASCII name is matched as it is, at once; only the others are remembered.
        const bool ascii = isAsciiText(raw);
        if (cp932 && !ascii) {
            name.resize(decodedCapacity(raw.size()));
            name.resize(decodeCp932Into(raw, name.data()));
            raw = name;
        }
        if (ascii ? matcher.matches(raw) : verdicts.matches(matcher, raw)) {
            found.records.push_back(record);
            hits.push_back(recordOf(p, end, cp932, decoded));
        }
        p = findByte(nameEnd, end, '\n') + 1;
    }
    if (!hits.empty())
        found.hits = RecordStore::fromRecords(hits);
    return found;
}

} // namespace

std::optional<ByteSearchHits> searchListBytes(std::string_view file, const SearchMatcher &matcher,
                                              NameVerdicts &verdicts)
{
    const bool bom = file.starts_with(utf8Bom);
    const std::string_view body = bom ? file.substr(utf8Bom.size()) : file;
    // The reader's choice of encoding: a BOM says UTF-8; else CP932 when every
    // byte is, else UTF-8 when every byte is. Anything else is decoded with
    // replacements, which the usual reading does.
    bool cp932 = false;
    if (bom) {
        if (!isWellFormedUtf8(body))
            return std::nullopt;
    } else if (isCleanCp932(body)) {
        cp932 = true;
    } else if (!isWellFormedUtf8(body)) {
        return std::nullopt;
    }
    if (!isPlainListShape(body, listRecordFieldCount))
        return std::nullopt;
    if (!matcher.options().isPlain() || matcher.needle().empty())
        return matchEveryName(body, cp932, matcher, verdicts);
    std::string needle(matcher.needle());
    if (cp932) {
        const std::size_t length = encodeCp932FromUtf8Into(matcher.needle(), needle.data());
        if (length == cp932DoesNotFit || !hasOneCp932Form(std::string_view(needle.data(), length)))
            return matchEveryName(body, cp932, matcher, verdicts);
        needle.resize(length);
    }

    ByteSearchHits found;
    std::vector<ListRecord> hits;
    std::string decoded;
    const char *base = body.data();
    const char *end = base + body.size();
    const std::size_t n = body.size();
    std::size_t at = 0;
    std::size_t counted = 0; // line feeds are counted up to here
    std::size_t record = 0;  // the line that starts at `counted`
    while (at < n) {
        const void *hit = needle.size() == 1 ? std::memchr(base + at, needle.front(), n - at)
                                              : findText(base + at, end, needle);
        if (!hit)
            break;
        const std::size_t match = std::size_t(static_cast<const char *>(hit) - base);
        const void *before = match > counted ? ::memrchr(base + counted, '\n', match - counted) : nullptr;
        const std::size_t line = before ? std::size_t(static_cast<const char *>(before) - base) + 1 : counted;
        record += lineFeedsIn(base + counted, base + line);
        counted = line;
        const char *driveEnd = findByte(base + line + 1, end, '"');
        const std::size_t nameStart = std::size_t(driveEnd - base) + 3;
        const std::size_t nameEnd = std::size_t(findByte(base + nameStart, end, '"') - base);
        if (match < nameStart) {
            at = nameStart;
            continue;
        }
        if (match + needle.size() <= nameEnd && (!cp932 || startsCp932Character(base, nameStart, match))) {
            found.records.push_back(std::uint32_t(record));
            hits.push_back(recordOf(base + line, end, cp932, decoded));
            at = std::size_t(findByte(base + nameEnd, end, '\n') - base) + 1;
        } else if (match < nameEnd) {
            at = match + 1; // a later start in the name may still fit
        } else {
            at = std::size_t(findByte(base + nameEnd, end, '\n') - base) + 1;
        }
    }
    if (!hits.empty())
        found.hits = RecordStore::fromRecords(hits);
    return found;
}

} // namespace zorvik
