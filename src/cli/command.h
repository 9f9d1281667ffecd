#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>

#include <span>
#include <utility>

namespace zorvik::cli {

class CommandLine;

/// One subcommand of zorvik-cli: its name and one-line summary for the
/// program's help, its synopsis and description for its own, its options and
/// arguments (added by its constructor), and its work. Each lives in its own
/// <name>command.cpp, as the one instance of its class; the table of
/// commands() names them all.
class Command {
public:
    virtual ~Command() = default;
    Command(const Command &) = delete;
    Command &operator=(const Command &) = delete;

    QString name() const { return QString::fromUtf8(m_name); }
    QString summary() const { return m_summary; }

    /// Parses `arguments` (those after the command's name) with its options
    /// and runs it; gives the exit status (cli/cliparse.h).
    int call(const QStringList &arguments);

protected:
    /// `synopsis` follows the name in the usage line ("[options] FILE...");
    /// between `fewest` and `most` positional arguments are taken (-1: no limit).
    /// The summary and the description are texts, so they may be made of cli/clitexts.h's.
    Command(const char *name, QString summary, const char *synopsis, QString description, qsizetype fewest,
            qsizetype most);

    /// Shown under "arguments:" in the command's help, in this order.
    void addArgument(const QString &name, const QString &description) { m_arguments.append({name, description}); }
    /// Taken by the command and shown in its help after -h, in this order.
    void addOption(const QCommandLineOption &option) { m_options.append(option); }

    /// The work, once the line parsed and neither help nor a mistake ended it.
    virtual int run(const CommandLine &line) = 0;

private:
    const char *m_name;
    QString m_summary;
    const char *m_synopsis;
    QString m_description;
    qsizetype m_fewest;
    qsizetype m_most;
    QList<std::pair<QString, QString>> m_arguments;
    QList<QCommandLineOption> m_options;
};

/// Every subcommand, in the order the program's help lists them.
std::span<Command *const> commands();

} // namespace zorvik::cli
