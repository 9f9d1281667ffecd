/*
 * Runs a merge of one folder's lists without asking anything. The folder from the command line is
 * set on a dialogs object as its answer, MergeLists works through that object and a terminal
 * runner, and its outcome becomes messages on standard error and an exit status. The folder is
 * checked first, so a wrong path ends the command before the merge starts.
 */
#include "cli/clidialogs.h"
#include "cli/cliparse.h"
#include "cli/clitexts.h"
#include "cli/command.h"
#include "cli/commands.h"
#include "cli/terminalprogress.h"
#include "tools/mergelists.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace zorvik::cli {

void printLeftOut(const QString &prefix, const QList<LeftOutRecord> &leftOut)
{
    for (const LeftOutRecord &r : leftOut)
        printError(prefix + QStringLiteral(": left out of the list, a field holds a double quote: %1 (%2, record %3)")
                                .arg(r.path, r.list, QString::number(r.record)));
}

namespace {

class MergeCommand final : public Command {
public:
    MergeCommand()
        : Command("merge", cli_text::mergeSummary(), "[options] DIR", cli_text::mergeDescription(), 1, 1)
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
    // A folder that is not there is a failure, as for find and write; only a missing argument is bad usage.
    if (const QFileInfo info(folder); !info.isDir()) {
        // Two cases land here: a path that exists but is no folder, and one where nothing is
        // found, for which the system's ENOENT text is borrowed because QFileInfo gives no errno.
        printError(line.prefix() + QStringLiteral(": ")
                   + (info.exists() ? cli_text::notAFolder(folder)
                                    : folder + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(ENOENT))));
        return ExitFailed;
    }

    CliDialogs dialogs{QString(), QString()};
    dialogs.setFolderAnswer(folder);
    TerminalWorkRunner runner;
    const MergeOutcome outcome = MergeLists(MergeRequest{}, dialogs, runner);
    // Said before the outcome is looked at, so broken links are named even when the merge then
    // fails.
    for (const QString &link : outcome.brokenLinks)
        printError(line.prefix() + QStringLiteral(": left out, the link leads to no file: ") + link);
    if (outcome.end == ActionEnd::Done) {
        printLeftOut(line.prefix(), outcome.leftOut);
        return ExitOk;
    }
    // A folder without lists has already said so in the program's own words.
    if (outcome.failure && !outcome.failure->is(FailureNumber::InvalidIndex))
        printError(line.prefix() + QStringLiteral(": ")
                   + failureText(outcome.failedList.isEmpty() ? folder : outcome.failedList, *outcome.failure));
    // Any end other than Done gives this status, also one that brings no failure and so prints
    // nothing here.
    return ExitFailed;
}

} // namespace zorvik::cli
