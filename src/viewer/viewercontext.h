#pragma once

#include "dialogs.h"
#include "gridmodel.h"
#include "platformservices.h"
#include "progress.h"
#include "viewerstate.h"
#include "viewersurface.h"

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
