#pragma once

#include "listfile/recordstore.h"

#include <Qt>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zorvik {

/// How the texts of a column compare.
enum class SortKind : std::uint8_t {
    /// The grid's generic comparison (compareGridTexts).
    Generic,
    /// By the bytes the size text stands for; texts that are no size follow all sizes.
    Size,
    /// By the day the date text names; texts that are no date follow all dates.
    Date,
};

/// True when the text reads as a number (spaces around it allowed), giving its value.
bool readsAsNumber(std::string_view text, double *value = nullptr);

/// Sizes and dates by their values, every other field by the generic comparison.
SortKind sortKindOf(ListField field);

/// The grid's generic comparison: two texts that both read as numbers
/// compare as numbers, numbers come before other texts, and other texts
/// compare in code order. Negative, zero or positive, as a three-way compare.
int compareGridTexts(std::string_view a, std::string_view b);

/// The bytes a size text stands for ("512B", "12KB", "1.5MB", "2.1GB"),
/// with the divisors the catalogue writer uses (1024, 1024000, 1024000000),
/// so "1000KB" and "1.0MB" stand for the same bytes.
std::optional<double> sizeTextBytes(std::string_view text);

/// The day of a date text as yyyymmdd: "2003/02/05" (month and day also of
/// one digit); a time cut short behind a space is ignored.
std::optional<std::uint32_t> dateTextDay(std::string_view text);

/// The stable order of `count` rows by the texts `textOf` gives, keys made
/// once per row: order[i] is the row that goes to place i. Rows with equal
/// keys keep their order in both directions, so descending reverses only the
/// rows whose keys differ.
std::vector<std::uint32_t> sortedOrder(std::size_t count, SortKind kind,
                                       const std::function<std::string_view(std::size_t)> &textOf,
                                       Qt::SortOrder order);

/// The same for a column of row numbers ("No"). A row with no number (a blank
/// row) can be given noNumber: it follows every number, as empty text does in
/// the generic comparison.
inline constexpr std::uint32_t noNumber = 0xFFFF'FFFFu;
std::vector<std::uint32_t> sortedOrderByNumber(std::span<const std::uint32_t> numbers, Qt::SortOrder order);

/// Sorts record indices of the store stably by one field, by that field's kind.
void sortRecords(const RecordStore &store, ListField field, std::span<std::uint32_t> records, Qt::SortOrder order);

} // namespace zorvik
