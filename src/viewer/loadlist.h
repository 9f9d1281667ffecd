#pragma once

#include "viewer/viewercontext.h"

namespace zorvik {

/// Command1: asks for a list file, reads it on the runner (a worker thread
/// behind a progress dialog in the window) and shows its records numbered and
/// striped. A list cut short keeps its complete records and shows the
/// broken-list message; every other failure ends silently.
/// Returns true when the grid's rows were replaced by the list's (a cancelled
/// dialog or a file that could not be read leaves them).
bool LoadList(ViewerContext &context);

/// LoadList after its dialog: reads and shows the list at `path`.
bool loadListFile(ViewerContext &context, const QString &path);

} // namespace zorvik
