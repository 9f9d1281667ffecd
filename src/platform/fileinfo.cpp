#include "platform/fileinfo.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace zorvik {

namespace {

/// Length in UTF-16 units of the character at `i`, so `?` takes a whole
/// surrogate pair.
qsizetype charLength(QStringView text, qsizetype i)
{
    return (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
}

/// `*` and `?` matching of two already case-folded texts, backtracking to the
/// last star only (linear space, no recursion).
bool wildcardMatch(QStringView name, QStringView pattern)
{
    qsizetype n = 0;
    qsizetype p = 0;
    qsizetype starP = -1;
    qsizetype starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern.at(p) == QLatin1Char('*')) {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && pattern.at(p) == QLatin1Char('?')) {
            n += charLength(name, n);
            ++p;
        } else if (p < pattern.size() && pattern.at(p) == name.at(n)) {
            ++n;
            ++p;
        } else if (starP >= 0) {
            p = starP + 1;
            starN += charLength(name, starN);
            n = starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern.at(p) == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

/// One folded pattern. As on Windows a trailing ".*" also matches a name
/// without any dot, so "*.*" takes every name and "read*.*" takes "readme".
bool foldedPatternMatches(QStringView foldedName, QStringView foldedPattern)
{
    if (foldedPattern.isEmpty())
        return foldedName.isEmpty();
    if (wildcardMatch(foldedName, foldedPattern))
        return true;
    return foldedPattern.endsWith(QLatin1StringView(".*")) && wildcardMatch(foldedName, foldedPattern.chopped(2));
}

/// The ';'-separated patterns of a file list, folded once for a whole folder.
class PatternSet {
public:
    explicit PatternSet(QStringView patterns)
    {
        for (QStringView piece : patterns.split(QLatin1Char(';'))) {
            const QStringView trimmed = piece.trimmed();
            if (!trimmed.isEmpty())
                m_folded.append(trimmed.toString().toCaseFolded());
        }
    }

    bool matchesFolded(QStringView foldedName) const
    {
        if (m_folded.isEmpty())
            return true;
        return std::any_of(m_folded.cbegin(), m_folded.cend(),
                           [&](const QString &pattern) { return foldedPatternMatches(foldedName, pattern); });
    }

private:
    QStringList m_folded;
};

struct ListedName {
    QString key; ///< case-folded name, the primary order
    QString name;
};

enum class Wanted { Files, Folders };

Result<QStringList> listFolder(const QString &folder, Wanted wanted, const PatternSet *patterns,
                               QList<QByteArray> *unnamable = nullptr)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return failureFromErrno(errno, folder);
    const int dirFd = ::dirfd(dir);
    std::vector<ListedName> listed;
    int readError = 0;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry) {
            readError = errno;
            break;
        }
        if (entry->d_name[0] == '.')
            continue;
        bool isFile = entry->d_type == DT_REG;
        bool isFolder = entry->d_type == DT_DIR;
        // Only links and file systems without d_type cost a stat.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat status {};
            if (::fstatat(dirFd, entry->d_name, &status, 0) != 0)
                continue; // a dangling link or an entry gone meanwhile
            isFile = S_ISREG(status.st_mode);
            isFolder = S_ISDIR(status.st_mode);
        }
        if (wanted == Wanted::Files ? !isFile : !isFolder)
            continue;
        ListedName item;
        item.name = QFile::decodeName(entry->d_name);
        // A name that is no valid UTF-8 (say CP932 bytes from an old archive)
        // decodes with U+FFFD and no longer names the file: listed, it would
        // end a write-out at "file not found". Such names are left out, and
        // told to a caller that asks, so that it can say so.
        const bool named = !item.name.contains(QChar::ReplacementCharacter)
                           || QFile::encodeName(item.name) == entry->d_name;
        item.key = item.name.toCaseFolded();
        if (patterns && !patterns->matchesFolded(item.key))
            continue;
        if (!named) {
            if (unnamable)
                unnamable->append(QByteArray(entry->d_name));
            continue;
        }
        listed.push_back(std::move(item));
    }
    ::closedir(dir);
    if (readError != 0)
        return failureFromErrno(readError, folder);

    std::sort(listed.begin(), listed.end(), [](const ListedName &a, const ListedName &b) {
        const int byKey = QStringView(a.key).compare(QStringView(b.key));
        return byKey != 0 ? byKey < 0 : QStringView(a.name).compare(QStringView(b.name)) < 0;
    });
    QStringList names;
    names.reserve(static_cast<qsizetype>(listed.size()));
    for (ListedName &item : listed)
        names.append(std::move(item.name));
    return names;
}

struct LocalDay {
    int year = 0;
    int month = 0;
    int day = 0;
    long offset = 0;

    bool operator==(const LocalDay &) const = default;
};

bool localDayOf(std::int64_t seconds, LocalDay &day)
{
    const time_t t = static_cast<time_t>(seconds);
    struct tm parts {};
    if (!::localtime_r(&t, &parts))
        return false;
    day = {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_gmtoff};
    return true;
}

/// Every time in [start, end) has `day`'s date, checked at both ends with the
/// same UTC offset, so no clock change lies between them.
bool rangeHoldsDay(std::int64_t start, std::int64_t end, const LocalDay &day)
{
    LocalDay first;
    LocalDay last;
    return localDayOf(start, first) && localDayOf(end - 1, last) && first == day && last == day;
}

