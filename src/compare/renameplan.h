#pragma once

#include "compare/pairing.h"
#include "platform/failure.h"
#include "platform/platformservices.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <optional>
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
/// Whether a folder from a list can be renamed in: a whole path (a relative
/// one would be taken from wherever the program runs), and no NUL, which
/// would cut the path short at the system call.
bool isPlainFolder(const QString &folder);
/// Whether a text can be stored in an undo file so that it reads back the
/// same: no double quote (it would end the field) and no broken UTF-16.
bool isRecordableText(const QString &text);

/// Why a planned rename cannot be made; Ready for one that can.
enum class RenameMark : unsigned char {
    Ready,
    RefusedName,   ///< a name that would lead out of the folder, a folder cut short by a NUL or
                   ///< not a whole path, or a text the undo file could not hold
    Unchanged,     ///< the file has that name already (in an undo: the rename was never made)
    ContentDiffers, ///< the two files were read and differ: never renamed
    Unconfirmed,   ///< only the list texts say the files are the same, and the row was not ticked
    SameSource,    ///< another row renames the same file to another name
    SameTarget,    ///< another row renames another file to the same name
    SourceMissing, ///< no file has the old name
    TargetExists,  ///< the new name is taken, and stays taken
    Cycle,         ///< a swap or cycle of names, which renames that never replace cannot make
    Duplicate,     ///< the same rename as an earlier Ready row, made by that row
};

/// How sure a row's pair is of its content, and for an unconfirmed one
/// whether the user took it all the same.
struct RowContent {
    PairCertainty certainty = PairCertainty::SameByHash;
    bool ticked = false;
    bool operator==(const RowContent &) const = default;

    bool unconfirmed() const { return certainty == PairCertainty::Unconfirmed; }
};

struct PlannedRename {
    static constexpr std::size_t noRow = std::size_t(-1);
    PairRename rename;
    RenameMark mark = RenameMark::Ready;
    std::size_t after = noRow; ///< a Ready row whose new name this row's rename frees first
    RowContent content{};
};

/// Every row with its mark, in row order, and the order to make the Ready
/// ones in: row order, except that a rename into a name another Ready row
/// frees comes after that row (b→c before a→b).
struct RenamePlan {
    std::vector<PlannedRename> rows;
    std::vector<std::size_t> order;

    std::size_t readyCount() const { return order.size(); }
    /// Rows whose file has the new name already: nothing to do, and nothing wrong.
    std::size_t unchangedCount() const { return count(RenameMark::Unchanged); }
    /// Rows that cannot be made, the unchanged and duplicate ones not counted.
    std::size_t markedCount() const
    {
        return rows.size() - order.size() - unchangedCount() - count(RenameMark::Duplicate);
    }
    std::size_t count(RenameMark mark) const;
};

/// Whether a row of this mark is one that cannot be made (shown apart, counted as not done).
constexpr bool isRefusedMark(RenameMark mark)
{
    return mark != RenameMark::Ready && mark != RenameMark::Unchanged && mark != RenameMark::Duplicate;
}

/// Marks each row, looking only at names on the disk through `services`
/// (nothing is renamed). A row takes the first mark that applies, in the
/// order of RenameMark. A file named by several rows that all give it the
/// same new name is renamed once, by the first of them; the others are
/// Duplicate while it is Ready, and take its mark when it is not.
/// `content` gives each row's pair certainty (none: every row the same
/// content): a row found different is ContentDiffers, an unconfirmed one not
/// ticked is Unconfirmed, and neither stands in another row's way.
RenamePlan planRenames(std::vector<PairRename> rows, PlatformServices &services,
                       std::span<const RowContent> content = {});

/// planRenames for the rows an undo file gives (readUndoFile: last done
/// first). The file may hold renames that were never made (a run killed, or
/// stopped by a failure, after it recorded them and before it made them):
/// going through the rows in turn, as the undo makes them, a row whose file
/// still has its earlier name while the later name is free was not made and
/// is marked Unchanged: nothing to put back.
RenamePlan planUndo(std::vector<PairRename> rows, PlatformServices &services);

