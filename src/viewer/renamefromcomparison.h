#pragma once

#include "platform/failure.h"
#include "platform/platformservices.h"
#include "viewer/viewercontext.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

namespace zorvik {

/// One pair row's rename: in `folder`, `oldName` takes `newName`.
struct PairRename {
    QString folder;
    QString oldName;
    QString newName;
};

/// How a run of pair renames ended. Renames made before a stop stay made.
struct PairRenameRun {
    enum Stop { Done, FileMissing, NameRefused, Failed };
    Stop stop = Done;
    std::size_t renamed = 0; ///< rows renamed
    std::size_t row = 0;     ///< the row it stopped at (count when it ran through)
    QString refusedName;
    std::optional<Failure> failure;
};

/// Whether a name from a list names a file inside its folder: not empty,
/// not "." or "..", no '/' and no NUL.
bool isPlainFileName(const QString &name);

/// Renames rows 0 to `count` - 1 in order, each as `rowAt(row)` gives it
/// (nothing: the row is gone, a failure), never replacing an existing file,
/// and stops at the first row that fails or holds a name that is not plain.
PairRenameRun renamePairFiles(std::size_t count, const std::function<std::optional<PairRename>(std::size_t)> &rowAt,
                              PlatformServices &services);

/// The message a run ends with, or empty for a failure that ends silently.
QString pairRenameMessage(const PairRenameRun &run);

/// Command9: after a Yes to the warning, renames each pair row's base file
/// (columns ファイル名1 and 保存場所1) to the compared file's name (ファイル名2)
/// in the base file's folder, reading the rows as the grid shows them now.
void RenameFromComparison(ViewerContext &context);

} // namespace zorvik
