#pragma once

#include "viewer/viewercontext.h"

namespace zorvik {

/// Command5: renames the file named by the cell last clicked, in the folder
/// of column 4 of its row, to `newName` (Text1, taken as it is), never
/// replacing an existing file. A missing file gives the not-found message;
/// every other failure ends silently with the cell unchanged.
void RenameSelectedFile(ViewerContext &context, const QString &newName);

} // namespace zorvik
