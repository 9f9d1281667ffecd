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
/// `arguments` are the words after the subcommand's name.
int mergeCommand(const QStringList &arguments);
int convertCommand(const QStringList &arguments);

void printUsage();

} // namespace zorvik::cli
