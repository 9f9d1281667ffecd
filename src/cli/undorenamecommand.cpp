#include "cli/cliparse.h"
#include "cli/commands.h"
#include "cli/renamerun.h"

namespace zorvik::cli {

int undoRenameCommand(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("undo-rename"), QStringLiteral("[options] FILE"),
                     QStringLiteral("Puts back the names that a rename-pairs run or the viewer's rename from a "
                                    "comparison gave, as its undo file FILE records them, by the same rules: "
                                    "no file is replaced, and a row that cannot be made is skipped; a recorded "
                                    "rename that was never made is shown unchanged. Prints each row as "
                                    "rename-pairs does."));
    line.addArgument(QStringLiteral("FILE"), QStringLiteral("the undo file (LIST less its suffix, then .undo; later runs' files .2.undo, .3.undo, ...)"));
    const QCommandLineOption dryRun({QStringLiteral("n"), QStringLiteral("dry-run")},
                                    QStringLiteral("Only print the plan."));
    line.addOption(dryRun);
    if (const std::optional<int> end = line.parse(arguments, 1, 1))
        return *end;
    const QString path = line.positional().at(0);
    Result<std::vector<PairRename>> back = readUndoFile(path);
    if (!back) {
        printError(line.prefix() + QStringLiteral(": ") + failureText(path, back.failure()));
        return ExitFailed;
    }
    const RenamePlan plan = planUndo(std::move(back).value(), systemServices());
    return runPlanned(line, plan, !line.isSet(dryRun), {});
}

} // namespace zorvik::cli
