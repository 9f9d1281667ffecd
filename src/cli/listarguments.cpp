#include "cli/listarguments.h"

#include "cli/clidialogs.h"
#include "cli/commands.h"
#include "platform/progress.h"
#include "viewer/listreading.h"
#include "viewer/viewertexts.h"

#include <cstdio>

namespace zorvik::cli {

std::optional<int> parseSubcommand(QCommandLineParser &parser, const char *usage, const QStringList &arguments,
                                   qsizetype positionalCount)
{
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOption(help);
    const bool parsed = parser.parse(QStringList{QStringLiteral("zorvik-cli")} + arguments);
    if (parsed && parser.isSet(help)) {
        std::fputs(usage, stdout);
        return int(ExitOk);
    }
    QString wrong;
    if (!parsed)
        wrong = parser.errorText();
    else if (parser.positionalArguments().size() < positionalCount)
        wrong = QStringLiteral("missing argument");
    else if (parser.positionalArguments().size() > positionalCount)
        wrong = QStringLiteral("unexpected argument: ") + parser.positionalArguments().at(positionalCount);
    if (wrong.isEmpty())
        return std::nullopt;
    printError(QStringLiteral("zorvik-cli: ") + wrong);
    std::fputs(usage, stderr);
    return int(ExitUsage);
}

ListArgument readListArgument(const QString &path)
{
    NoProgress progress;
    ListReadOutcome read = readListFile(path, progress);
    if (read.end != WorkEnd::Done) {
        if (read.failure && read.failure->is(FailureNumber::InputPastEnd))
            printError(QString(brokenListMessage()).replace(QLatin1Char('\r'), QLatin1Char('\n')) + QStringLiteral(": ")
                       + path);
        else
            printError(QStringLiteral("zorvik-cli: ")
                       + (read.failure ? read.failure->reason : path + QStringLiteral(": cannot be read")));
    }
    return {std::move(read.store), read.end == WorkEnd::Done};
}

std::optional<PairedLists> readAndPair(const QString &basePath, const QString &comparedPath)
{
    PairedLists lists{readListArgument(basePath), {}, {}};
    if (!lists.base.whole)
        return std::nullopt;
    lists.compared = readListArgument(comparedPath);
    if (!lists.compared.whole)
        return std::nullopt;
    lists.pairing = findPairs(*lists.base.store, *lists.compared.store);
    if (lists.pairing.tooMany) {
        printError(QString(viewertexts::tooManyPairs(maxPairRows)).replace(QLatin1Char('\r'), QLatin1Char('\n')));
        return std::nullopt;
    }
    return lists;
}

void writeOut(std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stdout); }

} // namespace zorvik::cli
