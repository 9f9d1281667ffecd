#pragma once

#include "platform/failure.h"
#include "platform/progress.h"
#include "viewer/recordstore.h"
#include "viewer/viewercontext.h"

#include <QString>

#include <memory>
#include <optional>

namespace zorvik {

/// How reading one list ended: the records read whole, in file order, and
/// for a failed read the failure (InputPastEnd for a record cut short).
struct ListReadOutcome {
    std::shared_ptr<const RecordStore> store = RecordStore::empty();
    WorkEnd end = WorkEnd::Done;
    std::optional<Failure> failure;
};

/// Reads a list of six-field records. Every list the viewer and the command
/// line read comes through here.
ListReadOutcome readListFile(const QString &path, Progress &progress);

/// Reads a list on the viewer's runner, with the progress bar laid over the
/// status bar for as long as the reading lasts.
ListReadOutcome readListShown(ViewerContext &context, const QString &path);

} // namespace zorvik
