#include "cli/cliparse.h"
#include "cli/clitexts.h"
#include "cli/command.h"
#include "cli/printer.h"
#include "platform/temporaryfiles.h"
#include "platform/timezone.h"
#include "platform/texts.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <optional>

namespace zorvik::cli {

namespace {

QString usageLines()
{
    const QString name = cli_text::programName();
    return QStringLiteral("usage: %1 COMMAND [options] ARGUMENTS...\n       %1 --help | --version").arg(name);
}

QString helpText()
{
    QStringList lines{usageLines(), QString(), QStringLiteral("commands:")};
    for (const Command *command : commands())
        lines << QStringLiteral("  %1 %2").arg(command->name().leftJustified(12), command->summary());
    lines << QString() << QStringLiteral("options:")
          << QStringLiteral("  -h, --help     ") + cli_text::helpOption()
          << QStringLiteral("  --version      ") + cli_text::versionOption() << QString()
          << QStringLiteral("exit status: 0 done, 1 damaged archives found (verify: files differ), 2 bad usage, 3 failure,")
          << QStringLiteral("             4 list written with unread files or without its log (write), 128+n ended by signal n.")
          << cli_text::helpHint(cli_text::programName() + QStringLiteral(" COMMAND"));
    return lines.join(QLatin1Char('\n'));
}

int usageError(const QString &what)
{
    printError(cli_text::programName() + QStringLiteral(": ") + what);
    printError(usageLines());
    printError(cli_text::helpHint(cli_text::programName()));
    return ExitUsage;
}

/// The argument's bytes for a message: ASCII as it is, every other byte as \xHH.
QString shownBytes(const QByteArray &bytes)
{
    QString shown;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F)
            shown += QLatin1Char(c);
        else
            shown += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return shown;
}

/// The arguments reach the commands as texts, decoded as UTF-8; bytes that
/// are no UTF-8 would come back as U+FFFD, so a path of them would name
/// another file (a folder written that was never asked for, a list made under
/// another name). Such an argument is refused before anything is done.
std::optional<int> refuseUndecodable(int argc, char *argv[])
{
    for (int a = 1; a < argc; ++a) {
        const QByteArray given(argv[a]);
        if (QFile::encodeName(QFile::decodeName(given)) != given)
            return usageError(cli_text::notUtf8Argument(a, shownBytes(given)));
    }
    return std::nullopt;
}

int run(const QStringList &arguments)
{
    // The program's own options stand before the command; everything after
    // the command's name is the command's.
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, cli_text::helpOption());
    const QCommandLineOption version(QStringLiteral("version"), cli_text::versionOption());
    parser.addOption(help);
    parser.addOption(version);
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(help)) {
        printOut(helpText());
        return ExitOk;
    }
    if (parser.isSet(version)) {
        printOut(cli_text::programName() + QStringLiteral(" (") + common_text::programName()
                 + QStringLiteral(") ") + common_text::version());
        return ExitOk;
    }
    QStringList rest = parser.positionalArguments();
    if (rest.isEmpty())
        return usageError(cli_text::noCommand());
    const QString name = rest.takeFirst();
    for (Command *command : commands()) {
        if (name == command->name())
            return command->call(rest);
    }
    return usageError(cli_text::unknownCommand(name));
}

} // namespace

} // namespace zorvik::cli

int main(int argc, char *argv[])
{
    zorvik::settleTimeZone();
    if (const std::optional<int> refused = zorvik::cli::refuseUndecodable(argc, argv))
        return zorvik::cli::printer().finish(*refused);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(zorvik::cli_text::programName());
    // A command ended by TERM, INT or HUP leaves no hidden unfinished file.
    zorvik::removeTemporaryFilesOnSignals();
    // Whatever a command printed must have arrived, --help's text as much as a list's records.
    return zorvik::cli::printer().finish(zorvik::cli::run(QCoreApplication::arguments()));
}
