/*
 * Works on a list's folder texts alone and never looks at the disk. It finds the start the folders
 * share, puts another root in its place, and tells whether the rest would climb out of that root.
 * Both of these take the shared part and separator worked out from the list beforehand. Another
 * check tells whether one walk from the first record's folder can cover the list.
 */
#include "verify/listfolders.h"

#include <QDir>

#include <algorithm>

namespace zorvik {

namespace {

QString textOf(std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

/// True when `text` ends a component at `at`: its end, or a separator there.
bool isBoundary(std::string_view text, std::size_t at, char separator)
{
    return at == text.size() || text[at] == separator;
}

/// The longest start of both texts that ends at a component boundary of each.
std::size_t commonComponents(std::string_view a, std::string_view b, char separator)
{
    std::size_t same = 0;
    const std::size_t shorter = std::min(a.size(), b.size());
    while (same < shorter && a[same] == b[same])
        ++same;
    // Backs up from the first difference to a boundary of both: "/a/bc" and "/a/bd" agree for 4
    // characters, and k falls to 2, giving "/a". k is unsigned, so zero is tested before it is
    // lowered.
    for (std::size_t k = same;; --k) {
        if (isBoundary(a, k, separator) && isBoundary(b, k, separator))
            return k;
        if (k == 0)
            return 0;
    }
}

/// True when `folder` lies below `top`: it goes on past `top` at a separator.
bool liesBelow(std::string_view folder, std::string_view top, char separator)
{
    // The size test keeps the index in range. "/ab" is not below "/a", while a top of "/" already
    // ends in its separator.
    return folder.size() > top.size() && folder.starts_with(top)
           && (top.ends_with(separator) || folder[top.size()] == separator);
}

} // namespace

ListFolders listFoldersOf(const RecordStore &list)
{
    ListFolders folders;
    const std::size_t n = list.count();
    if (n == 0)
        return folders;
    bool slash = false;
    bool backslash = false;
    // One slash anywhere settles the separator, so the scan stops there; backslashes then count as
    // part of a name.
    for (std::size_t r = 0; r < n && !slash; ++r) {
        const std::string_view f = list.field(r, ListField::Folder);
        slash = f.find('/') != std::string_view::npos;
        backslash = backslash || f.find('\\') != std::string_view::npos;
    }
    const char separator = !slash && backslash ? '\\' : '/';
    folders.separator = QLatin1Char(separator);
    std::string_view common = list.field(0, ListField::Folder);
    std::string_view last = common;
    for (std::size_t r = 1; r < n && !common.empty(); ++r) {
        const std::string_view f = list.field(r, ListField::Folder);
        // Neighbouring records often repeat a folder, which cannot shorten the common part again.
        if (f == last)
            continue;
        last = f;
        common = common.substr(0, commonComponents(common, f, separator));
    }
    folders.common = textOf(common);
    return folders;
}

QString reRooted(const QString &folder, const ListFolders &folders, const QString &root)
{
    QString rest = folder.startsWith(folders.common) ? folder.mid(folders.common.size()) : folder;
    if (folders.separator != QLatin1Char('/'))
        rest.replace(folders.separator, QLatin1Char('/'));
    // With common "/a" and root "/x", "/a/b" leaves "/b" here and comes out as "/x/b".
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    QString path = QDir::cleanPath(root);
    if (rest.isEmpty())
        return path;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + rest;
}

bool leavesRoot(const QString &folder, const ListFolders &folders)
{
    const QStringView rest = folder.startsWith(folders.common) ? QStringView(folder).mid(folders.common.size())
                                                               : QStringView(folder);
    int depth = 0;
    for (const QStringView part : rest.tokenize(folders.separator)) {
        // Depth is tested at each step, since a later component cannot undo a climb: "b/../c"
        // stays inside, "../b" does not.
        if (part == u"..") {
            if (--depth < 0)
                return true;
        } else if (!part.isEmpty() && part != u".") {
            ++depth;
        }
    }
    return false;
}

std::optional<std::string_view> walkedTop(const RecordStore &list, QChar separator)
{
    if (list.count() == 0)
        return std::nullopt;
    const char sep = char(separator.unicode());
    const std::string_view top = list.field(0, ListField::Folder);
    std::string_view last = top;
    bool below = false;
    for (std::size_t r = 1; r < list.count(); ++r) {
        const std::string_view folder = list.field(r, ListField::Folder);
        if (folder == last)
            continue;
        last = folder;
        if (folder == top)
            continue;
        if (!liesBelow(folder, top, sep))
            return std::nullopt;
        below = true;
    }
    // A list naming a single folder has no tree to walk.
    if (!below)
        return std::nullopt;
    return top;
}

} // namespace zorvik
