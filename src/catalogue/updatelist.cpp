#include "catalogue/updatelist.h"

#include "listfile/factsfile.h"
#include "listfile/listnames.h"
#include "listfile/listreader.h"
#include "listfile/listfiletexts.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <atomic>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace zorvik {

namespace {

/// The CRC and hash a list holds for one file, with the facts they were read at.
struct KnownSums {
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    FileSums sums;
};

/// Files known by their path as UTF-8, built from the lists' own bytes.
using KnownTable = std::unordered_map<std::string, KnownSums>;

/// The path the write-out's loop gives for a record's file: its folder
/// under the folder read rather than the folder written, its name as written.
std::string readPathOf(const FactsOptions &options, std::string_view folder, std::string_view name)
{
    std::string path;
    if (options.folder != options.fileFolder) {
        const QString text = QString::fromUtf8(folder.data(), qsizetype(folder.size()));
        if (text.startsWith(options.folder)) {
            path = (options.fileFolder + text.mid(options.folder.size())).toStdString();
            folder = {};
        }
    }
    path.reserve(path.size() + folder.size() + name.size() + 1);
    path.append(folder);
    path += '/';
    path.append(name);
    return path;
}

/// A path the loop gives, as the list names it: less its extension when the
/// names were written so.
std::optional<std::string> keyOfPath(const FactsOptions &options, const QString &path)
{
    if (options.keepExtensions)
        return path.toStdString();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    const std::optional<qsizetype> keep = lengthLessLast(name, 4);
    if (!keep)
        return std::nullopt;
    return (path.left(slash + 1) + name.left(*keep)).toStdString();
}

/// The live services, but a file whose exact size and modification time are
/// those the facts file holds gives the sums the list holds, unread. Asked
/// from the look-ahead's threads: the table is only read once made.
class ReusingServices final : public PlatformServices {
public:
    ReusingServices(PlatformServices &inner, KnownTable known, FactsOptions options)
        : m_inner(inner), m_known(std::move(known)), m_options(std::move(options)),
          m_workers(m_inner.crcWorkers(m_inner.driveKind(m_options.fileFolder)))
    {
    }

    /// The write-out asks the label of a removable drive: that is how the
    /// drive text of the facts file is given back unchanged, whatever the drive.
    int driveKind(const QString &) override { return DriveRemovable; }
    /// As many as the write-out would use on the folder's own drive: the
    /// workers read each file's facts too, which is most of what a known
    /// file costs, and sum the few that changed side by side.
    int crcWorkers(int) override { return m_workers; }
    Result<FileFacts> facts(const QString &path) override { return m_inner.facts(path); }
    /// The facts the loop has just read of a file are those its sums are
    /// then asked for: kept, so the file is not looked at twice.
    Result<FileFacts> factsAt(int folderFd, const char *rawName, const QString &path) override
    {
        Result<FileFacts> facts = m_inner.factsAt(folderFd, rawName, path);
        LastLooked &last = lastLooked();
        last.path = path;
        last.facts = facts ? std::optional<FileFacts>(*facts) : std::nullopt;
        return facts;
    }
    Outcome<std::uint16_t> crcOfFile(const QString &path, Progress &progress) override
    {
        ++m_read;
        return m_inner.crcOfFile(path, progress);
    }
    Outcome<FileSums> sumsOfFile(const QString &path, Progress &progress) override
    {
        if (const std::optional<std::string> key = keyOfPath(m_options, path)) {
            if (const auto found = m_known.find(*key); found != m_known.end()) {
                const LastLooked &last = lastLooked();
                std::optional<FileFacts> now = path == last.path ? last.facts : std::nullopt;
                if (!now) {
                    if (Result<FileFacts> looked = m_inner.facts(path))
                        now = *looked;
                }
                if (now && now->length == found->second.size && now->modifiedNs == found->second.modifiedNs)
                    return found->second.sums;
            }
        }
        ++m_read;
        return m_inner.sumsOfFile(path, progress);
    }
    Outcome<ZipVerdict> testZipArchive(const QString &path, Progress &progress) override
    {
        return m_inner.testZipArchive(path, progress);
    }
    bool nameTaken(const QString &path) override { return m_inner.nameTaken(path); }
    Status rename(const QString &from, const QString &to) override { return m_inner.rename(from, to); }

    std::size_t filesRead() const { return m_read.load(); }

private:
    PlatformServices &m_inner;
    const KnownTable m_known;
    const FactsOptions m_options;
    /// The file a thread looked at last: the loop's thread or the worker
    /// that reads a file's facts then asks its sums. Kept per thread and per
    /// update, so no thread sees another's, nor an earlier update's.
    struct LastLooked {
        std::uint64_t update = 0;
        QString path;
        std::optional<FileFacts> facts;
    };
    LastLooked &lastLooked() const
    {
        thread_local LastLooked last;
        if (last.update != m_update) {
            last = LastLooked{};
            last.update = m_update;
        }
        return last;
    }
    static std::uint64_t nextUpdate()
    {
        static std::atomic<std::uint64_t> count{0};
        return ++count;
    }

