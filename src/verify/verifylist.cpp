#include "verify/verifylist.h"

#include "listfile/listnames.h"
#include "listfile/sizetext.h"
#include "platform/crc16.h"
#include "platform/crcpool.h"
#include "platform/fileinfo.h"
#include "platform/folderwalk.h"
#include "platform/openfolder.h"
#include "compare/renameplan.h"
#include "verify/verifytexts.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <array>
#include <functional>
#include <optional>

#include <unordered_map>
#include <unordered_set>

namespace zorvik {

namespace {

std::string_view viewOf(const QByteArray &bytes) { return {bytes.constData(), std::size_t(bytes.size())}; }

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
    for (std::size_t k = same;; --k) {
        if (isBoundary(a, k, separator) && isBoundary(b, k, separator))
            return k;
        if (k == 0)
            return 0;
    }
}

/// The records of one folder, in list order.
struct FolderGroup {
    std::string_view folder;
    std::vector<std::uint32_t> records;
};

/// Records grouped by their Folder exactly as the list holds it, the groups
/// in the order the list first names them.
std::vector<FolderGroup> groupByFolder(const RecordStore &list)
{
    std::vector<FolderGroup> groups;
    std::unordered_map<std::string_view, std::size_t> index;
    std::string_view last;
    std::size_t lastGroup = 0;
    for (std::size_t r = 0; r < list.count(); ++r) {
        const std::string_view folder = list.field(r, ListField::Folder);
        // Lists hold runs of one folder: most records skip the hash.
        if (groups.empty() || folder != last) {
            const auto [it, added] = index.try_emplace(folder, groups.size());
            if (added)
                groups.push_back({folder, {}});
            last = folder;
            lastGroup = it->second;
        }
        groups[lastGroup].records.push_back(std::uint32_t(r));
    }
    return groups;
}

/// True when `folder` lies below `top`: it goes on past `top` at a separator.
bool liesBelow(std::string_view folder, std::string_view top, char separator)
{
    return folder.size() > top.size() && folder.starts_with(top)
           && (top.ends_with(separator) || folder[top.size()] == separator);
}

/// A folder's child as a list holds it: the separator between them unless the
/// folder ends in one (the root).
QString childText(const QString &folder, const QString &name, QChar separator)
{
    return folder.endsWith(separator) ? folder + name : folder + separator + name;
}

/// The list file and the files the program writes beside it: its damage log
/// (its path less its last four characters, then ".log", or its whole path
/// then ".log") and its renames' undo file. None of them is a file the list
/// should have named.
class OwnFiles {
public:
    explicit OwnFiles(const QString &listPath)
    {
        if (listPath.isEmpty())
            return;
        const QFileInfo list(listPath);
        m_folder = list.absoluteDir().canonicalPath();
        const QString path = list.absoluteFilePath();
        for (const QString &own : {path, path.left(lengthLessLast(path, 4).value_or(0)) + QStringLiteral(".log"),
                                   path + QStringLiteral(".log"), undoFilePath(path)})
            m_names.insert(QFileInfo(own).fileName());
    }

    /// True when `name` in `folder` is one of them.
    bool has(const QString &folder, const QString &name)
    {
        if (m_folder.isEmpty() || !m_names.contains(name))
            return false;
        if (folder != m_lastFolder) {
            m_lastFolder = folder;
            m_lastCanonical = QDir(folder).canonicalPath();
        }
        return m_lastCanonical == m_folder;
    }

private:
    QString m_folder; ///< canonical; empty when there is no list file
    QSet<QString> m_names;
    QString m_lastFolder;
    QString m_lastCanonical;
};

/// A file name that no file of a folder can have.
bool namesNoFile(const QString &name)
{
    return name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".")
           || name == QLatin1String("..");
}

/// The work of one verification.
class Verification {
public:
    Verification(const RecordStore &list, const QString &root, PlatformServices &services, Progress &progress,
                 const QString &listPath)
        : m_list(list), m_root(root), m_services(services), m_crcOfNewFiles(anyCrc(list))
        , m_throttle(progress, m_crcOfNewFiles ? 1 : 64) // summing costs far more than a clock read
        , m_insideFile(m_throttle, m_done, m_total, m_name), m_own(listPath)
    {
    }

