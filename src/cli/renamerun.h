#pragma once

#include "cli/listarguments.h"
#include "compare/confirmpairs.h"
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
/// A comparison's plan (`withCertainty`) adds each row's pair certainty as a fourth column.
int runPlanned(const CommandLine &line, const RenamePlan &plan, bool making, const QString &baseListPath,
               bool withCertainty = false);

/// Where a list's files lie: their own folders with an empty `root`, else
/// re-rooted under it as verify --root takes them.
FolderOnDisk placesUnder(const RecordStore &list, const QString &root);

/// Confirms the unconfirmed pairs of `lists` on disk (confirmPairs), the
/// base list's files under `baseRoot` and the compared one's under
/// `otherRoot` when given, with progress on a terminal; each pair left
/// unconfirmed because a file could not be read is said on standard error
/// with its row. False, after the message, when a root is not a folder.
bool confirmShown(const CommandLine &line, PairedLists &lists, const QString &baseRoot, const QString &otherRoot);

} // namespace zorvik::cli
