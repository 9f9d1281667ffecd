#pragma once

#include "platform/failure.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace zorvik {

/// Length and date of one file, from a single stat.
struct FileFacts {
    std::int64_t length = 0;
    QString dateText; ///< local modification date, yyyy/MM/dd
};

/// Symbolic links are followed. A missing file gives FileNotFound; a folder
/// gives Other (it has no length of its own to catalogue).
Result<FileFacts> fileFacts(const QString &path);

/// Local date of a time since the epoch as yyyy/MM/dd (cached per local day;
/// a TZ change followed by tzset() is noticed). Empty for a time the C
/// library cannot convert.
QString localDateText(std::int64_t secondsSinceEpoch);

/// Whether anything (a file, a folder, a link, even a dangling one) has this
/// path. A path the system cannot look at counts as taken, so a rename into it
/// is never planned on a guess.
bool nameTaken(const QString &path);

/// Renames without ever replacing an existing file. A missing source gives
/// FileNotFound; an existing target, or a missing target folder, gives Other.
Status renameNoReplace(const QString &from, const QString &to);

namespace detail {
/// The fallbacks of renameNoReplace where a file system refuses
/// RENAME_NOREPLACE: a hard link, then, where hard links are refused too, an
/// exclusively created placeholder that the rename replaces.
Status renameByLink(const QString &from, const QString &to);
Status renameByPlaceholder(const QString &from, const QString &to);
} // namespace detail

/// Case-insensitive match of a file name against one pattern with * and ?;
/// "*.*" matches every name, with a dot or without (a trailing ".*" may
/// match the end of a name without a dot, as on Windows). An empty pattern
/// matches no name.
bool matchesFilePattern(QStringView name, QStringView pattern);
/// Several patterns separated by ';', each trimmed of spaces; empty pieces
/// are ignored, and a text with no pattern at all matches every name.
bool matchesFilePatterns(QStringView name, QStringView patterns);

/// The regular files of a folder (symlinks to regular files too), names
/// starting with '.' left out, matching `patterns`, ordered by name
/// case-insensitively with ties by exact name. Names that are no valid UTF-8
/// are left out too: no QString names them, so no later step could open them.
Result<QStringList> listFolderFiles(const QString &folder, const QString &patterns);

/// listFolderFiles, with what it leaves out for want of a name.
struct FolderFiles {
    QStringList names;
    /// The raw names that are no valid UTF-8 but would otherwise be listed
    /// (matched as decoded with U+FFFD), in directory order.
    QList<QByteArray> unnamable;
};
Result<FolderFiles> listFolderFilesWithUnnamable(const QString &folder, const QString &patterns);

/// The sub-folders of a folder, the same way (hidden ones left out, symbolic
/// links to folders included).
Result<QStringList> listSubFolders(const QString &folder);

/// folder + "/" + name: the root gives "//name", which names the same file.
inline QString joinPath(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name;
}

} // namespace zorvik
