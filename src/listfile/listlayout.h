#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zorvik {

/// The layouts a list can have, told apart by the fields each line holds.
enum class ListLayout : std::uint8_t {
    Layout108,  ///< four texts a line
    Layout109,  ///< five fields a line, the last one empty behind a comma (a converted 1.08 list)
    Layout110,  ///< five texts a line
    Layout111,  ///< six fields a line, the last one empty behind a comma (a converted 1.10 list)
    Current,    ///< six texts a line (1.12)
    OtherCount, ///< every line holds the same number of fields, which no layout has
    Uneven,     ///< the lines hold different numbers of fields
};

/// Why a list does not read as records of the fields asked for: the first
/// line that is no such record, and what the list's lines have in common.
struct LayoutMismatch {
    int fieldsRead = 0;                     ///< the fields a record the list was read as
    std::size_t line = 0;                   ///< the first line (from 1) that is no record of fieldsRead fields
    int lineFields = 0;                     ///< the fields that line holds
    ListLayout layout = ListLayout::Uneven; ///< what the list seems to be
    int layoutFields = 0;                   ///< the fields every line holds; 0 for Uneven

    bool operator==(const LayoutMismatch &) const = default;
};

/// Looks at every line of decoded list text (a line ends at a line end
/// outside quotes; blank lines are passed over) to say what the list seems
/// to be when it is not a list of `fieldsRead` fields a record. Slow beside
/// the reader: only for a list the reader has refused.
LayoutMismatch surveyLayout(std::string_view text, int fieldsRead);

/// The layout's version, "1.08" to "1.12"; empty for OtherCount and Uneven.
QString layoutVersion(ListLayout layout);

/// The mismatch in plain English, for a failure's reason: which line holds
/// how many fields, and what the list seems to be.
QString mismatchReason(const LayoutMismatch &mismatch);

} // namespace zorvik
