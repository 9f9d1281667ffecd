#include "verify/verifylist.h"

#include "listfile/factsfile.h"

#include "listfile/listnames.h"
#include "listfile/sizetext.h"
#include "platform/contenthash.h"
#include "platform/crc16.h"
#include "platform/crcpool.h"
#include "platform/fileinfo.h"
#include "platform/folderwalk.h"
#include "platform/openfolder.h"
#include "compare/renameplan.h"
#include "overview/foldertree.h"
#include "verify/ownfiles.h"
#include "verify/verifytexts.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>

#include <unordered_map>
#include <unordered_set>

namespace zorvik {

namespace {

std::string_view viewOf(const QByteArray &bytes) { return {bytes.constData(), std::size_t(bytes.size())}; }

QString textOf(std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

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

/// A folder's child as a list holds it: the separator between them unless the
/// folder ends in one (the root).
QString childText(const QString &folder, const QString &name, QChar separator)
{
    return folder.endsWith(separator) ? folder + name : folder + separator + name;
}

/// A file name that no file of a folder can have.
bool namesNoFile(const QString &name)
{
    return name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".")
           || name == QLatin1String("..");
}

/// The exact size and time of a change the rounded texts do not show.
std::string exactSizeText(std::int64_t length) { return QString::number(length).toStdString() + " B"; }

std::string exactTimeText(std::int64_t ns)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ns / 1'000'000);
    return (local.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss.")) + QStringLiteral("%1").arg(
                ns % 1'000'000'000, 9, 10, QLatin1Char('0')))
        .toStdString();
}

using RecordFields = std::array<std::string_view, listRecordFieldCount>;

/// The work of one verification.
class Verification {
public:
    Verification(const RecordStore &list, PlatformServices &services, Progress &progress,
                 const VerifyOptions &options)
        : m_list(list), m_root(options.root), m_services(services), m_crcOfNewFiles(anyCrc(list))
        , m_facts(options.facts ? *options.facts : loadedFacts(options.listPath, list.count()))
        , m_readContent(m_facts.matching() && (m_crcOfNewFiles || options.content) && anyHash(m_facts))
        , m_throttle(progress, m_crcOfNewFiles || m_readContent ? 1 : 64) // summing costs far more than a clock read
        , m_insideFile(m_throttle, m_done, m_total, m_name), m_own(options.listPath)
    {
        m_insideFile.countBytes(m_bytesRead, m_bytesTotal);
    }

