#include "cli/renamerun.h"

#include "cli/cliparse.h"
#include "cli/printer.h"
#include "platform/fileinfo.h"

#include <string>

namespace zorvik::cli {

namespace {

/// Each row of the plan: the old and the new path and the row's mark, tab-separated, the paths escaped.
void printPlan(const RenamePlan &plan)
{
    std::string text;
    for (const PlannedRename &p : plan.rows) {
        const PairRename &r = p.rename;
        Printer::appendEscaped(text, joinPath(r.folder, r.oldName));
        text += '\t';
        Printer::appendEscaped(text, joinPath(r.folder, r.newName));
        text += '\t';
        text += markWord(p.mark);
        text += '\n';
    }
    printer().write(text);
    printer().flush();
}

} // namespace

int runPlanned(const CommandLine &line, const RenamePlan &plan, bool making, const QString &baseListPath)
{
    printPlan(plan);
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
    if (!run.undoPath.isEmpty())
        printError(line.prefix() + QStringLiteral(": undo file ") + run.undoPath);
    printError(line.prefix() + QStringLiteral(": %1 renamed, %2 not").arg(run.done.size()).arg(run.notDone()));
    return run.notDone() == 0 ? ExitOk : ExitFailed;
}

} // namespace zorvik::cli
