#pragma once

#include "listfile/factsfile.h"
#include "listfile/recordstore.h"

#include <cstdint>
#include <climits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik {

/// A record's size as far as the list knows it: the facts file's bytes, or
/// what its size text says (exact only for a text in bytes).
struct RecordSize {
    std::int64_t bytes = 0;
    bool exact = false;
};

/// The bytes a size text such as 512B, 12KB, 1.5MB or 2.1GB stands for: the
/// number times its unit (1024, 1024000, 1024000000), for KB, which are cut
/// down, half a KB more; exact only for B.
/// Nothing for a text that is no size.
std::optional<RecordSize> sizeFromText(std::string_view text);

/// `total + bytes`, held at the largest count of bytes instead of running
/// over: a list's size texts are outside input, and could add up to more.
inline void addBytes(std::int64_t &total, std::int64_t bytes)
{
    if (__builtin_add_overflow(total, bytes, &total))
        total = INT64_MAX;
}

/// How a folder's subfolders are ordered.
enum class FolderOrder : std::uint8_t { Name, Size };

/// Every folder that the records of a list name, with the parents that lead
/// to them, each with its file count and total bytes (its own files and every
/// folder below it). Folders are found by the texts of the records' Folder
/// fields: a text starting with '/' is cut at '/', any other at '\'. Built
/// in one pass over the records; the texts stay views into the store, which
/// the tree keeps alive.
class FolderTree {
public:
    struct Node {
        std::string_view path;  ///< the folder's full text, as the records write it
        std::string_view name;  ///< its last part (the whole path for a top folder)
        std::uint32_t parent = 0;
        std::uint32_t depth = 0;
        std::vector<std::uint32_t> children; ///< ordered by name
        std::uint64_t files = 0;      ///< files here and below
        std::int64_t bytes = 0;       ///< their bytes
        std::uint64_t approximate = 0; ///< files here and below whose size is not exact
        std::uint32_t ownFiles = 0;   ///< files directly in this folder
        std::int64_t ownBytes = 0;
        /// records() of this folder's files: [first, first + ownFiles) its
        /// own, [first, end) its own and those of every folder below.
        std::uint32_t first = 0;
        std::uint32_t end = 0;
    };

    FolderTree() = default;
    /// `facts` gives the exact sizes, when it matches the list.
    static FolderTree build(std::shared_ptr<const RecordStore> store, const LoadedFacts &facts = {});

    const RecordStore &store() const { return *m_store; }
    const std::shared_ptr<const RecordStore> &sharedStore() const { return m_store; }
    /// Node 0 stands above every top folder and holds the records with an empty Folder.
    std::span<const Node> nodes() const { return m_nodes; }
    const Node &node(std::uint32_t index) const { return m_nodes[index]; }
    /// The deepest folder that holds every record: node 0 when the records
    /// lie under several top folders, else the one that all paths run through.
    std::uint32_t root() const { return m_root; }
    /// Every record, grouped by folder: each folder's own files, then those
    /// of its subfolders in name order (within a folder in list order).
    std::span<const std::uint32_t> records() const { return m_records; }
    std::span<const std::uint32_t> ownRecords(std::uint32_t node) const;
    std::span<const std::uint32_t> allRecords(std::uint32_t node) const;
    /// The records of the folder and everything below it, in list order.
    std::vector<std::uint32_t> recordsInListOrder(std::uint32_t node) const;
    RecordSize size(std::uint32_t record) const { return {m_sizes[record], !isApproximate(record)}; }
    std::int64_t bytes(std::uint32_t record) const { return m_sizes[record]; }
    bool isApproximate(std::uint32_t record) const { return (m_approximate[record >> 3] >> (record & 7)) & 1; }
    /// The record's folder and name joined as its folder's texts join (UTF-8).
    std::string recordPath(std::uint32_t record) const;
    /// The node of the folder that holds `record`.
    std::uint32_t folderOf(std::uint32_t record) const { return m_folderOf[record]; }
    /// True when every size came from the facts file or a text in bytes.
    bool exact() const { return m_nodes.empty() || m_nodes[0].approximate == 0; }
    /// True when the facts file matched and gave the sizes.
    bool fromFacts() const { return m_fromFacts; }

    /// The node's subfolders in the order asked; by size the largest first, ties by name.
    std::vector<std::uint32_t> children(std::uint32_t node, FolderOrder order) const;

private:
    std::shared_ptr<const RecordStore> m_store = RecordStore::empty();
    std::vector<Node> m_nodes;
    std::vector<std::uint32_t> m_records;
    std::vector<std::uint32_t> m_folderOf;
    std::vector<std::int64_t> m_sizes;
    std::vector<std::uint8_t> m_approximate;
    std::uint32_t m_root = 0;
    bool m_fromFacts = false;
};

} // namespace zorvik