    const int m_workers;
    const std::uint64_t m_update = nextUpdate();
    std::atomic<std::size_t> m_read{0};
};

/// Answers the write-out's questions as the facts file says and keeps its
/// messages for the caller: the update asks the user nothing.
class UpdateDialogs final : public Dialogs {
public:
    UpdateDialogs(QString listPath, QString driveText) : m_listPath(std::move(listPath)), m_driveText(std::move(driveText)) {}
    QString saveFileName(const FileDialogRequest &) override { return m_listPath; }
    QString openFileName(const FileDialogRequest &) override { return {}; }
    QString existingFolder(const QString &) override { return {}; }
    QString inputText(const QString &, const QString &) override { return m_driveText; }
    MessageAnswer message(const QString &text, const QString &title, MessageButtons) override
    {
        messages.append(text);
        titles.append(title);
        return MessageAnswer::Ok;
    }
    void setClipboardText(const QString &) override {}

    QStringList messages;
    QStringList titles;

private:
    QString m_listPath;
    QString m_driveText;
};

/// A CRC text in the lists' own form only: upper-case digits, no leading zeros.
std::optional<std::uint16_t> crcValue(std::string_view text)
{
    if (text.empty() || text.size() > 4 || (text.size() > 1 && text.front() == '0'))
        return std::nullopt;
    std::uint16_t value = 0;
    for (const char c : text) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0)
            return std::nullopt;
        value = std::uint16_t(value * 16 + digit);
    }
    return value;
}

/// Each file the list names, by its path, with what was known of it. A name
/// that two records share (names cut of their extensions) is known of neither.
KnownTable knownSums(const RecordStore &store, const FactsTable &facts)
{
    KnownTable known;
    known.reserve(store.count());
    std::unordered_map<std::string, bool> twice;
    std::array<std::string_view, listRecordFieldCount> fields;
    for (std::size_t i = 0; i < store.count() && i < facts.records.size(); ++i) {
        const RecordFacts &f = facts.records[i];
        store.fields(i, fields);
        std::string key = readPathOf(facts.options, fields[int(ListField::Folder)], fields[int(ListField::FileName)]);
        if (twice.count(key))
            continue;
        const std::optional<std::uint16_t> crc = crcValue(fields[int(ListField::CrcText)]);
        if (known.count(key)) {
            known.erase(key);
            twice.emplace(std::move(key), true);
            continue;
        }
        if (!f.hash || !crc) {
            // Still taken, so a second record of the same name makes it known of neither.
            known.emplace(std::move(key), KnownSums{-1, 0, FileSums{}});
            continue;
        }
        known.emplace(std::move(key), KnownSums{f.size, f.modifiedNs, FileSums{*crc, f.hash}});
    }
    return known;
}

using Fields = std::array<std::string_view, listRecordFieldCount>;

/// A record's file, as both lists name it, from the list's own bytes.
std::string keyOf(const Fields &fields)
{
    const std::string_view folder = fields[int(ListField::Folder)];
    const std::string_view name = fields[int(ListField::FileName)];
    std::string key;
    key.reserve(folder.size() + name.size() + 1);
    key.append(folder);
    key += '/';
    key.append(name);
    return key;
}

Fields fieldsOf(const RecordStore &store, std::size_t i)
{
    Fields fields;
    store.fields(i, fields);
    return fields;
}

