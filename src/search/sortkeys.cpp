#include "search/sortkeys.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>

namespace zorvik {

namespace {

/// A row's key, made once: a value (rank 0) compares by `hi` alone; a text
/// (rank 1) by its first sixteen bytes behind the prefix every text of the
/// column shares, packed big-endian into `hi` and `lo`, and only when those
/// are equal and a text is longer by the rest of the text. So most
/// comparisons never touch the texts themselves. 32 bytes, the rank in the
/// top bit of `sizeAndRank`.
struct Key {
    std::uint64_t hi = 0;
    std::uint64_t lo = 0;
    const char *text = nullptr;
    std::uint32_t sizeAndRank = 0;
    std::uint32_t row = 0;

    std::uint32_t rank() const { return sizeAndRank >> 31; }
    std::uint32_t size() const { return sizeAndRank & 0x7FFF'FFFFu; }
};

constexpr std::uint32_t textRank = 0x8000'0000u;
constexpr std::size_t packedBytes = 16;

/// Bits of a double that order as the doubles do.
std::uint64_t orderedBits(double v)
{
    if (v == 0)
        v = 0; // -0 and 0 are one key
    const auto bits = std::bit_cast<std::uint64_t>(v);
    return (bits & 0x8000'0000'0000'0000ULL) ? ~bits : bits | 0x8000'0000'0000'0000ULL;
}

std::uint64_t packed(std::string_view text, std::size_t from)
{
    std::uint64_t word = 0;
    for (std::size_t i = from; i < from + 8; ++i)
        word = word << 8 | (i < text.size() ? std::uint8_t(text[i]) : 0u);
    return word;
}

int compareKeys(const Key &a, const Key &b, std::size_t shared)
{
    if (a.rank() != b.rank())
        return a.rank() < b.rank() ? -1 : 1;
    if (a.hi != b.hi)
        return a.hi < b.hi ? -1 : 1;
    if (a.lo != b.lo)
        return a.lo < b.lo ? -1 : 1;
    if (a.rank() == 0)
        return 0;
    const std::size_t sa = a.size() - shared;
    const std::size_t sb = b.size() - shared;
    // Texts no longer than the packed bytes differ, if at all, in length alone
    // (a shorter one is padded with zero bytes).
    if (sa <= packedBytes && sb <= packedBytes)
        return sa < sb ? -1 : (sb < sa ? 1 : 0);
    return std::string_view(a.text + shared, sa).compare(std::string_view(b.text + shared, sb));
}

bool valueOf(SortKind kind, std::string_view text, std::uint64_t &major)
{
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

/// Equal keys fall back on the row, so the order is total and an unstable
/// sort gives the stable result, in both directions.
std::vector<std::uint32_t> sortKeys(std::vector<Key> &keys, std::size_t shared, Qt::SortOrder order)
{
    const int sign = order == Qt::AscendingOrder ? 1 : -1;
    std::sort(keys.begin(), keys.end(), [shared, sign](const Key &a, const Key &b) {
        const int c = compareKeys(a, b, shared) * sign;
        return c != 0 ? c < 0 : a.row < b.row;
    });
    std::vector<std::uint32_t> rows(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        rows[i] = keys[i].row;
    return rows;
}

bool allDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::uint32_t digitsValue(std::string_view s)
{
    std::uint32_t v = 0;
    for (const char c : s)
        v = v * 10 + std::uint32_t(c - '0');
    return v;
}

} // namespace

bool readsAsNumber(std::string_view text, double *value)
{
    auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars would also take "inf" and "nan"; a number starts with a digit or a point.
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.'))
        return false;
    double v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    if (value)
        *value = negative ? -v : v;
    return true;
}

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
        const bool wellFormed = point == std::string_view::npos
            ? allDigits(number)
            : allDigits(number.substr(0, point)) && allDigits(number.substr(point + 1));
        if (!wellFormed)
            return std::nullopt;
        double value = 0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (error != std::errc() || end != number.data() + number.size())
            return std::nullopt;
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
    if (m < 1 || m > 12 || d < 1 || d > 31)
        return std::nullopt;
    return digitsValue(year) * 10000 + m * 100 + d;
}

std::vector<std::uint32_t> sortedOrder(std::size_t count, SortKind kind,
                                       const std::function<std::string_view(std::size_t)> &textOf,
                                       Qt::SortOrder order)
{
    std::vector<Key> keys(count);
    std::string_view first;
    std::size_t shared = std::string_view::npos;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view text = textOf(i);
        Key &k = keys[i];
        k.row = std::uint32_t(i);
        k.text = text.data();
        k.sizeAndRank = std::uint32_t(std::min<std::size_t>(text.size(), 0x7FFF'FFFFu));
        if (valueOf(kind, text, k.hi))
            continue;
        k.sizeAndRank |= textRank;
        if (shared == std::string_view::npos) {
            first = text;
            shared = text.size();
        } else {
            const std::size_t limit = std::min(shared, text.size());
            shared = std::size_t(std::mismatch(first.begin(), first.begin() + std::ptrdiff_t(limit), text.begin()).first
                                 - first.begin());
        }
    }
    if (shared == std::string_view::npos)
        shared = 0;
    for (Key &k : keys) {
        if (k.rank() == 0)
            continue;
        const std::string_view rest(k.text + shared, k.size() - shared);
        k.hi = packed(rest, 0);
        k.lo = packed(rest, 8);
    }
    return sortKeys(keys, shared, order);
}

std::vector<std::uint32_t> sortedOrderByNumber(std::span<const std::uint32_t> numbers, Qt::SortOrder order)
{
    std::vector<Key> keys(numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        keys[i].row = std::uint32_t(i);
        keys[i].hi = numbers[i];
    }
    return sortKeys(keys, 0, order);
}

void sortRecords(const RecordStore &store, ListField field, std::span<std::uint32_t> records, Qt::SortOrder order)
{
    const std::vector<std::uint32_t> placed = sortedOrder(
        records.size(), sortKindOf(field), [&](std::size_t i) { return store.field(records[i], field); }, order);
    std::vector<std::uint32_t> sorted(records.size());
    for (std::size_t i = 0; i < placed.size(); ++i)
        sorted[i] = records[placed[i]];
    std::copy(sorted.begin(), sorted.end(), records.begin());
}

} // namespace zorvik
