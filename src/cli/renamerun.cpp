/*
 * Carries out the steps around a rename plan: confirming pairs by their files' contents, printing
 * the plan, and making the renames when asked. placesUnder gives the confirming step the folders
 * to look in when a list's files lie under another root. The plan and its marks go to standard
 * output, while counts, failures and the undo file's path go to standard error, so a script can
 * read the rows alone.
 */
#include "cli/renamerun.h"

#include "cli/cliparse.h"
#include "cli/clitexts.h"
#include "cli/printer.h"
#include "cli/terminalprogress.h"
#include "platform/fileinfo.h"
#include "verify/verifylist.h"

#include <QFileInfo>

#include <string>

namespace zorvik::cli {

namespace {

/// Each row of the plan: the old and the new path and the row's mark, tab-separated, the paths escaped.
void printPlan(const RenamePlan &plan, bool withCertainty)
{
    std::string text;
    for (const PlannedRename &p : plan.rows) {
        const PairRename &r = p.rename;
        Printer::appendEscaped(text, joinPath(r.folder, r.oldName));
        text += '\t';
        Printer::appendEscaped(text, joinPath(r.folder, r.newName));
        text += '\t';
        text += markWord(p.mark);
        // A comparison's rows say how sure their pair is; an undo's rows have no pair.
        if (withCertainty) {
            text += '\t';
            text += cli_text::certaintyWord(p.content.certainty);
        }
        text += '\n';
    }
    // The rows are gathered into one text and flushed at once, so they stand ahead of the messages
    // runPlanned prints next.
    printer().write(text);
    printer().flush();
}

} // namespace

FolderOnDisk placesUnder(const RecordStore &list, const QString &root)
{
    // No root means no re-rooting, told by an empty result.
    if (root.isEmpty())
        return {};
    // The list's folders are gathered once, when the function is made, and kept in it for every
    // later look-up. A folder that would leave the root gives nothing instead of a path outside
    // it.
    return [folders = listFoldersOf(list), root](const QString &listed) -> std::optional<QString> {
        if (leavesRoot(listed, folders))
            return std::nullopt;
        return reRooted(listed, folders, root);
    };
}

bool confirmShown(const CommandLine &line, PairedLists &lists, const QString &baseRoot, const QString &otherRoot)
{
    // Both roots are checked before any file is read; an empty one was not given and is skipped.
    for (const QString &root : {baseRoot, otherRoot}) {
        if (!root.isEmpty() && !QFileInfo(root).isDir()) {
            printError(line.prefix() + QStringLiteral(": ") + root + QStringLiteral(": not a folder"));
            return false;
        }
    }
    const PairPlaces places{placesUnder(*lists.base.store, baseRoot), placesUnder(*lists.compared.store, otherRoot)};
    TerminalWorkRunner runner;
    const PairConfirmation confirmed = runner.run(QStringLiteral("confirm"), [&](Progress &progress) {
        return confirmPairs(lists.pairing.pairs, *lists.base.store, *lists.compared.store, places, systemServices(),
                            progress);
    });
    // Counted from 1, like the rows of pairLines. An unreachable pair is reported but does not
    // stop the command, which goes on with the pair unconfirmed.
    for (const auto &[pair, reason] : confirmed.unreachable)
        printError(line.prefix() + QStringLiteral(": row %1: unreachable, stays unconfirmed: ").arg(pair + 1) + reason);
    return true;
}

int runPlanned(const CommandLine &line, const RenamePlan &plan, bool making, const QString &baseListPath,
               bool withCertainty)
{
    printPlan(plan, withCertainty);
    // Without `making` nothing is renamed, and the status is ExitOk even when some rows cannot be
    // renamed.
    if (!making) {
        printError(line.prefix() + QStringLiteral(": %1 renames can be made, %2 cannot; none made")
                                       .arg(plan.readyCount())
                                       .arg(plan.markedCount()));
        return ExitOk;
    }
    const RenameRun run = runRenamePlan(plan, systemServices(), baseListPath);
    for (const auto &[row, failure] : run.failed)
        printError(line.prefix() + QStringLiteral(": row %1: ").arg(row + 1) + failure.reason);
    if (run.undoFailure)
        printError(line.prefix() + QStringLiteral(": ") + run.undoFailure->reason
                   + QStringLiteral("; no further rename made without the undo file"));
    // Named also after failures, since the renames made before them may need undoing.
    if (!run.undoPath.isEmpty())
        printError(line.prefix() + QStringLiteral(": undo file ") + run.undoPath);
    printError(line.prefix() + QStringLiteral(": %1 renamed, %2 not").arg(run.done.size()).arg(run.notDone()));
    // One row left undone is enough for a failure: "3 renamed, 2 not" ends with ExitFailed.
    return run.notDone() == 0 ? ExitOk : ExitFailed;
}

} // namespace zorvik::cli
