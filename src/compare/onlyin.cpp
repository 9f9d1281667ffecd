/*
 * Indexes the other list once, then looks up each record's key there and keeps the numbers of
 * those that find no match.
 */
#include "compare/onlyin.h"

#include "compare/pairing.h"

namespace zorvik {

std::vector<std::uint32_t> recordsWithoutPartner(const RecordStore &from, const RecordStore &other)
{
    const PairingIndex index(other);
    std::vector<std::uint32_t> records;
    for (std::size_t i = 0; i < from.count(); ++i)
        if (const RecordKey key = keyOf(from, i); index.matches(key.crc, key.size).empty())
            records.push_back(std::uint32_t(i));
    return records;
}

} // namespace zorvik
