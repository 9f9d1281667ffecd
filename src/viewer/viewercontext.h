#pragma once

#include "platform/dialogs.h"
#include "viewer/gridmodel.h"
#include "platform/platformservices.h"
#include "platform/progress.h"
#include "viewer/viewerstate.h"
#include "viewer/viewersurface.h"

namespace zorvik {

/// Where a copied cell's text goes: the desktop's clipboard in the window.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    /// Replaces what the clipboard holds by `text`, as plain text.
    virtual void setText(const QString &text) = 0;
};

/// Everything a viewer action works on.
struct ViewerContext {
    Dialogs &dialogs;
    WorkRunner &runner;
    PlatformServices &services;
    ViewerState &state;
    GridModel &grid;
    ViewerSurface &surface;
};

} // namespace zorvik
