#include "cli/cliparse.h"
#include "cli/clitexts.h"
#include "cli/commands.h"
#include "platform/texts.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <span>

namespace zorvik::cli {

namespace {

/// One subcommand: its name, what it does in one line, and its function.
struct Command {
    const char *name;
    const char *summary;
    int (*run)(const QStringList &arguments);
};

/// Every subcommand, in the order the help lists them.
constexpr Command commands[] = {
    {"write", "write the list file of a folder", writeCommand},
    {"show", "print a list file's records as tab-separated lines", showCommand},
    {"crc", "print the CRC-16 of files", crcCommand},
    {"zipcheck", "test ZIP archives", zipCheckCommand},
    {"merge", "merge every list of a folder into 結合.csv", mergeCommand},
    {"convert", "convert a list of an older layout in place", convertCommand},
    {"compare", "print the pair rows of two lists", compareCommand},
    {"search", "print the records whose file name holds a text", searchCommand},
    {"find", "print the records of every list of a folder whose file name holds a text", findCommand},
    {"rename-pairs", "rename the base files of a comparison to their partners' names", renamePairsCommand},
    {"undo-rename", "put back the names an undo file of rename-pairs records", undoRenameCommand},
    {"verify", "look at every file a list names and print what changed", verifyCommand},
};

QString usageLines()
{
    const QString name = cli_text::programName();
    return QStringLiteral("usage: %1 COMMAND [options] ARGUMENTS...\n       %1 --help | --version").arg(name);
}

QString helpText()
{
    QStringList lines{usageLines(), QString(), QStringLiteral("commands:")};
    for (const Command &command : commands)
        lines << QStringLiteral("  %1 %2").arg(QString::fromLatin1(command.name).leftJustified(12),
                                               QLatin1String(command.summary));
    lines << QString() << QStringLiteral("options:")
          << QStringLiteral("  -h, --help     ") + cli_text::helpOption()
          << QStringLiteral("  --version      ") + cli_text::versionOption() << QString()
          << QStringLiteral("exit status: 0 done, 1 damaged archives found (verify: files differ), 2 bad usage, 3 failure, "
                            "4 list written with unread files or without its log (write).")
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
    for (const Command &command : commands) {
        if (name == QLatin1String(command.name))
            return command.run(rest);
    }
    return usageError(cli_text::unknownCommand(name));
}

} // namespace

} // namespace zorvik::cli

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(zorvik::cli_text::programName());
    return zorvik::cli::run(QCoreApplication::arguments());
}
