#pragma once

#include "platform/failure.h"
#include "platform/platformservices.h"

#include <QString>

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

namespace zorvik {

/// One rename: in `folder`, `oldName` takes `newName`.
struct PairRename {
    QString folder;
    QString oldName;
    QString newName;
    bool operator==(const PairRename &) const = default;
};

/// Whether a name from a list names a file inside its folder: not empty,
/// not "." or "..", no '/' and no NUL.
bool isPlainFileName(const QString &name);
/// Whether a folder from a list can be renamed in: not empty, and no NUL,
/// which would cut the path short at the system call.
bool isPlainFolder(const QString &folder);

/// Why a planned rename cannot be made; Ready for one that can.
enum class RenameMark : unsigned char {
    Ready,
    RefusedName,   ///< a name that would lead out of the folder, or a folder cut short by a NUL
    Unchanged,     ///< the file has that name already
    SameSource,    ///< another row renames the same file to another name
    SameTarget,    ///< another row renames another file to the same name
    SourceMissing, ///< no file has the old name
    TargetExists,  ///< the new name is taken, and stays taken
    Cycle,         ///< a swap or cycle of names, which renames that never replace cannot make
};

struct PlannedRename {
    static constexpr std::size_t noRow = std::size_t(-1);
    PairRename rename;
    RenameMark mark = RenameMark::Ready;
    std::size_t after = noRow; ///< a Ready row whose new name this row's rename frees first
};

/// Every row with its mark, in row order, and the order to make the Ready
/// ones in: row order, except that a rename into a name another Ready row
/// frees comes after that row (b→c before a→b).
struct RenamePlan {
    std::vector<PlannedRename> rows;
    std::vector<std::size_t> order;

    std::size_t readyCount() const { return order.size(); }
    /// Rows whose file has the new name already: nothing to do, and nothing wrong.
    std::size_t unchangedCount() const;
    /// Rows that cannot be made, the unchanged ones not counted.
    std::size_t markedCount() const { return rows.size() - order.size() - unchangedCount(); }
};

/// Marks each row, looking only at names on the disk through `services`
/// (nothing is renamed). A row takes the first mark that applies, in the
/// order of RenameMark. A file named by several rows that all give it the
/// same new name is renamed once, by the first of them.
RenamePlan planRenames(std::vector<PairRename> rows, PlatformServices &services);

/// What a run of a plan did: the renames made, in the order made, and the
/// Ready rows whose rename failed all the same (the disk changed since the plan).
struct RenameRun {
    std::vector<PairRename> done;
    std::vector<std::pair<std::size_t, Failure>> failed;
    std::size_t skipped = 0; ///< rows marked in the plan, not tried (the unchanged ones not counted)
    std::size_t notDone() const { return failed.size() + skipped; }
};

/// Makes the plan's Ready renames in its order, never replacing a file; a
/// failing one is counted and the run goes on.
RenameRun runRenamePlan(const RenamePlan &plan, PlatformServices &services);

/// A short word for each mark, as the command line prints it.
const char *markWord(RenameMark mark);

/// Shows a plan before it runs and lets the user start or cancel it.
class RenamePreview {
public:
    virtual ~RenamePreview() = default;
    /// True to start the Ready renames.
    virtual bool confirm(const RenamePlan &plan, const QString &title) = 0;
};

/// The undo file of a rename run from the list at `baseListPath`: beside it,
/// its name less the suffix, then ".undo" (a suffix no list pattern takes).
QString undoFilePath(const QString &baseListPath);

/// Writes the renames done as an undo file, whole or not at all: a heading
/// record, then per rename its folder, the name before and the name after.
Status writeUndoFile(const QString &path, std::span<const PairRename> done);

/// The renames that put the names of an undo file back (each row's names
/// swapped), last one done first.
Result<std::vector<PairRename>> readUndoFile(const QString &path);

} // namespace zorvik
