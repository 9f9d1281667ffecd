#include "copies/copiesacrosslists.h"

#include "compare/pairing.h"
#include "copies/readeachlist.h"
#include "platform/parallel.h"
#include "search/findinlists.h"

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace zorvik {

namespace {

constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();

/// A record known by its exact size and hash.
struct HashEntry {
    ContentHash hash;
    std::int64_t size = 0;
    std::uint32_t list = 0;
    std::uint32_t record = 0;
};

bool hashOrder(const HashEntry &a, const HashEntry &b)
{
    if (a.hash.high != b.hash.high)
        return a.hash.high < b.hash.high;
    if (a.hash.low != b.hash.low)
        return a.hash.low < b.hash.low;
    if (a.size != b.size)
        return a.size < b.size;
    if (a.list != b.list)
        return a.list < b.list;
    return a.record < b.record;
}

bool sameContent(const HashEntry &a, const HashEntry &b) { return a.hash == b.hash && a.size == b.size; }

/// A record known only by its texts: the hash of its CRC text and size text,
/// and its exact size when its facts know one without a hash.
struct TextEntry {
    std::uint64_t key = 0;
    std::int64_t size = -1;
    std::uint32_t list = 0;
    std::uint32_t record = 0;
};

/// The hashes' first bits cut the records into this many bins, so that the
/// lists' sorted records can be merged bin range by bin range on several threads.
constexpr int binBits = 8;
constexpr std::size_t binCount = std::size_t(1) << binBits;
std::size_t binOf(const ContentHash &hash) { return std::size_t(hash.high >> (64 - binBits)); }

/// A folder of one list: its first record, and what its records say of their content.
struct FolderInfo {
    std::uint32_t firstRecord = 0;
    std::uint32_t contentFiles = 0;
    std::uint32_t groupedFiles = 0;
    bool unknownContent = false;
};

/// What the copies keep of each list beside its store.
struct ListPart {
    std::vector<std::uint32_t> folderOf; ///< each record's folder, numbered in order of first record
    std::vector<FolderInfo> folders;
    /// Its records with hashes, sorted by hashOrder: each list's on its own,
    /// merged afterwards, so no second copy of them all is ever made.
    std::vector<HashEntry> byHash;
};

/// What one reading thread gathers over the lists it reads.
struct WorkerGather {
    std::vector<HashEntry> byHash; ///< of the list being read, before they are kept at their size
    std::vector<TextEntry> texts;
    std::size_t emptyFiles = 0;
};

/// Numbers each record's folder within its list (the Folder texts, byte for byte).
class FolderNumbers {
public:
    std::uint32_t of(std::string_view folder, std::uint32_t record, std::vector<FolderInfo> &folders)
    {
        if (m_lastNumber != none && folder == m_last)
            return m_lastNumber;
        auto [at, added] = m_numbers.try_emplace(folder, std::uint32_t(folders.size()));
        if (added)
            folders.push_back(FolderInfo{record, 0, 0, false});
        m_last = folder;
        m_lastNumber = at->second;
        return m_lastNumber;
    }

private:
    std::unordered_map<std::string_view, std::uint32_t> m_numbers;
    std::string_view m_last;
    std::uint32_t m_lastNumber = none;
};

/// Sorts one list's records into the worker's bins and numbers their folders.
void gatherList(std::uint32_t list, const RecordStore &store, const LoadedFacts &facts, ListPart &part,
                std::size_t &unknownContent, WorkerGather &gather)
{
    const std::size_t n = store.count();
    part.folderOf.resize(n);
    gather.byHash.clear();
    FolderNumbers numbers;
    std::array<std::string_view, listRecordFieldCount> fields;
    for (std::size_t r = 0; r < n; ++r) {
        store.fields(r, fields);
        const std::uint32_t folder = numbers.of(fields[std::size_t(ListField::Folder)], std::uint32_t(r), part.folders);
        part.folderOf[r] = folder;
        FolderInfo &info = part.folders[folder];
        const std::string_view crc = fields[std::size_t(ListField::CrcText)];
        const std::string_view size = fields[std::size_t(ListField::SizeText)];
        const RecordFacts *known = facts.record(r);
        if ((known && known->size == 0) || size == emptyFileSizeText) {
            ++gather.emptyFiles;
            continue;
        }
        if (known && known->hash) {
            gather.byHash.push_back(HashEntry{*known->hash, known->size, list, std::uint32_t(r)});
            ++info.contentFiles;
            continue;
        }
        if (!saysContent(crc, size)) {
            ++unknownContent;
            info.unknownContent = true;
            continue;
        }
        gather.texts.push_back(TextEntry{PairingIndex::keyHash(crc, size), known ? known->size : -1, list,
                                         std::uint32_t(r)});
        ++info.contentFiles;
    }
    std::sort(gather.byHash.begin(), gather.byHash.end(), hashOrder);
    part.byHash.assign(gather.byHash.begin(), gather.byHash.end());
}

/// Calls `onRun(records)` for every run of records of one content (equal
/// hash and size) whose hash lies in bins [binFrom, binTo), in hash order,
/// each run's records in list then record order: a merge of the lists'
/// sorted records.
template <typename OnRun>
void forEachHashRun(const std::vector<ListPart> &parts, std::size_t binFrom, std::size_t binTo, const OnRun &onRun)
{
    struct Cursor {
        const HashEntry *at;
        const HashEntry *end;
    };
    std::vector<Cursor> heap;
    const auto binStart = [](const std::vector<HashEntry> &entries, std::size_t bin) {
        return std::partition_point(entries.begin(), entries.end(),
                                    [bin](const HashEntry &e) { return binOf(e.hash) < bin; });
    };
    for (const ListPart &part : parts) {
        const auto from = binStart(part.byHash, binFrom);
        const auto to = binStart(part.byHash, binTo);
        if (from != to)
            heap.push_back(Cursor{&*from, &*from + (to - from)});
    }
    const auto later = [](const Cursor &a, const Cursor &b) { return hashOrder(*b.at, *a.at); };
    std::make_heap(heap.begin(), heap.end(), later);
    std::vector<HashEntry> run;
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), later);
        Cursor &next = heap.back();
        if (!run.empty() && !sameContent(run.front(), *next.at)) {
            onRun(std::span<const HashEntry>(run));
            run.clear();
        }
        run.push_back(*next.at);
        if (++next.at == next.end)
            heap.pop_back();
        else
            std::push_heap(heap.begin(), heap.end(), later);
    }
    if (!run.empty())
        onRun(std::span<const HashEntry>(run));
}

