#pragma once

#include "viewer/renameplan.h"

#include <QString>

namespace zorvik::cli {

class CommandLine;

/// Prints each row of the plan (old path, new path, mark; tab-separated);
/// when `making`, makes the Ready renames, names each that failed, writes the
/// undo file to `undoPath` (none when empty) and says how many were made.
/// Exit 0 when every row that was to be made was made (and its undo file
/// written), 3 otherwise.
int runPlanned(const CommandLine &line, const RenamePlan &plan, bool making, const QString &undoPath);

} // namespace zorvik::cli
