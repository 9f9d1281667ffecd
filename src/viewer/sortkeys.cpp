/*
 * Sorts rows by the texts of a column, as numbers, sizes or dates where a text reads as one, and
 * byte by byte where it does not. sortedOrder makes one key per row and asks for each text once;
 * sortKeys then sorts the keys and returns row positions. The keys point into the texts, so what
 * `textOf` returns must stay valid until the sort is done. sortRecords applies such an order to
 * record numbers in place, and sortedOrderByNumber uses the same keys without texts.
 */
#include "viewer/sortkeys.h"

#include "viewer/gridmodel.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

namespace zorvik {

namespace {

/// A row's key, made once: a value (rank 0) compares by `major` alone; a
/// text (rank 1) by its first eight bytes behind the prefix every text of
/// the column shares, packed big-endian into `major`, and only when those
/// are equal by the rest of the text. So most comparisons never touch the
/// texts themselves.
struct Key {
    std::uint64_t major = 0;
    const char *text = nullptr;
    std::uint32_t length = 0;
    std::uint32_t row = 0;
    std::uint8_t rank = 0;
};

// The lower rank comes first, so values stand before texts in ascending order and after them in
// descending order.
constexpr std::uint8_t valueRank = 0;
constexpr std::uint8_t textRank = 1;

/// Bits of a double that order as the doubles do.
std::uint64_t orderedBits(double v)
{
    if (v == 0)
        v = 0; // -0 and 0 are one key
    const auto bits = std::bit_cast<std::uint64_t>(v);
    // Negative numbers have the sign bit set and grow in bits as they fall in value, so all their
    // bits are flipped; the others only get the sign bit, which lifts them above. Thus -1.0 goes
    // from 0xBFF0... to 0x400F..., and 1.0 from 0x3FF0... to 0xBFF0....
    return (bits & 0x8000'0000'0000'0000ULL) ? ~bits : bits | 0x8000'0000'0000'0000ULL;
}

std::uint64_t packedPrefix(std::string_view text)
{
    std::uint64_t packed = 0;
    const std::size_t n = std::min<std::size_t>(8, text.size());
    // Short texts are filled up with zero bytes: "AB" becomes 0x4142000000000000. The cast to
    // unsigned keeps a byte above 0x7F from spreading its sign over the bytes before it.
    for (std::size_t i = 0; i < 8; ++i)
        packed = packed << 8 | (i < n ? std::uint8_t(text[i]) : 0u);
    return packed;
}

// `shared` must be the length the majors were packed with, and no text key may be shorter than it.
int compareKeys(const Key &a, const Key &b, std::size_t shared)
{
    if (a.rank != b.rank)
        return a.rank < b.rank ? -1 : 1;
    if (a.major != b.major)
        return a.major < b.major ? -1 : 1;
    if (a.rank == valueRank)
        return 0;
    // Equal majors do not prove equal texts: they may differ after the eighth byte, or one may
    // hold a zero byte where the other was filled up.
    const std::string_view ta(a.text + shared, a.length - shared);
    const std::string_view tb(b.text + shared, b.length - shared);
    return ta.compare(tb);
}

bool valueOf(SortKind kind, std::string_view text, std::uint64_t &major)
{
    // `major` is written only on success; a text that fails here gets its major later from its
    // prefix.
    switch (kind) {
    case SortKind::Generic: {
        double v = 0;
        if (!readsAsNumber(text, &v))
            return false;
        major = orderedBits(v);
        return true;
    }
    case SortKind::Size:
        if (const std::optional<double> bytes = sizeTextBytes(text)) {
            major = orderedBits(*bytes);
            return true;
        }
        return false;
    case SortKind::Date:
        if (const std::optional<std::uint32_t> day = dateTextDay(text)) {
            major = *day;
            return true;
        }
        return false;
    }
    return false;
}

std::vector<std::uint32_t> sortKeys(std::vector<Key> &keys, std::size_t shared, Qt::SortOrder order)
{
    // Descending order turns the comparison round, not the finished result, so rows with equal
    // keys keep their original order both ways.
    if (order == Qt::AscendingOrder)
        std::stable_sort(keys.begin(), keys.end(),
                         [shared](const Key &a, const Key &b) { return compareKeys(a, b, shared) < 0; });
    else
        std::stable_sort(keys.begin(), keys.end(),
                         [shared](const Key &a, const Key &b) { return compareKeys(a, b, shared) > 0; });
    std::vector<std::uint32_t> rows(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        rows[i] = keys[i].row;
    return rows;
}

bool allDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The caller has checked that there are only digits, and passes at most four, so the value cannot
// overflow.
std::uint32_t digitsValue(std::string_view s)
{
    std::uint32_t v = 0;
    for (const char c : s)
        v = v * 10 + std::uint32_t(c - '0');
    return v;
}

} // namespace

SortKind sortKindOf(ListField field)
{
    switch (field) {
    case ListField::SizeText:
        return SortKind::Size;
    case ListField::DateText:
        return SortKind::Date;
    default:
        return SortKind::Generic;
    }
}

// Compares two texts directly by the rule the Generic keys follow: numbers first and by value,
// then the other texts by their bytes.
int compareGridTexts(std::string_view a, std::string_view b)
{
    double va = 0;
    double vb = 0;
    const bool na = readsAsNumber(a, &va);
    const bool nb = readsAsNumber(b, &vb);
    if (na != nb)
        return na ? -1 : 1;
    if (na)
        return va < vb ? -1 : (vb < va ? 1 : 0);
    return a.compare(b);
}

std::optional<double> sizeTextBytes(std::string_view text)
{
    struct Unit {
        std::string_view name;
        double divisor;
    };
    // Longest names first, so "KB" is not taken for "B".
    static constexpr Unit units[] = {{"KB", 1024.0}, {"MB", 1024000.0}, {"GB", 1024000000.0}, {"B", 1.0}};
    for (const Unit &unit : units) {
        if (!text.ends_with(unit.name))
            continue;
        const std::string_view number = text.substr(0, text.size() - unit.name.size());
        const std::size_t point = number.find('.');
        // Digits are required on both sides of a point. This turns away ".5KB", "-1KB" and
        // "1e3KB", whose numbers from_chars would accept.
        const bool wellFormed = point == std::string_view::npos
            ? allDigits(number)
            : allDigits(number.substr(0, point)) && allDigits(number.substr(point + 1));
        if (!wellFormed)
            return std::nullopt;
        double value = 0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (error != std::errc() || end != number.data() + number.size())
            return std::nullopt;
        // For example "1.5MB" gives 1.5 * 1024000 = 1536000, which sorts above "900KB" with
        // 921600.
        return value * unit.divisor;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> dateTextDay(std::string_view text)
{
    // The date text is the first ten characters of a date and time, so with
    // one-digit months or days a piece of the time can follow a space.
    if (const std::size_t space = text.find(' '); space != std::string_view::npos)
        text = text.substr(0, space);
    const std::size_t first = text.find('/');
    const std::size_t second = first == std::string_view::npos ? first : text.find('/', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    const std::string_view year = text.substr(0, first);
    const std::string_view month = text.substr(first + 1, second - first - 1);
    const std::string_view day = text.substr(second + 1);
    if (year.size() != 4 || month.size() > 2 || day.size() > 2 || !allDigits(year) || !allDigits(month)
        || !allDigits(day))
        return std::nullopt;
    const std::uint32_t m = digitsValue(month);
    const std::uint32_t d = digitsValue(day);
    // A range check, not a calendar: 31 passes in every month, which is enough to give the dates
    // an order.
    if (m < 1 || m > 12 || d < 1 || d > 31)
        return std::nullopt;
    // "2024/3/7" becomes 20240307, the same as "2024/03/07", so the order does not depend on
    // leading zeros.
    return digitsValue(year) * 10000 + m * 100 + d;
}

std::vector<std::uint32_t> sortedOrder(std::size_t count, SortKind kind,
                                       const std::function<std::string_view(std::size_t)> &textOf,
                                       Qt::SortOrder order)
{
    std::vector<Key> keys(count);
    std::string_view first;
    // npos stands for no text key seen so far.
    std::size_t shared = std::string_view::npos;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view text = textOf(i);
        Key &k = keys[i];
        k.row = std::uint32_t(i);
        k.text = text.data();
        k.length = std::uint32_t(text.size());
        if (valueOf(kind, text, k.major)) {
            k.rank = valueRank;
            continue;
        }
        k.rank = textRank;
        if (shared == std::string_view::npos) {
            first = text;
            shared = text.size();
        } else {
            // The prefix can only shrink, so comparing with the first text is enough: "IMG_01" and
            // then "IMG_12" leave 4. The limit keeps the comparison inside both texts.
            const std::size_t limit = std::min(shared, text.size());
            shared = std::size_t(std::mismatch(first.begin(), first.begin() + std::ptrdiff_t(limit), text.begin()).first
                                 - first.begin());
        }
    }
    if (shared == std::string_view::npos)
        shared = 0;
    // A second pass, because the shared prefix is known only after the last text has been seen.
    for (Key &k : keys)
        if (k.rank == textRank)
            k.major = packedPrefix(std::string_view(k.text + shared, k.length - shared));
    return sortKeys(keys, shared, order);
}

std::vector<std::uint32_t> sortedOrderByNumber(std::span<const std::uint32_t> numbers, Qt::SortOrder order)
{
    // The keys keep rank 0, so they compare by major alone and their null texts are never touched.
    std::vector<Key> keys(numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        keys[i].row = std::uint32_t(i);
        keys[i].major = numbers[i];
    }
    return sortKeys(keys, 0, order);
}

void sortRecords(const RecordStore &store, ListField field, std::span<std::uint32_t> records, Qt::SortOrder order)
{
    // These are positions in `records`, not record numbers: records 7, 3, 9 with positions 1, 0, 2
    // become 3, 7, 9. The result is gathered apart, as writing straight into `records` would
    // overwrite entries still to be read.
    const std::vector<std::uint32_t> placed = sortedOrder(
        records.size(), sortKindOf(field), [&](std::size_t i) { return store.field(records[i], field); }, order);
    std::vector<std::uint32_t> sorted(records.size());
    for (std::size_t i = 0; i < placed.size(); ++i)
        sorted[i] = records[placed[i]];
    std::copy(sorted.begin(), sorted.end(), records.begin());
}

} // namespace zorvik