/// A run of records of one content: equal hash and size, or equal texts.
struct Run {
    std::uint32_t start = 0;
    std::uint32_t count = 0;
};

/// Groups and singles found in one bin, before they are put in record order.
struct BinFound {
    std::vector<CopyGroup> groups; ///< firstMember into `members`
    std::vector<CopyMember> members;
    std::vector<SingleCopy> singles;
};

/// Where a group lies before the groups are put in order.
struct GroupRef {
    std::uint32_t list = 0;
    std::uint32_t record = 0;
    std::uint32_t bin = 0;
    std::uint32_t index = 0;
};

/// The CRC text and size text of a record.
RecordKey textsOf(const std::vector<CopiesList> &lists, std::uint32_t list, std::uint32_t record)
{
    return keyOf(*lists[list].store, record);
}

bool sameTexts(const RecordKey &a, const RecordKey &b) { return a.crc == b.crc && a.size == b.size; }

/// One content's records, by hash and by texts, made into a group (two or
/// more records) and into singles (when they all lie in one list).
void settle(std::span<const HashEntry> byHash, std::span<const TextEntry> byTexts, std::int64_t size,
            BinFound &found)
{
    std::vector<CopyMember> members;
    members.reserve(byHash.size() + byTexts.size());
    const CopyCertainty hashed = byHash.size() >= 2 ? CopyCertainty::ByHash : CopyCertainty::Unconfirmed;
    for (const HashEntry &e : byHash)
        members.push_back(CopyMember{e.list, e.record, hashed, false});
    for (const TextEntry &e : byTexts)
        members.push_back(CopyMember{e.list, e.record, CopyCertainty::Unconfirmed, false});
    if (!byTexts.empty())
        std::sort(members.begin(), members.end(), [](const CopyMember &a, const CopyMember &b) {
            return a.list != b.list ? a.list < b.list : a.record < b.record;
        });
    const bool oneList = members.front().list == members.back().list;
    if (oneList)
        for (const CopyMember &m : members)
            found.singles.push_back(SingleCopy::of(m.list, m.record, size, members.size()));
    if (members.size() < 2)
        return;
    CopyGroup group;
    group.size = size;
    group.certainty = byTexts.empty() && hashed == CopyCertainty::ByHash ? CopyCertainty::ByHash
                                                                         : CopyCertainty::Unconfirmed;
    group.firstMember = std::uint32_t(found.members.size());
    group.memberCount = std::uint32_t(members.size());
    found.groups.push_back(group);
    found.members.insert(found.members.end(), members.begin(), members.end());
}

