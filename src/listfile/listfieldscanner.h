#pragma once

#include <cstddef>
#include <string_view>

namespace zorvik {

/// Cuts decoded (UTF-8) list text into fields by the reading rules every
/// reader shares. Records are not tied to lines: a line end only ends a field.
/// Used by ListFileReader and by the viewer's bulk loader, so the rules live
/// in one place.
class ListFieldScanner {
public:
    explicit ListFieldScanner(std::string_view text) : m_text(text) {}

    /// True when nothing but line ends is left, so no further record can start.
    bool atEnd() const;

    /// Reads the next field into `field` (a view into the text). Returns false
    /// when the data had already ended, which makes the record incomplete.
    /// `firstOfRecord` skips blank lines before a record.
    bool readField(std::string_view &field, bool firstOfRecord = false);

    std::size_t position() const { return m_pos; }
    std::string_view text() const { return m_text; }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

} // namespace zorvik
