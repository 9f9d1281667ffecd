#pragma once

#include "compare/renameplan.h"

#include <QString>

namespace zorvik::cli {

class CommandLine;

/// Prints each row of the plan (old path, new path, mark; tab-separated);
/// when `making`, makes the Ready renames, recording them first in a new undo
/// file beside `baseListPath` (none when empty), names each that failed and
/// says how many were made. Exit 0 when every row that was to be made was
/// made, 3 otherwise (also when the undo file could not be written, which
/// stops the renames).
int runPlanned(const CommandLine &line, const RenamePlan &plan, bool making, const QString &baseListPath);

} // namespace zorvik::cli
