/*
 * Hands out the fields of records as views into one text, found in one of two ways. A store over
 * list text keeps only where each record starts and scans from there at each request. One built
 * from ListRecords keeps a span for each field, since its text is joined without quotes or commas
 * to scan for. Whether m_spans is empty decides between the two, and the QString methods build on
 * the views.
 */
#include "listfile/recordstore.h"

#include "listfile/listfieldscanner.h"

#include <algorithm>
#include <array>
#include <string>

namespace zorvik {

RecordStore::RecordStore(std::shared_ptr<const void> owner, std::string_view text,
                         std::span<const std::uint32_t> starts, int fieldCount)
    : m_owner(std::move(owner)), m_text(text), m_starts(starts), m_fieldCount(fieldCount)
{
}

std::shared_ptr<const RecordStore> RecordStore::empty()
{
    static const auto none = std::make_shared<const RecordStore>();
    return none;
}

std::shared_ptr<const RecordStore> RecordStore::fromRecords(std::span<const ListRecord> records)
{
    struct Owned {
        std::string text;
        std::vector<std::uint32_t> starts;
    };
    auto owned = std::make_shared<Owned>();
    std::string *text = &owned->text;
    std::vector<std::uint32_t> &starts = owned->starts;
    std::vector<Span> spans;
    starts.reserve(records.size());
    spans.reserve(records.size() * std::size_t(listRecordFieldCount));
    for (const ListRecord &r : records) {
        starts.push_back(std::uint32_t(text->size()));
        for (const QString *f : {&r.DriveLabel, &r.FileName, &r.SizeText, &r.Folder, &r.DateText, &r.CrcText}) {
            const QByteArray utf8 = f->toUtf8();
            spans.push_back({std::uint32_t(text->size()), std::uint32_t(utf8.size())});
            text->append(utf8.constData(), std::size_t(utf8.size()));
        }
    }
    // The views are taken after the last append, which could have moved the buffer, and before
    // owned is moved from. They stay good because the Owned object itself keeps its place on the
    // heap.
    const std::string_view view(*text);
    const std::span<const std::uint32_t> startSpan(starts);
    auto store = std::make_shared<RecordStore>(std::move(owned), view, startSpan, listRecordFieldCount);
    store->m_spans = std::move(spans);
    return store;
}

// The record must be below count(); only index is checked.
std::string_view RecordStore::field(std::size_t record, int index) const
{
    if (index < 0 || index >= m_fieldCount)
        return {};
    if (!m_spans.empty()) {
        // Spans lie record by record: with six fields, field 3 of record 2 is span 2 * 6 + 3 = 15.
        const Span s = m_spans[record * std::size_t(m_fieldCount) + std::size_t(index)];
        return m_text.substr(s.offset, s.length);
    }
    // Read as behind a comma, so a record whose one field is the empty one a
    // trailing comma gives still has it.
    ListFieldScanner scanner(m_text, m_starts[record], true);
    std::string_view f;
    // Only the record's start is known, so the fields before index are read first: index 2 takes
    // three reads.
    for (int i = 0; i <= index; ++i)
        scanner.readField(f);
    return f;
}

void RecordStore::fields(std::size_t record, std::span<std::string_view> out) const
{
    const std::size_t kept = std::min(out.size(), std::size_t(m_fieldCount));
    if (!m_spans.empty()) {
        for (std::size_t f = 0; f < kept; ++f)
            out[f] = field(record, int(f));
    } else if (kept > 0) {
        ListFieldScanner scanner(m_text, m_starts[record], true); // as in field()
        for (std::size_t f = 0; f < kept; ++f)
            scanner.readField(out[f]);
    }
    // Clears what a caller's reused buffer may still hold: six slots on a four-field store leave
    // slots 4 and 5 empty.
    for (std::size_t f = kept; f < out.size(); ++f)
        out[f] = {};
}

QString RecordStore::text(std::size_t record, ListField which) const
{
    const std::string_view v = field(record, which);
    return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

ListRecord RecordStore::record(std::size_t index) const
{
    // One scan of the record for all its fields, not one from its start for each.
    std::array<std::string_view, listRecordFieldCount> all;
    fields(index, all);
    const auto text = [&all](ListField which) {
        const std::string_view v = all[std::size_t(which)];
        return QString::fromUtf8(v.data(), qsizetype(v.size()));
    };
    return {text(ListField::DriveLabel), text(ListField::FileName), text(ListField::SizeText),
            text(ListField::Folder),     text(ListField::DateText), text(ListField::CrcText)};
}

} // namespace zorvik
