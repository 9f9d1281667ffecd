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

/// A record a tool left out because the list writer refused it (a field
/// holding a double quote).
struct LeftOutRecord {
    QString list;      ///< the list it came from
    qint64 record = 0; ///< its place in that list, from 1
    QString path;      ///< its folder and file name joined, as the user knows the file
};

/// The closing message of a tool with `leftOut` records and `brokenLinks` named.
QString closingMessage(const QString &done, qsizetype leftOut, const QStringList &brokenLinks = {});

struct MergeOutcome {
    ActionEnd end = ActionEnd::NothingChosen;
    std::optional<Failure> failure;
    QString folder;
    QString mergedPath;
    int listsRead = 0;
    qint64 recordsWritten = 0;
    int lastSelectedIndex = -1; ///< the entry the merge selected last, -1 for none
    /// Records left out of the merged list; the closing message counts them.
    QList<LeftOutRecord> leftOut;
    /// "*.csv" entries of the folder that are links leading to no file (or
    /// round in a loop): no list can be read from them, so they are named and
    /// the merge goes on without them.
    QStringList brokenLinks;
    /// The list whose reading stopped the merge (its failure in `failure`), empty for any other end.
    QString failedList;
    /// Lists read whose facts file is missing or not theirs; with none, the
    /// merged list gets a facts file of all their records.
    int listsWithoutFacts = 0;
    bool factsWritten = false;
};

/// Merges every list of a chosen folder into "結合.csv" there: folder dialog,
/// the lists in the file list's order at six fields a record, each streamed
/// into the new list as it is read, which replaces an old one only once it is
/// whole. A folder without lists is answered with a message, and so is a list
/// that cannot be read (named, with what is wrong); every other failure ends
/// it silently and writes nothing. A record the writer refuses is left out,
/// and the closing message counts such records.
MergeOutcome MergeLists(const MergeRequest &request, Dialogs &dialogs, WorkRunner &runner);

} // namespace zorvik
