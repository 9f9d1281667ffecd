#pragma once

#include "listfile/recordstore.h"
#include "platform/textcodec.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik {

/// The reader ends a field at its first double quote, so a field holding one
/// would read back as another text: such a record is never written.
inline bool holdsQuote(std::span<const std::optional<std::string_view>> fields)
{
    for (const std::optional<std::string_view> &field : fields) {
        if (field && !field->empty() && std::memchr(field->data(), '"', field->size()))
            return true;
    }
    return false;
}

inline bool holdsQuote(std::span<const std::optional<QString>> fields)
{
    for (const std::optional<QString> &field : fields) {
        if (field && field->contains(QLatin1Char('"')))
            return true;
    }
    return false;
}

/// Room a record of these fields can take in either encoding (no field
/// grows when encoded to CP932).
inline std::size_t recordRoom(std::span<const std::optional<std::string_view>> fields)
{
    std::size_t room = 2 + fields.size();
    for (const std::optional<std::string_view> &field : fields)
        room += field ? field->size() + 2 : 0;
    return room;
}

/// Writes the record at `o`, in room taken for it by recordRoom, by the
/// rules of appendRecord; `encode` writes one text and gives its length or
/// cp932DoesNotFit. Gives where the record ends, or null when a text does not fit.
template <typename Encode>
char *writeRecordInto(std::span<const std::optional<std::string_view>> fields, char *o, Encode encode)
{
    bool first = true;
    for (const std::optional<std::string_view> &field : fields) {
        if (!first)
            *o++ = ',';
        first = false;
        if (!field)
            continue;
        *o++ = '"';
        const std::size_t n = encode(*field, o);
        if (n == cp932DoesNotFit)
            return nullptr;
        o += n;
        *o++ = '"';
    }
    *o++ = '\r';
    *o++ = '\n';
    return o;
}

inline std::size_t copyUtf8(std::string_view text, char *out)
{
    std::memcpy(out, text.data(), text.size());
    return text.size();
}

/// A record of `store` as the writer takes it: its fields, those past the
/// store's own absent.
class StoredRecord {
public:
    StoredRecord(const RecordStore &store, int fieldCount)
        : m_store(store), m_views(std::size_t(std::clamp(store.fieldCount(), 0, fieldCount))),
          m_fields(std::size_t(std::max(fieldCount, 0)))
    {
    }
    std::span<const std::optional<std::string_view>> operator()(std::size_t record)
    {
        m_store.fields(record, m_views);
        std::copy(m_views.begin(), m_views.end(), m_fields.begin());
        return m_fields;
    }

private:
    const RecordStore &m_store;
    std::vector<std::string_view> m_views;
    std::vector<std::optional<std::string_view>> m_fields;
};

/// Records of a store encoded to CP932 on a thread of their own: `fitted`
/// of them taken (written or, when refused ones are left out, listed in
/// `refused`), all unless a text did not fit or a record was refused.
struct EncodedSlice {
    std::string bytes;
    std::size_t fitted = 0;
    std::vector<std::size_t> refused;
};

void encodeSlice(const RecordStore &store, int fieldCount, std::size_t first, std::size_t count, bool leaveOutRefused,
                 EncodedSlice &out);

/// Records a thread encodes at a time: enough to outweigh starting it,
/// few enough that a round's output stays a few megabytes.
constexpr std::size_t sliceRecords = std::size_t(16) << 10;

} // namespace zorvik
