#pragma once

#include "listfile/recordstore.h"
#include "platform/textcodec.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik {

/// Where the record that starts at `start` of CP932 list text ends when it
/// is `fields` quoted texts split by commas and ended by CR LF, the shape
/// the writer gives it; npos for any other.
std::size_t writtenRecordEnd(std::string_view text, std::size_t start, int fields);

/// A record of a store of CP932 text as the writer takes it: its fields
/// decoded to UTF-8, those past the store's own absent.
class DecodedRecord {
public:
    DecodedRecord(const RecordStore &store, int fieldCount)
        : m_store(store), m_views(std::size_t(std::clamp(store.fieldCount(), 0, fieldCount))),
          m_texts(m_views.size()), m_fields(std::size_t(std::max(fieldCount, 0)))
    {
    }
    std::span<const std::optional<std::string_view>> operator()(std::size_t record)
    {
        m_store.fields(record, m_views);
        for (std::size_t f = 0; f < m_views.size(); ++f) {
            m_texts[f].resize(decodedCapacity(m_views[f].size()));
            m_texts[f].resize(decodeCp932Into(m_views[f], m_texts[f].data()));
            m_fields[f] = m_texts[f];
        }
        return m_fields;
    }

private:
    const RecordStore &m_store;
    std::vector<std::string_view> m_views;
    std::vector<std::string> m_texts;
    std::vector<std::optional<std::string_view>> m_fields;
};

} // namespace zorvik
