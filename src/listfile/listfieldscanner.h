#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zorvik {

/// How reading one record ended. A record is one line: each field but the
/// last ends at a comma, the last at a line end or the data's end (line ends
/// inside a quoted text do not count).
enum class RecordEnd : std::uint8_t {
    Whole,      ///< every field read, the last one followed by a line end or the data's end
    DataEnded,  ///< the data ended before the last field: the record is cut short
    LineEnded,  ///< a line end came before the last field: the line holds fewer fields
    CommaAfter, ///< a comma follows the last field: the line holds more fields
};

/// Cuts decoded (UTF-8) list text into fields by the reading rules every
/// reader shares; readRecord() tells a record that is one line from one that
/// is not. Used by every list reader (readList and the record-at-a-time
/// ListFileReader), so the rules live in one place.
///
/// The finer points: CR LF, a lone CR and a lone LF are each one
/// line end; line ends before the first field of a record are skipped (blank
/// lines make no records); characters between a closing quote and the next
/// comma or line end are passed over; a quoted text runs to the next quote,
/// line ends included, or to the data's end; spaces are never trimmed; a
/// comma directly before the data's end gives one more, empty field.
class ListFieldScanner {
public:
    explicit ListFieldScanner(std::string_view text) : m_text(text) {}
    /// Resumes at `position`, as if a comma had just been passed there or not.
    ListFieldScanner(std::string_view text, std::size_t position, bool afterComma)
        : m_text(text), m_pos(position), m_afterComma(afterComma) {}

    /// True when no unread byte is left. Line ends alone left over count as
    /// the end too, unless a comma came just before them: then they end one
    /// more, empty field.
    bool atEnd() const;

    /// Passes the blank lines before a record and gives where its first
    /// field starts (behind a comma nothing is passed).
    std::size_t beginRecord();

    /// Reads the next field into `field` (always a view into the text, so its
    /// offset is `field.data() - text().data()`, even when empty). Returns false
    /// when the data had already ended, which makes the record incomplete.
    /// `firstOfRecord` skips blank lines before a record.
    bool readField(std::string_view &field, bool firstOfRecord = false);

    /// Reads one record of `count` fields (at least one), handing each field
    /// read to `take(index, field)`; stops at the first field that breaks the
    /// one-line rule.
    template <typename Take>
    RecordEnd readRecord(int count, Take &&take)
    {
        std::string_view field;
        for (int f = 0; f < count; ++f) {
            if (!readField(field, f == 0))
                return RecordEnd::DataEnded;
            take(f, field);
            if (m_afterComma) {
                if (f + 1 == count)
                    return RecordEnd::CommaAfter;
            } else if (f + 1 < count) {
                return m_lineEnd ? RecordEnd::LineEnded : RecordEnd::DataEnded;
            }
        }
        return RecordEnd::Whole;
    }

    std::size_t position() const { return m_pos; }
    /// The last field ended at a comma, so another field follows.
    bool afterComma() const { return m_afterComma; }
    /// The last field ended at a line end (not at a comma or the data's end).
    bool afterLineEnd() const { return m_lineEnd; }
    std::string_view text() const { return m_text; }

private:
    void passSeparator(std::size_t at);

    std::string_view m_text;
    std::size_t m_pos = 0;
    /// The last field ended at a comma, so a field follows even at the data's
    /// end or a line end.
    bool m_afterComma = false;
    bool m_lineEnd = false;
};

} // namespace zorvik
