#pragma once

#include "platform/platformservices.h"
#include "platform/progress.h"
#include "listfile/factsfile.h"
#include "listfile/recordstore.h"
#include "verify/listfolders.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik {

/// What a look at a file found, against its record or without one.
enum class VerifyStatus : std::uint8_t {
    Unchanged,
    Changed,    ///< size, date or CRC text differs
    Missing,    ///< no file at the record's place
    New,        ///< a file in one of the list's folders that the list does not name
    Unreadable, ///< a file or folder that is there but could not be looked at
    /// Exact size and modification time as the facts file holds them, but
    /// other content: bit rot or tampering, never an ordinary edit.
    Damaged,
    /// Missing where the list says, and its exact content (size and hash)
    /// found as a new file elsewhere; the entry's found file is where.
    Moved,
    /// No facts to go by: the list's rounded texts (size, day, CRC-16)
    /// agree, which cannot tell that the file is unchanged.
    TextsMatch,
};

/// The fields that differ in a changed file, as bits.
enum VerifyChange : std::uint8_t { SizeChanged = 1, DateChanged = 2, CrcChanged = 4 };

/// One line of a verification.
struct VerifyEntry {
    static constexpr std::uint32_t none = 0xFFFF'FFFFu;
    VerifyStatus status = VerifyStatus::Unchanged;
    std::uint8_t changes = 0;    ///< VerifyChange bits of a changed file
    std::uint32_t record = none; ///< the list's record; none for a new file or a folder
    std::uint32_t found = none;  ///< what was found, in VerifyResult::found
};

/// What was found on disk for a changed or new file, or a folder that could
/// not be read: the texts a write-out would write, UTF-8.
struct FoundFile {
    std::string folder;   ///< a new file's folder, as the list holds it
    std::string fileName; ///< a new file's name
    std::string sizeText;
    std::string dateText;
    std::string crcText;
    QString reason; ///< why an unreadable file or folder could not be looked at
    /// The list's side of a change the rounded texts cannot show (a size or
    /// time that differs within its text): the exact value the facts hold.
    std::string listedSizeText;
    std::string listedDateText;
};

struct VerifyCounts {
    std::size_t unchanged = 0;
    std::size_t changed = 0;
    std::size_t missing = 0;
    std::size_t added = 0; ///< new files
    std::size_t unreadable = 0;
    std::size_t damaged = 0;
    std::size_t moved = 0;
    std::size_t textsMatch = 0; ///< matched only by the list's rounded texts
    /// Files left out as the write-out leaves them out: names a list cannot
    /// hold (a double quote, no valid UTF-8), in a folder whose name it cannot
    /// hold too. No list could name them, so they do not make a list differ.
    std::size_t leftOut = 0;

    /// Nothing found that differs from the list; a match by the texts alone counts as none.
    bool allUnchanged() const
    {
        return changed == 0 && missing == 0 && added == 0 && unreadable == 0 && damaged == 0 && moved == 0;
    }
};

struct VerifyResult {
    /// The list's records in list order, then, folder by folder in the order
    /// the list first names them, the folders that could not be read and the
    /// new files in folder order.
    std::vector<VerifyEntry> entries;
    std::vector<FoundFile> found;
    VerifyCounts counts;
    /// Cancelled: the entries are incomplete and not to be shown.
    WorkEnd end = WorkEnd::Done;
    /// Whether the list's facts were used; when Ignored, `factsMessage` says why.
    FactsState facts = FactsState::Absent;
    QString factsMessage;
    /// The files' content was read and compared with the facts' hashes.
    bool contentCompared = false;
};

/// How to verify.
struct VerifyOptions {
    /// Look under this folder instead (see reRooted); empty: where the list says.
    QString root;
    /// The list file: it and the files beside it are not new, and its facts
    /// file is read unless `facts` is given.
    QString listPath;
    /// With facts that hold hashes, read and hash every file even when the
    /// list has no CRCs (a list with CRCs always is).
    bool content = false;
    /// The list's facts as already read; null reads them beside `listPath`.
    const LoadedFacts *facts = nullptr;
};

/// Looks at the file of every record of `list` at Folder + "/" + FileName (or
/// re-rooted under `root` when it is not empty), and at the files of the
/// list's folders that the list does not name; for a list of a folder and
/// those below it (walkedTop), also at the files of every folder below it
/// that the list does not name, as the write-out walks them. Files the
/// write-out leaves out are left out and counted; so are the list file
/// `listPath` and the log and undo files beside it. Under `root`, a record
/// whose folder leads out of it is unreadable, not looked at. Folders are
/// taken one at a time, so only one listing is held. A record with a CRC
/// text has its file summed; a new file is summed when any record has one.
/// Progress counts the files looked at; a stop is seen between files and
/// inside a file's CRC.
VerifyResult verifyList(const RecordStore &list, const QString &root, PlatformServices &services,
                        Progress &progress, const QString &listPath = {});
/// The same with facts: when the list's facts file matches it, a record is
/// unchanged or changed by its exact size and modification time; with
/// hashes, and with CRCs in the list or `content`, its file is also read
/// and one whose content differs at the same size and time is damaged; a
/// missing record whose size and hash a new file has is moved there (only
/// new files of a missing record's size are read for it). Without facts, a
/// record whose texts all agree matches by its texts, never unchanged.
VerifyResult verifyList(const RecordStore &list, PlatformServices &services, Progress &progress,
                        const VerifyOptions &options);

/// What the window's rows and the command line's lines of a verification show.
namespace verifyrows {

/// The label of each status and set of changed fields, in the order labelIndex gives.
inline constexpr std::size_t labelCount = 14;
std::uint32_t labelIndex(const VerifyEntry &entry);
/// The labels, each named by `name` (the window's words or the command line's).
std::shared_ptr<const std::vector<std::string>> labels(
    const std::function<QString(VerifyStatus status, std::uint8_t changes)> &name);

/// The record each entry shows: the list's record, a changed field as
/// "list text→disk text" (a damaged file's CRC too; a moved file's name and
/// folder as "list→where it is now"); for a new file what a write-out would write (no
/// drive text); for a folder that could not be read its folder alone.
std::shared_ptr<const RecordStore> shownRecords(const RecordStore &list, const VerifyResult &result);
/// The same for some of a result's entries, in their order.
std::shared_ptr<const RecordStore> shownRecords(const RecordStore &list, std::span<const VerifyEntry> entries,
                                                const std::vector<FoundFile> &found);
/// True when the entry shows its list record as the list holds it (no field
/// of it changed), so a printer can take the list's own fields.
bool showsListRecord(const VerifyEntry &entry);

} // namespace verifyrows

} // namespace zorvik
