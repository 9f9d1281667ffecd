/*
 * Pairs records of two lists whose CRC and size texts are equal, by building a hash index over one
 * list and probing it with the other. The index is split into partitions, each with its own run of
 * slots, so threads can build them side by side without locks. Its constructor hashes the records,
 * sorts them by partition and lets buildPartition group equal keys. findPairs then passes over the
 * base list twice: first to look up and count, then to write each piece's pairs into a range
 * reserved from those counts.
 */
#include "compare/pairing.h"

#include "platform/parallel.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <utility>

namespace zorvik {

namespace {

/// 64-bit FNV-1a over both texts with a separator between them, then mixed
/// so that every bit of the hash depends on every byte.
std::uint64_t fnv(std::uint64_t h, std::string_view text)
{
    // The cast matters where char is signed: a byte such as 0xE9 would otherwise be sign-extended
    // and flip the upper 56 bits of the hash as well.
    for (const char c : text)
        h = (h ^ static_cast<unsigned char>(c)) * 0x100'0000'01B3ull;
    return h;
}

// A multiplication carries only towards higher bits, so the shifts bring the high bits back down
// to the low ones that pick a slot. Each step can be undone, so two different inputs never become
// equal here.
std::uint64_t mix(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xFF51'AFD7'ED55'8CCDull;
    h ^= h >> 33;
    h *= 0xC4CE'B9FE'1A85'EC53ull;
    return h ^ (h >> 33);
}

} // namespace

std::uint64_t PairingIndex::keyHash(std::string_view crc, std::string_view size)
{
    // Without the separator step, "12" with "3" and "1" with "23" would hash alike.
    std::uint64_t h = fnv(0xCBF2'9CE4'8422'2325ull, crc);
    h = (h ^ 0x100u) * 0x100'0000'01B3ull; // no byte of a text takes this value
    return mix(fnv(h, size));
}

RecordKey keyOf(const RecordStore &store, std::size_t record)
{
    // Just long enough to reach CrcText, so SizeText must stay before it in ListField.
    std::array<std::string_view, std::size_t(ListField::CrcText) + 1> all;
    store.fields(record, all);
    return {all[std::size_t(ListField::CrcText)], all[std::size_t(ListField::SizeText)]};
}

PairingIndex::PairingIndex(const RecordStore &compared) : m_store(compared)
{
    const std::size_t n = compared.count();
    constexpr std::size_t partitions = std::size_t(1) << partitionBits;
    const unsigned workers = workerCount(n, lightItemsPerWorker);
    WorkerPool pool(workers);

    // Hash every record that pairs at all, and count each piece's records per partition.
    std::vector<std::uint64_t> hashes(n);
    // Bytes rather than vector<bool>, whose packed bits would make threads race on neighbouring
    // records.
    std::vector<std::uint8_t> hasKey(n); ///< whether the record pairs at all
    std::vector<std::array<std::uint32_t, partitions>> counts(workers);
    forEachPiece(pool, n, workers, [&](unsigned piece, std::size_t from, std::size_t to) {
        auto &count = counts[piece];
        count.fill(0);
        for (std::size_t j = from; j < to; ++j) {
            const RecordKey key = keyOf(compared, j);
            if (!saysContent(key.crc, key.size))
                continue;
            hashes[j] = keyHash(key.crc, key.size);
            hasKey[j] = 1;
            ++count[partitionOf(hashes[j])];
        }
    });

    // Each partition's records in list order: pieces in order, each in order.
    std::vector<std::size_t> partStart(partitions + 1);
    std::vector<std::array<std::uint32_t, partitions>> at(workers);
    std::size_t total = 0;
    // Running totals turn the counts into write positions. If two workers counted 3 and 2 records
    // for partition 0, they write from 0 and from 3, and partition 1 starts at 5.
    for (std::size_t p = 0; p < partitions; ++p) {
        partStart[p] = total;
        for (unsigned w = 0; w < workers; ++w) {
            at[w][p] = std::uint32_t(total);
            total += counts[w][p];
        }
    }
    partStart[partitions] = total;
    std::vector<std::uint32_t> records(total);
    std::vector<std::uint64_t> recordHashes(total);
    // Has to split the records exactly as the counting pass did, since at[piece] reserves room
    // only for what that piece counted. The ranges do not overlap, so no lock is needed.
    forEachPiece(pool, n, workers, [&](unsigned piece, std::size_t from, std::size_t to) {
        auto &next = at[piece];
        for (std::size_t j = from; j < to; ++j) {
            if (!hasKey[j])
                continue;
            const std::uint32_t k = next[partitionOf(hashes[j])]++;
            records[k] = std::uint32_t(j);
            recordHashes[k] = hashes[j];
        }
    });
    hashes = {};
    hasKey = {};

    // Slots: twice each partition's records, a power of two.
    m_partitions.resize(partitions);
    std::size_t slotCount = 0;
    for (std::size_t p = 0; p < partitions; ++p) {
        const std::size_t m = partStart[p + 1] - partStart[p];
        m_partitions[p].slotStart = slotCount;
        // At least half the slots stay empty, which is what ends a search in find. Five records
        // get bit_ceil(10) = 16 slots and mask 15; an empty partition still gets 4, so looking
        // there ends too.
        const std::size_t capacity = std::max<std::size_t>(4, std::bit_ceil(2 * m));
        m_partitions[p].mask = capacity - 1;
        slotCount += capacity;
    }
    m_slots.resize(slotCount);
    const std::span<const std::uint32_t> allRecords(records);
    const std::span<const std::uint64_t> allHashes(recordHashes);
    forEachPiece(pool, partitions, workerCount(total, lightItemsPerWorker), [&](unsigned, std::size_t from, std::size_t to) {
        for (std::size_t p = from; p < to; ++p) {
            const std::size_t start = partStart[p];
            const std::size_t m = partStart[p + 1] - start;
            buildPartition(m_partitions[p], allRecords.subspan(start, m), allHashes.subspan(start, m));
        }
    });
}

void PairingIndex::buildPartition(Partition &part, std::span<const std::uint32_t> records,
                                  std::span<const std::uint64_t> hashes)
{
    // Groups numbered as their keys are first met; then the records sorted by group, keeping list order.
    std::vector<std::uint32_t> groupOf(records.size());
    std::vector<std::uint32_t> groupSize;
    std::vector<std::uint32_t> firstOfGroup;
    for (std::size_t k = 0; k < records.size(); ++k) {
        const std::uint32_t j = records[k];
        // The key is passed as a function so that its texts are fetched only once a slot's full
        // hash agrees.
        Slot &slot = m_slots[find(part, hashes[k], [&] { return keyOf(m_store, j); })];
        if (slot.group == 0) {
            slot.hash = hashes[k];
            // Numbered from 1, because group 0 marks an empty slot.
            slot.group = std::uint32_t(groupSize.size() + 1);
            groupSize.push_back(0);
            part.members.push_back(j); // for find's comparison until the members are laid out
        }
        groupOf[k] = slot.group - 1;
        ++groupSize[slot.group - 1];
    }
    // Takes the first records out of members, leaving it empty for the final layout. No find may
    // run on this partition until members is filled again.
    firstOfGroup.swap(part.members);
    // One entry more than there are groups, so that the end of the last group can be read as the
    // next start.
    part.groupStart.resize(groupSize.size() + 1);
    std::uint32_t at = 0;
    for (std::size_t g = 0; g < groupSize.size(); ++g) {
        part.groupStart[g] = at;
        at += groupSize[g];
    }
    part.groupStart.back() = at;
    part.members.resize(at);
    std::vector<std::uint32_t> fill(part.groupStart.begin(), part.groupStart.end() - 1);
    // Records 4, 7 and 9 with keys A, B and A become members 4, 9, 7 with groupStart 0, 2, 3.
    for (std::size_t k = 0; k < records.size(); ++k)
        part.members[fill[groupOf[k]]++] = records[k];
}

void PairingIndex::prefetch(std::uint64_t hash) const
{
    const Partition &part = m_partitions[partitionOf(hash)];
    // Must name the slot where find starts. It is only a hint to the processor and changes no
    // result.
    __builtin_prefetch(&m_slots[part.slotStart + (std::size_t(hash) & part.mask)]);
}

template <typename KeyTexts>
std::size_t PairingIndex::find(const Partition &part, std::uint64_t hash, const KeyTexts &key) const
{
    // While a partition is built, members holds each group's first record, so
    // part.members[groupStart[g]] names a record with the group's key either way.
    for (std::size_t i = std::size_t(hash) & part.mask;; i = (i + 1) & part.mask) {
        const Slot &slot = m_slots[part.slotStart + i];
        if (slot.group == 0)
            return part.slotStart + i;
        if (slot.hash != hash)
            continue;
        const std::size_t g = slot.group - 1;
        const std::uint32_t first = part.members[part.groupStart.empty() ? g : part.groupStart[g]];
        const auto [crc, size] = key();
        const RecordKey firstKey = keyOf(m_store, first);
        // Different keys may share a hash, so the texts decide; on a mismatch the search goes on.
        if (firstKey.crc == crc && firstKey.size == size)
            return part.slotStart + i;
    }
}

std::span<const std::uint32_t> PairingIndex::matches(std::string_view crc, std::string_view size) const
{
    return matches(keyHash(crc, size), crc, size);
}

// The hash must be keyHash of the same two texts. The span returned points into the index and is
// valid only while that lives.
std::span<const std::uint32_t> PairingIndex::matches(std::uint64_t hash, std::string_view crc,
                                                     std::string_view size) const
{
    // Records that say no content were never indexed, so such a key can match nothing.
    if (!saysContent(crc, size))
        return {};
    const Partition &part = m_partitions[partitionOf(hash)];
    const Slot &slot = m_slots[find(part, hash, [&] { return std::pair{crc, size}; })];
    if (slot.group == 0)
        return {};
    const std::size_t g = slot.group - 1;
    return std::span<const std::uint32_t>(part.members)
        .subspan(part.groupStart[g], part.groupStart[g + 1] - part.groupStart[g]);
}

PairCounts countPairs(std::span<const ListPair> pairs)
{
    PairCounts counts;
    for (const ListPair &p : pairs)
        ++counts.of[std::size_t(p.certainty)];
    return counts;
}

namespace {

/// Whether the facts of two records with equal texts let them pair, and how sure the pair is.
struct FactsCheck {
    ListFacts base;
    ListFacts compared;

    bool any() const { return !base.empty() || !compared.empty(); }
    /// Nothing when the facts keep the two records apart.
    std::optional<PairCertainty> operator()(std::size_t i, std::uint32_t j) const
    {
        // Facts that do not reach this record leave the pair unconfirmed rather than dropping it.
        const RecordFacts *b = i < base.size() ? &base[i] : nullptr;
        const RecordFacts *c = j < compared.size() ? &compared[j] : nullptr;
        if (!b || !c)
            return PairCertainty::Unconfirmed;
        if (b->size != c->size)
            return std::nullopt;
        // Hashes decide only when both sides have one; equal sizes alone prove nothing.
        if (b->hash && c->hash)
            return *b->hash == *c->hash ? std::optional(PairCertainty::SameByHash) : std::nullopt;
        return PairCertainty::Unconfirmed;
    }
};

} // namespace

Pairing findPairs(const RecordStore &base, const RecordStore &compared, std::size_t limit)
{
    // The temporary index lives until the call returns, and the pairs hold record numbers, not
    // spans into it.
    return findPairs(base, PairingIndex(compared), limit);
}

Pairing findPairs(const RecordStore &base, const PairingIndex &index, std::size_t limit, ListFacts baseFacts,
                  ListFacts comparedFacts)
{
    // Base facts whose count differs from the list's are dropped whole, as they could belong to
    // other records.
    const FactsCheck check{baseFacts.size() == base.count() ? baseFacts : ListFacts(), comparedFacts};
    const std::size_t n = base.count();
    std::vector<std::span<const std::uint32_t>> found(n);
    const unsigned workers = workerCount(n, lightItemsPerWorker);
    WorkerPool pool(workers);
    std::vector<std::size_t> pieceTotals(workers);
    forEachPiece(pool, n, workers, [&](unsigned piece, std::size_t from, std::size_t to) {
        // Hashes a batch ahead and fetches their slots, so the cache misses overlap.
        constexpr std::size_t batch = 32;
        std::uint64_t hashes[batch];
        RecordKey keys[batch];
        std::size_t total = 0;
        for (std::size_t start = from; start < to; start += batch) {
            const std::size_t end = std::min(to, start + batch);
            for (std::size_t i = start; i < end; ++i) {
                keys[i - start] = keyOf(base, i);
                hashes[i - start] = PairingIndex::keyHash(keys[i - start].crc, keys[i - start].size);
                index.prefetch(hashes[i - start]);
            }
            for (std::size_t i = start; i < end; ++i) {
                found[i] = index.matches(hashes[i - start], keys[i - start].crc, keys[i - start].size);
                if (!check.any()) {
                    total += found[i].size();
                    continue;
                }
                for (const std::uint32_t j : found[i])
                    total += check(i, j).has_value();
            }
        }
        pieceTotals[piece] = total;
    });

    Pairing result;
    std::vector<std::size_t> pieceStart(workers);
    for (unsigned w = 0; w < workers; ++w) {
        pieceStart[w] = result.total;
        result.total += pieceTotals[w];
    }
    // Checked before the pairs are allocated. A total equal to the limit is still shown; above it,
    // the caller gets the total and no pairs.
    if (result.total > limit) {
        result.tooMany = true;
        return result;
    }
    result.pairs.resize(result.total);
    // Needs the same split and the same check as the counting pass, or a piece would write past
    // its range. The pairs come out ordered by base record, whatever the threads' timing.
    forEachPiece(pool, n, workers, [&](unsigned piece, std::size_t from, std::size_t to) {
        ListPair *out = result.pairs.data() + pieceStart[piece];
        for (std::size_t i = from; i < to; ++i)
            for (const std::uint32_t j : found[i])
                if (!check.any())
                    *out++ = {std::uint32_t(i), j};
                else if (const std::optional<PairCertainty> certainty = check(i, j))
                    *out++ = {std::uint32_t(i), j, *certainty};
    });
    return result;
}

} // namespace zorvik
