/*
 * Reads size texts back into bytes and gathers a list's records into a tree of folders with
 * totals. FolderTree::build makes the nodes while it walks the records, then sorts the children,
 * numbers the folders' ranges in preorder, sums the totals from the deepest folders up and fills
 * one array of record numbers; each of these steps rests on the ones before. Afterwards a folder's
 * records are a slice of that array. Paths and names are views into the record store, so the tree
 * has to hold on to it.
 */
#include "overview/foldertree.h"

#include <algorithm>
#include <array>
#include <climits>
#include <unordered_map>

namespace zorvik {

std::optional<RecordSize> sizeFromText(std::string_view text)
{
    std::size_t i = 0;
    std::uint64_t whole = 0;
    std::uint64_t tenths = 0;
    bool digits = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Tested before the multiplication: up to 2^50, ten times the value plus a digit still
        // fits in 64 bits, however long the run of digits.
        if (whole > (std::uint64_t(1) << 50))
            return std::nullopt;
        whole = whole * 10 + std::uint64_t(text[i] - '0');
        digits = true;
    }
    bool decimal = false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            return std::nullopt;
        tenths = std::uint64_t(text[i] - '0');
        decimal = true;
        // Only one decimal is ever written; more are read and dropped.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
    }
    // A text such as ".5MB" ends here: a decimal needs a whole number before it.
    if (!digits)
        return std::nullopt;
    // The unit is all that remains, compared as it stands, so a space, lower case or trailing text
    // makes the whole text no size.
    const std::string_view unit = text.substr(i);
    std::uint64_t divisor = 0;
    if (unit == "B")
        divisor = 1;
    else if (unit == "KB")
        divisor = 1024;
    else if (unit == "MB")
        divisor = 1024000;
    else if (unit == "GB")
        divisor = 1024000000;
    else
        return std::nullopt;
    if (divisor == 1 && decimal)
        return std::nullopt;
    // Keeps whole at least two units below the limit. The tenths and the half kilobyte added next
    // come to less than two units, so the sum stays within a signed 64-bit count.
    if (whole >= std::uint64_t(INT64_MAX) / divisor - 1)
        return std::nullopt;
    // KB are cut down to whole ones: the middle of the kilobyte is the better guess, and gives the same text back.
    std::uint64_t bytes = whole * divisor + tenths * divisor / 10 + (divisor == 1024 ? 512 : 0);
    // A text in MB or GB stands for more than its unit ("1.0MB" is above 1000KB).
    if (divisor >= 1024000)
        bytes = std::max(bytes, divisor + 1);
    return RecordSize{std::int64_t(bytes), divisor == 1};
}

namespace {

/// The folder that holds `path` by the Folder rule (a drive's or the
/// system's root keeps its separator), or nothing for a top folder.
std::optional<std::string_view> parentPath(std::string_view path)
{
    // Each parent returned is shorter than its path, so climbing from any path comes to an end.
    if (path.empty())
        return std::nullopt;
    const char separator = path.front() == '/' ? '/' : '\\';
    const std::size_t last = path.rfind(separator);
    if (last == std::string_view::npos || last + 1 == path.size())
        return std::nullopt;
    const std::string_view before = path.substr(0, last);
    // The last separator is the root's own and stays: "C:\a" gives "C:\" and "/usr" gives "/",
    // while "C:\a\b" gives "C:\a".
    if (before.find(separator) == std::string_view::npos)
        return path.substr(0, last + 1);
    return before;
}

std::string_view lastPart(std::string_view path, std::optional<std::string_view> parent)
{
    if (!parent)
        return path;
    // A root parent already includes the separator, other parents leave it at the front: "C:\a\b"
    // without "C:\a" is "\b", cut to "b".
    std::string_view name = path.substr(parent->size());
    if (!name.empty() && (name.front() == '/' || name.front() == '\\'))
        name.remove_prefix(1);
    return name;
}

} // namespace

