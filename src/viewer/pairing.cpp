/*
 * Pairs the records of two lists that agree in both CrcText and SizeText. PairingIndex hashes the
 * compared list into groups of equal keys and lays their members end to end in one array, so that
 * a lookup is a slice of it. findPairs looks up each base record, first to count and then to write
 * the pairs.
 */
#include "viewer/pairing.h"

#include <bit>
#include <functional>

namespace zorvik {

namespace {

// The multiplication keeps the two hashes from cancelling: a plain xor would give 0 whenever both
// texts are equal.
std::uint64_t keyHash(std::string_view crc, std::string_view size)
{
    const std::hash<std::string_view> h;
    return std::uint64_t(h(crc)) * 0x9E37'79B9'7F4A'7C15ull ^ std::uint64_t(h(size));
}

// Slot positions come from the low bits, so the high half helps tell apart keys that land close
// together.
std::uint32_t tagOf(std::uint64_t hash) { return std::uint32_t(hash >> 32); }

} // namespace

PairingIndex::PairingIndex(const RecordStore &compared) : m_store(compared)
{
    const std::size_t n = compared.count();
    // A power of two lets the mask replace a division, and at least half the slots stay free,
    // which ends the probing in find. For 10 records, 20 rounds up to 32 slots and the mask is 31.
    m_slots.resize(std::max<std::size_t>(16, std::bit_ceil(2 * n)));
    m_mask = m_slots.size() - 1;

    // Each record's group, numbered as keys are first met.
    constexpr std::uint32_t none = 0xFFFF'FFFFu;
    std::vector<std::uint32_t> groupOf(n, none);
    std::vector<std::uint32_t> groupSize;
    for (std::size_t j = 0; j < n; ++j) {
        const std::string_view crc = compared.field(j, ListField::CrcText);
        if (crc.empty())
            continue;
        const std::string_view size = compared.field(j, ListField::SizeText);
        const std::uint64_t hash = keyHash(crc, size);
        Slot &slot = m_slots[find(hash, crc, size)];
        // Slots store the group number plus one, since 0 marks a free slot.
        if (slot.group == 0) {
            slot.tag = tagOf(hash);
            slot.group = std::uint32_t(m_firstOfGroup.size() + 1);
            m_firstOfGroup.push_back(std::uint32_t(j));
            groupSize.push_back(0);
        }
        groupOf[j] = slot.group - 1;
        ++groupSize[slot.group - 1];
    }

    // Group sizes 2, 1, 3 give the starts 0, 2, 3 and the closing 6, so the last group needs no
    // special case.
    m_groupStart.resize(groupSize.size() + 1);
    std::uint32_t at = 0;
    for (std::size_t g = 0; g < groupSize.size(); ++g) {
        m_groupStart[g] = at;
        at += groupSize[g];
    }
    m_groupStart.back() = at;
    m_members.resize(at);
    // Each group has its own write position, and going through j in ascending order keeps its
    // members in file order.
    std::vector<std::uint32_t> fill(m_groupStart.begin(), m_groupStart.end() - 1);
    for (std::size_t j = 0; j < n; ++j)
        if (groupOf[j] != none)
            m_members[fill[groupOf[j]]++] = std::uint32_t(j);
}

// Returns the key's slot or the free slot where it would go. Equal tags don't prove equal keys, so
// the texts decide.
std::size_t PairingIndex::find(std::uint64_t hash, std::string_view crc, std::string_view size) const
{
    const std::uint32_t tag = tagOf(hash);
    for (std::size_t i = std::size_t(hash) & m_mask;; i = (i + 1) & m_mask) {
        const Slot &slot = m_slots[i];
        if (slot.group == 0)
            return i;
        if (slot.tag != tag)
            continue;
        const std::uint32_t first = m_firstOfGroup[slot.group - 1];
        if (m_store.field(first, ListField::CrcText) == crc && m_store.field(first, ListField::SizeText) == size)
            return i;
    }
}

std::span<const std::uint32_t> PairingIndex::matches(std::string_view crc, std::string_view size) const
{
    if (crc.empty())
        return {};
    const Slot &slot = m_slots[find(keyHash(crc, size), crc, size)];
    if (slot.group == 0)
        return {};
    const std::size_t g = slot.group - 1;
    // The span points into m_members and is valid only while the index lives.
    return std::span<const std::uint32_t>(m_members).subspan(m_groupStart[g], m_groupStart[g + 1] - m_groupStart[g]);
}

Pairing findPairs(const RecordStore &base, const RecordStore &compared, std::size_t limit)
{
    const PairingIndex index(compared);
    const std::size_t n = base.count();
    std::vector<std::span<const std::uint32_t>> found(n);
    Pairing result;
    for (std::size_t i = 0; i < n; ++i) {
        found[i] = index.matches(base.field(i, ListField::CrcText), base.field(i, ListField::SizeText));
        result.total += found[i].size();
    }
    // Counting comes before storing because repeated keys multiply: 1,000 equal records on each
    // side make 1,000,000 pairs. Over the limit, total is still complete but pairs stays empty.
    if (result.total > limit) {
        result.tooMany = true;
        return result;
    }
    result.pairs.reserve(result.total);
    for (std::size_t i = 0; i < n; ++i)
        for (const std::uint32_t j : found[i])
            result.pairs.push_back({std::uint32_t(i), j});
    return result;
}

} // namespace zorvik
