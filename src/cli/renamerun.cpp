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

int runPlanned(const CommandLine &line, const RenamePlan &plan, bool making, const QString &undoPath)
{
    printPlan(plan);
    if (!making) {
        printError(line.prefix() + QStringLiteral(": %1 renames can be made, %2 cannot; none made")
                                       .arg(plan.readyCount())
                                       .arg(plan.markedCount()));
        return ExitOk;
    }
    const RenameRun run = runRenamePlan(plan, systemServices());
    for (const auto &[row, failure] : run.failed)
        printError(line.prefix() + QStringLiteral(": row %1: ").arg(row + 1) + failure.reason);
    bool undoLost = false;
    if (!undoPath.isEmpty() && !run.done.empty()) {
        if (const Status written = writeUndoFile(undoPath, run.done); !written) {
            printError(line.prefix() + QStringLiteral(": ") + failureText(undoPath, written.failure()));
            undoLost = true;
        } else {
            printError(line.prefix() + QStringLiteral(": undo file ") + undoPath);
        }
    }
    printError(line.prefix() + QStringLiteral(": %1 renamed, %2 not").arg(run.done.size()).arg(run.notDone()));
    return run.notDone() == 0 && !undoLost ? ExitOk : ExitFailed;
}

} // namespace zorvik::cli
