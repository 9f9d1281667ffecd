#pragma once

#include <QList>
#include <QString>

namespace zorvik {
struct LeftOutRecord;
}

/// Every subcommand of zorvik-cli, each defined in its own <name>command.cpp;
/// the table of commands() (cli/command.h) lists them.
namespace zorvik::cli {

class Command;

/// Names on standard error each record a merge or a conversion left out, after `prefix`.
void printLeftOut(const QString &prefix, const QList<LeftOutRecord> &leftOut);

Command &writeCommand();
Command &showCommand();
Command &crcCommand();
Command &zipCheckCommand();
Command &mergeCommand();
Command &convertCommand();
/// The pair rows of two lists, tab-separated, in the comparison's column order.
Command &compareCommand();
/// The records whose file name holds a text, tab-separated, in the list's field order.
Command &searchCommand();
/// The records of every list of a folder whose file name holds a text, each after its list's path.
Command &findCommand();
/// Renames each pair row's base file to its partner's name; only shows the renames without --yes.
Command &renamePairsCommand();
/// Puts back the names an undo file records.
Command &undoRenameCommand();
/// Each record's file looked at: its status and fields, then the files the list does not name.
Command &verifyCommand();
/// The content hashes of a list's files, in the form xxh128sum -c checks.
Command &sumsCommand();
/// The list scanned again in place, reading only new and changed files.
Command &updateCommand();
/// The groups of records of one content across every list of a folder, or the records no other list holds.
Command &copiesCommand();
/// The totals of a list, its bytes by extension and by top folder, its largest files, newest and oldest dates.
Command &statsCommand();
/// The list's treemap as a PNG or SVG picture.
Command &treemapCommand();

} // namespace zorvik::cli