FolderTree FolderTree::build(std::shared_ptr<const RecordStore> store, const LoadedFacts &facts)
{
    FolderTree tree;
    tree.m_store = std::move(store);
    const RecordStore &records = *tree.m_store;
    const std::size_t count = records.count();
    // The facts are read by record number below, so they serve only when they hold exactly one
    // entry for each record.
    tree.m_fromFacts = facts.matching() && facts.table->records.size() == count;
    tree.m_sizes.resize(count);
    tree.m_folderOf.resize(count);
    tree.m_approximate.assign((count + 7) / 8, 0);
    // Node 0 must exist before nodeFor runs: it answers for the empty path and is the parent of
    // the top folders.
    tree.m_nodes.emplace_back();

    std::unordered_map<std::string_view, std::uint32_t> byPath;
    byPath.reserve(1024);
    byPath.emplace(std::string_view(), 0);
    std::vector<std::string_view> missing;
    const auto nodeFor = [&](std::string_view path) -> std::uint32_t {
        if (const auto found = byPath.find(path); found != byPath.end())
            return found->second;
        // Every ancestor not met yet is made, the topmost first.
        missing.clear();
        // Stays 0 when the climb meets no known folder. For a first "C:\a\b" the list becomes
        // "C:\a\b", "C:\a", "C:\", and is then made from its back.
        std::uint32_t parent = 0;
        std::optional<std::string_view> at = path;
        while (at) {
            if (const auto found = byPath.find(*at); found != byPath.end()) {
                parent = found->second;
                break;
            }
            missing.push_back(*at);
            at = parentPath(*at);
        }
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            Node node;
            node.path = *it;
            node.name = lastPart(*it, parentPath(*it));
            node.parent = parent;
            node.depth = tree.m_nodes[parent].depth + 1;
            // Nodes refer to each other by index, since push_back may move the whole vector; the
            // parent is looked up afresh after it for the same reason.
            const auto index = std::uint32_t(tree.m_nodes.size());
            tree.m_nodes.push_back(std::move(node));
            tree.m_nodes[parent].children.push_back(index);
            byPath.emplace(*it, index);
            parent = index;
        }
        return parent;
    };

    std::array<std::string_view, 4> fields;
    std::string_view lastFolder;
    std::uint32_t lastNode = 0;
    bool haveLast = false;
    for (std::size_t r = 0; r < count; ++r) {
        records.fields(r, fields);
        const std::string_view folder = fields[std::size_t(ListField::Folder)];
        // A list holds a folder's files together: most records name the folder of the one before.
        if (!haveLast || folder != lastFolder) {
            lastNode = nodeFor(folder);
            lastFolder = folder;
            haveLast = true;
        }
        // A record whose size text can't be read keeps this default: 0 bytes, counted as
        // approximate.
        RecordSize size;
        if (const RecordFacts *exact = tree.m_fromFacts ? &facts.table->records[r] : nullptr) {
            size = {std::max<std::int64_t>(exact->size, 0), true};
        } else if (const auto fromText = sizeFromText(fields[std::size_t(ListField::SizeText)])) {
            size = *fromText;
        }
        tree.m_sizes[r] = size.bytes;
        // One bit per record: record 10 is bit 2 of byte 1. isApproximate reads it back the same
        // way.
        if (!size.exact)
            tree.m_approximate[r >> 3] = std::uint8_t(tree.m_approximate[r >> 3] | (1u << (r & 7)));
        tree.m_folderOf[r] = lastNode;
        // Taken after nodeFor, which may have grown the vector and moved its nodes.
        Node &node = tree.m_nodes[lastNode];
        ++node.ownFiles;
        addBytes(node.ownBytes, size.bytes);
        node.approximate += size.exact ? 0u : 1u;
    }

    std::vector<Node> &nodes = tree.m_nodes;
    for (Node &node : nodes) {
        // Has to come before the preorder walk, because the order of the children decides where
        // each folder's range lies.
        std::sort(node.children.begin(), node.children.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return nodes[a].name < nodes[b].name; });
    }
    // Preorder: each folder's own files, then each subfolder's whole range.
    std::vector<std::uint32_t> preorder;
    preorder.reserve(nodes.size());
    std::vector<std::uint32_t> stack{0};
    while (!stack.empty()) {
        const std::uint32_t at = stack.back();
        stack.pop_back();
        preorder.push_back(at);
        const auto &children = nodes[at].children;
        // Pushed last to first, so that the first by name is popped next and its whole subtree is
        // done before its sibling.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(*it);
    }
    std::uint32_t cursor = 0;
    for (const std::uint32_t at : preorder) {
        Node &node = nodes[at];
        // With 2 own files in A, 3 in its subfolder and 1 in B beside A, the ranges start at 0, 2
        // and 5.
        node.first = cursor;
        cursor += node.ownFiles;
        node.files = node.ownFiles;
        node.bytes = node.ownBytes;
    }
    // Backwards through the preorder, a folder comes after everything below it, so its totals and
    // its last child's end are final when they are used.
    for (auto it = preorder.rbegin(); it != preorder.rend(); ++it) {
        Node &node = nodes[*it];
        node.end = node.children.empty() ? node.first + node.ownFiles : nodes[node.children.back()].end;
        // Node 0 has itself as parent and would add its totals to themselves.
        if (*it != 0) {
            Node &parent = nodes[node.parent];
            parent.files += node.files;
            addBytes(parent.bytes, node.bytes);
            parent.approximate += node.approximate;
        }
    }
    // The next free place in each folder's range. Going through the records in ascending order
    // keeps list order within a folder.
    std::vector<std::uint32_t> next(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i)
        next[i] = nodes[i].first;
    tree.m_records.resize(count);
    for (std::size_t r = 0; r < count; ++r)
        tree.m_records[next[tree.m_folderOf[r]]++] = std::uint32_t(r);

    // Steps down through folders that only lead to a single subfolder, and stops at the first with
    // files of its own or several children. An empty list stays at node 0, which then has no
    // children.
    std::uint32_t root = 0;
    while (nodes[root].ownFiles == 0 && nodes[root].children.size() == 1)
        root = nodes[root].children.front();
    tree.m_root = root;
    return tree;
}

