#pragma once

#include "viewer/viewercontext.h"

namespace zorvik {

/// Command5: renames the file named by the cell last clicked, in the folder
/// of column 4 of its row, to `newName` (Text1), by the bulk rename's name
/// rules: not empty, not "." or "..", no '/' or NUL, and never replacing an
/// existing file. Every refusal and failure is said in a message (a missing
/// file with the not-found one), and the cell then keeps its text.
void RenameSelectedFile(ViewerContext &context, const QString &newName);

} // namespace zorvik
