/*
 * Sets up a QCommandLineParser for one subcommand and turns its outcome into either an exit status
 * or leave to run. Options are held twice, in the parser for parsing and in a list for the help
 * text, which is put together here instead of by Qt. They have to be added before parsing, as do
 * the arguments, whose names the error messages use. Mistakes go through one function that prints
 * to standard error, while help goes to standard output.
 */
#include "cli/cliparse.h"

#include "cli/clitexts.h"

#include <QDir>
#include <QFileInfo>


namespace zorvik::cli {

QString failureText(const QString &path, const Failure &failure)
{
    // The core names the path as given or made absolute; either way it is said once.
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // With /d as the current folder, path a.csv and reason "/d/a.csv: denied", the second round
    // matches and gives "a.csv: denied". The ": " in the test keeps a longer path that merely
    // begins the same from matching.
    for (const QString &named : {path, absolute}) {
        if (failure.reason.startsWith(named + QStringLiteral(": ")))
            return path + failure.reason.mid(named.size());
    }
    return path + QStringLiteral(": ") + failure.reason;
}

CommandLine::CommandLine(QString command, QString synopsis, QString description)
    : m_command(std::move(command)), m_synopsis(std::move(synopsis)), m_description(std::move(description)),
      m_help({QStringLiteral("h"), QStringLiteral("help")}, cli_text::helpOption())
{
    // Registered first, so -h, --help leads the options in the help text.
    addOption(m_help);
}

void CommandLine::addOption(const QCommandLineOption &option)
{
    m_parser.addOption(option);
    m_options.append(option);
}

void CommandLine::addArgument(const QString &name, const QString &description)
{
    m_arguments.append({name, description});
}

QString CommandLine::prefix() const
{
    return cli_text::programName() + QLatin1Char(' ') + m_command;
}

QString CommandLine::usageLine() const
{
    return QStringLiteral("usage: ") + prefix() + QLatin1Char(' ') + m_synopsis;
}

QString CommandLine::helpText() const
{
    QStringList lines{usageLine(), QString(), m_description};
    // A left part longer than 22 characters is not cut; it pushes its description to the right.
    const auto column = [](const QString &left, const QString &right) {
        return QStringLiteral("  ") + left.leftJustified(22) + QLatin1Char(' ') + right;
    };
    if (!m_arguments.isEmpty()) {
        lines << QString() << QStringLiteral("arguments:");
        for (const auto &[name, description] : m_arguments)
            lines << column(name, description);
    }
    lines << QString() << QStringLiteral("options:");
    for (const QCommandLineOption &option : m_options) {
        QStringList names;
        for (const QString &name : option.names())
            names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        QString left = names.join(QStringLiteral(", "));
        if (!option.valueName().isEmpty())
            left += QLatin1Char(' ') + option.valueName();
        lines << column(left, option.description());
    }
    return lines.join(QLatin1Char('\n'));
}

int CommandLine::usageError(const QString &what) const
{
    printError(prefix() + QStringLiteral(": ") + what);
    printError(usageLine());
    printError(cli_text::helpHint(prefix()));
    return ExitUsage;
}

std::optional<int> CommandLine::parse(const QStringList &arguments, qsizetype fewest, qsizetype most)
{
    // The parser reads the first argument as the program's own name.
    if (!m_parser.parse(QStringList{prefix()} + arguments))
        return usageError(m_parser.errorText());
    // Tested before the counts, so --help works without the required arguments.
    if (m_parser.isSet(m_help)) {
        printOut(helpText());
        return ExitOk;
    }
    const QStringList given = m_parser.positionalArguments();
    if (given.size() < fewest) {
        // Names the first argument not given: with two declared and one given, index min(1, 1) = 1
        // is the second. A repeatable last argument is named again, and with none declared the
        // index is -1 and the name empty.
        const qsizetype missing = std::min(given.size(), m_arguments.size() - 1);
        return usageError(cli_text::missingArgument(missing >= 0 ? m_arguments.at(missing).first : QString()));
    }
    // The first argument too many sits at index most: with most 1 and "a b", that is b.
    if (most >= 0 && given.size() > most)
        return usageError(cli_text::tooManyArguments(given.at(most)));
    return std::nullopt;
}

} // namespace zorvik::cli
