#include "cli/clidialogs.h"
#include "cli/commands.h"
#include "cli/terminalprogress.h"
#include "tools/mergelists.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace zorvik::cli {

int mergeCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("DIR"), QStringLiteral("folder whose lists are merged"));
    // The parser takes the program's name first.
    if (!parser.parse(QStringList{QStringLiteral("merge")} + arguments) || parser.positionalArguments().size() != 1) {
        printUsage();
        return ExitUsage;
    }
    const QString folder = parser.positionalArguments().constFirst();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        printError(QStringLiteral("zorvik-cli: not a folder: %1").arg(folder));
        return ExitUsage;
    }

    CliDialogs dialogs{QString(), QString()};
    dialogs.setFolderAnswer(folder);
    TerminalWorkRunner runner;
    const MergeOutcome outcome = MergeLists(MergeRequest{}, dialogs, runner);
    if (outcome.end == ToolEnd::Done)
        return ExitOk;
    // A folder without lists has already said so in the program's own words.
    if (outcome.failure && !outcome.failure->is(FailureNumber::InvalidIndex))
        printError(QStringLiteral("zorvik-cli: %1").arg(outcome.failure->reason));
    return ExitFailed;
}

} // namespace zorvik::cli
