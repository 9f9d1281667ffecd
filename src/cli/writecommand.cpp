#include "cli/clidialogs.h"
#include "cli/cliparse.h"
#include "cli/clitexts.h"
#include "cli/commands.h"
#include "cli/terminalprogress.h"
#include "catalogue/writecatalogue.h"

#include <cstdio>

namespace zorvik::cli {

int writeCommand(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("write"), QStringLiteral("[options] DIR -o LIST"),
                     QStringLiteral("Writes the list file of every file in DIR, as the main window's write-out "
                                    "does, and reports on standard error in the window's words."));
    line.addArgument(QStringLiteral("DIR"), QStringLiteral("the folder whose files are listed"));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("The list file to write (.CSV is added to a name without "
                                                   "a suffix). Required."),
                                    QStringLiteral("LIST"));
    const QCommandLineOption crc(QStringLiteral("crc"), QStringLiteral("Write each file's CRC-16."));
    const QCommandLineOption zipCheck(QStringLiteral("zip-check"),
                                      QStringLiteral("Test ZIP archives and log the damaged ones beside the "
                                                     "list, and apart from them those that cannot be read."));
    const QCommandLineOption noExtension(QStringLiteral("no-ext"),
                                         QStringLiteral("Write names without their extensions."));
    const QCommandLineOption label(QStringLiteral("label"),
                                   QStringLiteral("The drive text of a removable disc or CD/DVD, which the "
                                                  "window asks for."),
                                   QStringLiteral("TEXT"));
    const QCommandLineOption recursive(QStringLiteral("recursive"),
                                       QStringLiteral("Also list the files of every folder below DIR (hidden "
                                                      "folders and links to folders left out)."));
    for (const QCommandLineOption &option : {output, crc, zipCheck, noExtension, label, recursive})
        line.addOption(option);
    if (const std::optional<int> end = line.parse(arguments, 1, 1))
        return *end;
    if (!line.isSet(output))
        return line.usageError(cli_text::missingArgument(QStringLiteral("-o LIST")));
    const QString listPath = line.value(output);
    if (trimSpaces(listPath).isEmpty())
        return line.usageError(cli_text::emptyListPath());
    const QString folder = line.positional().constFirst();
    Result<CatalogueRequest> request = requestForFolder(folder);
    if (!request) {
        printError(line.prefix() + QStringLiteral(": ") + failureText(folder, request.failure()));
        return ExitFailed;
    }
    request.value().crcOutput = line.isSet(crc);
    request.value().archiveCheck = line.isSet(zipCheck);
    if (line.isSet(noExtension))
        request.value().nameOutput = catalogue_text::noNameExtension();
    request.value().includeSubfolders = line.isSet(recursive);

    CliDialogs dialogs(listPath, line.value(label));
    TerminalWorkRunner runner;
    const CatalogueOutcome outcome = WriteCatalogue(*request, dialogs, runner, systemServices());
    switch (outcome.end) {
    case ActionEnd::Done:
        // Raw bytes: a name that is no UTF-8 is shown as the file system holds it.
        for (const QByteArray &path : outcome.leftOutPaths)
            std::fprintf(stderr, "zorvik-cli: left out of the list, its name cannot be written: %s\n",
                         path.constData());
        for (const QString &unreadable : outcome.unreadableFolders)
            printError(line.prefix() + QStringLiteral(": left out of the list, the folder cannot be read: ")
                       + unreadable);
        for (const UnreadableFile &unreadable : outcome.unreadableFiles)
            printError(line.prefix() + QStringLiteral(": listed without being read: ")
                       + unreadable.reason);
        if (outcome.logFailure)
            printError(line.prefix() + QStringLiteral(": list written, log not written: ") + outcome.logFailure->reason);
        // Incomplete before damaged: a list with holes in it is the thing to be told.
        if (outcome.logFailure || !outcome.unreadableFiles.isEmpty())
            return ExitIncomplete;
        return outcome.damagedCount > 0 ? ExitDamaged : ExitOk;
    case ActionEnd::NothingChosen:
        return line.usageError(cli_text::emptyListPath());
    case ActionEnd::Cancelled:
    case ActionEnd::Failed:
        // A failure with a message of its own has already said so.
        if (outcome.failure && !outcome.failureShown)
            printError(line.prefix() + QStringLiteral(": ") + outcome.failure->reason);
        return ExitFailed;
    }
    return ExitFailed;
}

} // namespace zorvik::cli