/// The zone as tzset() left it; a change (a test setting TZ) drops the cache.
struct ZoneIdentity {
    const char *standardName = nullptr;
    const char *daylightName = nullptr;
    long offset = 0;
    int hasDaylight = 0;

    bool operator==(const ZoneIdentity &) const = default;

    static ZoneIdentity current() { return {::tzname[0], ::tzname[1], ::timezone, ::daylight}; }
};

/// The last converted local day: a folder's files mostly share a few dates,
/// and a conversion takes the time-zone lock each time.
struct DateCache {
    std::int64_t start = 0;
    std::int64_t end = 0; ///< empty range: nothing cached
    ZoneIdentity zone;
    QString text;
};

} // namespace

QString localDateText(std::int64_t secondsSinceEpoch)
{
    thread_local DateCache cache;
    if (secondsSinceEpoch >= cache.start && secondsSinceEpoch < cache.end && cache.zone == ZoneIdentity::current())
        return cache.text;

    const time_t t = static_cast<time_t>(secondsSinceEpoch);
    struct tm parts {};
    if (static_cast<std::int64_t>(t) != secondsSinceEpoch || !::localtime_r(&t, &parts))
        return {};
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
    const QString text = QString::fromLatin1(buffer);

    const LocalDay day{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_gmtoff};
    const std::int64_t intoHour = parts.tm_min * 60 + parts.tm_sec;
    const std::int64_t dayStart = secondsSinceEpoch - (parts.tm_hour * 3600 + intoHour);
    const std::int64_t hourStart = secondsSinceEpoch - intoHour;
    cache.end = cache.start = 0;
    // A whole day when its offset stays put; on a day with a clock change,
    // the hour around the time; otherwise no caching at all.
    if (rangeHoldsDay(dayStart, dayStart + 86400, day)) {
        cache.start = dayStart;
        cache.end = dayStart + 86400;
    } else if (rangeHoldsDay(hourStart, hourStart + 3600, day)) {
        cache.start = hourStart;
        cache.end = hourStart + 3600;
    }
    cache.zone = ZoneIdentity::current();
    cache.text = text;
    return text;
}

Result<FileFacts> fileFacts(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return failureFromErrno(errno, path);
    if (S_ISDIR(status.st_mode))
        return failureFromErrno(EISDIR, path);
    FileFacts facts;
    facts.length = static_cast<std::int64_t>(status.st_size);
    facts.dateText = localDateText(static_cast<std::int64_t>(status.st_mtime));
    return facts;
}

namespace {

/// Whatever went wrong, only a source that is really missing is "file not
/// found": a missing target folder also gives ENOENT.
Status renameFailure(int error, const QByteArray &source, const QString &from, const QString &to)
{
    struct stat status {};
    if ((error == ENOENT || error == ENOTDIR) && ::lstat(source.constData(), &status) == 0)
        return Failure{FailureNumber::Other, failureFromErrno(error, to).reason};
    return failureFromErrno(error, from);
}

} // namespace

namespace detail {

Status renameByLink(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::link(source.constData(), target.constData()) != 0) {
        const int error = errno;
        if (error == EPERM || error == EOPNOTSUPP || error == ENOSYS)
            return renameByPlaceholder(from, to);
        return renameFailure(error, source, from, to);
    }
    if (::unlink(source.constData()) == 0)
        return {};
    const int error = errno;
    ::unlink(target.constData());
    return renameFailure(error, source, from, to);
}

Status renameByPlaceholder(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    struct stat status {};
    if (::lstat(source.constData(), &status) != 0)
        return renameFailure(errno, source, from, to);
    // The exclusive create claims the name: the rename then replaces only
    // our own empty file.
    const int placeholder = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (placeholder < 0)
        return renameFailure(errno, source, from, to);
    ::close(placeholder);
    if (::rename(source.constData(), target.constData()) == 0)
        return {};
    const int error = errno;
    ::unlink(target.constData());
    return renameFailure(error, source, from, to);
}

} // namespace detail

bool nameTaken(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0)
        return true;
    return errno != ENOENT && errno != ENOTDIR;
}

Status renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::syscall(SYS_renameat2, AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return {};
    const int error = errno;
    // NFS and some FUSE file systems refuse the flag.
    if (error == EINVAL || error == ENOSYS)
        return detail::renameByLink(from, to);
    return renameFailure(error, source, from, to);
}

bool matchesFilePattern(QStringView name, QStringView pattern)
{
    return foldedPatternMatches(name.toString().toCaseFolded(), pattern.toString().toCaseFolded());
}

bool matchesFilePatterns(QStringView name, QStringView patterns)
{
    return PatternSet(patterns).matchesFolded(name.toString().toCaseFolded());
}

Result<QStringList> listFolderFiles(const QString &folder, const QString &patterns)
{
    const PatternSet set(patterns);
    return listFolder(folder, Wanted::Files, &set);
}

Result<FolderFiles> listFolderFilesWithUnnamable(const QString &folder, const QString &patterns)
{
    const PatternSet set(patterns);
    FolderFiles files;
    Result<QStringList> names = listFolder(folder, Wanted::Files, &set, &files.unnamable);
    if (!names)
        return names.failure();
    files.names = std::move(names).value();
    return files;
}

Result<QStringList> listSubFolders(const QString &folder)
{
    return listFolder(folder, Wanted::Folders, nullptr);
}

} // namespace zorvik
