/*
 * Sums up a list by extension, top folder and date, and picks out its largest files. Sizes and
 * their approximate marks come from the FolderTree; times come from the facts when these match the
 * list, otherwise from the date texts. One pass over the records fills the extension groups, the
 * largest files and the newest and oldest, while the folder groups are copied from totals the tree
 * has already summed.
 */
#include "overview/liststatistics.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace zorvik {

std::string extensionOf(std::string_view fileName)
{
    const std::size_t dot = fileName.rfind('.');
    // "a.tar.GZ" is counted under "gz"; ".profile" and "name." have no extension.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == fileName.size())
        return {};
    std::string extension(fileName.substr(dot + 1));
    for (char &c : extension) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return extension;
}

std::optional<std::int64_t> dateKey(std::string_view text)
{
    // yyyy/mm/dd; '-' is taken as well, for dates written in that form.
    if (text.size() < 10 || (text[4] != '/' && text[4] != '-') || text[7] != text[4])
        return std::nullopt;
    std::int64_t parts[3] = {0, 0, 0};
    // Year, month and day sit at fixed places, so each part needs its leading zero; what follows
    // the tenth character is not looked at.
    const std::size_t starts[3] = {0, 5, 8};
    const std::size_t lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (std::size_t i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return std::nullopt;
            parts[p] = parts[p] * 10 + (text[i] - '0');
        }
    }
    if (parts[1] < 1 || parts[1] > 12 || parts[2] < 1 || parts[2] > 31)
        return std::nullopt;
    // 2024/03/15 becomes 20240315, so comparing the numbers compares the dates. listStatistics
    // takes the parts out again by division.
    return parts[0] * 10000 + parts[1] * 100 + parts[2];
}

namespace {

std::int64_t daysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d)
{
    // Days since 1970-01-01 of a proleptic Gregorian date.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Days since 1 March: the fraction gives 0 for March, 31 for April and 61 for May, following
    // the lengths of the months.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01, so that
    // 1970-01-01 itself gives 0.
    return era * 146097 + doe - 719468;
}

void sortGroups(std::vector<StatisticsGroup> &groups)
{
    std::sort(groups.begin(), groups.end(), [](const StatisticsGroup &a, const StatisticsGroup &b) {
        return a.bytes != b.bytes ? a.bytes > b.bytes : a.name < b.name;
    });
}

} // namespace

ListStatistics listStatistics(const FolderTree &tree, const LoadedFacts &facts, std::size_t largestCount)
{
    ListStatistics stats;
    const RecordStore &store = tree.store();
    const std::size_t count = store.count();
    // One choice for the whole list, so exact times and those made from date texts are never
    // compared with each other.
    const bool exactTimes = facts.matching() && facts.table->records.size() == count;
    stats.files = count;
    const auto &nodes = tree.nodes();
    const FolderTree::Node &rootNode = tree.node(tree.root());
    // Node 0 has the totals of the whole list, whichever folder is the root.
    stats.bytes = nodes.empty() ? 0 : nodes[0].bytes;
    stats.approximate = nodes.empty() ? 0 : nodes[0].approximate;
    // The folders at and below the root, the root itself not counted.
    std::vector<std::uint32_t> stack(rootNode.children.begin(), rootNode.children.end());
    while (!stack.empty()) {
        const std::uint32_t at = stack.back();
        stack.pop_back();
        ++stats.folders;
        stack.insert(stack.end(), nodes[at].children.begin(), nodes[at].children.end());
    }

    std::unordered_map<std::string, std::size_t> extensionIndex;
    std::array<std::string_view, 5> fields;
    // The lower record number wins a tie, so no two records rank equal and the result does not
    // depend on how the heap happens to be arranged.
    const auto better = [&](std::uint32_t a, std::uint32_t b) {
        return tree.bytes(a) != tree.bytes(b) ? tree.bytes(a) > tree.bytes(b) : a < b;
    };
    std::vector<std::uint32_t> &largest = stats.largest;
    for (std::size_t r = 0; r < count; ++r) {
        const auto record = std::uint32_t(r);
        store.fields(r, fields);
        std::string extension = extensionOf(fields[std::size_t(ListField::FileName)]);
        // The map holds positions in byExtension; a new extension gets the next position and its
        // group is added at once, which keeps the two in step.
        auto [at, added] = extensionIndex.try_emplace(std::move(extension), stats.byExtension.size());
        if (added)
            stats.byExtension.push_back({at->first, 0, 0, 0});
        StatisticsGroup &group = stats.byExtension[at->second];
        ++group.files;
        addBytes(group.bytes, tree.bytes(record));
        group.approximate += tree.isApproximate(record) ? 1u : 0u;

        // The largest kept as a heap whose top is the least of them.
        if (largestCount > 0) {
            // With room for 2 and sizes 5, 9, 7, the top is 5 when 7 arrives; 7 replaces it and 9
            // and 7 remain.
            if (largest.size() < largestCount) {
                largest.push_back(record);
                std::push_heap(largest.begin(), largest.end(), better);
            } else if (better(record, largest.front())) {
                std::pop_heap(largest.begin(), largest.end(), better);
                largest.back() = record;
                std::push_heap(largest.begin(), largest.end(), better);
            }
        }

        std::optional<RecordWhen> when;
        if (exactTimes) {
            when = RecordWhen{record, facts.table->records[r].modifiedNs, true};
        } else if (const auto key = dateKey(fields[std::size_t(ListField::DateText)])) {
            // Takes 20240315 apart into 2024, 3 and 15. The time of day is not read, so the key
            // stands for the start of the day, in nanoseconds.
            const std::int64_t days = daysFromCivil(*key / 10000, *key / 100 % 100, *key % 100);
            when = RecordWhen{record, days * 86'400'000'000'000, false};
        }
        if (!when) {
            ++stats.undated;
            continue;
        }
        // Ties go to the first record in the list.
        if (!stats.newest || when->key > stats.newest->key)
            stats.newest = when;
        if (!stats.oldest || when->key < stats.oldest->key)
            stats.oldest = when;
    }
    // A heap only has its least record in a known place; the list promised to callers needs a full
    // sort.
    std::sort(largest.begin(), largest.end(), better);
    sortGroups(stats.byExtension);

    if (rootNode.ownFiles > 0)
        stats.byTopFolder.push_back({std::string(rootNode.path), rootNode.ownFiles, rootNode.ownBytes, 0});
    for (const std::uint32_t child : rootNode.children) {
        const FolderTree::Node &n = nodes[child];
        stats.byTopFolder.push_back({std::string(n.path), n.files, n.bytes, n.approximate});
    }
    // The root's own group went in first, with 0 for its approximate files. It must be filled in
    // before sortGroups, after which the front may be another group.
    if (rootNode.ownFiles > 0) {
        std::uint64_t approximate = 0;
        for (const std::uint32_t record : tree.ownRecords(tree.root()))
            approximate += tree.isApproximate(record) ? 1u : 0u;
        stats.byTopFolder.front().approximate = approximate;
    }
    sortGroups(stats.byTopFolder);
    return stats;
}

} // namespace zorvik
