/*
 * Reverses the renames that an undo file records. run reads the file's rows, has planUndo turn
 * them into a plan, and leaves printing, renaming and the exit status to runPlanned.
 */
#include "cli/cliparse.h"
#include "cli/command.h"
#include "cli/commands.h"
#include "cli/renamerun.h"

namespace zorvik::cli {

namespace {

class UndoRenameCommand final : public Command {
public:
    UndoRenameCommand()
        : Command("undo-rename", "put back the names an undo file of rename-pairs records", "[options] FILE",
                  "Puts back the names that a rename-pairs run or the viewer's rename from a "
                  "comparison gave, as its undo file FILE records them, by the same rules: "
                  "no file is replaced, and a row that cannot be made is skipped; a recorded "
                  "rename that was never made is shown unchanged. Prints each row as "
                  "rename-pairs does.",
                  1, 1)
    {
        addArgument(QStringLiteral("FILE"), QStringLiteral("the undo file (LIST less its suffix, then .undo; later runs' files .2.undo, .3.undo, ...)"));
        addOption(m_dryRun);
    }

private:
    int run(const CommandLine &line) override;

    const QCommandLineOption m_dryRun{{QStringLiteral("n"), QStringLiteral("dry-run")},
                                      QStringLiteral("Only print the plan.")};
};

UndoRenameCommand command;

} // namespace

Command &undoRenameCommand() { return command; }

int UndoRenameCommand::run(const CommandLine &line)
{
    const QString path = line.positional().at(0);
    Result<std::vector<PairRename>> back = readUndoFile(path);
    if (!back) {
        // An undo file that cannot be read ends the command before any plan exists, so no name is
        // touched.
        printError(line.prefix() + QStringLiteral(": ") + failureText(path, back.failure()));
        return ExitFailed;
    }
    // The rows are moved into the plan, so back must not be read after this. The plan is made for
    // a dry run too, which therefore prints the same kind of rows.
    const RenamePlan plan = planUndo(std::move(back).value(), systemServices());
    // The empty path means that putting names back records no undo file of its own.
    return runPlanned(line, plan, !line.isSet(m_dryRun), {});
}

} // namespace zorvik::cli
