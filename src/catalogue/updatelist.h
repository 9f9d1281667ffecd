#pragma once

#include "catalogue/writecatalogue.h"
#include "listfile/recordstore.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace zorvik {

/// What became of one file between a list and its update.
enum class UpdateChange { Added, Removed, Changed };

/// One file the update found added, removed or changed: its record in the
/// new list (the old one for a removed file).
struct UpdateRow {
    UpdateChange change = UpdateChange::Added;
    std::size_t record = 0; ///< in `UpdateOutcome::rows`' store
};

struct UpdateOutcome {
    /// Done: the list and its facts were replaced whole. NothingChosen: the
    /// list was refused before any work (`refusal` says why). Cancelled or
    /// Failed: the earlier list and facts are left as they were.
    ActionEnd end = ActionEnd::NothingChosen;
    QString refusal;                  ///< for the user, when the list cannot be updated
    std::optional<Failure> failure;
    /// The closing messages of the write-out (finished, damaged archives...), in order.
    QStringList messages;
    QStringList messageTitles; ///< the title of each message, in the same order
    /// The records of the added, changed and removed files, the new ones
    /// first, in list order, then the removed ones.
    std::shared_ptr<const RecordStore> rowRecords;
    std::vector<UpdateRow> rows;
    std::size_t unchanged = 0;
    std::size_t filesRead = 0; ///< files whose content was read; the others' sums were reused
    CatalogueOutcome writeOut;
};

/// Counts of each change, for a summary line.
struct UpdateCounts {
    std::size_t added = 0;
    std::size_t removed = 0;
    std::size_t changed = 0;
};
UpdateCounts countChanges(const std::vector<UpdateRow> &rows);

/// Scans the folder of the list at `listPath` again as its facts file says
/// it was written (folder, pattern, sub-folders, CRC, ZIP test, label, name
/// form), reusing the CRC and hash of every file whose exact size and
/// modification time are unchanged, so only new and changed files are read
/// (archives are tested again), and replaces the list and its facts whole.
/// A list without facts of its own is refused. The loop runs in `runner`.
UpdateOutcome UpdateList(const QString &listPath, WorkRunner &runner, PlatformServices &services);

} // namespace zorvik
