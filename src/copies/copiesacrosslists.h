#pragma once

#include "listfile/factsfile.h"
#include "listfile/recordstore.h"
#include "platform/failure.h"
#include "platform/progress.h"

#include <QString>
#include <QStringList>

#include <algorithm>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zorvik {

/// How sure a copy is of being the same content as the others of its group.
enum class CopyCertainty : std::uint8_t {
    ByHash,      ///< the same exact size and 128-bit hash as another copy of the group
    Unconfirmed, ///< only the list's texts (CRC-16 and size text) say so
};

/// One list of the folder, as read.
struct CopiesList {
    QString path;
    std::shared_ptr<const RecordStore> store = RecordStore::empty();
    /// Why the list was not read to its end; the records read whole before a
    /// break (InputPastEnd) still take part.
    std::optional<Failure> failure;
    FactsState facts = FactsState::Absent;
    QString factsMessage; ///< why a facts file beside the list was not used
    /// Its records that say nothing of their content (no CRC text and no hash).
    std::size_t unknownContent = 0;
};

/// One copy: a record of a list.
struct CopyMember {
    std::uint32_t list = 0;
    std::uint32_t record = 0;
    CopyCertainty certainty = CopyCertainty::ByHash;
    /// The copy lies in a copied folder, which is told once as a folder.
    bool inCopiedFolder = false;

    friend bool operator==(const CopyMember &, const CopyMember &) = default;
};

/// Two or more records of the same content, anywhere in the folder's lists.
struct CopyGroup {
    /// Exact bytes of each copy, or -1 when only the size text says it (of the first member).
    std::int64_t size = -1;
    /// ByHash when every member is; else Unconfirmed.
    CopyCertainty certainty = CopyCertainty::ByHash;
    std::uint32_t firstMember = 0; ///< into CopiesResult::members
    std::uint32_t memberCount = 0;
};

/// A folder of a list all of whose files are, by content, copies of the
/// files of one other folder (the names may differ).
struct CopiedFolder {
    std::uint32_t list = 0;
    std::uint32_t record = 0; ///< a record of the folder, which names it
    std::uint32_t ofList = 0;
    std::uint32_t ofRecord = 0; ///< a record of the folder it copies
    std::uint32_t files = 0;   ///< its files that say their content (empty files are not counted)
    std::int64_t bytes = 0;    ///< of those files (from size texts where no exact size is known)
    CopyCertainty certainty = CopyCertainty::ByHash;
};

/// A record whose content no other list holds. Ten million of them are
/// kept at once, so its two figures share one word.
struct SingleCopy {
    static constexpr std::int64_t largestSize = (std::int64_t(1) << 43) - 2;
    static constexpr std::uint32_t mostCopies = (1u << 20) - 1;

    std::uint32_t list = 0;
    std::uint32_t record = 0;
    std::uint64_t figures = 0; ///< size + 1 in the low 44 bits (0: not known), copies in list above

    /// `size` -1 (or past largestSize): only the size text says it; `copies`
    /// beyond mostCopies are counted as mostCopies.
    static SingleCopy of(std::uint32_t list, std::uint32_t record, std::int64_t size, std::size_t copies)
    {
        const std::uint64_t shownSize = size >= 0 && size <= largestSize ? std::uint64_t(size) + 1 : 0;
        const std::uint64_t shownCopies = std::min<std::uint64_t>(copies, mostCopies);
        return SingleCopy{list, record, shownSize | (shownCopies << 44)};
    }
    /// Exact bytes, or -1 when only the size text says it.
    std::int64_t size() const { return std::int64_t(figures & ((std::uint64_t(1) << 44) - 1)) - 1; }
    /// Copies of it in its own list (1 when it is there once).
    std::uint32_t copiesInList() const { return std::uint32_t(figures >> 44); }

    friend bool operator==(const SingleCopy &, const SingleCopy &) = default;
};

/// Bytes that extra copies hold. In each group the first copy by hash (else
/// the first copy), in list then record order, is the one kept; every other
/// copy is an extra one, counted against its own list, and against the pair
/// (the kept copy's list, its list).
struct ExtraBytes {
    std::uint64_t copies = 0;
    std::int64_t byHashBytes = 0;      ///< of the extra copies that are the same by hash
    std::int64_t unconfirmedBytes = 0; ///< of the others (from size texts where no exact size is known)
};

struct ExtraPair {
    std::uint32_t keptList = 0;
    std::uint32_t extraList = 0;
    ExtraBytes bytes;
};

/// What the copies of a folder of lists give. Every row names records by
/// (list, record index); nothing here is a grid cell.
struct CopiesResult {
    WorkEnd end = WorkEnd::Done;
    /// The folder itself could not be listed (end is Failed).
    std::optional<Failure> failure;
    std::vector<CopiesList> lists;
    /// In the order of their first member; each group's members in list then record order.
    std::vector<CopyGroup> groups;
    std::vector<CopyMember> members;
    /// In list then record order of the copied folder.
    std::vector<CopiedFolder> folders;
    /// In list then record order; copies within one list are each given.
    std::vector<SingleCopy> singles;
    std::vector<ExtraBytes> extraByList; ///< one per list
    /// The pairs that hold extra copies, in (kept list, extra list) order.
    std::vector<ExtraPair> extraByPair;
    /// Records that say nothing of their content (no CRC text and no hash) and are neither grouped nor single.
    std::size_t unknownContent = 0;
    /// Records of empty files, never grouped.
    std::size_t emptyFiles = 0;

    std::span<const CopyMember> membersOf(const CopyGroup &group) const
    {
        return std::span<const CopyMember>(members).subspan(group.firstMember, group.memberCount);
    }
    /// The copies of a group that are told one by one: those outside copied
    /// folders. A group with fewer than two of them is told by its folders alone.
    std::size_t copiesOutsideFolders(const CopyGroup &group) const
    {
        const auto all = membersOf(group);
        return std::size_t(std::count_if(all.begin(), all.end(), [](const CopyMember &m) { return !m.inCopiedFolder; }));
    }
};

/// The bytes a size text says, roughly ("3KB" is 3 × 1024); -1 for a text that is none.
std::int64_t bytesOfSizeText(std::string_view text);

/// Copies and single copies of every record of the given lists, read several
/// at a time, each with its facts file when one belongs to it.
///
/// Records with hashes group by exact size and hash, and are the same by
/// hash. Records without (the list has no facts file, or one that does not
/// belong to it) group by their CRC text and size text, unconfirmed. Such a
/// text group joins the one group by hash whose records have its texts (and
/// its exact size, when it knows one), as unconfirmed members; when several
/// groups by hash have those texts it cannot say which, and stays apart. A
/// group by hash never takes in another group by hash, so its members by
/// hash stay the same by hash. Empty files, and records that say nothing of
/// their content, are never grouped.
///
/// A folder (one Folder text of one list) with two or more files that say
/// their content, none that says nothing of it, each a copy of a file of
/// one other folder, is a copied folder; of two folders that copy each
/// other, the later is. Its members are marked, not left out.
///
/// Progress counts bytes of the lists, reported on the calling thread; a
/// false step stops every reading and gives a cancelled result.
CopiesResult findCopiesInFiles(const QStringList &paths, Progress &progress);

/// findCopiesInFiles over every list of a folder (as find takes them).
CopiesResult findCopies(const QString &folder, Progress &progress);

} // namespace zorvik
