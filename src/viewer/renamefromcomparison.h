#pragma once

#include "compare/renameplan.h"
#include "viewer/viewercontext.h"

#include <QString>

namespace zorvik {

/// The closing message of a run, titled 完了: the completion text, and when
/// some rows were not renamed, how many were and were not.
QString renameRunMessage(const QString &completion, const RenameRun &run);

/// Command9: plans the rename of each pair row's base file (columns
/// ファイル名1 and 保存場所1) to the compared file's name (ファイル名2) in the
/// base file's folder, reading the rows as the grid shows them now; shows
/// the plan, and after a start and a Yes to the warning makes the renames
/// that can be made, skipping the marked rows. Each rename is recorded in a
/// new undo file beside the base list before it is made; when that file
/// cannot be written, no rename (or no further one) is made.
void RenameFromComparison(ViewerContext &context, RenamePreview &preview);

/// Asks for an undo file and, after the preview, puts its names back by the
/// same rules.
void UndoRenames(ViewerContext &context, RenamePreview &preview);

} // namespace zorvik
