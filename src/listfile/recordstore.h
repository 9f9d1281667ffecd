#pragma once

#include "listfile/listrecord.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace zorvik {

/// The six fields of a record, in the order a list file holds them.
enum class ListField : std::uint8_t { DriveLabel, FileName, SizeText, Folder, DateText, CrcText };

/// A read list: the file's text decoded once into one UTF-8 buffer, and for
/// each record where it starts in that text. A field is found again from its
/// record's start by the reading rules (a few bytes scanned), so a million
/// records cost the text plus 4 bytes each; a QString is made only for a
/// cell that is shown, copied or compared.
class RecordStore {
public:
    /// Largest text a store can address with its 32-bit offsets.
    static constexpr std::size_t maxTextSize = 0xFFFF'FFFFu;

    RecordStore() = default;
    /// Views list text and record starts that `owner` keeps alive; `starts`
    /// holds where each record's first field starts, as the reading rules
    /// found them when reading `fieldCount` fields a record.
    RecordStore(std::shared_ptr<const void> owner, std::string_view text, std::span<const std::uint32_t> starts,
                int fieldCount);

    static std::shared_ptr<const RecordStore> empty();
    /// A store holding these records, in order (tests and small lists).
    static std::shared_ptr<const RecordStore> fromRecords(std::span<const ListRecord> records);

    std::size_t count() const { return m_starts.size(); }
    /// Fields a record (4, 5 or 6 for lists; 6 for an empty store).
    int fieldCount() const { return m_fieldCount; }
    std::string_view allText() const { return m_text; }
    /// True for a store read from a list file, whose text is the list's
    /// own, cut by the reading rules; false for one built from records.
    bool holdsListText() const { return m_spans.empty(); }
    /// Where record `record` starts in allText(). Each record's fields lie
    /// behind the ones of the record before it, so one pass over the whole
    /// text meets them in record order: every store is built so.
    std::size_t recordOffset(std::size_t record) const { return m_starts[record]; }

    /// The field's text, a view into allText(). A field past fieldCount() is empty.
    std::string_view field(std::size_t record, int index) const;
    std::string_view field(std::size_t record, ListField which) const { return field(record, int(which)); }
    /// The record's first `out.size()` fields, as field() gives them, found
    /// in one pass over the record: a caller taking every field scans it once.
    void fields(std::size_t record, std::span<std::string_view> out) const;
    QString text(std::size_t record, ListField which) const;
    /// The record as a ListRecord (fields past fieldCount() empty).
    ListRecord record(std::size_t index) const;

private:
    struct Span {
        std::uint32_t offset;
        std::uint32_t length;
    };

    std::shared_ptr<const void> m_owner; ///< keeps the text and the starts alive
    std::string_view m_text;
    std::span<const std::uint32_t> m_starts;
    /// Fields of a store built from records, which are no list text; empty
    /// for a store read from a file, whose fields are scanned again.
    std::vector<Span> m_spans;
    int m_fieldCount = listRecordFieldCount;
};

} // namespace zorvik