    VerifyResult run()
    {
        const std::size_t n = m_list.count();
        m_total = qint64(n);
        m_result.entries.resize(n);
        for (std::size_t r = 0; r < n; ++r)
            m_result.entries[r].record = std::uint32_t(r);
        m_folders = listFoldersOf(m_list);
        (void)m_throttle.force(0, m_total, QString());
        const std::vector<FolderGroup> groups = groupByFolder(m_list);
        m_listedFolders.reserve(groups.size());
        for (const FolderGroup &group : groups)
            m_listedFolders.insert(group.folder);
        // Several files are summed at once on a fixed drive; on removable and
        // optical ones seeks would cost more than they save.
        const QString where = !m_root.isEmpty() ? m_root : groups.empty() ? QString() : textOf(groups.front().folder);
        m_crcAhead.emplace(m_services, where.isEmpty() ? 0 : m_services.crcWorkers(m_services.driveKind(where)));
        for (const FolderGroup &group : groups) {
            if (!verifyFolder(group)) {
                m_result.end = WorkEnd::Cancelled;
                return std::move(m_result);
            }
        }
        const std::optional<std::string_view> top = walkedTop(m_list, m_folders.separator);
        if (top && !walkBelow(*top)) {
            m_result.end = WorkEnd::Cancelled;
            return std::move(m_result);
        }
        (void)m_throttle.force(m_done, m_total, QString());
        return std::move(m_result);
    }

private:
    static bool anyCrc(const RecordStore &list)
    {
        for (std::size_t r = 0; r < list.count(); ++r) {
            if (!list.field(r, ListField::CrcText).empty())
                return true;
        }
        return false;
    }

    /// False when the user stopped the work.
    bool verifyFolder(const FolderGroup &group)
    {
        const QString listed = textOf(group.folder);
        if (!m_root.isEmpty() && leavesRoot(listed, m_folders)) {
            refuseGroup(group, listed);
            return true;
        }
        const QString folder = m_root.isEmpty() ? listed : reRooted(listed, m_folders, m_root);
        // Each file looked at relative to its folder, not by a walk down its whole path.
        const OpenFolder opened(QFile::encodeName(folder));
        const int folderFd = opened.isOpen() ? opened.fd() : AT_FDCWD;
        // Listed first, so that the files new and the files looked at are seen at the same moment.
        Result<FolderContents> files = opened.isOpen()
                                           ? readFolderContents(folderFd, folder, QStringLiteral("*.*"))
                                           : Result<FolderContents>(failureFromErrno(opened.error(), folder));
        std::unordered_set<std::string_view> named;
        named.reserve(group.records.size());
        // The files whose CRCs are to be compared, handed on ahead in record order.
        std::vector<QString> summed;
        for (const std::uint32_t r : group.records) {
            const QString name = m_list.text(r, ListField::FileName);
            if (!m_list.field(r, ListField::CrcText).empty() && !namesNoFile(name))
                summed.push_back(joinPath(folder, name));
        }
        std::size_t fed = 0;
        m_feedAhead = [&] {
            while (m_crcAhead->wantsMore() && fed < summed.size())
                m_crcAhead->submit(summed[fed++]);
        };
        for (const std::uint32_t r : group.records) {
            named.insert(m_list.field(r, ListField::FileName));
            if (!verifyRecord(folder, folderFd, m_result.entries[r])) {
                m_feedAhead = {};
                return false;
            }
        }
        m_feedAhead = {};
        if (!files) {
            if (!files.failure().is(FailureNumber::FileNotFound))
                addFolderUnreadable(std::string(group.folder), files.failure());
            return true;
        }
        return addNewFiles(folder, group.folder, files.value(), &named);
    }

    /// The files of a folder that no record names, as new; those the write-out
    /// leaves out, and the list's own files, counted or passed over.
    bool addNewFiles(const QString &folder, std::string_view listedFolder, const FolderContents &contents,
                     const std::unordered_set<std::string_view> *named)
    {
        m_result.counts.leftOut += std::size_t(contents.unnamableFiles.size());
        for (qsizetype i = 0; i < contents.files.size(); ++i) {
            const QString name = contents.files.at(i);
            const QByteArray utf8 = name.toUtf8();
            if (named && named->count(viewOf(utf8)))
                continue;
            // A quote ends a quoted field early: no list can name the file.
            if (name.contains(QLatin1Char('"'))) {
                ++m_result.counts.leftOut;
                continue;
            }
            if (m_own.has(folder, name))
                continue;
            if (!addNewFile(folder, listedFolder, name, viewOf(utf8)))
                return false;
        }
        return true;
    }

