#include "cli/clidialogs.h"
#include "cli/commands.h"
#include "catalogue/writecatalogue.h"

#include <QFileInfo>

#include <cstdio>

namespace zorvik::cli {

namespace {

struct WriteOptions {
    QString folder;
    QString listPath;
    QString label;
    bool crc = false;
    bool zipCheck = false;
    bool noExtension = false;
    bool recursive = false;
};

/// Null when the arguments do not make a write-out.
std::optional<WriteOptions> parseWrite(const QStringList &args)
{
    WriteOptions options;
    bool haveFolder = false;
    bool haveList = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("-o") || arg == QLatin1String("--label")) {
            if (i + 1 >= args.size())
                return std::nullopt;
            (arg == QLatin1String("-o") ? options.listPath : options.label) = args.at(++i);
            if (arg == QLatin1String("-o"))
                haveList = true;
        } else if (arg == QLatin1String("--crc")) {
            options.crc = true;
        } else if (arg == QLatin1String("--zip-check")) {
            options.zipCheck = true;
        } else if (arg == QLatin1String("--no-ext")) {
            options.noExtension = true;
        } else if (arg == QLatin1String("--recursive")) {
            options.recursive = true;
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            return std::nullopt;
        } else if (!haveFolder) {
            options.folder = arg;
            haveFolder = true;
        } else {
            return std::nullopt;
        }
    }
    if (!haveFolder || !haveList || trimSpaces(options.listPath).isEmpty())
        return std::nullopt;
    return options;
}

} // namespace

int runWrite(const QStringList &args)
{
    const std::optional<WriteOptions> options = parseWrite(args);
    if (!options) {
        printUsage();
        return ExitUsage;
    }
    if (!QFileInfo(options->folder).isDir()) {
        printError(QStringLiteral("zorvik-cli: not a folder: %1").arg(options->folder));
        return ExitUsage;
    }
    Result<CatalogueRequest> request = requestForFolder(options->folder);
    if (!request) {
        printError(QStringLiteral("zorvik-cli: %1").arg(request.failure().reason));
        return ExitFailed;
    }
    request.value().crcOutput = options->crc;
    request.value().archiveCheck = options->zipCheck;
    if (options->noExtension)
        request.value().nameOutput = catalogue_text::noNameExtension();
    request.value().includeSubfolders = options->recursive;

    CliDialogs dialogs(options->listPath, options->label);
    InlineWorkRunner runner;
    const CatalogueOutcome outcome = WriteCatalogue(*request, dialogs, runner, systemServices());
    switch (outcome.end) {
    case CatalogueEnd::Written:
        // Raw bytes: a name that is no UTF-8 is shown as the file system holds it.
        for (const QByteArray &path : outcome.leftOutPaths)
            std::fprintf(stderr, "zorvik-cli: left out of the list, its name cannot be written: %s\n",
                         path.constData());
        for (const QString &folder : outcome.unreadableFolders)
            printError(QStringLiteral("zorvik-cli: left out of the list, the folder cannot be read: %1").arg(folder));
        return outcome.damagedCount > 0 ? ExitDamaged : ExitOk;
    case CatalogueEnd::NoListChosen:
        printUsage();
        return ExitUsage;
    case CatalogueEnd::Stopped:
    case CatalogueEnd::Failed:
        // The one failure with a message of its own has already said so.
        if (outcome.failure && !outcome.failure->is(FailureNumber::InvalidIndex))
            printError(QStringLiteral("zorvik-cli: %1").arg(outcome.failure->reason));
        return ExitFailed;
    }
    return ExitFailed;
}

} // namespace zorvik::cli
