#include "cli/clidialogs.h"
#include "cli/cliparse.h"
#include "cli/command.h"
#include "cli/commands.h"
#include "cli/terminalprogress.h"
#include "tools/mergelists.h"

#include <QFileInfo>

namespace zorvik::cli {

namespace {

class MergeCommand final : public Command {
public:
    MergeCommand()
        : Command("merge", "merge every list of a folder into 結合.csv", "[options] DIR",
                  "Merges every list file of DIR (*.csv in any letter case, in name order) "
                  "into DIR/結合.csv, as the main window's merge does.",
                  1, 1)
    {
        addArgument(QStringLiteral("DIR"), QStringLiteral("the folder whose lists are merged"));
    }

private:
    int run(const CommandLine &line) override;
};

MergeCommand command;

} // namespace

Command &mergeCommand() { return command; }

int MergeCommand::run(const CommandLine &line)
{
    const QString folder = line.positional().constFirst();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return line.usageError(QStringLiteral("not a folder: %1").arg(folder));

    CliDialogs dialogs{QString(), QString()};
    dialogs.setFolderAnswer(folder);
    TerminalWorkRunner runner;
    const MergeOutcome outcome = MergeLists(MergeRequest{}, dialogs, runner);
    if (outcome.end == ToolEnd::Done)
        return ExitOk;
    // A folder without lists has already said so in the program's own words.
    if (outcome.failure && !outcome.failure->is(FailureNumber::InvalidIndex))
        printError(line.prefix() + QStringLiteral(": ") + failureText(folder, *outcome.failure));
    return ExitFailed;
}

} // namespace zorvik::cli