/// The rows of what differs between the earlier list and the new one.
void compareLists(const RecordStore &before, const FactsTable &beforeFacts, const RecordStore &after,
                  const FactsTable &afterFacts, UpdateOutcome &outcome)
{
    std::vector<bool> matched(before.count(), false);
    std::vector<ListRecord> records;
    const auto compared = [&](std::size_t i, const Fields &now, std::size_t was) {
        matched[was] = true;
        const RecordFacts &a = afterFacts.records[i];
        const RecordFacts &b = beforeFacts.records[was];
        const bool same = a.size == b.size && a.modifiedNs == b.modifiedNs && a.hash == b.hash &&
                          now == fieldsOf(before, was);
        if (same) {
            ++outcome.unchanged;
            return;
        }
        outcome.rows.push_back({UpdateChange::Changed, records.size()});
        records.push_back(after.record(i));
    };
    // Both lists are written in the same order, so most records name the
    // same file at the same place: while they do, each earlier record is the
    // first one of its name not yet matched, the one looked up below.
    std::size_t start = 0;
    for (; start < after.count() && start < before.count(); ++start) {
        const Fields now = fieldsOf(after, start);
        const Fields was = fieldsOf(before, start);
        if (now[int(ListField::Folder)] != was[int(ListField::Folder)] ||
            now[int(ListField::FileName)] != was[int(ListField::FileName)])
            break;
        compared(start, now, start);
    }
    // Records of one name, first to last: the first record of each name, and
    // for each record the next one of its name.
    constexpr std::size_t none = std::size_t(-1);
    std::unordered_map<std::string, std::size_t> earlier;
    earlier.reserve(before.count() - start);
    std::vector<std::size_t> nextOfName(before.count(), none);
    for (std::size_t i = before.count(); i-- > start;) {
        auto [at, added] = earlier.try_emplace(keyOf(fieldsOf(before, i)), i);
        if (!added) {
            nextOfName[i] = at->second;
            at->second = i;
        }
    }
    for (std::size_t i = start; i < after.count(); ++i) {
        const Fields now = fieldsOf(after, i);
        const auto found = earlier.find(keyOf(now));
        if (found == earlier.end() || found->second == none) {
            outcome.rows.push_back({UpdateChange::Added, records.size()});
            records.push_back(after.record(i));
            continue;
        }
        const std::size_t was = found->second;
        found->second = nextOfName[was];
        compared(i, now, was);
    }
    for (std::size_t i = 0; i < before.count(); ++i) {
        if (matched[i])
            continue;
        outcome.rows.push_back({UpdateChange::Removed, records.size()});
        records.push_back(before.record(i));
    }
    outcome.rowRecords = RecordStore::fromRecords(records);
}

UpdateOutcome refused(QString why)
{
    UpdateOutcome outcome;
    outcome.refusal = std::move(why);
    return outcome;
}

UpdateOutcome failed(Failure failure)
{
    UpdateOutcome outcome;
    outcome.end = ActionEnd::Failed;
    outcome.failure = std::move(failure);
    return outcome;
}

} // namespace

UpdateCounts countChanges(const std::vector<UpdateRow> &rows)
{
    UpdateCounts counts;
    for (const UpdateRow &row : rows) {
        switch (row.change) {
        case UpdateChange::Added: ++counts.added; break;
        case UpdateChange::Removed: ++counts.removed; break;
        case UpdateChange::Changed: ++counts.changed; break;
        }
    }
    return counts;
}

UpdateOutcome UpdateList(const QString &listPath, WorkRunner &runner, PlatformServices &services)
{
    NoProgress none;
    const ListRead before = readListFile(listPath, none);
    if (before.end != WorkEnd::Done)
        return failed(before.failure.value_or(Failure{FailureNumber::Other, listPath}));
    const LoadedFacts facts = loadFactsBeside(listPath, before.store->count());
    if (!facts.matching())
        return refused(facts.state == FactsState::Absent ? catalogue_text::updateNeedsFacts(QFileInfo(listPath).fileName())
                                                         : facts.message + QLatin1Char('\r') +
                                                               catalogue_text::updateNeedsFacts(QFileInfo(listPath).fileName()));
    const FactsOptions &options = facts.table->options;
    if (options.folder.isEmpty() || options.fileFolder.isEmpty())
        return refused(catalogue_text::updateNoFolder(QFileInfo(listPath).fileName()));

    CatalogueRequest request;
    request.folder = options.folder;
    request.fileFolder = options.fileFolder;
    request.pattern = options.pattern;
    request.crcOutput = options.crc;
    request.archiveCheck = options.zipTest;
    request.keepExtensions = options.keepExtensions;
    request.includeSubfolders = options.recursive;
    for (const RecordFacts &record : facts.table->records)
        request.expectedBytes += record.size;
    Result<FolderFiles> files = listFolderFilesWithUnnamable(options.fileFolder, options.pattern);
    if (!files)
        return failed(files.failure());
    request.entries = std::move(files.value().names);
    request.unnamableEntries = std::move(files.value().unnamable);

    ReusingServices reusing(services, knownSums(*before.store, *facts.table), options);
    UpdateDialogs dialogs(listPath, options.driveText);
    UpdateOutcome outcome;
    outcome.writeOut = WriteCatalogue(request, dialogs, runner, reusing);
    outcome.end = outcome.writeOut.end;
    outcome.failure = outcome.writeOut.failure;
    outcome.messages = dialogs.messages;
    outcome.messageTitles = dialogs.titles;
    outcome.filesRead = reusing.filesRead();
    if (outcome.end != ActionEnd::Done)
        return outcome;

    const ListRead after = readListFile(listPath, none);
    const LoadedFacts written = loadFactsBeside(listPath, after.store->count());
    if (after.end != WorkEnd::Done || !written.matching()) {
        // The list is in place; only the report of what changed is missing.
        outcome.failure = after.failure.value_or(Failure{FailureNumber::Other, written.message});
        return outcome;
    }
    compareLists(*before.store, *facts.table, *after.store, *written.table, outcome);
    return outcome;
}

} // namespace zorvik