    /// A folder of the walk whose sub-folders are still to come.
    /// The folders below the list's top one, as the write-out walks them: each
    /// folder's sub-folders by name, depth first, hidden ones and links to
    /// folders left out. The files of a folder the list does not name are new;
    /// one the list names was looked at with its records. False on a stop.
    bool walkBelow(std::string_view top)
    {
        const QString listedTop = textOf(top);
        if (!m_root.isEmpty() && leavesRoot(listedTop, m_folders))
            return true;
        const QString diskTop = m_root.isEmpty() ? listedTop : reRooted(listedTop, m_folders, m_root);
        const QByteArray rawTop = QFile::encodeName(diskTop);
        NameList topFolders;
        {
            const OpenFolder opened(rawTop);
            if (!opened.isOpen())
                return true; // told with the top folder's records
            Result<FolderContents> contents = readFolderContents(opened.fd(), diskTop, QStringLiteral("*.*"), false);
            if (!contents)
                return true;
            topFolders = std::move(contents.value().folders);
        }
        const auto joinText = [this](const QString &parent, const QString &name) {
            return childText(parent, name, m_folders.separator);
        };
        const auto joinRaw = [](const QByteArray &parent, const QByteArray &name) { return childPath(parent, name); };
        return walkFolders(
            {rawTop, listedTop, true}, std::move(topFolders), joinRaw, joinText,
            [&](const WalkedFolder &below) -> std::optional<NameList> {
                const QByteArray listedUtf8 = below.text.toUtf8();
                const bool named = below.writable && m_listedFolders.count(viewOf(listedUtf8));
                m_name = below.text;
                if (!m_throttle.step(m_done, m_total, m_name))
                    return std::nullopt;
                // Not through a link put there since the listing.
                const OpenFolder opened(below.rawPath, O_NOFOLLOW);
                const QString readText = QFile::decodeName(below.rawPath);
                Result<FolderContents> contents
                    = opened.isOpen() ? readFolderContents(opened.fd(), readText, QStringLiteral("*.*"), !named)
                                      : Result<FolderContents>(failureFromErrno(opened.error(), readText));
                if (!contents) {
                    // A folder the list names was told of with its records.
                    if (!named && !contents.failure().is(FailureNumber::FileNotFound))
                        addFolderUnreadable(listedUtf8.toStdString(), contents.failure());
                    return NameList();
                }
                FolderContents &inside = contents.value();
                if (!below.writable) {
                    m_result.counts.leftOut += std::size_t(inside.files.size() + inside.unnamableFiles.size());
                } else if (!named && !addNewFiles(readText, viewOf(listedUtf8), inside, nullptr)) {
                    return std::nullopt;
                }
                return std::move(inside.folders);
            });
    }

    /// Records under a root that their folder leads out of: none is looked at.
    void refuseGroup(const FolderGroup &group, const QString &listed)
    {
        const QString reason = verifytexts::verifyLeavesRoot(listed, m_root);
        for (const std::uint32_t r : group.records) {
            ++m_done;
            VerifyEntry &entry = m_result.entries[r];
            entry.status = VerifyStatus::Unreadable;
            entry.found = addFound({{}, {}, {}, {}, {}, reason});
            ++m_result.counts.unreadable;
        }
    }

    /// What the file system says of one file: its facts, and its CRC when asked.
    struct Look {
        VerifyStatus status = VerifyStatus::Unchanged; ///< Missing or Unreadable when it could not be looked at
        std::string sizeText;
        std::string dateText;
        std::string crcText;
        QString reason;
        bool cancelled = false;
    };

