#pragma once

#include "listfile/recordstore.h"

#include <QChar>
#include <QString>

#include <optional>
#include <string_view>

namespace zorvik {

/// The list's folders seen as paths: the part that all of them share, by
/// whole components, and the separator of those components ('/', or '\' for
/// a list whose folders hold backslashes and no slash).
struct ListFolders {
    QString common;
    QChar separator = QLatin1Char('/');
};
ListFolders listFoldersOf(const RecordStore &list);

/// Where `folder` lies when the list's common part is replaced by `root`;
/// the rest keeps its components, with '/' between them.
QString reRooted(const QString &folder, const ListFolders &folders, const QString &root);

/// True when `folder`, re-rooted, would lead out of the root: its part past
/// the list's common part climbs above it through "..".
bool leavesRoot(const QString &folder, const ListFolders &folders);

/// The first record's folder when the list is one of a folder and the
/// folders below it (a write-out that took sub-folders): it names more than
/// one folder and all the others lie below the first one's. Otherwise empty.
std::optional<std::string_view> walkedTop(const RecordStore &list, QChar separator);

} // namespace zorvik
