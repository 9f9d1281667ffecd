#include "platform/fileinfo.h"

#include <QFile>

#include <algorithm>
#include <cstring>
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

    /// A set that takes every name spares the decoding of each.
    bool matchesEverything() const
    {
        return m_folded.isEmpty() || std::any_of(m_folded.cbegin(), m_folded.cend(), [](const QString &pattern) {
                   return pattern == QLatin1String("*.*") || pattern == QLatin1String("*");
               });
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

/// Names sit in blocks of 1 MiB; an offset is the block's number, then the
/// place in it. 2048 blocks keep every offset below 2^31, which leaves the top
/// bit to tell a sort key from a name.
constexpr unsigned blockBits = 20;
constexpr std::size_t blockSize = std::size_t(1) << blockBits;
constexpr std::size_t maxBlocks = 2048;
constexpr std::uint32_t keyFlag = std::uint32_t(1) << 31;
/// Longer than PATH_MAX: no file system gives such a name.
constexpr std::size_t maxNameBytes = 4096;

bool isAscii(const char *text)
{
    for (; *text; ++text) {
        if (static_cast<unsigned char>(*text) >= 0x80)
            return false;
    }
    return true;
}

/// Each UTF-16 unit on its own as UTF-8 would encode it (surrogates as three
/// bytes each): the bytes then compare as the units do, so one strcmp gives
/// the order of QStringView::compare.
void appendUnitsAsBytes(QStringView text, std::string &out)
{
    out.clear();
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        if (unit < 0x80) {
            out.push_back(char(unit));
        } else if (unit < 0x800) {
            out.push_back(char(0xC0 | (unit >> 6)));
            out.push_back(char(0x80 | (unit & 0x3F)));
        } else {
            out.push_back(char(0xE0 | (unit >> 12)));
            out.push_back(char(0x80 | ((unit >> 6) & 0x3F)));
            out.push_back(char(0x80 | (unit & 0x3F)));
        }
    }
}

/// What one pass over a folder collects.
struct Collect {
    const PatternSet *patterns = nullptr; ///< with `files`
    NameList *files = nullptr;
    QList<QByteArray> *unnamableFiles = nullptr;
    NameList *folders = nullptr;
    bool folderLinksAreFolders = true;
    bool keepUnnamableFolders = false;
};

Failure tooManyNames(const QString &folder)
{
    return {FailureNumber::Other, folder + QStringLiteral(": too many names to hold")};
}

/// Reads the entries of an open folder once. Only links and file systems
/// without d_type cost a stat, relative to the folder.
Status collectEntries(DIR *dir, const QString &folder, const Collect &want)
{
    const int dirFd = ::dirfd(dir);
    const bool takeAllFiles = want.patterns == nullptr || want.patterns->matchesEverything();
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0)
                return failureFromErrno(errno, folder);
            return {};
        }
        const char *raw = entry->d_name;
        if (raw[0] == '.')
            continue;
        bool isFile = entry->d_type == DT_REG;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat status {};
            bool isLink = entry->d_type == DT_LNK;
            bool known = false; // what a link leads to is not known yet
            if (!isLink && !want.folderLinksAreFolders) {
                if (::fstatat(dirFd, raw, &status, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                isLink = S_ISLNK(status.st_mode);
                known = !isLink;
            }
            if (!known && ::fstatat(dirFd, raw, &status, 0) != 0)
                continue; // a dangling link or an entry gone meanwhile
            isFile = S_ISREG(status.st_mode);
            isFolder = S_ISDIR(status.st_mode) && (!isLink || want.folderLinksAreFolders);
        }
        if (isFile && want.files) {
            const bool ascii = isAscii(raw);
            if (!takeAllFiles || !ascii) {
                const QString name = QFile::decodeName(raw);
                if (!takeAllFiles && !want.patterns->matchesFolded(name.toCaseFolded()))
                    continue;
                // A name that is no valid UTF-8 (say CP932 bytes from an old
                // archive) decodes with U+FFFD and no longer names the file:
                // listed, it would end a write-out at "file not found". Such
                // names are left out, and told to a caller that asks.
                if (!ascii && !isNamable(raw)) {
                    if (want.unnamableFiles)
                        want.unnamableFiles->append(QByteArray(raw));
                    continue;
                }
            }
            if (!want.files->append(QByteArrayView(raw)))
                return tooManyNames(folder);
        } else if (isFolder && want.folders) {
            if (!want.keepUnnamableFolders && !isAscii(raw) && !isNamable(raw))
                continue;
            if (!want.folders->append(QByteArrayView(raw)))
                return tooManyNames(folder);
        }
    }
}

