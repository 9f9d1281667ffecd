#pragma once

#include "viewer/recordstore.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zorvik {

/// One pair row: a base record and a compared record taken as the same content.
struct ListPair {
    std::uint32_t base = 0;
    std::uint32_t compared = 0;
    bool operator==(const ListPair &) const = default;
};

/// The most pair rows a comparison shows; a larger result is refused whole.
inline constexpr std::size_t maxPairRows = 10'000'000;

/// The compared list's records grouped by content key (CrcText and SizeText,
/// byte for byte), each key's records in list order. A record without a
/// CrcText says nothing about its content and is left out.
class PairingIndex {
public:
    explicit PairingIndex(const RecordStore &compared);

    /// The compared records with this key, in list order.
    std::span<const std::uint32_t> matches(std::string_view crc, std::string_view size) const;

private:
    struct Slot {
        std::uint32_t tag = 0;   ///< high half of the key's hash
        std::uint32_t group = 0; ///< 0: empty; else the group's number + 1
    };
    /// The slot that holds the key, or the empty slot where it would go.
    std::size_t find(std::uint64_t hash, std::string_view crc, std::string_view size) const;

    const RecordStore &m_store;
    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
    std::vector<std::uint32_t> m_firstOfGroup; ///< a record holding each group's key
    std::vector<std::uint32_t> m_groupStart;   ///< groups' places in m_members, one past the last at the end
    std::vector<std::uint32_t> m_members;      ///< record indices, group by group, in list order
};

/// The pair rows of two lists: base order, and for one base record the
/// compared order. `total` is counted before any row is made; when it passes
/// `limit`, `pairs` stays empty.
struct Pairing {
    std::vector<ListPair> pairs;
    std::size_t total = 0;
    bool tooMany = false;
};
Pairing findPairs(const RecordStore &base, const RecordStore &compared, std::size_t limit = maxPairRows);

} // namespace zorvik
