#include "cli/clidialogs.h"
#include "cli/commands.h"
#include "cli/terminalprogress.h"
#include "tools/convertoldlist.h"

#include <QCommandLineParser>

namespace zorvik::cli {

int convertCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("layout of the list: 1.08 or 1.10"),
                                  QStringLiteral("LAYOUT"));
    parser.addOption(from);
    parser.addPositionalArgument(QStringLiteral("LIST"), QStringLiteral("list converted in place"));
    if (!parser.parse(QStringList{QStringLiteral("convert")} + arguments) || parser.positionalArguments().size() != 1
        || !parser.isSet(from)) {
        printUsage();
        return ExitUsage;
    }
    ConvertRequest request;
    const QString layout = parser.value(from);
    if (layout == QLatin1String("1.08")) {
        request.fieldCount = oldLayout108Fields;
    } else if (layout == QLatin1String("1.10")) {
        request.fieldCount = oldLayout110Fields;
    } else {
        printUsage();
        return ExitUsage;
    }
    const QString list = parser.positionalArguments().constFirst();
    if (trimSpaces(list).isEmpty()) {
        printUsage();
        return ExitUsage;
    }

    CliDialogs dialogs{QString(), QString()};
    dialogs.setOpenAnswer(list);
    TerminalWorkRunner runner;
    const ConvertOutcome outcome = ConvertOldList(request, dialogs, runner);
    if (outcome.end == ToolEnd::Done)
        return ExitOk;
    // A broken list has already said so in the program's own words.
    if (outcome.failure && !outcome.failure->is(FailureNumber::InputPastEnd))
        printError(QStringLiteral("zorvik-cli: %1: %2").arg(outcome.listPath, outcome.failure->reason));
    return ExitFailed;
}

} // namespace zorvik::cli
