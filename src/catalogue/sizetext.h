#pragma once

/// The size rule lives beside the list format, where the viewer can reach it too.
#include "listfile/sizetext.h"
