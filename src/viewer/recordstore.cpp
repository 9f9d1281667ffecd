/*
 * Keeps a list's text as one UTF-8 buffer with a table of spans into it, and makes QString values
 * from it on demand. Three constructors adopt buffers of different kinds, put them behind one
 * type-erased owner, keep raw pointers into them and end with checkOrder(). fromRecords() goes the
 * other way, packing separate records into such a buffer, while text() and record() decode afresh
 * on each call.
 */
#include "viewer/recordstore.h"

namespace zorvik {

namespace {

struct OwnedVectors {
    std::string text;
    std::vector<RecordStore::RecordSpans> records;
};

struct OwnedArrays {
    std::unique_ptr<char[]> text;
    std::unique_ptr<RecordStore::RecordSpans[]> records;
};

} // namespace

RecordStore::RecordStore(std::string text, std::vector<RecordSpans> records)
{
    // The buffers move into their final home before their addresses are taken: a short std::string
    // keeps its characters inside itself, so a pointer taken before the move would dangle.
    auto owned = std::make_shared<OwnedVectors>(OwnedVectors{std::move(text), std::move(records)});
    m_text = owned->text.data();
    m_textSize = owned->text.size();
    m_records = owned->records.data();
    m_count = owned->records.size();
    m_owner = std::move(owned);
    checkOrder();
}

RecordStore::RecordStore(std::unique_ptr<char[]> text, std::size_t textSize, std::unique_ptr<RecordSpans[]> records,
                         std::size_t count)
{
    auto owned = std::make_shared<OwnedArrays>(OwnedArrays{std::move(text), std::move(records)});
    m_text = owned->text ? owned->text.get() : "";
    m_textSize = textSize;
    m_records = owned->records.get();
    m_count = count;
    m_owner = std::move(owned);
    checkOrder();
}

RecordStore::RecordStore(std::shared_ptr<const void> owner, std::string_view text,
                         std::span<const RecordSpans> records)
    : m_owner(std::move(owner))
    , m_text(text.empty() ? "" : text.data())
    , m_textSize(text.size())
    , m_records(records.data())
    , m_count(records.size())
{
    checkOrder();
}

// Clears the flag at the first FileName that starts before the previous one ends. After a name at
// offset 10 with length 4, the next must start at 14 or later. With no record or one, the flag
// keeps its initial true.
void RecordStore::checkOrder()
{
    constexpr auto name = std::size_t(ListField::FileName);
    for (std::size_t i = 1; i < m_count; ++i) {
        const Span before = m_records[i - 1][name];
        if (m_records[i][name].offset < before.offset + before.length) {
            m_fileNamesInOrder = false;
            return;
        }
    }
}

std::shared_ptr<const RecordStore> RecordStore::empty()
{
    static const auto none = std::make_shared<const RecordStore>();
    return none;
}

std::shared_ptr<const RecordStore> RecordStore::fromRecords(std::span<const ListRecord> records)
{
    std::string text;
    std::vector<RecordSpans> spans;
    spans.reserve(records.size());
    for (const ListRecord &r : records) {
        RecordSpans s;
        // Must follow the order of ListField, whose values index the spans in field().
        const QString *fields[] = {&r.DriveLabel, &r.FileName, &r.SizeText, &r.Folder, &r.DateText, &r.CrcText};
        for (std::size_t f = 0; f < s.size(); ++f) {
            const QByteArray utf8 = fields[f]->toUtf8();
            // The offset is the text's size before the append, so "C" then "a.txt" give {0, 1} and
            // {1, 5}.
            s[f] = {std::uint32_t(text.size()), std::uint32_t(utf8.size())};
            text.append(utf8.constData(), std::size_t(utf8.size()));
        }
        spans.push_back(s);
    }
    return std::make_shared<const RecordStore>(std::move(text), std::move(spans));
}

QString RecordStore::text(std::size_t record, ListField which) const
{
    const std::string_view v = field(record, which);
    return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

ListRecord RecordStore::record(std::size_t index) const
{
    return {text(index, ListField::DriveLabel), text(index, ListField::FileName), text(index, ListField::SizeText),
            text(index, ListField::Folder),     text(index, ListField::DateText), text(index, ListField::CrcText)};
}

} // namespace zorvik
