#pragma once

#include "platform/dialogs.h"
#include "platform/progress.h"
#include "tools/toolend.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace zorvik {

/// Points a file list at `folder` under `pattern` and gives its entries in the
/// order the list shows them; a folder that cannot be listed gives its failure.
using ShowFolderFiles = std::function<Result<QStringList>(const QString &folder, const QString &pattern)>;
/// Moves the file list's selection on the merge's behalf; no click.
using SelectFileEntry = std::function<void(int index)>;

/// What the merge drives in the window that runs it. Left empty, the folder
/// is listed directly and no selection moves (the command line).
struct MergeRequest {
    ShowFolderFiles showFolderFiles;
    SelectFileEntry selectEntry;
};

struct MergeOutcome {
    ToolEnd end = ToolEnd::NothingChosen;
    std::optional<Failure> failure;
    QString folder;
    QString mergedPath;
    int listsRead = 0;
    qint64 recordsWritten = 0;
    int lastSelectedIndex = -1; ///< the entry the merge selected last, -1 for none
};

/// Merges every list of a chosen folder into "結合.csv" there: folder dialog,
/// the lists in the file list's order at six fields a record, each streamed
/// into the new list as it is read, which replaces an old one only once it is
/// whole. Only a folder without lists is answered with a message; every other
/// failure ends it silently and writes nothing.
MergeOutcome MergeLists(const MergeRequest &request, Dialogs &dialogs, WorkRunner &runner);

} // namespace zorvik
