#pragma once

#include "cli/printer.h"
#include "platform/failure.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zorvik::cli {

/// Exit statuses of the program and every subcommand.
enum ExitStatus : int {
    ExitOk = 0,
    ExitDamaged = 1, ///< damaged archives were found (and, for write, logged)
    ExitDiffer = 1,  ///< verify: files differ from the list, are missing or new
    ExitUsage = 2,
    ExitFailed = 3,
    /// write: the list is in place, but files in it could not be read (listed
    /// without their CRC) or its damaged-archive log could not be written
    ExitIncomplete = 4,
    /// verify: a file's content differs while its exact size and modification
    /// time are those its facts file holds (bit rot or tampering)
    ExitContentDamaged = 5,
};

/// "PATH: the system's reason", naming the path once whether or not the
/// failure's reason already starts with it.
QString failureText(const QString &path, const Failure &failure);

/// One subcommand's arguments: its options and positional arguments, parsed
/// with -h/--help added and `--` ending the options. Help goes to standard
/// output; a mistake is named on standard error above the short usage.
class CommandLine {
public:
    /// `synopsis` follows the command's name in the usage line ("[options] FILE...").
    CommandLine(QString command, QString synopsis, QString description);

    void addOption(const QCommandLineOption &option);
    /// Shown under "arguments:" in the help.
    void addArgument(const QString &name, const QString &description);

    /// Parses `arguments` (those after the subcommand's name) and checks that
    /// between `fewest` and `most` positional arguments came (-1: no limit).
    /// Gives the exit status to end with at once (help shown, or bad usage),
    /// or nothing when the command is to run.
    std::optional<int> parse(const QStringList &arguments, qsizetype fewest, qsizetype most = -1);

    bool isSet(const QCommandLineOption &option) const { return m_parser.isSet(option); }
    QString value(const QCommandLineOption &option) const { return m_parser.value(option); }
    QStringList positional() const { return m_parser.positionalArguments(); }

    /// Names the mistake and prints the short usage on standard error; gives ExitUsage.
    int usageError(const QString &what) const;
    /// "zorvik-cli NAME", the prefix of this command's messages.
    QString prefix() const;

private:
    QString usageLine() const;
    QString helpText() const;

    QString m_command;
    QString m_synopsis;
    QString m_description;
    QCommandLineParser m_parser;
    QList<QCommandLineOption> m_options;
    QList<std::pair<QString, QString>> m_arguments;
    QCommandLineOption m_help;
};

} // namespace zorvik::cli