enum class Wanted { Files, Folders };

Result<NameList> listFolder(const QString &folder, Wanted wanted, const PatternSet *patterns,
                            QList<QByteArray> *unnamable = nullptr)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return failureFromErrno(errno, folder);
    NameList names;
    Collect want;
    if (wanted == Wanted::Files) {
        want.patterns = patterns;
        want.files = &names;
        want.unnamableFiles = unnamable;
    } else {
        want.folders = &names;
    }
    const Status read = collectEntries(dir, folder, want);
    ::closedir(dir);
    if (!read)
        return read.failure();
    names.sortByName();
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
    return fileFactsAt(AT_FDCWD, QFile::encodeName(path).constData(), path);
}

Result<FileFacts> fileFactsAt(int folderFd, const char *rawName, const QString &path)
{
    struct stat status {};
    if (::fstatat(folderFd, rawName, &status, 0) != 0)
        return failureFromErrno(errno, path);
    if (S_ISDIR(status.st_mode))
        return failureFromErrno(EISDIR, path);
    FileFacts facts;
    facts.length = static_cast<std::int64_t>(status.st_size);
    facts.dateText = localDateText(static_cast<std::int64_t>(status.st_mtime));
    facts.modifiedNs = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    return facts;
}

namespace {

/// Whatever went wrong, only a source that is really missing is "file not
/// found": a missing target folder also gives ENOENT. A taken name is the
/// target's fault, and names it.
Status renameFailure(int error, const QByteArray &source, const QString &from, const QString &to)
{
    if (error == EEXIST || error == ENOTEMPTY)
        return Failure{FailureNumber::Other, failureFromErrno(error, to).reason};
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
    // A C path ends at a NUL: the rest of the name would silently be dropped.
    if (from.contains(QChar(u'\0')) || to.contains(QChar(u'\0')))
        return Failure{FailureNumber::InvalidArgument, QStringLiteral("rename %1: the name holds a NUL").arg(from)};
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

NameList::NameList(const QStringList &names)
{
    for (const QString &name : names)
        (void)append(name);
}

const char *NameList::at(std::uint32_t offset) const
{
    return m_blocks[offset >> blockBits].data() + (offset & (blockSize - 1));
}

QString NameList::at(qsizetype i) const
{
    return QFile::decodeName(raw(i));
}

QStringList NameList::toStringList() const
{
    QStringList names;
    names.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        names.append(at(i));
    return names;
}

bool NameList::append(const QString &name)
{
    return append(QByteArrayView(QFile::encodeName(name)));
}

bool NameList::append(QByteArrayView rawName)
{
    const std::size_t need = std::size_t(rawName.size()) + 1;
    if (need > maxNameBytes)
        return false;
    if (m_blocks.empty() || m_blocks.back().size() + need > blockSize) {
        if (m_blocks.size() >= maxBlocks)
            return false;
        m_blocks.emplace_back();
    }
    std::string &block = m_blocks.back();
    const auto offset = std::uint32_t(((m_blocks.size() - 1) << blockBits) | block.size());
    block.append(rawName.data(), std::size_t(rawName.size()));
    block.push_back('\0');
    m_offsets.push_back(offset);
    return true;
}

void NameList::sortByName()
{
    // A key per name, built once: the case-folded name as bytes that compare
    // like its UTF-16 units. Lower-case ASCII names are their own key; any
    // other key goes to `keys` behind its name's offset, and the offsets are
    // sorted in place, so the sort needs no array beside them.
    NameList keys;
    std::string key;
    for (std::uint32_t &offset : m_offsets) {
        const char *raw = at(offset);
        key.assign(sizeof offset, '\0');
        std::memcpy(key.data(), &offset, sizeof offset);
        if (isAscii(raw)) {
            const std::size_t start = key.size();
            key.append(raw);
            bool lowered = false;
            for (std::size_t i = start; i < key.size(); ++i) {
                if (key[i] >= 'A' && key[i] <= 'Z') {
                    key[i] = char(key[i] - 'A' + 'a');
                    lowered = true;
                }
            }
            if (!lowered)
                continue;
        } else {
            std::string folded;
            appendUnitsAsBytes(QFile::decodeName(raw).toCaseFolded(), folded);
            key += folded;
        }
        const qsizetype index = keys.size();
        // Keys outgrow their arena only past 2 GiB of names; such a name then
        // sorts by its bytes.
        if (keys.append(QByteArrayView(key.data(), qsizetype(key.size()))))
            offset = keys.m_offsets[std::size_t(index)] | keyFlag;
    }
    auto keyOf = [&](std::uint32_t ref) {
        return (ref & keyFlag) ? keys.at(ref & ~keyFlag) + sizeof(std::uint32_t) : at(ref);
    };
    auto nameOf = [&](std::uint32_t ref) {
        if (!(ref & keyFlag))
            return ref;
        std::uint32_t name = 0;
        std::memcpy(&name, keys.at(ref & ~keyFlag), sizeof name);
        return name;
    };
    std::sort(m_offsets.begin(), m_offsets.end(), [&](std::uint32_t a, std::uint32_t b) {
        const int byKey = std::strcmp(keyOf(a), keyOf(b));
        if (byKey != 0)
            return byKey < 0;
        const char *nameA = at(nameOf(a));
        const char *nameB = at(nameOf(b));
        if (isAscii(nameA) && isAscii(nameB))
            return std::strcmp(nameA, nameB) < 0;
        return QFile::decodeName(nameA).compare(QFile::decodeName(nameB)) < 0;
    });
    for (std::uint32_t &offset : m_offsets)
        offset = nameOf(offset);
}

bool isNamable(const char *rawName)
{
    const QString name = QFile::decodeName(rawName);
    return !name.contains(QChar::ReplacementCharacter) || QFile::encodeName(name) == rawName;
}

Result<QStringList> listFolderFiles(const QString &folder, const QString &patterns)
{
    const PatternSet set(patterns);
    Result<NameList> names = listFolder(folder, Wanted::Files, &set);
    if (!names)
        return names.failure();
    return names->toStringList();
}

Result<FolderFiles> listFolderFilesWithUnnamable(const QString &folder, const QString &patterns)
{
    const PatternSet set(patterns);
    FolderFiles files;
    Result<NameList> names = listFolder(folder, Wanted::Files, &set, &files.unnamable);
    if (!names)
        return names.failure();
    files.names = std::move(names).value();
    return files;
}

Result<QStringList> listSubFolders(const QString &folder)
{
    Result<NameList> names = listFolder(folder, Wanted::Folders, nullptr);
    if (!names)
        return names.failure();
    return names->toStringList();
}

Result<FolderContents> readFolderContents(int folderFd, const QString &folder, const QString &patterns,
                                          bool withFiles)
{
    const int readFd = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (readFd < 0)
        return failureFromErrno(errno, folder);
    DIR *dir = ::fdopendir(readFd);
    if (!dir) {
        const int error = errno;
        ::close(readFd);
        return failureFromErrno(error, folder);
    }
    // The copy shares the caller's position: an earlier read would leave it at the end.
    ::rewinddir(dir);
    const PatternSet set(patterns);
    FolderContents contents;
    Collect want;
    if (withFiles) {
        want.patterns = &set;
        want.files = &contents.files;
        want.unnamableFiles = &contents.unnamableFiles;
    }
    want.folders = &contents.folders;
    want.folderLinksAreFolders = false;
    want.keepUnnamableFolders = true;
    const Status read = collectEntries(dir, folder, want);
    ::closedir(dir);
    if (!read)
        return read.failure();
    contents.files.sortByName();
    contents.folders.sortByName();
    return contents;
}

Result<QList<QByteArray>> listBrokenLinks(const QString &folder, const QString &patterns)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return failureFromErrno(errno, folder);
    const PatternSet set(patterns);
    QList<QByteArray> links;
    struct stat status {};
    for (errno = 0; const dirent *entry = ::readdir(dir); errno = 0) {
        const char *raw = entry->d_name;
        if (raw[0] == '.' || (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN))
            continue;
        if (::fstatat(::dirfd(dir), raw, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(status.st_mode))
            continue;
        if (::fstatat(::dirfd(dir), raw, &status, 0) == 0 || (errno != ENOENT && errno != ELOOP))
            continue;
        if ((isAscii(raw) || isNamable(raw)) && set.matchesFolded(QFile::decodeName(raw).toCaseFolded()))
            links.append(QByteArray(raw));
    }
    const int error = errno;
    ::closedir(dir);
    if (error != 0)
        return failureFromErrno(error, folder);
    std::sort(links.begin(), links.end());
    return links;
}

} // namespace zorvik