std::span<const std::uint32_t> FolderTree::ownRecords(std::uint32_t node) const
{
    const Node &n = m_nodes[node];
    return std::span(m_records).subspan(n.first, n.ownFiles);
}

std::span<const std::uint32_t> FolderTree::allRecords(std::uint32_t node) const
{
    const Node &n = m_nodes[node];
    return std::span(m_records).subspan(n.first, n.end - n.first);
}

std::vector<std::uint32_t> FolderTree::recordsInListOrder(std::uint32_t node) const
{
    const std::span<const std::uint32_t> all = allRecords(node);
    // Sorted in a copy, as the shared array must stay grouped by folder. Record numbers are list
    // positions, so ascending order is list order.
    std::vector<std::uint32_t> sorted(all.begin(), all.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

std::string FolderTree::recordPath(std::uint32_t record) const
{
    const std::string_view folder = m_store->field(record, ListField::Folder);
    std::string path(folder);
    // A root such as "C:\" already ends in its separator, and an empty folder gives the bare file
    // name.
    if (!path.empty() && path.back() != '/' && path.back() != '\\')
        path += folder.front() == '/' ? '/' : '\\';
    path += m_store->field(record, ListField::FileName);
    return path;
}

std::vector<std::uint32_t> FolderTree::children(std::uint32_t node, FolderOrder order) const
{
    std::vector<std::uint32_t> children = m_nodes[node].children;
    if (order == FolderOrder::Size) {
        // The copy comes ordered by name, and the stable sort keeps that order among equal sizes.
        std::stable_sort(children.begin(), children.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return m_nodes[a].bytes > m_nodes[b].bytes; });
    }
    return children;
}

} // namespace zorvik
