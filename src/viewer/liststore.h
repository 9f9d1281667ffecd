#pragma once

/// The record store the search and sort cores work on, included here alone
/// so that its home can change in one line.
#include "viewer/recordstore.h"
