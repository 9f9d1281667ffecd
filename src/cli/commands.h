#pragma once

#include <QStringList>

/// Every subcommand of zorvik-cli: a function of the arguments after its
/// name, giving the exit status (cli/cliparse.h). The table in main.cpp
/// names them; each lives in its own <name>command.cpp.
namespace zorvik::cli {

int writeCommand(const QStringList &arguments);
int showCommand(const QStringList &arguments);
int crcCommand(const QStringList &arguments);
int zipCheckCommand(const QStringList &arguments);
int mergeCommand(const QStringList &arguments);
int convertCommand(const QStringList &arguments);

} // namespace zorvik::cli
