#pragma once

#include <QStringList>

namespace zorvik::cli {

/// Exit statuses of every subcommand.
enum ExitStatus : int {
    ExitOk = 0,
    ExitDamaged = 1, ///< damaged archives were found (and, for write, logged)
    ExitUsage = 2,
    ExitFailed = 3,
};

int runWrite(const QStringList &args);
int runCrc(const QStringList &args);
int runZipCheck(const QStringList &args);

/// The pair rows of two lists, tab-separated, in the comparison's column order.
int compareCommand(const QStringList &arguments);
/// The records whose file name holds a text, tab-separated, in the list's field order.
int searchCommand(const QStringList &arguments);
/// Renames each pair row's base file to its partner's name; only shows the renames without --yes.
int renamePairsCommand(const QStringList &arguments);

inline constexpr const char compareUsage[] = "usage: zorvik-cli compare BASE OTHER\n";
inline constexpr const char searchUsage[] = "usage: zorvik-cli search LIST TEXT\n";
inline constexpr const char renamePairsUsage[] = "usage: zorvik-cli rename-pairs BASE OTHER [--yes]\n";

void printUsage();

} // namespace zorvik::cli
