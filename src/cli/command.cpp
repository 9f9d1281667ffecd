/*
 * Holds what a subcommand declares about itself and carries out a call to it: a command line is
 * built from the stored options and arguments, parsed, and handed to the subclass's run. The table
 * of commands is the one place that fixes which subcommands exist and their order.
 */
#include "cli/command.h"

#include "cli/cliparse.h"
#include "cli/commands.h"

#include <array>

namespace zorvik::cli {

Command::Command(const char *name, QString summary, const char *synopsis, QString description, qsizetype fewest,
                 qsizetype most)
    : m_name(name), m_summary(std::move(summary)), m_synopsis(synopsis), m_description(std::move(description)),
      m_fewest(fewest), m_most(most)
{
}

int Command::call(const QStringList &arguments)
{
    // Built anew for each call, so no parsed values carry over from an earlier one.
    CommandLine line(name(), QString::fromUtf8(m_synopsis), m_description);
    for (const QCommandLineOption &option : std::as_const(m_options))
        line.addOption(option);
    for (const auto &[argument, description] : std::as_const(m_arguments))
        line.addArgument(argument, description);
    // Help or a usage mistake ends the call here, before run.
    if (const std::optional<int> end = line.parse(arguments, m_fewest, m_most))
        return *end;
    return run(line);
}

std::span<Command *const> commands()
{
    // Static, so the returned span stays valid. The size has to follow the entries: with fewer
    // than 17, the rest would be null pointers.
    static const std::array<Command *, 17> table{
        &writeCommand(),   &showCommand(),    &crcCommand(),         &zipCheckCommand(),
        &mergeCommand(),   &convertCommand(), &compareCommand(),     &searchCommand(),
        &findCommand(),    &renamePairsCommand(), &undoRenameCommand(), &verifyCommand(),
        &sumsCommand(),    &updateCommand(),  &copiesCommand(),      &statsCommand(),
        &treemapCommand(),
    };
    return table;
}

} // namespace zorvik::cli