/// Lets a vector's memory go (`v = {}` would keep it: it assigns an empty list).
template <typename Vector>
void letGo(Vector &v)
{
    Vector().swap(v);
}

/// Puts the items of several pieces in (list, record) order, each piece let
/// go once placed: counted by list, placed, then sorted by record within
/// each list, each step on the pool.
template <typename Item, typename Key>
std::vector<Item> inRecordOrder(std::vector<std::vector<Item>> &pieces, std::size_t listCount, WorkerPool &pool,
                                const Key &key)
{
    const std::size_t n = pieces.size();
    std::vector<std::vector<std::size_t>> at(n, std::vector<std::size_t>(listCount, 0));
    forEachPiece(pool, n, pool.workers(), [&](unsigned, std::size_t from, std::size_t to) {
        for (std::size_t p = from; p < to; ++p)
            for (const Item &item : pieces[p])
                ++at[p][key(item).first];
    });
    std::vector<std::size_t> start(listCount + 1, 0);
    std::size_t total = 0;
    for (std::size_t l = 0; l < listCount; ++l) {
        start[l] = total;
        for (std::size_t p = 0; p < n; ++p)
            total += std::exchange(at[p][l], total);
    }
    start[listCount] = total;
    std::vector<Item> ordered(total);
    forEachPiece(pool, n, pool.workers(), [&](unsigned, std::size_t from, std::size_t to) {
        for (std::size_t p = from; p < to; ++p) {
            for (const Item &item : pieces[p])
                ordered[at[p][key(item).first]++] = item;
            letGo(pieces[p]);
        }
    });
    forEachPiece(pool, listCount, pool.workers(), [&](unsigned, std::size_t from, std::size_t to) {
        for (std::size_t l = from; l < to; ++l)
            std::sort(ordered.begin() + std::ptrdiff_t(start[l]), ordered.begin() + std::ptrdiff_t(start[l + 1]),
                      [&](const Item &a, const Item &b) { return key(a).second < key(b).second; });
    });
    return ordered;
}

/// Gives the memory of a large structure just let go back to the system, so
/// that what follows does not add to it (the allocator keeps freed blocks).
void returnFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

std::int64_t bytesOfSizeText(std::string_view text)
{
    std::size_t i = 0;
    std::int64_t whole = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && whole < (std::int64_t(1) << 40))
        whole = whole * 10 + (text[i++] - '0');
    if (i == 0)
        return -1;
    std::int64_t tenths = 0;
    if (i + 1 < text.size() && text[i] == '.' && text[i + 1] >= '0' && text[i + 1] <= '9') {
        tenths = text[i + 1] - '0';
        i += 2;
    }
    const std::string_view unit = text.substr(i);
    std::int64_t divisor = 0;
    if (unit == "B")
        divisor = 1;
    else if (unit == "KB")
        divisor = 1024;
    else if (unit == "MB")
        divisor = 1024000;
    else if (unit == "GB")
        divisor = 1024000000;
    else
        return -1;
    return whole * divisor + tenths * divisor / 10;
}