/// What a run of a plan did: the renames made, in the order made, and the
/// Ready rows whose rename failed all the same (the disk changed since the plan).
struct RenameRun {
    std::vector<PairRename> done;
    std::vector<std::pair<std::size_t, Failure>> failed;
    std::size_t skipped = 0; ///< rows marked in the plan, not tried (the unchanged ones not counted)
    std::size_t untried = 0; ///< Ready rows not tried because the undo file could not take them
    QString undoPath;        ///< the undo file the run wrote; empty when none
    std::optional<Failure> undoFailure; ///< why the undo file could not be written; the run stopped there
    std::size_t notDone() const { return failed.size() + skipped + untried; }
};

/// Makes the plan's Ready renames in its order, never replacing a file; a
/// failing one is counted and the run goes on. With `baseListPath` each
/// rename is first recorded in a new undo file beside that list
/// (startUndoFile): a few at a time, each batch written and synced before
/// its renames are made, so a killed run leaves every rename it made on
/// record. An undo file that cannot be made means no rename is made; one
/// that stops taking records stops the run there. A run that made nothing
/// leaves no undo file.
RenameRun runRenamePlan(const RenamePlan &plan, PlatformServices &services, const QString &baseListPath = {});

/// A short word for each mark, as the command line prints it.
const char *markWord(RenameMark mark);

/// A comparison's plan while its preview is open: the user may tick
/// unconfirmed rows, or have the unconfirmed pairs' files compared, and each
/// makes the plan anew.
class RenameChoices {
public:
    virtual ~RenameChoices() = default;
    virtual const RenamePlan &plan() const = 0;
    /// Takes an unconfirmed row (numbered from 0) or leaves it again.
    virtual void tick(std::size_t row, bool ticked) = 0;
    /// Whether some row's pair is still unconfirmed, so a comparison on disk can tell more.
    virtual bool canConfirm() const = 0;
    /// Reads and compares the files of the unconfirmed pairs (asking where
    /// they lie, with progress and cancel), then plans again.
    virtual void confirmOnDisk() = 0;
};

/// Shows a plan before it runs and lets the user start or cancel it.
class RenamePreview {
public:
    virtual ~RenamePreview() = default;
    /// True to start the Ready renames.
    virtual bool confirm(const RenamePlan &plan, const QString &title) = 0;
    /// The same for a comparison's plan, whose unconfirmed rows the user may
    /// tick or have confirmed; true to start the Ready renames of the plan as it then is.
    virtual bool choose(RenameChoices &choices, const QString &title) { return confirm(choices.plan(), title); }
};

/// The undo file of a rename run from the list at `baseListPath`: beside it,
/// its name less the suffix, then ".undo" (a suffix no list pattern takes).
/// `number` 2 and up give the later runs' files, "NAME.2.undo" and so on.
QString undoFilePath(const QString &baseListPath, int number = 1);

/// An undo file open for adding records: a heading record, then per rename
/// its folder, the name before and the name after, in CP932 or, when some
/// text does not fit it, UTF-8 after a BOM, as lists are stored. Each append
/// is written and synced before it returns.
class UndoFile {
public:
    ~UndoFile();
    UndoFile(const UndoFile &) = delete;
    UndoFile &operator=(const UndoFile &) = delete;

    /// Creates the file at `path`, which must not exist yet (a link there is
    /// never followed), and writes and syncs its heading.
    static Result<std::unique_ptr<UndoFile>> create(const QString &path, bool utf8);
    Status append(std::span<const PairRename> renames);
    /// Removes the file again (a run that made nothing).
    void remove();
    const QString &path() const { return m_path; }

private:
    UndoFile() = default;
    QString m_path;
    QByteArray m_name; ///< the file's name in its folder
    int m_folder = -1;
    int m_fd = -1;
    bool m_utf8 = false;
};

/// A new undo file for a run from the list at `baseListPath` that will
/// record `renames`: the first of undoFilePath(base, 1), (base, 2), ... that
/// does not exist, so earlier runs' files are kept.
Result<std::unique_ptr<UndoFile>> startUndoFile(const QString &baseListPath, std::span<const PairRename> renames);

/// The renames that put the names of an undo file back (each row's names
/// swapped), last one done first. A last record cut short (a run killed
/// while writing it, before it made any of that batch's renames) is left out.
Result<std::vector<PairRename>> readUndoFile(const QString &path);

} // namespace zorvik