    /// `name` is the file's name in the open folder `folderFd` (AT_FDCWD: none open).
    Look look(int folderFd, const QString &name, const QString &path, bool withCrc)
    {
        Look l;
        const QByteArray raw = QFile::encodeName(folderFd == AT_FDCWD ? path : name);
        const Result<FileFacts> facts = m_services.factsAt(folderFd, raw.constData(), path);
        if (!facts) {
            l.status = facts.failure().is(FailureNumber::FileNotFound) ? VerifyStatus::Missing
                                                                        : VerifyStatus::Unreadable;
            l.reason = facts.failure().reason;
            return l;
        }
        l.sizeText = sizeText(facts->length).toStdString();
        l.dateText = facts->dateText.left(10).toStdString();
        if (withCrc) {
            if (m_feedAhead)
                m_feedAhead();
            const Outcome<FileSums> crc = m_crcAhead->take(path, m_insideFile);
            if (crc.isCancelled()) {
                l.cancelled = true;
                return l;
            }
            if (crc.failed()) {
                l.status = crc.failure().is(FailureNumber::FileNotFound) ? VerifyStatus::Missing
                                                                          : VerifyStatus::Unreadable;
                l.reason = crc.failure().reason;
                return l;
            }
            l.crcText = crcText((*crc).crc).toStdString();
        }
        return l;
    }

    std::uint32_t addFound(FoundFile found)
    {
        m_result.found.push_back(std::move(found));
        return std::uint32_t(m_result.found.size() - 1);
    }

    bool verifyRecord(const QString &folder, int folderFd, VerifyEntry &entry)
    {
        m_name = m_list.text(entry.record, ListField::FileName);
        if (!m_throttle.step(m_done, m_total, m_name))
            return false;
        ++m_done;
        if (namesNoFile(m_name)) {
            entry.status = VerifyStatus::Missing;
            ++m_result.counts.missing;
            return true;
        }
        const std::string_view listedCrc = m_list.field(entry.record, ListField::CrcText);
        Look l = look(folderFd, m_name, joinPath(folder, m_name), !listedCrc.empty());
        if (l.cancelled)
            return false;
        entry.status = l.status;
        if (l.status == VerifyStatus::Missing) {
            ++m_result.counts.missing;
            return true;
        }
        if (l.status == VerifyStatus::Unreadable) {
            entry.found = addFound({{}, {}, {}, {}, {}, l.reason});
            ++m_result.counts.unreadable;
            return true;
        }
        std::uint8_t changes = 0;
        if (l.sizeText != m_list.field(entry.record, ListField::SizeText))
            changes |= SizeChanged;
        if (l.dateText != m_list.field(entry.record, ListField::DateText))
            changes |= DateChanged;
        if (!listedCrc.empty() && l.crcText != listedCrc)
            changes |= CrcChanged;
        if (changes == 0) {
            ++m_result.counts.unchanged;
            return true;
        }
        entry.status = VerifyStatus::Changed;
        entry.changes = changes;
        entry.found = addFound({{}, {}, std::move(l.sizeText), std::move(l.dateText), std::move(l.crcText), {}});
        ++m_result.counts.changed;
        return true;
    }

    bool addNewFile(const QString &folder, std::string_view listedFolder, const QString &name, std::string_view utf8)
    {
        m_name = name;
        ++m_total;
        if (!m_throttle.step(m_done, m_total, m_name))
            return false;
        ++m_done;
        Look l = look(AT_FDCWD, name, joinPath(folder, name), m_crcOfNewFiles);
        if (l.cancelled)
            return false;
        // Gone again since the listing: nothing to report.
        if (l.status == VerifyStatus::Missing)
            return true;
        VerifyEntry entry;
        entry.status = VerifyStatus::New;
        entry.found = addFound({std::string(listedFolder), std::string(utf8), std::move(l.sizeText),
                                std::move(l.dateText), std::move(l.crcText), l.reason});
        m_result.entries.push_back(entry);
        ++m_result.counts.added;
        return true;
    }

    void addFolderUnreadable(std::string listedFolder, const Failure &failure)
    {
        VerifyEntry entry;
        entry.status = VerifyStatus::Unreadable;
        entry.found = addFound({std::move(listedFolder), {}, {}, {}, {}, failure.reason});
        m_result.entries.push_back(entry);
        ++m_result.counts.unreadable;
    }

