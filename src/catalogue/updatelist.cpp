#include "catalogue/updatelist.h"

#include "listfile/factsfile.h"
#include "listfile/listnames.h"
#include "listfile/listreader.h"
#include "listfile/listfiletexts.h"

#include <QFileInfo>
#include <QHash>

#include <atomic>
#include <utility>

namespace zorvik {

namespace {

/// The CRC and hash a list holds for one file, with the facts they were read at.
struct KnownSums {
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    FileSums sums;
};

/// The path the write-out's loop gives for a record's file: its folder
/// under the folder read rather than the folder written, its name as written.
QString readPathOf(const FactsOptions &options, const QString &folder, const QString &name)
{
    QString readFolder = folder;
    if (options.folder != options.fileFolder && folder.startsWith(options.folder))
        readFolder = options.fileFolder + folder.mid(options.folder.size());
    return joinPath(readFolder, name);
}

/// A path the loop gives, as the list names it: less its extension when the
/// names were written so.
std::optional<QString> keyOfPath(const FactsOptions &options, const QString &path)
{
    if (options.keepExtensions)
        return path;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    const std::optional<qsizetype> keep = lengthLessLast(name, 4);
    if (!keep)
        return std::nullopt;
    return path.left(slash + 1) + name.left(*keep);
}

/// The live services, but a file whose exact size and modification time are
/// those the facts file holds gives the sums the list holds, unread. Asked
/// from the look-ahead's threads: the table is only read once made.
class ReusingServices final : public PlatformServices {
public:
    ReusingServices(PlatformServices &inner, QHash<QString, KnownSums> known, FactsOptions options, int realKind)
        : m_inner(inner), m_known(std::move(known)), m_options(std::move(options)), m_realKind(realKind)
    {
    }

    /// The write-out asks the label of a removable drive: that is how the
    /// drive text of the facts file is given back unchanged, whatever the drive.
    int driveKind(const QString &) override { return DriveRemovable; }
    int crcWorkers(int) override { return m_inner.crcWorkers(m_realKind); }
    Result<FileFacts> facts(const QString &path) override { return m_inner.facts(path); }
    Result<FileFacts> factsAt(int folderFd, const char *rawName, const QString &path) override
    {
        return m_inner.factsAt(folderFd, rawName, path);
    }
    Outcome<std::uint16_t> crcOfFile(const QString &path, Progress &progress) override
    {
        ++m_read;
        return m_inner.crcOfFile(path, progress);
    }
    Outcome<FileSums> sumsOfFile(const QString &path, Progress &progress) override
    {
        if (const std::optional<QString> key = keyOfPath(m_options, path)) {
            if (const auto found = m_known.constFind(*key); found != m_known.constEnd()) {
                const Result<FileFacts> now = m_inner.facts(path);
                if (now && now->length == found->size && now->modifiedNs == found->modifiedNs)
                    return found->sums;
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
    const QHash<QString, KnownSums> m_known;
    const FactsOptions m_options;
    const int m_realKind;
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

std::optional<std::uint16_t> crcValue(const QString &text)
{
    if (text.isEmpty() || text.size() > 4)
        return std::nullopt;
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    // The lists' own form only: upper case, no leading zeros.
    if (!ok || value > 0xFFFF || crcText(std::uint16_t(value)) != text)
        return std::nullopt;
    return std::uint16_t(value);
}

/// Each file the list names, by its path, with what was known of it. A name
/// that two records share (names cut of their extensions) is known of neither.
QHash<QString, KnownSums> knownSums(const RecordStore &store, const FactsTable &facts)
{
    QHash<QString, KnownSums> known;
    QHash<QString, bool> twice;
    for (std::size_t i = 0; i < store.count() && i < facts.records.size(); ++i) {
        const RecordFacts &f = facts.records[i];
        const std::optional<std::uint16_t> crc = crcValue(store.text(i, ListField::CrcText));
        const QString key = readPathOf(facts.options, store.text(i, ListField::Folder), store.text(i, ListField::FileName));
        if (known.contains(key) || twice.contains(key)) {
            known.remove(key);
            twice.insert(key, true);
            continue;
        }
        if (!f.hash || !crc)
            continue;
        known.insert(key, KnownSums{f.size, f.modifiedNs, FileSums{*crc, f.hash}});
    }
    return known;
}

/// A record's file, as both lists name it.
QString keyOf(const RecordStore &store, std::size_t i)
{
    return joinPath(store.text(i, ListField::Folder), store.text(i, ListField::FileName));
}

/// The rows of what differs between the earlier list and the new one.
void compareLists(const RecordStore &before, const FactsTable &beforeFacts, const RecordStore &after,
                  const FactsTable &afterFacts, UpdateOutcome &outcome)
{
    QHash<QString, QList<std::size_t>> earlier;
    for (std::size_t i = 0; i < before.count(); ++i)
        earlier[keyOf(before, i)].append(i);
    std::vector<bool> matched(before.count(), false);
    std::vector<ListRecord> records;
    for (std::size_t i = 0; i < after.count(); ++i) {
        const auto found = earlier.find(keyOf(after, i));
        if (found == earlier.end() || found->isEmpty()) {
            outcome.rows.push_back({UpdateChange::Added, records.size()});
            records.push_back(after.record(i));
            continue;
        }
        const std::size_t was = found->takeFirst();
        matched[was] = true;
        const RecordFacts &a = afterFacts.records[i];
        const RecordFacts &b = beforeFacts.records[was];
        const bool same = a.size == b.size && a.modifiedNs == b.modifiedNs && a.hash == b.hash &&
                          after.record(i) == before.record(was);
        if (same) {
            ++outcome.unchanged;
            continue;
        }
        outcome.rows.push_back({UpdateChange::Changed, records.size()});
        records.push_back(after.record(i));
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
    Result<FolderFiles> files = listFolderFilesWithUnnamable(options.fileFolder, options.pattern);
    if (!files)
        return failed(files.failure());
    request.entries = std::move(files.value().names);
    request.unnamableEntries = std::move(files.value().unnamable);

    ReusingServices reusing(services, knownSums(*before.store, *facts.table), options,
                            services.driveKind(options.folder));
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
