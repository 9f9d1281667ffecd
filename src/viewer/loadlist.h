#pragma once

#include "viewer/viewercontext.h"

namespace zorvik {

/// Command1: asks for a list file, reads it on the runner (a worker thread
/// behind a progress dialog in the window) and shows its records numbered and
/// striped. A reading that ends early (a list cut short, one too large to
/// hold, a cancel) shows the records read whole and keeps panel 1's text; a
/// list cut short shows the broken-list message, one too large its own,
/// every other failure none. The old rows go before the reading.
/// Returns true when the grid's rows were replaced (not for a cancelled dialog).
bool LoadList(ViewerContext &context);

/// LoadList after its dialog: reads and shows the list at `path`.
bool loadListFile(ViewerContext &context, const QString &path);

} // namespace zorvik