    VerifyResult run()
    {
        const std::size_t n = m_list.count();
        m_total = qint64(n);
        m_result.entries.resize(n);
        for (std::size_t r = 0; r < n; ++r)
            m_result.entries[r].record = std::uint32_t(r);
        m_result.facts = m_facts.state;
        m_result.factsMessage = m_facts.message;
        m_result.contentCompared = m_readContent;
        m_folders = listFoldersOf(m_list);
        m_bytesTotal = bytesToRead();
        m_throttle.bytes(0, m_bytesTotal);
        (void)m_throttle.force(0, m_total, QString());
        m_groups = groupByFolder(m_list);
        m_groupIndex.reserve(m_groups.size());
        for (std::size_t g = 0; g < m_groups.size(); ++g)
            m_groupIndex.emplace(m_groups[g].folder, g);
        m_groupTails.resize(m_groups.size());
        m_groupDone.assign(m_groups.size(), false);
        // Several files are summed at once on a fixed drive; on removable and
        // optical ones seeks would cost more than they save.
        const QString where
            = !m_root.isEmpty() ? m_root : m_groups.empty() ? QString() : textOf(m_groups.front().folder);
        // No workers where nothing is read: no CRCs and no content to compare.
        const bool ahead = (m_crcOfNewFiles || m_readContent) && !where.isEmpty();
        m_crcAhead.emplace(m_services, ahead ? m_services.crcWorkers(m_services.driveKind(where)) : 0, m_readContent);
        // A list of a tree is looked at in one walk of it, each folder read
        // once, as the write-out reads it; the folders the walk does not
        // reach (gone, hidden, behind a link) are looked at on their own.
        const std::optional<std::string_view> top = walkedTop(m_list, m_folders.separator);
        bool done = !top || walkTree(*top);
        for (std::size_t g = 0; done && g < m_groups.size(); ++g) {
            if (!m_groupDone[g])
                done = verifyFolder(g);
        }
        if (done && m_facts.matching())
            done = findMoved();
        if (!done) {
            m_result.end = WorkEnd::Cancelled;
            return std::move(m_result);
        }
        for (std::vector<VerifyEntry> &tail : m_groupTails)
            appendTail(tail);
        appendTail(m_belowTail);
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

    /// True when record `r`'s file is read: for its CRC, or for its hash.
    /// The bytes of the files whose contents are read, as the list and its
    /// facts tell them: the bar goes by them, inside a large file too.
    qint64 bytesToRead() const
    {
        if (!m_crcOfNewFiles && !m_readContent)
            return 0;
        qint64 total = 0;
        for (std::uint32_t r = 0; r < std::uint32_t(m_list.count()); ++r) {
            if (!readsContent(r))
                continue;
            if (const RecordFacts *facts = m_facts.record(r))
                total += facts->size;
            else if (const std::optional<RecordSize> size = sizeFromText(m_list.field(r, ListField::SizeText)))
                total += size->bytes;
        }
        return total;
    }

    bool readsContent(std::uint32_t r) const
    {
        if (!m_list.field(r, ListField::CrcText).empty())
            return true;
        const RecordFacts *facts = m_facts.record(r);
        return m_readContent && facts && facts->hash;
    }

    static bool anyHash(const LoadedFacts &facts)
    {
        return std::any_of(facts.table->records.cbegin(), facts.table->records.cend(),
                           [](const RecordFacts &record) { return record.hash.has_value(); });
    }

    static LoadedFacts loadedFacts(const QString &listPath, std::size_t count)
    {
        return listPath.isEmpty() ? LoadedFacts() : loadFactsBeside(listPath, count);
    }

    /// Entries after the records: moved-away new files were taken out.
    void appendTail(std::vector<VerifyEntry> &tail)
    {
        for (const VerifyEntry &entry : tail) {
            if (entry.status != VerifyStatus::Moved)
                m_result.entries.push_back(entry);
        }
        tail.clear();
    }

    /// A listed folder looked at on its own. False when the user stopped the work.
    bool verifyFolder(std::size_t g)
    {
        m_groupDone[g] = true;
        const FolderGroup &group = m_groups[g];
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
        return verifyGroupIn(g, folder, folderFd, files);
    }

    /// The records of group `g` in the folder read as `files` (open as
    /// `folderFd`, or AT_FDCWD), then its files that no record names.
    bool verifyGroupIn(std::size_t g, const QString &folder, int folderFd, const Result<FolderContents> &files)
    {
        const FolderGroup &group = m_groups[g];
        std::unordered_set<std::string_view> named;
        named.reserve(group.records.size());
        // The files whose CRCs or hashes are to be compared, handed on ahead in record order.
        std::vector<QString> summed;
        for (const std::uint32_t r : group.records) {
            if (!readsContent(r))
                continue;
            const QString name = m_list.text(r, ListField::FileName);
            if (!namesNoFile(name))
                summed.push_back(joinPath(folder, name));
        }
        std::size_t fed = 0;
        m_feedAhead = [&] {
            while (m_crcAhead->wantsMore() && fed < summed.size())
                m_crcAhead->submit(summed[fed++]);
        };
        RecordFields fields;
        for (const std::uint32_t r : group.records) {
            m_list.fields(r, fields);
            named.insert(fields[std::size_t(ListField::FileName)]);
            if (!verifyRecord(folder, folderFd, fields, m_result.entries[r])) {
                m_feedAhead = {};
                return false;
            }
        }
        m_feedAhead = {};
        std::vector<VerifyEntry> &tail = m_groupTails[g];
        if (!files) {
            if (!files.failure().is(FailureNumber::FileNotFound))
                addFolderUnreadable(tail, std::string(group.folder), files.failure());
            return true;
        }
        return addNewFiles(tail, folder, folderFd, group.folder, files.value(), &named);
    }

    /// The files of a folder that no record names, as new; those the write-out
    /// leaves out, and the list's own files, counted or passed over.
    bool addNewFiles(std::vector<VerifyEntry> &tail, const QString &folder, int folderFd,
                     std::string_view listedFolder, const FolderContents &contents,
                     const std::unordered_set<std::string_view> *named)
    {
        m_result.counts.leftOut += std::size_t(contents.unnamableFiles.size());
        for (qsizetype i = 0; i < contents.files.size(); ++i) {
            // Listed names read back as themselves, so their bytes are their UTF-8.
            const std::string_view utf8(contents.files.raw(i));
            if (named && named->count(utf8))
                continue;
            // A quote ends a quoted field early: no list can name the file.
            if (utf8.find('"') != std::string_view::npos) {
                ++m_result.counts.leftOut;
                continue;
            }
            const QString name = textOf(utf8);
            if (m_own.has(folder, name))
                continue;
            if (!addNewFile(tail, folder, folderFd, listedFolder, name, utf8))
                return false;
        }
        return true;
    }

    /// The list's top folder and every folder below it, as the write-out
    /// walks them: each folder's sub-folders by name, depth first, hidden ones
    /// and links to folders left out. A folder the list names has its records
    /// looked at in it; the files of one it does not name are new. Each
    /// folder is opened and read once. False on a stop.
    bool walkTree(std::string_view top)
    {
        const QString listedTop = textOf(top);
        if (!m_root.isEmpty() && leavesRoot(listedTop, m_folders))
            return true;
        const QString diskTop = m_root.isEmpty() ? listedTop : reRooted(listedTop, m_folders, m_root);
        const QByteArray rawTop = QFile::encodeName(diskTop);
        const auto topGroup = m_groupIndex.find(top);
        NameList topFolders;
        {
            const OpenFolder opened(rawTop);
            if (!opened.isOpen())
                return true; // told with the top folder's records
            Result<FolderContents> contents = readFolderContents(opened.fd(), diskTop, QStringLiteral("*.*"));
            if (!contents)
                return true;
            topFolders = std::move(contents.value().folders);
            m_groupDone[topGroup->second] = true;
            if (!verifyGroupIn(topGroup->second, diskTop, opened.fd(), contents))
                return false;
        }
        const auto joinText = [this](const QString &parent, const QString &name) {
            return childText(parent, name, m_folders.separator);
        };
        const auto joinRaw = [](const QByteArray &parent, const QByteArray &name) { return childPath(parent, name); };
        return walkFolders(
            {rawTop, listedTop, true}, std::move(topFolders), joinRaw, joinText,
            [&](const WalkedFolder &below) -> std::optional<NameList> {
                const QByteArray listedUtf8 = below.text.toUtf8();
                const auto found = below.writable ? m_groupIndex.find(viewOf(listedUtf8)) : m_groupIndex.end();
                const bool named = found != m_groupIndex.end() && !m_groupDone[found->second];
                m_name = below.text;
                if (!m_throttle.step(m_done, m_total, m_name))
                    return std::nullopt;
                // Not through a link put there since the listing.
                const OpenFolder opened(below.rawPath, O_NOFOLLOW);
                const QString readText = QFile::decodeName(below.rawPath);
                Result<FolderContents> contents
                    = opened.isOpen() ? readFolderContents(opened.fd(), readText, QStringLiteral("*.*"))
                                      : Result<FolderContents>(failureFromErrno(opened.error(), readText));
                if (named) {
                    m_groupDone[found->second] = true;
                    if (!verifyGroupIn(found->second, readText, opened.isOpen() ? opened.fd() : AT_FDCWD,
                                       contents))
                        return std::nullopt;
                    return contents ? std::move(contents.value().folders) : NameList();
                }
                if (!contents) {
                    if (!contents.failure().is(FailureNumber::FileNotFound))
                        addFolderUnreadable(m_belowTail, listedUtf8.toStdString(), contents.failure());
                    return NameList();
                }
                FolderContents &inside = contents.value();
                if (!below.writable) {
                    m_result.counts.leftOut += std::size_t(inside.files.size() + inside.unnamableFiles.size());
                } else if (!addNewFiles(m_belowTail, readText, opened.fd(), viewOf(listedUtf8), inside, nullptr)) {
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
            entry.found = addFound({{}, {}, {}, {}, {}, reason, {}, {}});
            ++m_result.counts.unreadable;
        }
    }

    /// What the file system says of one file: its facts, and its CRC when asked.
    struct Look {
        VerifyStatus status = VerifyStatus::Unchanged; ///< Missing or Unreadable when it could not be looked at
        std::int64_t length = 0;
        std::int64_t modifiedNs = 0;
        std::string sizeText;
        std::string dateText;
        std::string crcText;
        std::optional<ContentHash> hash;
        QString reason;
        bool cancelled = false;
    };

    /// Missing or unreadable by the failure that kept a file from being looked at.
    static void lookFailed(Look &l, const Failure &failure)
    {
        l.status = failure.is(FailureNumber::FileNotFound) ? VerifyStatus::Missing : VerifyStatus::Unreadable;
        l.reason = failure.reason;
    }

    /// `name` is the file's name in the open folder `folderFd` (AT_FDCWD: none
    /// open). With `withCrc` or `withHash` the content is read once, for its
    /// CRC and, while facts' hashes are compared, its hash.
    Look look(int folderFd, const QString &name, const QString &path, bool withCrc, bool withHash = false)
    {
        Look l;
        const QByteArray raw = QFile::encodeName(folderFd == AT_FDCWD ? path : name);
        const Result<FileFacts> facts = m_services.factsAt(folderFd, raw.constData(), path);
        if (!facts) {
            lookFailed(l, facts.failure());
            return l;
        }
        l.length = facts->length;
        l.modifiedNs = facts->modifiedNs;
        l.sizeText = sizeText(facts->length).toStdString();
        l.dateText = facts->dateText.left(10).toStdString();
        if (withCrc || withHash) {
            if (m_feedAhead)
                m_feedAhead();
            const Outcome<FileSums> sums = m_crcAhead->take(path, m_insideFile);
            if (sums.isCancelled()) {
                l.cancelled = true;
                return l;
            }
            m_bytesRead += facts->length;
            m_throttle.bytes(m_bytesRead, m_bytesTotal);
            if (sums.failed()) {
                lookFailed(l, sums.failure());
                return l;
            }
            if (withCrc)
                l.crcText = crcText((*sums).crc).toStdString();
            l.hash = (*sums).hash;
        }
        return l;
    }

    std::uint32_t addFound(FoundFile found)
    {
        m_result.found.push_back(std::move(found));
        return std::uint32_t(m_result.found.size() - 1);
    }

    /// `fields` are the record's, found once.
    bool verifyRecord(const QString &folder, int folderFd, const RecordFields &fields, VerifyEntry &entry)
    {
        const auto field = [&fields](ListField which) { return fields[std::size_t(which)]; };
        m_name = textOf(field(ListField::FileName));
        if (!m_throttle.step(m_done, m_total, m_name))
            return false;
        ++m_done;
        if (namesNoFile(m_name)) {
            entry.status = VerifyStatus::Missing;
            ++m_result.counts.missing;
            return true;
        }
        const RecordFacts *facts = m_facts.record(entry.record);
        const std::string_view listedCrc = field(ListField::CrcText);
        const bool withHash = m_readContent && facts && facts->hash;
        Look l = look(folderFd, m_name, joinPath(folder, m_name), !listedCrc.empty(), withHash);
        if (l.cancelled)
            return false;
        entry.status = l.status;
        if (l.status == VerifyStatus::Missing) {
            ++m_result.counts.missing;
            return true;
        }
        if (l.status == VerifyStatus::Unreadable) {
            entry.found = addFound({{}, {}, {}, {}, {}, l.reason, {}, {}});
            ++m_result.counts.unreadable;
            return true;
        }
        FoundFile found{{}, {}, std::move(l.sizeText), std::move(l.dateText), std::move(l.crcText), {}, {}, {}};
        const bool crcDiffers = !listedCrc.empty() && found.crcText != listedCrc;
        std::uint8_t changes = 0;
        if (facts) {
            // The exact facts decide; the texts only show the change.
            if (l.length != facts->size) {
                changes |= SizeChanged;
                if (found.sizeText == field(ListField::SizeText)) {
                    found.listedSizeText = exactSizeText(facts->size);
                    found.sizeText = exactSizeText(l.length);
                }
            }
            if (l.modifiedNs != facts->modifiedNs) {
                changes |= DateChanged;
                if (found.dateText == field(ListField::DateText)) {
                    found.listedDateText = exactTimeText(facts->modifiedNs);
                    found.dateText = exactTimeText(l.modifiedNs);
                }
            }
            if (crcDiffers)
                changes |= CrcChanged;
            const bool contentDiffers = crcDiffers || (l.hash && facts->hash && *l.hash != *facts->hash);
            if (changes == 0 || (changes == CrcChanged && contentDiffers)) {
                if (!contentDiffers) {
                    ++m_result.counts.unchanged;
                    return true;
                }
                entry.status = VerifyStatus::Damaged;
                entry.changes = changes;
                entry.found = addFound(std::move(found));
                ++m_result.counts.damaged;
                return true;
            }
        } else {
            if (found.sizeText != field(ListField::SizeText))
                changes |= SizeChanged;
            if (found.dateText != field(ListField::DateText))
                changes |= DateChanged;
            if (crcDiffers)
                changes |= CrcChanged;
            if (changes == 0) {
                entry.status = VerifyStatus::TextsMatch;
                ++m_result.counts.textsMatch;
                return true;
            }
        }
        entry.status = VerifyStatus::Changed;
        entry.changes = changes;
        entry.found = addFound(std::move(found));
        ++m_result.counts.changed;
        return true;
    }

    bool addNewFile(std::vector<VerifyEntry> &tail, const QString &folder, int folderFd, std::string_view listedFolder,
                    const QString &name, std::string_view utf8)
    {
        m_name = name;
        ++m_total;
        if (!m_throttle.step(m_done, m_total, m_name))
            return false;
        ++m_done;
        const QString path = joinPath(folder, name);
        Look l = look(folderFd, name, path, m_crcOfNewFiles);
        if (l.cancelled)
            return false;
        // Gone again since the listing: nothing to report.
        if (l.status == VerifyStatus::Missing)
            return true;
        VerifyEntry entry;
        entry.status = VerifyStatus::New;
        entry.found = addFound({std::string(listedFolder), std::string(utf8), std::move(l.sizeText),
                                std::move(l.dateText), std::move(l.crcText), l.reason, {}, {}});
        if (m_facts.matching() && l.status != VerifyStatus::Unreadable)
            m_newFiles.push_back({l.length, path, l.hash, &tail, tail.size()});
        tail.push_back(entry);
        ++m_result.counts.added;
        return true;
    }

    /// Missing records whose exact content turned up as a new file: moved.
    /// Only new files as long as a missing record with a hash are read. False on a stop.
    bool findMoved()
    {
        std::unordered_multimap<std::int64_t, std::uint32_t> missingBySize;
        for (std::uint32_t r = 0; r < std::uint32_t(m_list.count()); ++r) {
            const RecordFacts *facts = m_facts.record(r);
            if (m_result.entries[r].status == VerifyStatus::Missing && facts && facts->hash)
                missingBySize.emplace(facts->size, r);
        }
        if (missingBySize.empty())
            return true;
        for (const NewFileSeen &seen : m_newFiles) {
            auto [first, last] = missingBySize.equal_range(seen.size);
            if (first == last)
                continue;
            std::optional<ContentHash> hash = seen.hash;
            if (!hash) {
                m_name = seen.path;
                if (!m_throttle.step(m_done, m_total, m_name))
                    return false;
                const Outcome<FileSums> sums = SumsOfFile(seen.path, m_insideFile);
                if (sums.isCancelled())
                    return false;
                if (!sums.done() || !(*sums).hash)
                    continue; // not to be read now: it stays new
                hash = (*sums).hash;
            }
            for (auto it = first; it != last; ++it) {
                if (*m_facts.record(it->second)->hash != *hash)
                    continue;
                VerifyEntry &newEntry = (*seen.tail)[seen.at];
                VerifyEntry &record = m_result.entries[it->second];
                record.status = VerifyStatus::Moved;
                record.found = newEntry.found;
                newEntry.status = VerifyStatus::Moved; // taken out of the new files
                --m_result.counts.missing;
                --m_result.counts.added;
                ++m_result.counts.moved;
                missingBySize.erase(it);
                break;
            }
        }
        return true;
    }

    void addFolderUnreadable(std::vector<VerifyEntry> &tail, std::string listedFolder, const Failure &failure)
    {
        VerifyEntry entry;
        entry.status = VerifyStatus::Unreadable;
        entry.found = addFound({std::move(listedFolder), {}, {}, {}, {}, failure.reason, {}, {}});
        tail.push_back(entry);
        ++m_result.counts.unreadable;
    }

    /// A new file that may be a missing record's, found in its place.
    struct NewFileSeen {
        std::int64_t size = 0;
        QString path;
        std::optional<ContentHash> hash; ///< when it was read with its CRC
        std::vector<VerifyEntry> *tail = nullptr;
        std::size_t at = 0;
    };

    const RecordStore &m_list;
    QString m_root;
    PlatformServices &m_services;
    bool m_crcOfNewFiles = false;
    const LoadedFacts m_facts;
    /// The content of files with a hash is read: the facts match and the list has CRCs, or it was asked for.
    bool m_readContent = false;
    ProgressThrottle m_throttle;
    /// Asked inside one file's CRC with the figures shown, so a large file does not hold a stop back.
    ShownFigures m_insideFile;
    ListFolders m_folders;
    std::vector<FolderGroup> m_groups;
    std::unordered_map<std::string_view, std::size_t> m_groupIndex; ///< every Folder the list holds, to its group
    std::vector<bool> m_groupDone;
    /// What follows the records, group by group in list order, then for the
    /// folders of the walk that the list does not name: kept apart while the
    /// walk takes folders in its own order.
    std::vector<std::vector<VerifyEntry>> m_groupTails;
    std::vector<VerifyEntry> m_belowTail;
    std::vector<NewFileSeen> m_newFiles;
    OwnFiles m_own;
    std::optional<CrcAhead> m_crcAhead;
    std::function<void()> m_feedAhead; ///< gives `m_crcAhead` the files the folder's records name next
    qint64 m_done = 0;
    qint64 m_total = 0;
    QString m_name;
    qint64 m_bytesRead = 0;  ///< of the files read whole so far
    qint64 m_bytesTotal = 0; ///< of the files to read, 0 where none are
    VerifyResult m_result;
};

} // namespace

VerifyResult verifyList(const RecordStore &list, const QString &root, PlatformServices &services,
                        Progress &progress, const QString &listPath)
{
    VerifyOptions options;
    options.root = root;
    options.listPath = listPath;
    return verifyList(list, services, progress, options);
}

VerifyResult verifyList(const RecordStore &list, PlatformServices &services, Progress &progress,
                        const VerifyOptions &options)
{
    return Verification(list, services, progress, options).run();
}

} // namespace zorvik
