/*
 * Converts one old list in place by running the dialog-driven ConvertOldList() from the command
 * line. run() turns --from into a field count, checks the path and supplies it as the prepared
 * answer to the open dialog; the outcome then decides the messages and the exit status.
 */
#include "cli/clidialogs.h"
#include "cli/cliparse.h"
#include "cli/command.h"
#include "cli/commands.h"
#include "cli/terminalprogress.h"
#include "tools/convertoldlist.h"

namespace zorvik::cli {

namespace {

class ConvertCommand final : public Command {
public:
    ConvertCommand()
        : Command("convert", "convert a list of an older layout in place", "--from 1.08|1.10 [options] LIST",
                  "Converts a list of an older layout in place: 1.08 (four fields a record) "
                  "to 1.09, or 1.10 (five fields) to 1.11, each record gaining one empty field.",
                  1, 1)
    {
        addOption(m_from);
        addArgument(QStringLiteral("LIST"), QStringLiteral("the list converted in place"));
    }

private:
    int run(const CommandLine &line) override;

    const QCommandLineOption m_from{QStringLiteral("from"), QStringLiteral("The list's layout: 1.08 or 1.10. Required."),
                                    QStringLiteral("LAYOUT")};
};

ConvertCommand command;

} // namespace

Command &convertCommand() { return command; }

int ConvertCommand::run(const CommandLine &line)
{
    if (!line.isSet(m_from))
        return line.usageError(QStringLiteral("missing --from 1.08|1.10"));
    ConvertRequest request;
    const QString layout = line.value(m_from);
    // Matched as exact text: 1.1 or 1.080 ends in the usage error below, before the list is
    // touched.
    if (layout == QLatin1String("1.08"))
        request.fieldCount = oldLayout108Fields;
    else if (layout == QLatin1String("1.10"))
        request.fieldCount = oldLayout110Fields;
    else
        return line.usageError(QStringLiteral("--from takes 1.08 or 1.10, not %1").arg(layout));
    const QString list = line.positional().constFirst();
    // Only the test trims; the path itself is passed on as typed.
    if (trimSpaces(list).isEmpty())
        return line.usageError(QStringLiteral("the list path is empty"));

    // The answer has to be set before the conversion starts, because the conversion asks the
    // dialogs object for its file.
    CliDialogs dialogs{QString(), QString()};
    dialogs.setOpenAnswer(list);
    TerminalWorkRunner runner;
    const ConvertOutcome outcome = ConvertOldList(request, dialogs, runner);
    // Left-out records do not make the conversion fail: they are named and the status stays
    // ExitOk.
    if (outcome.end == ActionEnd::Done) {
        printLeftOut(line.prefix(), outcome.leftOut);
        return ExitOk;
    }
    // A broken list or one of another layout has already said so in the program's own words.
    if (outcome.failure && !outcome.failure->is(FailureNumber::InputPastEnd)
        && !outcome.failure->is(FailureNumber::OtherLayout))
        printError(line.prefix() + QStringLiteral(": ") + failureText(outcome.listPath, *outcome.failure));
    // Any end other than Done comes here, also one without a failure, for which nothing is printed
    // above.
    return ExitFailed;
}

} // namespace zorvik::cli
