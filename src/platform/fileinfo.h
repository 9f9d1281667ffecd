#pragma once

#include "platform/failure.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

namespace zorvik {

/// Length and date of one file, from a single stat.
struct FileFacts {
    std::int64_t length = 0;
    QString dateText; ///< local modification date, yyyy/MM/dd
    std::int64_t modifiedNs = 0; ///< modification time, nanoseconds since 1970-01-01 00:00 UTC
};

/// Symbolic links are followed. A missing file gives FileNotFound; a folder
/// gives Other (it has no length of its own to catalogue).
Result<FileFacts> fileFacts(const QString &path);
/// fileFacts of `rawName` inside the open folder `folderFd` (AT_FDCWD takes a
/// whole path): no path walk from the root per file. `path` names the file in
/// a failure.
Result<FileFacts> fileFactsAt(int folderFd, const char *rawName, const QString &path);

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

/// Names of one folder listing, kept compact for folders of millions of
/// files: the bytes the file system gave, each ended by a NUL, in blocks of one
/// arena, and one offset per name.
class NameList {
public:
    NameList() = default;
    explicit NameList(const QStringList &names);

    qsizetype size() const { return qsizetype(m_offsets.size()); }
    bool isEmpty() const { return m_offsets.empty(); }
    /// The name as the file system holds it, NUL-terminated.
    const char *raw(qsizetype i) const { return at(m_offsets[std::size_t(i)]); }
    QString at(qsizetype i) const;
    /// at(i), or an empty text for a position outside the list.
    QString value(qsizetype i) const { return i >= 0 && i < size() ? at(i) : QString(); }
    QStringList toStringList() const;

    /// False when the arena is full (names of more than 2 GiB) or the name
    /// is longer than any file system allows.
    bool append(QByteArrayView rawName);
    bool append(const QString &name);
    /// The order the lists show: case-folded name (UTF-16 order), ties by the
    /// exact name. Each key is built once, not per comparison.
    void sortByName();


private:
    const char *at(std::uint32_t offset) const;

    std::vector<std::string> m_blocks;
    std::vector<std::uint32_t> m_offsets;
};

/// The regular files of a folder (symlinks to regular files too), names
/// starting with '.' left out, matching `patterns`, ordered by name
/// case-insensitively with ties by exact name. Names that are no valid UTF-8
/// are left out too: no QString names them, so no later step could open them.
Result<QStringList> listFolderFiles(const QString &folder, const QString &patterns);

/// listFolderFiles, with what it leaves out for want of a name.
struct FolderFiles {
    NameList names;
    /// The raw names that are no valid UTF-8 but would otherwise be listed
    /// (matched as decoded with U+FFFD), in directory order.
    QList<QByteArray> unnamable;
};
Result<FolderFiles> listFolderFilesWithUnnamable(const QString &folder, const QString &patterns);

/// The links of a folder that match `patterns` (as listFolderFiles matches
/// them) but lead to no file, dangling or round in a loop, which no listing
/// of files holds; raw names in byte order, names starting with '.' left out.
Result<QList<QByteArray>> listBrokenLinks(const QString &folder, const QString &patterns);

/// The sub-folders of a folder, the same way (hidden ones left out, symbolic
/// links to folders included).
Result<QStringList> listSubFolders(const QString &folder);

/// One folder read once for a walk of its tree: its files as
/// listFolderFilesWithUnnamable takes them, and its sub-folders, hidden ones
/// and links to folders left out (a walk never loops through a link). Folder
/// names that are no valid UTF-8 are kept: a walk reads them by their bytes.
struct FolderContents {
    NameList files;
    QList<QByteArray> unnamableFiles;
    NameList folders;
};
/// `folderFd` stays open and is the caller's; `folder` names it in a failure.
/// Without `withFiles` only the sub-folders are read.
Result<FolderContents> readFolderContents(int folderFd, const QString &folder, const QString &patterns,
                                          bool withFiles = true);

/// True when the raw name reads back as itself through a QString.
bool isNamable(const char *rawName);

/// folder + "/" + name: the root gives "//name", which names the same file.
inline QString joinPath(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name;
}

/// A folder's child with one '/' between them, after the root too ("/" and
/// "x" give "/x"): for a folder to enter or a file to open, where the lists'
/// "//x" of joinPath is not what is shown.
inline QString childPath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : joinPath(folder, name);
}
/// The same for raw names.
inline QByteArray childPath(const QByteArray &folder, const QByteArray &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

} // namespace zorvik
