/*
 * Brings a list up to date through UpdateList and reports what changed. The changed records go to
 * the printer as tab-separated rows; refusals, warnings and the closing counts go out as messages.
 * After the work, run first sorts out the endings that wrote nothing to report, then prints the
 * rows, the problems met on the way and the counts, and last picks the exit status.
 */
#include "cli/cliparse.h"
#include "cli/clitexts.h"
#include "cli/command.h"
#include "cli/commands.h"
#include "cli/printer.h"
#include "cli/terminalprogress.h"
#include "catalogue/updatelist.h"
#include "platform/dialogs.h"

#include <string>

namespace zorvik::cli {

namespace {

const char *changeWord(UpdateChange change)
{
    switch (change) {
    case UpdateChange::Added: return "added";
    case UpdateChange::Removed: return "removed";
    case UpdateChange::Changed: return "changed";
    }
    // Reached only with a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new one is not handled.
    return "";
}

class UpdateCommand final : public Command {
public:
    UpdateCommand() : Command("update", cli_text::updateSummary(), "LIST", cli_text::updateDescription(), 1, 1)
    {
        addArgument(QStringLiteral("LIST"), QStringLiteral("a list with its facts file beside it"));
    }

private:
    int run(const CommandLine &line) override;
};

UpdateCommand command;

} // namespace

Command &updateCommand() { return command; }

int UpdateCommand::run(const CommandLine &line)
{
    const QString path = line.positional().constFirst();
    TerminalWorkRunner runner;
    const UpdateOutcome outcome = UpdateList(path, runner, systemServices());
    if (outcome.end == ActionEnd::NothingChosen) {
        printError(line.prefix() + QStringLiteral(": ") + shownLines(outcome.refusal));
        return ExitFailed;
    }
    if (outcome.end != ActionEnd::Done) {
        // The write-out may have shown its failure already; it is not printed twice, but the
        // command still fails.
        if (outcome.failure && !outcome.writeOut.failureShown)
            printError(line.prefix() + QStringLiteral(": ") + failureText(path, *outcome.failure));
        return ExitFailed;
    }
    std::string text;
    for (const UpdateRow &row : outcome.rows) {
        text += changeWord(row.change);
        text += '\t';
        // row.record is an index into rowRecords, the store that comes with the outcome.
        appendRecordFields(text, *outcome.rowRecords, row.record);
        text += '\n';
        if (text.size() >= (1 << 20)) {
            writeOut(text);
            text.clear();
        }
    }
    writeOut(text);
    printer().flush();
    // The write-out's own closing messages, as write prints them.
    for (const QString &message : outcome.messages)
        printError(shownLines(message));
    const CatalogueOutcome &written = outcome.writeOut;
    // Passed on as bytes, since a name that cannot be written in the list may not survive
    // conversion to text.
    for (const QByteArray &left : written.leftOutPaths)
        printer().errorBytes("zorvik-cli: left out of the list, its name cannot be written: " + left.toStdString());
    for (const QString &unreadable : written.unreadableFolders)
        printError(line.prefix() + QStringLiteral(": left out of the list, the folder cannot be read: ") + unreadable);
    for (const UnreadableFile &unreadable : written.unreadableFiles)
        printError(line.prefix() + QStringLiteral(": listed without being read: ") + unreadable.reason);
    if (written.logFailure)
        printError(line.prefix() + QStringLiteral(": list written, log not written: ") + written.logFailure->reason);
    if (written.factsFailure)
        printError(line.prefix() + QStringLiteral(": list written, facts file not written: ")
                   + written.factsFailure->reason);
    // An update that ended as Done can still carry a failure, which then makes the status
    // ExitIncomplete.
    if (outcome.failure)
        printError(line.prefix() + QStringLiteral(": ") + outcome.failure->reason);
    const UpdateCounts counts = countChanges(outcome.rows);
    printError(cli_text::updateCounts(counts.added, counts.removed, counts.changed, outcome.unchanged,
                                      outcome.filesRead));
    // Tested before damage: two damaged files and an unwritten log give ExitIncomplete, not
    // ExitDamaged.
    if (written.logFailure || written.factsFailure || !written.unreadableFiles.isEmpty() || outcome.failure)
        return ExitIncomplete;
    return written.damagedCount > 0 ? ExitDamaged : ExitOk;
}

} // namespace zorvik::cli
