#pragma once

#include "listfile/listrecord.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik {

/// The six fields of a record, in the order a list file holds them.
enum class ListField : std::uint8_t { DriveLabel, FileName, SizeText, Folder, DateText, CrcText };

/// A loaded list: the file's text decoded once into one UTF-8 buffer, and
/// for each record six (offset, length) pairs into it. A QString is made only
/// for a cell that is shown, copied or compared, so a million records cost the
/// buffer plus 48 bytes each.
class RecordStore {
public:
    /// Trivial, so a large table of them can be allocated without touching its pages.
    struct Span {
        std::uint32_t offset;
        std::uint32_t length;
    };
    using RecordSpans = std::array<Span, listRecordFieldCount>;

    /// Largest text a store can address with its 32-bit offsets.
    static constexpr std::size_t maxTextSize = 0xFFFF'FFFFu;

    RecordStore() = default;
    RecordStore(std::string text, std::vector<RecordSpans> records);
    /// Takes buffers filled in place: `text` holds `textSize` bytes, `records` `count` records.
    RecordStore(std::unique_ptr<char[]> text, std::size_t textSize, std::unique_ptr<RecordSpans[]> records,
                std::size_t count);

    /// Views buffers filled in place, which `owner` keeps alive.
    RecordStore(std::shared_ptr<const void> owner, std::string_view text, std::span<const RecordSpans> records);

    static std::shared_ptr<const RecordStore> empty();
    /// A store holding these records, in order (tests and small lists).
    static std::shared_ptr<const RecordStore> fromRecords(std::span<const ListRecord> records);

    std::size_t count() const { return m_count; }
    std::string_view allText() const { return {m_text, m_textSize}; }
    /// True when each record's FileName lies behind the one before it in the
    /// text, as in every store read from a file, so one pass over the whole
    /// text finds every name that holds a text.
    bool fileNamesInTextOrder() const { return m_fileNamesInOrder; }
    std::string_view field(std::size_t record, ListField which) const
    {
        const Span s = m_records[record][std::size_t(which)];
        return std::string_view(m_text + s.offset, s.length);
    }
    QString text(std::size_t record, ListField which) const;
    ListRecord record(std::size_t index) const;
    const RecordSpans &spans(std::size_t record) const { return m_records[record]; }

private:
    void checkOrder();

    std::shared_ptr<const void> m_owner; ///< keeps the buffers alive
    const char *m_text = "";
    std::size_t m_textSize = 0;
    const RecordSpans *m_records = nullptr;
    std::size_t m_count = 0;
    bool m_fileNamesInOrder = true;
};

} // namespace zorvik
