#pragma once

#include "listfile/factsfile.h"
#include "listfile/listreader.h"
#include "platform/progress.h"

#include <QStringList>

#include <cstddef>
#include <functional>

namespace zorvik {

/// Called with (worker, index, read, facts) for each list read.
using OnList = std::function<void(unsigned, std::size_t, ListRead, const LoadedFacts &)>;

/// Reads every list on the workers, each through the one reader with its
/// facts, and hands it to `onList(worker, index, read, facts)` on the worker
/// that read it. Progress is reported on the calling thread only. False when stopped.
bool readEachList(const QStringList &paths, Progress &progress, unsigned workers, const OnList &onList);

} // namespace zorvik
