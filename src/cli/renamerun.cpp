#include "cli/renamerun.h"

#include "cli/cliparse.h"
#include "platform/fileinfo.h"

#include <cstdio>

namespace zorvik::cli {

namespace {

/// Each row of the plan: the old and the new path and the row's mark, tab-separated.
void printPlan(const RenamePlan &plan)
{
    QByteArray text;
    for (const PlannedRename &p : plan.rows) {
        const PairRename &r = p.rename;
        text += (joinPath(r.folder, r.oldName) + QLatin1Char('\t') + joinPath(r.folder, r.newName)).toUtf8();
        text += '\t';
        text += markWord(p.mark);
        text += '\n';
    }
    std::fwrite(text.constData(), 1, std::size_t(text.size()), stdout);
    std::fflush(stdout);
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
