/*
 * Turns the parsed command line into a CatalogueRequest, hands it to WriteCatalogue with console
 * versions of the dialogs and the work runner, and maps the outcome to messages and an exit code.
 * Bad list paths are turned away as usage errors before a request is made for the folder. One
 * instance at namespace scope holds the option descriptions; the constructor registers them and
 * run looks up what was given through the same objects, so the two cannot drift apart.
 */
#include <QFileInfo>

#include "cli/clidialogs.h"
#include "cli/cliparse.h"
#include "cli/clitexts.h"
#include "cli/command.h"
#include "cli/commands.h"
#include "cli/printer.h"
#include "cli/terminalprogress.h"
#include "catalogue/writecatalogue.h"

namespace zorvik::cli {

namespace {

class WriteCommand final : public Command {
public:
    WriteCommand()
        : Command("write", "write the list file of a folder", "[options] DIR -o LIST",
                  "Writes the list file of every file in DIR, as the main window's write-out "
                  "does, and reports on standard error in the window's words.",
                  1, 1)
    {
        addArgument(QStringLiteral("DIR"), QStringLiteral("the folder whose files are listed"));
        // Members are initialised after the Command base but before this body, so the options are
        // complete when they are registered here; the base constructor could not have used them.
        for (const QCommandLineOption &option : {m_output, m_crc, m_zipCheck, m_noExtension, m_label, m_recursive})
            addOption(option);
    }

private:
    int run(const CommandLine &line) override;

    // The inner braces give one option two names, so -o and --output set the same value. The help
    // text only says that it is required; run enforces it.
    const QCommandLineOption m_output{{QStringLiteral("o"), QStringLiteral("output")},
                                      QStringLiteral("The list file to write (.CSV is added to a name without "
                                                     "a suffix). Required."),
                                      QStringLiteral("LIST")};
    const QCommandLineOption m_crc{QStringLiteral("crc"), QStringLiteral("Write each file's CRC-16.")};
    const QCommandLineOption m_zipCheck{QStringLiteral("zip-check"),
                                        QStringLiteral("Test ZIP archives and log the damaged ones beside the "
                                                       "list, and apart from them those that cannot be read.")};
    const QCommandLineOption m_noExtension{QStringLiteral("no-ext"),
                                           QStringLiteral("Write names without their extensions.")};
    const QCommandLineOption m_label{QStringLiteral("label"),
                                     QStringLiteral("The drive text of a removable disc or CD/DVD, which the "
                                                    "window asks for."),
                                     QStringLiteral("TEXT")};
    const QCommandLineOption m_recursive{QStringLiteral("recursive"),
                                         QStringLiteral("Also list the files of every folder below DIR (hidden "
                                                        "folders and links to folders left out).")};
};

WriteCommand command;

} // namespace

Command &writeCommand() { return command; }

int WriteCommand::run(const CommandLine &line)
{
    if (!line.isSet(m_output))
        return line.usageError(cli_text::missingArgument(QStringLiteral("-o LIST")));
    // Kept as typed: the checks below trim copies, while CliDialogs gets the untrimmed text.
    const QString listPath = line.value(m_output);
    // A path of nothing but spaces counts as set, so isSet alone would let it through.
    if (trimSpaces(listPath).isEmpty())
        return line.usageError(cli_text::emptyListPath());
    // A folder is no list: the write-out would otherwise make a file of its name in the working folder.
    if (const QString trimmed = trimSpaces(listPath); QFileInfo(trimmed).isDir() || trimmed.endsWith(QLatin1Char('/')))
        return line.usageError(cli_text::listPathIsAFolder(trimmed));
    const QString folder = line.positional().constFirst();
    Result<CatalogueRequest> request = requestForFolder(folder);
    if (!request) {
        printError(line.prefix() + QStringLiteral(": ") + failureText(folder, request.failure()));
        return ExitFailed;
    }
    request.value().crcOutput = line.isSet(m_crc);
    request.value().archiveCheck = line.isSet(m_zipCheck);
    // Unlike the plain assignments around it, this one works in one direction: without --no-ext
    // the value requestForFolder chose stays.
    if (line.isSet(m_noExtension))
        request.value().keepExtensions = false;
    request.value().includeSubfolders = line.isSet(m_recursive);

    // Must outlive the write-out, because labelAsked is read from it afterwards.
    CliDialogs dialogs(listPath, line.value(m_label));
    TerminalWorkRunner runner;
    const CatalogueOutcome outcome = WriteCatalogue(*request, dialogs, runner, systemServices());
    // Said only after a finished write-out: one that ended early may not have come to the question
    // yet, so an unasked label would prove nothing.
    if (line.isSet(m_label) && !dialogs.labelAsked() && outcome.end == ActionEnd::Done)
        printError(line.prefix() + QStringLiteral(": ")
                   + cli_text::labelNotUsed(driveText(systemServices().driveKind(request.value().folder))));
    switch (outcome.end) {
    case ActionEnd::Done:
        // Raw bytes: a name that is no UTF-8 is shown as the file system holds it.
        for (const QByteArray &path : outcome.leftOutPaths)
            printer().errorBytes("zorvik-cli: left out of the list, its name cannot be written: "
                                 + path.toStdString());
        for (const QString &unreadable : outcome.unreadableFolders)
            printError(line.prefix() + QStringLiteral(": left out of the list, the folder cannot be read: ")
                       + unreadable);
        for (const UnreadableFile &unreadable : outcome.unreadableFiles)
            printError(line.prefix() + QStringLiteral(": listed without being read: ")
                       + unreadable.reason);
        if (outcome.logFailure)
            printError(line.prefix() + QStringLiteral(": list written, log not written: ") + outcome.logFailure->reason);
        // Incomplete before damaged: a list with holes in it is the thing to be told.
        if (outcome.factsFailure)
            printError(line.prefix() + QStringLiteral(": list written, facts file not written: ")
                       + outcome.factsFailure->reason);
        // The warnings above do not end the run; the exit code is picked once they are all
        // printed. One file listed unread together with three damaged archives gives
        // ExitIncomplete, not ExitDamaged.
        if (outcome.logFailure || outcome.factsFailure || !outcome.unreadableFiles.isEmpty())
            return ExitIncomplete;
        return outcome.damagedCount > 0 ? ExitDamaged : ExitOk;
    case ActionEnd::NothingChosen:
        return line.usageError(cli_text::emptyListPath());
    // Both ends give the same exit code; a cancelled run with no failure set prints nothing here.
    case ActionEnd::Cancelled:
    case ActionEnd::Failed:
        // A failure with a message of its own has already said so.
        if (outcome.failure && !outcome.failureShown)
            printError(line.prefix() + QStringLiteral(": ") + outcome.failure->reason);
        return ExitFailed;
    }
    // Reached only if end holds a value outside the cases above.
    return ExitFailed;
}

} // namespace zorvik::cli
