#pragma once

#include "platform/dialogs.h"
#include "viewer/gridmodel.h"
#include "platform/platformservices.h"
#include "platform/progress.h"
#include "viewer/viewerstate.h"
#include "viewer/viewersurface.h"

namespace zorvik {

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