CopiesResult findCopiesInFiles(const QStringList &paths, Progress &progress)
{
    CopiesResult result;
    const std::size_t listCount = std::size_t(paths.size());
    result.lists.resize(listCount);
    std::vector<ListPart> parts(listCount);
    const unsigned workers = std::max(1u, std::min(workerCount(), unsigned(std::max<std::size_t>(1, listCount))));
    std::vector<WorkerGather> gathers(workers);

    const bool read = readEachList(paths, progress, workers,
                                   [&](unsigned worker, std::size_t i, ListRead list, const LoadedFacts &facts) {
                                       CopiesList &shown = result.lists[i];
                                       shown.path = paths[qsizetype(i)];
                                       shown.store = list.store;
                                       shown.failure = std::move(list.failure);
                                       shown.facts = facts.state;
                                       shown.factsMessage = facts.message;
                                       gatherList(std::uint32_t(i), *shown.store, facts, parts[i], shown.unknownContent,
                                                  gathers[worker]);
                                   });
    if (!read) {
        CopiesResult cancelled;
        cancelled.end = WorkEnd::Cancelled;
        return cancelled;
    }
    for (const WorkerGather &g : gathers)
        result.emptyFiles += g.emptyFiles;
    for (const CopiesList &list : result.lists)
        result.unknownContent += list.unknownContent;

    WorkerPool pool(workerCount());

    // Records by texts: sorted, cut into runs of one key, exact size and texts.
    std::vector<TextEntry> texts;
    for (WorkerGather &g : gathers) {
        texts.insert(texts.end(), g.texts.begin(), g.texts.end());
        letGo(g.texts);
    }
    gathers.clear();
    std::sort(texts.begin(), texts.end(), [](const TextEntry &a, const TextEntry &b) {
        if (a.key != b.key)
            return a.key < b.key;
        if (a.size != b.size)
            return a.size < b.size;
        return a.list != b.list ? a.list < b.list : a.record < b.record;
    });
    std::vector<Run> textRuns;
    for (std::size_t i = 0; i < texts.size();) {
        std::size_t j = i + 1;
        while (j < texts.size() && texts[j].key == texts[i].key && texts[j].size == texts[i].size)
            ++j;
        // Equal keys whose texts differ (a collision of the 64-bit key) split, keeping record order.
        for (std::size_t k = i; k < j;) {
            const RecordKey first = textsOf(result.lists, texts[k].list, texts[k].record);
            const auto end = std::stable_partition(
                texts.begin() + std::ptrdiff_t(k + 1), texts.begin() + std::ptrdiff_t(j), [&](const TextEntry &e) {
                    return sameTexts(textsOf(result.lists, e.list, e.record), first);
                });
            const std::size_t m = std::size_t(end - texts.begin());
            textRuns.push_back(Run{std::uint32_t(k), std::uint32_t(m - k)});
            k = m;
        }
        i = j;
    }

    // A text run joins the one run by hash with its texts (and its exact size,
    // when it knows one). Runs by hash are named by their first record.
    const auto runName = [](const HashEntry &first) { return (std::uint64_t(first.list) << 32) | first.record; };
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> joined;
    std::vector<std::uint8_t> textRunJoined(textRuns.size(), 0);
    if (!textRuns.empty()) {
        struct HashRun {
            std::uint64_t name;
            std::int64_t size;
            RecordKey texts;
        };
        std::unordered_map<std::uint64_t, std::vector<HashRun>> byKey;
        for (std::size_t t = 0; t < textRuns.size(); ++t)
            byKey.try_emplace(texts[textRuns[t].start].key);
        forEachHashRun(parts, 0, binCount, [&](std::span<const HashEntry> run) {
            const RecordKey key = textsOf(result.lists, run.front().list, run.front().record);
            if (!saysContent(key.crc, key.size))
                return;
            const auto at = byKey.find(PairingIndex::keyHash(key.crc, key.size));
            if (at != byKey.end())
                at->second.push_back(HashRun{runName(run.front()), run.front().size, key});
        });
        for (std::size_t t = 0; t < textRuns.size(); ++t) {
            const TextEntry &e = texts[textRuns[t].start];
            const RecordKey key = textsOf(result.lists, e.list, e.record);
            std::uint64_t only = 0;
            int matching = 0;
            for (const HashRun &h : byKey[e.key])
                if ((e.size < 0 || e.size == h.size) && sameTexts(h.texts, key)) {
                    only = h.name;
                    ++matching;
                }
            if (matching == 1) {
                joined[only].push_back(std::uint32_t(t));
                textRunJoined[t] = 1;
            }
        }
    }

    // The runs by hash (with the text runs they took in), bin range by bin
    // range on the pool, and the text runs left, made into groups and singles.
    const unsigned pieces = pool.workers();
    std::vector<BinFound> found(pieces + 1);
    forEachPiece(pool, binCount, pieces, [&](unsigned piece, std::size_t from, std::size_t to) {
        std::vector<TextEntry> taken;
        forEachHashRun(parts, from, to, [&](std::span<const HashEntry> run) {
            taken.clear();
            if (!joined.empty())
                if (const auto at = joined.find(runName(run.front())); at != joined.end())
                    for (const std::uint32_t t : at->second)
                        taken.insert(taken.end(), texts.begin() + textRuns[t].start,
                                     texts.begin() + textRuns[t].start + textRuns[t].count);
            settle(run, taken, run.front().size, found[piece]);
        });
    });
    for (ListPart &part : parts)
        letGo(part.byHash);
    returnFreedMemory();
    for (std::size_t t = 0; t < textRuns.size(); ++t)
        if (!textRunJoined[t])
            settle({}, std::span<const TextEntry>(texts).subspan(textRuns[t].start, textRuns[t].count),
                   texts[textRuns[t].start].size, found[pieces]);
    letGo(texts);

    // Groups in the order of their first member, members laid out in that order.
    std::vector<std::vector<GroupRef>> pieceRefs(found.size());
    std::vector<std::vector<SingleCopy>> pieceSingles(found.size());
    for (std::size_t b = 0; b < found.size(); ++b) {
        for (std::size_t g = 0; g < found[b].groups.size(); ++g) {
            const CopyMember &first = found[b].members[found[b].groups[g].firstMember];
            pieceRefs[b].push_back(GroupRef{first.list, first.record, std::uint32_t(b), std::uint32_t(g)});
        }
        pieceSingles[b] = std::move(found[b].singles);
    }
    const std::vector<GroupRef> refs =
        inRecordOrder(pieceRefs, listCount, pool, [](const GroupRef &r) { return std::pair{r.list, r.record}; });
    result.singles = inRecordOrder(pieceSingles, listCount, pool,
                                   [](const SingleCopy &s) { return std::pair{s.list, s.record}; });
    result.groups.resize(refs.size());
    std::size_t memberTotal = 0;
    for (std::size_t g = 0; g < refs.size(); ++g) {
        CopyGroup group = found[refs[g].bin].groups[refs[g].index];
        group.firstMember = std::uint32_t(memberTotal);
        memberTotal += group.memberCount;
        result.groups[g] = group;
    }
    result.members.resize(memberTotal);
    forEachPiece(pool, refs.size(), pool.workers(), [&](unsigned, std::size_t from, std::size_t to) {
        for (std::size_t g = from; g < to; ++g) {
            const BinFound &bin = found[refs[g].bin];
            const CopyGroup &local = bin.groups[refs[g].index];
            std::copy_n(bin.members.begin() + local.firstMember, local.memberCount,
                        result.members.begin() + result.groups[g].firstMember);
        }
    });
    letGo(found);

    // Copied folders: each folder numbered across the lists; a group's folders sorted to be looked up.
    std::vector<std::uint32_t> folderBase(listCount + 1, 0);
    for (std::size_t l = 0; l < listCount; ++l)
        folderBase[l + 1] = folderBase[l] + std::uint32_t(parts[l].folders.size());
    const std::size_t folderCount = folderBase[listCount];
    std::vector<std::vector<std::uint32_t>> groupOf(listCount);
    for (std::size_t l = 0; l < listCount; ++l)
        groupOf[l].assign(result.lists[l].store->count(), none);
    std::vector<std::uint32_t> memberFolder(result.members.size());
    forEachPiece(pool, result.groups.size(), pool.workers(), [&](unsigned, std::size_t from, std::size_t to) {
        for (std::size_t g = from; g < to; ++g) {
            const CopyGroup &group = result.groups[g];
            for (std::uint32_t m = group.firstMember; m < group.firstMember + group.memberCount; ++m) {
                const CopyMember &member = result.members[m];
                groupOf[member.list][member.record] = std::uint32_t(g);
                memberFolder[m] = folderBase[member.list] + parts[member.list].folderOf[member.record];
            }
            std::sort(memberFolder.begin() + group.firstMember,
                      memberFolder.begin() + group.firstMember + group.memberCount);
        }
    });
    // The grouped records of each folder whose every file that says its content is grouped.
    std::vector<std::uint32_t> folderStart(folderCount + 1, 0);
    std::vector<std::uint32_t> folderGroups;
    forEachPiece(pool, listCount, pool.workers(), [&](unsigned, std::size_t from, std::size_t to) {
        for (std::size_t l = from; l < to; ++l)
            for (std::size_t r = 0; r < groupOf[l].size(); ++r)
                if (groupOf[l][r] != none)
                    ++parts[l].folders[parts[l].folderOf[r]].groupedFiles;
    });
    auto whole = [&](std::size_t l, std::size_t f) {
        const FolderInfo &info = parts[l].folders[f];
        return !info.unknownContent && info.contentFiles > 0 && info.groupedFiles == info.contentFiles;
    };
    for (std::size_t l = 0; l < listCount; ++l)
        for (std::size_t f = 0; f < parts[l].folders.size(); ++f)
            folderStart[folderBase[l] + f + 1] = whole(l, f) ? parts[l].folders[f].groupedFiles : 0;
    std::partial_sum(folderStart.begin(), folderStart.end(), folderStart.begin());
    folderGroups.resize(folderStart[folderCount]);
    forEachPiece(pool, listCount, pool.workers(), [&](unsigned, std::size_t from, std::size_t to) {
        for (std::size_t l = from; l < to; ++l) {
            std::vector<std::uint32_t> at(parts[l].folders.size());
            for (std::size_t f = 0; f < at.size(); ++f)
                at[f] = folderStart[folderBase[l] + f];
            for (std::size_t r = 0; r < groupOf[l].size(); ++r) {
                const std::uint32_t f = parts[l].folderOf[r];
                if (groupOf[l][r] != none && whole(l, f))
                    folderGroups[at[f]++] = groupOf[l][r];
            }
        }
    });
    auto folderSpan = [&](std::size_t f) {
        return std::span<const std::uint32_t>(folderGroups).subspan(folderStart[f], folderStart[f + 1] - folderStart[f]);
    };
    auto groupFolders = [&](std::uint32_t g) {
        return std::span<const std::uint32_t>(memberFolder)
            .subspan(result.groups[g].firstMember, result.groups[g].memberCount);
    };
    // Whether every file of folder `f` has a copy in folder `in`.
    auto within = [&](std::size_t f, std::uint32_t in) {
        for (const std::uint32_t g : folderSpan(f)) {
            const auto folders = groupFolders(g);
            if (!std::binary_search(folders.begin(), folders.end(), in))
                return false;
        }
        return true;
    };
    std::vector<std::uint32_t> copyOf(folderCount, none);
    forEachPiece(pool, listCount, pool.workers(), [&](unsigned, std::size_t from, std::size_t to) {
        for (std::size_t l = from; l < to; ++l)
            for (std::size_t lf = 0; lf < parts[l].folders.size(); ++lf) {
                const std::size_t f = folderBase[l] + lf;
                if (folderStart[f + 1] - folderStart[f] < 2)
                    continue;
                // The candidates: the other folders of its file in the smallest group.
                std::uint32_t smallest = folderSpan(f).front();
                for (const std::uint32_t g : folderSpan(f))
                    if (result.groups[g].memberCount < result.groups[smallest].memberCount)
                        smallest = g;
                const auto candidates = groupFolders(smallest);
                for (std::size_t c = 0; c < candidates.size(); ++c) {
                    const std::uint32_t other = candidates[c];
                    if (other == f || (c > 0 && candidates[c - 1] == other))
                        continue;
                    if (!within(f, other))
                        continue;
                    // Of two folders that copy each other, the earlier is the original.
                    const bool mutual = folderStart[other + 1] > folderStart[other] && within(other, std::uint32_t(f));
                    if (mutual && other > f)
                        continue;
                    copyOf[f] = other;
                    break;
                }
            }
    });
    std::vector<std::uint32_t> listOfFolder(folderCount);
    for (std::size_t l = 0; l < listCount; ++l)
        std::fill(listOfFolder.begin() + folderBase[l], listOfFolder.begin() + folderBase[l + 1], std::uint32_t(l));
    for (std::size_t f = 0; f < folderCount; ++f) {
        if (copyOf[f] == none)
            continue;
        const std::uint32_t l = listOfFolder[f];
        const std::uint32_t ol = listOfFolder[copyOf[f]];
        CopiedFolder folder;
        folder.list = l;
        folder.record = parts[l].folders[f - folderBase[l]].firstRecord;
        folder.ofList = ol;
        folder.ofRecord = parts[ol].folders[copyOf[f] - folderBase[ol]].firstRecord;
        for (const std::uint32_t g : folderSpan(f)) {
            const CopyGroup &group = result.groups[g];
            ++folder.files;
            std::int64_t bytes = group.size;
            if (bytes < 0) {
                const CopyMember &first = result.members[group.firstMember];
                bytes = std::max<std::int64_t>(0, bytesOfSizeText(textsOf(result.lists, first.list, first.record).size));
            }
            folder.bytes += bytes;
            if (group.certainty != CopyCertainty::ByHash)
                folder.certainty = CopyCertainty::Unconfirmed;
        }
        result.folders.push_back(folder);
    }
    forEachPiece(pool, result.members.size(), pool.workers(), [&](unsigned, std::size_t from, std::size_t to) {
        for (std::size_t m = from; m < to; ++m) {
            const CopyMember &member = result.members[m];
            result.members[m].inCopiedFolder =
                copyOf[folderBase[member.list] + parts[member.list].folderOf[member.record]] != none;
        }
    });

    // The bytes of the extra copies, by list and by pair of lists.
    result.extraByList.resize(listCount);
    const bool dense = listCount <= 2048;
    std::vector<ExtraBytes> pairMatrix(dense ? listCount * listCount : 0);
    std::unordered_map<std::uint64_t, ExtraBytes> pairMap;
    for (const CopyGroup &group : result.groups) {
        const auto members = result.membersOf(group);
        std::size_t kept = 0;
        for (std::size_t m = 0; m < members.size(); ++m)
            if (members[m].certainty == CopyCertainty::ByHash) {
                kept = m;
                break;
            }
        std::int64_t bytes = group.size;
        if (bytes < 0)
            bytes = std::max<std::int64_t>(
                0, bytesOfSizeText(textsOf(result.lists, members.front().list, members.front().record).size));
        for (std::size_t m = 0; m < members.size(); ++m) {
            if (m == kept)
                continue;
            ExtraBytes &byList = result.extraByList[members[m].list];
            ExtraBytes &byPair = dense ? pairMatrix[members[kept].list * listCount + members[m].list]
                                       : pairMap[(std::uint64_t(members[kept].list) << 32) | members[m].list];
            for (ExtraBytes *extra : {&byList, &byPair}) {
                ++extra->copies;
                (members[m].certainty == CopyCertainty::ByHash ? extra->byHashBytes : extra->unconfirmedBytes) += bytes;
            }
        }
    }
    if (dense) {
        for (std::size_t i = 0; i < pairMatrix.size(); ++i)
            if (pairMatrix[i].copies > 0)
                result.extraByPair.push_back(
                    ExtraPair{std::uint32_t(i / listCount), std::uint32_t(i % listCount), pairMatrix[i]});
    } else {
        for (const auto &[key, bytes] : pairMap)
            result.extraByPair.push_back(ExtraPair{std::uint32_t(key >> 32), std::uint32_t(key), bytes});
        std::sort(result.extraByPair.begin(), result.extraByPair.end(), [](const ExtraPair &a, const ExtraPair &b) {
            return a.keptList != b.keptList ? a.keptList < b.keptList : a.extraList < b.extraList;
        });
    }
    return result;
}

CopiesResult findCopies(const QString &folder, Progress &progress)
{
    Result<QStringList> paths = listFilesIn(folder);
    if (!paths) {
        CopiesResult result;
        result.end = WorkEnd::Failed;
        result.failure = paths.failure();
        return result;
    }
    return findCopiesInFiles(paths.value(), progress);
}

} // namespace zorvik
