#pragma once

#include <QStringList>

/// Every subcommand of zorvik-cli: a function of the arguments after its
/// name, giving the exit status (cli/cliparse.h). The table in main.cpp
/// names them; each lives in its own <name>command.cpp.
namespace zorvik {
struct LeftOutRecord;
}

namespace zorvik::cli {

/// Names on standard error each record a merge or a conversion left out, after `prefix`.
void printLeftOut(const QString &prefix, const QList<LeftOutRecord> &leftOut);

int writeCommand(const QStringList &arguments);
int showCommand(const QStringList &arguments);
int crcCommand(const QStringList &arguments);
int zipCheckCommand(const QStringList &arguments);
int mergeCommand(const QStringList &arguments);
int convertCommand(const QStringList &arguments);
/// The pair rows of two lists, tab-separated, in the comparison's column order.
int compareCommand(const QStringList &arguments);
/// The records whose file name holds a text, tab-separated, in the list's field order.
int searchCommand(const QStringList &arguments);
/// The records of every list of a folder whose file name holds a text, each after its list's path.
int findCommand(const QStringList &arguments);
/// Renames each pair row's base file to its partner's name; only shows the renames without --yes.
int renamePairsCommand(const QStringList &arguments);
/// Puts back the names an undo file records.
int undoRenameCommand(const QStringList &arguments);
/// Each record's file looked at: its status and fields, then the files the list does not name.
int verifyCommand(const QStringList &arguments);

} // namespace zorvik::cli
