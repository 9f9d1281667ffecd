#pragma once

#include "listfile/factsfile.h"
#include "listfile/recordstore.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zorvik {

/// How sure a pair row is that its two files hold the same content.
enum class PairCertainty : std::uint8_t {
    SameByHash,      ///< both records' facts give the same exact size and 128-bit hash
    SameOnDisk,      ///< both files were read and compared byte for byte
    Unconfirmed,     ///< only the list texts (CRC-16 and rounded size) agree
    DifferentOnDisk, ///< both files were read and differ
};
inline constexpr std::size_t pairCertaintyCount = 4;

/// One pair row: a base record and a compared record taken as the same content.
struct ListPair {
    std::uint32_t base = 0;
    std::uint32_t compared = 0;
    PairCertainty certainty = PairCertainty::Unconfirmed;
    bool operator==(const ListPair &) const = default;
};

/// Pairs of each certainty, indexed by PairCertainty.
struct PairCounts {
    std::array<std::size_t, pairCertaintyCount> of{};
    std::size_t operator[](PairCertainty c) const { return of[std::size_t(c)]; }
};
PairCounts countPairs(std::span<const ListPair> pairs);

/// The exact facts of a list's records, one per record in list order, or
/// none at all (no facts file, or one that does not belong to the list).
using ListFacts = std::span<const RecordFacts>;
/// The records of a loaded list's facts, none unless they match.
inline ListFacts factsOf(const LoadedFacts &facts)
{
    return facts.matching() ? ListFacts(facts.table->records) : ListFacts();
}

/// The most pair rows a comparison shows; a larger result is refused whole.
inline constexpr std::size_t maxPairRows = 10'000'000;

/// A record's content key, its CrcText and SizeText, found in one scan of the
/// record: a field is found from its record's start, so asking for each on
/// its own would scan the record again.
struct RecordKey {
    std::string_view crc;
    std::string_view size;
};
RecordKey keyOf(const RecordStore &store, std::size_t record);

/// The size text of an empty file (sizeText(0)).
inline constexpr std::string_view emptyFileSizeText = "0B";
/// Whether a record of this key pairs at all: one without a CrcText, or an
/// empty file, says nothing about its content (every empty file has the same
/// CRC), so it pairs with nothing.
inline bool saysContent(std::string_view crc, std::string_view size)
{
    return !crc.empty() && size != emptyFileSizeText;
}

/// The compared list's records grouped by content key (CrcText and SizeText,
/// byte for byte), each key's records in list order. A record without a
/// CrcText, or of an empty file, says nothing about its content and is left
/// out (see saysContent). The keys are
/// spread by hash over partitions small enough to build in cache, several
/// at a time.
class PairingIndex {
public:
    explicit PairingIndex(const RecordStore &compared);

    /// The compared records with this key, in list order.
    std::span<const std::uint32_t> matches(std::string_view crc, std::string_view size) const;
    /// The same for a key whose hash is known (see keyHash).
    std::span<const std::uint32_t> matches(std::uint64_t hash, std::string_view crc, std::string_view size) const;
    /// Brings the key's first slot towards the cache ahead of a lookup.
    void prefetch(std::uint64_t hash) const;

    static std::uint64_t keyHash(std::string_view crc, std::string_view size);

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t group = 0; ///< 0: empty; else the group's number in its partition + 1
    };
    /// One partition: its slots, and its records group by group, in list order.
    struct Partition {
        std::size_t slotStart = 0; ///< into m_slots
        std::size_t mask = 0;
        std::vector<std::uint32_t> groupStart; ///< into members, one past the last at the end
        std::vector<std::uint32_t> members;
    };
    static constexpr int partitionBits = 8;
    static std::size_t partitionOf(std::uint64_t hash) { return std::size_t(hash >> (64 - partitionBits)); }
    void buildPartition(Partition &part, std::span<const std::uint32_t> records, std::span<const std::uint64_t> hashes);
    /// The slot that holds the key in its partition, or the empty slot where
    /// it would go. `key()` gives the key's texts, asked only when a slot's
    /// hash matches, so that a new key costs no look at the record's text.
    template <typename KeyTexts>
    std::size_t find(const Partition &part, std::uint64_t hash, const KeyTexts &key) const;

    const RecordStore &m_store;
    std::vector<Slot> m_slots;
    std::vector<Partition> m_partitions;
};

/// The pair rows of two lists: base order, and for one base record the
/// compared order. `total` is counted before any row is made; when it passes
/// `limit`, `pairs` stays empty.
struct Pairing {
    std::vector<ListPair> pairs;
    std::size_t total = 0;
    bool tooMany = false;
};
///
/// Facts narrow the pairs the texts make: two records whose exact sizes are
/// both known and differ never pair; two that both have a hash pair only
/// when the hashes are equal too (same by hash), so a CRC-16 that agrees by
/// chance makes no pair. Every other pair is unconfirmed.
Pairing findPairs(const RecordStore &base, const RecordStore &compared, std::size_t limit = maxPairRows);
/// The same with the compared list's index built beforehand, and each list's facts (either may be none).
Pairing findPairs(const RecordStore &base, const PairingIndex &compared, std::size_t limit = maxPairRows,
                  ListFacts baseFacts = {}, ListFacts comparedFacts = {});

} // namespace zorvik