    const RecordStore &m_list;
    QString m_root;
    PlatformServices &m_services;
    bool m_crcOfNewFiles = false;
    ProgressThrottle m_throttle;
    /// Asked inside one file's CRC with the figures shown, so a large file does not hold a stop back.
    ShownFigures m_insideFile;
    ListFolders m_folders;
    std::unordered_set<std::string_view> m_listedFolders; ///< every Folder the list holds
    OwnFiles m_own;
    std::optional<CrcAhead> m_crcAhead;
    std::function<void()> m_feedAhead; ///< gives `m_crcAhead` the files the folder's records name next
    qint64 m_done = 0;
    qint64 m_total = 0;
    QString m_name;
    VerifyResult m_result;
};

} // namespace

ListFolders listFoldersOf(const RecordStore &list)
{
    ListFolders folders;
    const std::size_t n = list.count();
    if (n == 0)
        return folders;
    bool slash = false;
    bool backslash = false;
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
    if (!below)
        return std::nullopt;
    return top;
}

VerifyResult verifyList(const RecordStore &list, const QString &root, PlatformServices &services,
                        Progress &progress, const QString &listPath)
{
    return Verification(list, root, services, progress, listPath).run();
}

namespace verifyrows {

std::uint32_t labelIndex(const VerifyEntry &entry)
{
    switch (entry.status) {
    case VerifyStatus::Unchanged:
        return 0;
    case VerifyStatus::Changed:
        return entry.changes & 7u; // 1 to 7
    case VerifyStatus::Missing:
        return 8;
    case VerifyStatus::New:
        return 9;
    case VerifyStatus::Unreadable:
        return 10;
    }
    return 0;
}

std::shared_ptr<const std::vector<std::string>> labels(
    const std::function<QString(VerifyStatus status, std::uint8_t changes)> &name)
{
    auto out = std::make_shared<std::vector<std::string>>(labelCount);
    (*out)[0] = name(VerifyStatus::Unchanged, 0).toStdString();
    for (std::uint8_t changes = 1; changes < 8; ++changes)
        (*out)[changes] = name(VerifyStatus::Changed, changes).toStdString();
    (*out)[8] = name(VerifyStatus::Missing, 0).toStdString();
    (*out)[9] = name(VerifyStatus::New, 0).toStdString();
    (*out)[10] = name(VerifyStatus::Unreadable, 0).toStdString();
    return out;
}

std::shared_ptr<const RecordStore> shownRecords(const RecordStore &list, const VerifyResult &result)
{
    std::vector<ListRecord> records;
    records.reserve(result.entries.size());
    // "list text→disk text"
    const auto change = [](std::string_view listed, const std::string &found) {
        return textOf(listed) + QChar(0x2192) + textOf(found);
    };
    std::array<std::string_view, listRecordFieldCount> fields;
    const auto field = [&fields](ListField which) { return fields[std::size_t(which)]; };
    for (const VerifyEntry &entry : result.entries) {
        const FoundFile *found = entry.found == VerifyEntry::none ? nullptr : &result.found[entry.found];
        ListRecord shown;
        if (entry.record == VerifyEntry::none) {
            shown.FileName = textOf(found->fileName);
            shown.SizeText = textOf(found->sizeText);
            shown.Folder = textOf(found->folder);
            shown.DateText = textOf(found->dateText);
            shown.CrcText = textOf(found->crcText);
        } else {
            list.fields(entry.record, fields);
            const bool changed = entry.status == VerifyStatus::Changed;
            shown.DriveLabel = textOf(field(ListField::DriveLabel));
            shown.FileName = textOf(field(ListField::FileName));
            shown.Folder = textOf(field(ListField::Folder));
            shown.SizeText = changed && (entry.changes & SizeChanged) ? change(field(ListField::SizeText), found->sizeText)
                                                                       : textOf(field(ListField::SizeText));
            shown.DateText = changed && (entry.changes & DateChanged) ? change(field(ListField::DateText), found->dateText)
                                                                       : textOf(field(ListField::DateText));
            shown.CrcText = changed && (entry.changes & CrcChanged) ? change(field(ListField::CrcText), found->crcText)
                                                                     : textOf(field(ListField::CrcText));
        }
        records.push_back(std::move(shown));
    }
    return RecordStore::fromRecords(records);
}

} // namespace verifyrows

} // namespace zorvik
