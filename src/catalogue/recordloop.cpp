#include "catalogue/recordloop.h"

#include "platform/folderwalk.h"

#include "platform/crc16.h"
#include "platform/crcpool.h"
#include "platform/openfolder.h"
#include "platform/regularfile.h"
#include "listfile/sizetext.h"

#include <QFile>

#include <vector>

#include <algorithm>

#include <fcntl.h>

namespace zorvik {

Failure invalidIndex()
{
    return {FailureNumber::InvalidIndex, QStringLiteral("no entry at that position of the file list")};
}

QByteArray joinRawPath(const QByteArray &folder, const QByteArray &name)
{
    return folder + '/' + name;
}

namespace {

/// A CRC that failed for this file alone: it is there (its facts were just
/// read) but will not be read. A file gone since, or no memory, still ends
/// the write-out.
bool isUnreadable(const Failure &failure)
{
    return !failure.is(FailureNumber::FileNotFound) && !failure.is(FailureNumber::OutOfMemory);
}

/// The system's words for an archive the test could not read.
QString whyUnreadable(const QString &path)
{
    RegularFile file;
    const Status opened = file.open(path);
    return opened ? path + QStringLiteral(": read error") : opened.failure().reason;
}

/// Only these two spellings are archives to the check; a.Zip is not.
bool isArchiveName(const QString &name)
{
    return name.endsWith(QLatin1String("zip")) || name.endsWith(QLatin1String("ZIP"));
}

/// A folder below `folder`, as the lists show folders: the root gives "/name", not "//name".
QByteArray subfolderOf(const QByteArray &folder, const QByteArray &name)
{
    return folder == "/" ? folder + name : joinRawPath(folder, name);
}
QString subfolderOf(const QString &folder, const QString &name)
{
    return folder == QLatin1String("/") ? folder + name : joinPath(folder, name);
}

/// What a walk reports: the bytes found so far and the file with its folder.
/// The text is made only for the reports the throttle lets through.
class WalkProgress final : public Progress {
public:
    WalkProgress(Progress &inner, const qint64 &bytesFound, const qint64 &bytesShown, const qint64 &bytesTotal,
                 const QString &folder)
        : m_inner(inner), m_bytesFound(bytesFound), m_bytesShown(bytesShown), m_bytesTotal(bytesTotal),
          m_folder(folder)
    {
    }
    bool step(qint64 done, qint64 total, const QString &currentName) override
    {
        // The bytes listed or read so far, of a total known only where the
        // files were counted before the start.
        m_inner.bytes(m_bytesShown, m_bytesTotal);
        if (total >= 0)
            return m_inner.step(done, total, currentName);
        const QString file = m_folder.isEmpty() ? currentName : joinPath(m_folder, currentName);
        return m_inner.step(done, total, catalogue_text::foundSoFar(m_bytesFound, file));
    }

private:
    Progress &m_inner;
    const qint64 &m_bytesFound;
    const qint64 &m_bytesShown;
    const qint64 &m_bytesTotal;
    const QString &m_folder;
};

} // namespace

/// Asks the dialog whether to go on, and remembers what it was last told, so
/// that a stop asked inside one large file is seen there too.
class StopAsker {
public:
    StopAsker(ProgressThrottle &throttle, bool &cancelled, qint64 &bytesShown)
        : m_throttle(throttle), m_cancelled(cancelled), m_bytesShown(bytesShown)
    {
    }
    StopAsker(const StopAsker &) = delete;
    StopAsker &operator=(const StopAsker &) = delete;

    bool stopped(qint64 done, qint64 total, const QString &name)
    {
        m_shownDone = done;
        m_shownTotal = total;
        m_shownName = name;
        if (m_throttle.step(done, total, name))
            return false;
        m_cancelled = true;
        return true;
    }
    /// The file about to be summed starts after this many bytes of the work;
    /// until `endFile` the steps inside it are its bytes read.
    void startFile(qint64 bytesBefore)
    {
        m_fileStart = bytesBefore;
        m_bytesShown = bytesBefore;
        m_inFile = true;
    }
    void endFile(qint64 bytesAfter)
    {
        m_bytesShown = bytesAfter;
        m_inFile = false;
    }
    /// Asked inside one file (its CRC, its test): the dialog is asked again with
    /// what it was last told, so a single large file does not hold a stop back,
    /// and is told the bytes read of the file so far, so its bar moves.
    class InsideFile final : public Progress {
    public:
        explicit InsideFile(StopAsker &asker) : m_asker(asker) {}
        bool step(qint64 done, qint64, const QString &) override
        {
            if (m_asker.m_inFile)
                m_asker.m_bytesShown = m_asker.m_fileStart + std::max<qint64>(done, 0);
            return !m_asker.stopped(m_asker.m_shownDone, m_asker.m_shownTotal, m_asker.m_shownName);
        }

    private:
        StopAsker &m_asker;
    };
    InsideFile insideFile{*this};

private:
    ProgressThrottle &m_throttle;
    bool &m_cancelled;
    qint64 &m_bytesShown;
    qint64 m_fileStart = 0;
    bool m_inFile = false;
    qint64 m_shownDone = 0;
    qint64 m_shownTotal = 0;
    QString m_shownName;
};

/// The files of one folder, in the order they are written.
struct FileBatch {
    int fd;              ///< the open folder they are read at, AT_FDCWD for by path
    QByteArray rawPath;  ///< the folder as the file system names it
    QString readFolder;  ///< where they are read, for their paths
    QString folder;      ///< their Folder in the records
    bool writable;       ///< the folder's name can be written as their Folder
    const NameList &names;
    qsizetype from = 0;  ///< 0-based; positions outside `names` end the write-out
    qsizetype to = 0;    ///< one past the last
    bool selects = false; ///< the file list's entries: each is selected as it is written
};

/// Sums the CRCs of the files that come next in the batch being written,
/// ahead of the record that needs them.
class CrcLookAhead {
public:
    CrcLookAhead(PlatformServices &services, int workers) : m_ahead(services, workers, true, kShare) {}

    void startBatch(const FileBatch &batch)
    {
        m_batch = &batch;
        m_fed = batch.from;
    }
    /// Whether the files' facts come with their sums, read on the workers.
    bool readsFacts() const { return m_ahead.readsAhead(); }
    Outcome<FileSums> take(const QString &path, Progress &insideFile, std::optional<Result<FileFacts>> &facts)
    {
        // Handing on an entry left out later is harmless: its answer is dropped.
        for (; m_ahead.wantsMore() && m_fed < m_batch->to; ++m_fed)
            m_ahead.submitWithFacts(joinPath(m_batch->readFolder, m_batch->names.value(m_fed)));
        return m_ahead.take(path, insideFile, facts);
    }
    /// Nothing is read ahead: the file is summed here, its facts already read.
    Outcome<FileSums> takeInPlace(const QString &path, Progress &insideFile) { return m_ahead.take(path, insideFile); }

private:
    /// Paths waiting for each worker: small files are read in a few
    /// microseconds, and waking a worker for each few would cost this thread
    /// more than the files (measured on 200,000 files of 1 to 4 KiB).
    static constexpr std::size_t kShare = 16;
    CrcAhead m_ahead;
    const FileBatch *m_batch = nullptr;
    qsizetype m_fed = 0; ///< the next position handed to `m_ahead`
};

/// One record per file: its facts, its CRC, the archive test, its name.
class RecordBuilder {
public:
    RecordBuilder(const CatalogueRequest &request, PlatformServices &services, ListFileWriter &writer, RecordTally &tally,
                  StopAsker &stop, std::optional<CrcLookAhead> &crcAhead)
        : m_request(request), m_services(services), m_writer(writer), m_tally(tally), m_stop(stop), m_crcAhead(crcAhead)
    {
    }

    void setDrive(const QString &drive) { m_record.DriveLabel = drive; }
    /// The files that come next, under their Folder.
    void startBatch(const FileBatch &batch)
    {
        m_record.Folder = batch.folder;
        if (m_crcAhead)
            m_crcAhead->startBatch(batch);
    }

    /// One record; false when a failure ends the write-out.
    bool writeFile(int folderFd, const char *rawName, const QString &name, const QString &readFolder);

private:
    /// The CRC field and the content hash; false when the write-out ends.
    /// `unreadable` tells why the contents could not be had.
    bool fillCrc(const Outcome<FileSums> &crc, std::optional<QString> &unreadable, std::optional<ContentHash> &hash);
    /// The archive test; false when the user stopped it.
    bool testArchive(const QString &path, const QString &name, std::optional<QString> &unreadable);
    /// The name field; false when a failure ends the write-out.
    bool fillName(const QString &name);

    const CatalogueRequest &m_request;
    PlatformServices &m_services;
    ListFileWriter &m_writer;
    RecordTally &m_tally;
    StopAsker &m_stop;
    std::optional<CrcLookAhead> &m_crcAhead;
    ListRecord m_record;
};

bool RecordBuilder::writeFile(int folderFd, const char *rawName, const QString &name, const QString &readFolder)
{
    const QString path = joinPath(readFolder, name);
    // Where files are summed ahead, the worker that sums a file reads its
    // facts too, just before: the stat is most of what a small file costs
    // this thread, which would otherwise set the pace of the whole list.
    std::optional<Outcome<FileSums>> sums;
    std::optional<Result<FileFacts>> factsAhead;
    if (m_request.crcOutput && m_crcAhead->readsFacts()) {
        m_stop.startFile(m_tally.bytesFound);
        sums.emplace(m_crcAhead->take(path, m_stop.insideFile, factsAhead));
        if (sums->isCancelled()) {
            m_tally.cancelled = true;
            return false;
        }
    }
    const QByteArray wholePath = folderFd == AT_FDCWD && !factsAhead ? QFile::encodeName(path) : QByteArray();
    Result<FileFacts> facts =
        factsAhead ? std::move(*factsAhead)
                   : m_services.factsAt(folderFd, folderFd == AT_FDCWD ? wholePath.constData() : rawName, path);
    if (!facts) {
        m_tally.failure = facts.failure();
        return false;
    }
    ++m_tally.found;
    const qint64 bytesBefore = m_tally.bytesFound;
    m_tally.bytesFound += facts->length;
    // Listed alone, the file is done once its facts are read; summed, as its bytes are.
    if (!m_request.crcOutput)
        m_tally.bytesShown = m_tally.bytesFound;
    m_record.SizeText = sizeText(facts->length);
    m_record.DateText = facts->dateText.left(10);

    std::optional<QString> unreadable; ///< why the file's contents could not be had
    std::optional<ContentHash> hash;
    if (m_request.crcOutput) {
        if (!sums) {
            m_stop.startFile(bytesBefore);
            sums.emplace(m_crcAhead->takeInPlace(path, m_stop.insideFile));
        }
        m_stop.endFile(m_tally.bytesFound);
        if (!fillCrc(*sums, unreadable, hash))
            return false;
    }
    if (m_request.archiveCheck && isArchiveName(name) && !testArchive(path, name, unreadable))
        return false;
    if (unreadable)
        m_tally.outcome.unreadableFiles.append({path, *unreadable});
    if (!fillName(name))
        return false;

    if (Status status = m_writer.WriteRecord(m_record); !status) {
        // A field the list cannot hold (a quote in the label): the file
        // is left out and named, as a name holding one is.
        if (status.failure().is(FailureNumber::RecordRefused)) {
            m_tally.outcome.leftOutPaths.append(QFile::encodeName(path));
            return true;
        }
        m_tally.failure = status.failure();
        return false;
    }
    ++m_tally.written;
    m_tally.facts.push_back(RecordFacts{facts->length, facts->modifiedNs, hash});
    return true;
}

bool RecordBuilder::fillCrc(const Outcome<FileSums> &crc, std::optional<QString> &unreadable,
                            std::optional<ContentHash> &hash)
{
    if (crc.isCancelled()) {
        m_tally.cancelled = true;
        return false;
    }
    if (crc.done()) {
        m_record.CrcText = crcText((*crc).crc);
        hash = (*crc).hash;
    } else if (isUnreadable(crc.failure())) {
        // A scratched disc or a locked file: listed all the same, without its CRC.
        m_record.CrcText.clear();
        unreadable = crc.failure().reason;
    } else {
        m_tally.failure = crc.failure();
        return false;
    }
    return true;
}

bool RecordBuilder::testArchive(const QString &path, const QString &name, std::optional<QString> &unreadable)
{
    // A file that could not be summed is not tried again.
    const auto tested = unreadable ? Outcome(ZipVerdict::Unreadable) : m_services.testZipArchive(path, m_stop.insideFile);
    if (tested.isCancelled()) {
        m_tally.cancelled = true;
        return false;
    }
    if (const ZipVerdict verdict = *tested; verdict == ZipVerdict::Damaged) {
        ++m_tally.outcome.damagedCount;
        m_tally.damageLines.append(name + catalogue_text::damagedLineSuffix());
    } else if (verdict == ZipVerdict::Unreadable) {
        ++m_tally.outcome.unreadableArchiveCount;
        m_tally.damageLines.append(name + catalogue_text::unreadableLineSuffix());
        if (!unreadable)
            unreadable = whyUnreadable(path);
    }
    return true;
}

bool RecordBuilder::fillName(const QString &name)
{
    if (m_request.keepExtensions) {
        m_record.FileName = name;
        return true;
    }
    const std::optional<qsizetype> keep = lengthLessLast(name, 4);
    if (!keep) {
        m_tally.failure = Failure{FailureNumber::InvalidArgument,
                                  QStringLiteral("the name %1 is shorter than four characters").arg(name)};
        return false;
    }
    m_record.FileName = name.left(*keep);
    return true;
}

void RecordLoop::loop(Progress &progress)
{
    const bool walk = m_request.includeSubfolders && !m_request.oneFileChosen;
    // Summing or testing a file costs far more than a clock read; listing alone does not.
    const bool heavy = m_request.crcOutput || m_request.archiveCheck;
    m_total = walk ? -1 : qint64(m_last) - m_first + 1;
    if (m_request.crcOutput)
        m_tally.bytesTotal = walk ? m_request.expectedBytes : entriesLength();
    WalkProgress reports(progress, m_tally.bytesFound, m_tally.bytesShown, m_tally.bytesTotal, m_walkFolder);
    ProgressThrottle steps(reports, heavy ? 1 : 64);
    StopAsker stop(steps, m_tally.cancelled, m_tally.bytesShown);
    // The dialog knows the count from the start, even where the first
    // throttled report is many slow entries away.
    (void)steps.force(0, m_total, m_request.entries.value(m_first - 1));

    std::optional<CrcLookAhead> crcAhead;
    if (m_request.crcOutput)
        crcAhead.emplace(m_services, m_crcWorkers);
    RecordBuilder builder(m_request, m_services, m_writer, m_tally, stop, crcAhead);
    builder.setDrive(m_drive);
    // A quote ends a quoted field early: the folder would read back as
    // another path, and every field after a name with one would shift.
    const bool folderWritable = !m_request.folder.contains(QLatin1Char('"'));
    const QByteArray rawFolder = QFile::encodeName(m_request.fileFolder);
    const OpenFolder top(rawFolder);
    const int topFd = top.isOpen() ? top.fd() : AT_FDCWD;
    if (walk)
        m_walkFolder = m_request.fileFolder;
    const FileBatch entries{topFd,          rawFolder,  m_request.fileFolder, m_request.folder, folderWritable,
                            m_request.entries, m_first - 1, m_last,            true};
    if (!writeBatch(entries, builder, stop))
        return;
    if (walk) {
        if (!top.isOpen())
            m_tally.outcome.unreadableFolders.append(m_request.fileFolder);
        else if (!walkBelow(top.fd(), rawFolder, folderWritable, builder, stop))
            return;
    }
    const qint64 done = walk ? m_tally.found : m_total;
    (void)steps.force(done, done, QString());
}

/// Entries beyond which the bytes to sum are not counted before the start.
constexpr qsizetype kCountedEntriesMost = 4096;

qint64 RecordLoop::entriesLength() const
{
    // A file's facts cost little beside the read of a large file's bytes:
    // the bar can then go by the bytes summed, and moves inside one large
    // file. Over many entries the second stat of each small file would
    // cost more than the bar is worth, and the count moves it well enough.
    if (qsizetype(m_last) - qsizetype(m_first) + 1 > kCountedEntriesMost)
        return 0;
    const QByteArray folder = QFile::encodeName(m_request.fileFolder);
    const OpenFolder open(folder);
    qint64 total = 0;
    for (qsizetype i = std::max(qsizetype(m_first) - 1, qsizetype(0));
         i < qsizetype(m_last) && i < m_request.entries.size(); ++i) {
        const QString path = joinPath(m_request.fileFolder, m_request.entries.at(i));
        const QByteArray whole = QFile::encodeName(path);
        const Result<FileFacts> facts = open.isOpen() ? m_services.factsAt(open.fd(), m_request.entries.raw(i), path)
                                                      : m_services.factsAt(AT_FDCWD, whole.constData(), path);
        if (facts)
            total += facts->length;
    }
    return total;
}

bool RecordLoop::writeBatch(const FileBatch &batch, RecordBuilder &builder, StopAsker &stop)
{
    builder.startBatch(batch);
    for (qsizetype i = batch.from; i < batch.to; ++i) {
        if (i < 0 || i >= batch.names.size()) {
            m_tally.failure = invalidIndex();
            return false;
        }
        if (batch.selects)
            m_tally.outcome.lastSelectedIndex = int(i);
        const QString name = batch.names.at(i);
        if (stop.stopped(m_total < 0 ? m_tally.found : i - batch.from, m_total, name))
            return false;
        if (!batch.writable || name.contains(QLatin1Char('"'))) {
            m_tally.outcome.leftOutPaths.append(joinRawPath(batch.rawPath, QByteArray(batch.names.raw(i))));
            continue;
        }
        if (!builder.writeFile(batch.fd, batch.names.raw(i), name, batch.readFolder))
            return false;
    }
    return true;
}

bool RecordLoop::walkBelow(int topFd, const QByteArray &rawTop, bool topWritable, RecordBuilder &builder,
                           StopAsker &stop)
{
    Result<FolderContents> topContents = readFolderContents(topFd, m_request.fileFolder, m_request.pattern, false);
    if (!topContents) {
        m_tally.outcome.unreadableFolders.append(m_request.fileFolder);
        return true;
    }
    const auto joinRaw = [](const QByteArray &parent, const QByteArray &name) { return subfolderOf(parent, name); };
    const auto joinText = [](const QString &parent, const QString &name) { return subfolderOf(parent, name); };
    return walkFolders(
        {rawTop, m_request.folder, topWritable}, std::move(topContents.value().folders), joinRaw, joinText,
        [&](const WalkedFolder &below) -> std::optional<NameList> {
            m_walkFolder.clear();
            if (stop.stopped(m_tally.found, -1, below.text))
                return std::nullopt;
            // Not through a link put there since the listing.
            const OpenFolder folder(below.rawPath, O_NOFOLLOW);
            const QString readText = QFile::decodeName(below.rawPath);
            Result<FolderContents> contents = folder.isOpen()
                                                  ? readFolderContents(folder.fd(), readText, m_request.pattern)
                                                  : Result<FolderContents>(failureFromErrno(folder.error(), readText));
            if (!contents) {
                m_tally.outcome.unreadableFolders.append(readText);
                return NameList();
            }
            FolderContents &inside = contents.value();
            for (const QByteArray &unnamable : std::as_const(inside.unnamableFiles))
                m_tally.outcome.leftOutPaths.append(joinRawPath(below.rawPath, unnamable));
            m_walkFolder = readText;
            const FileBatch files{folder.fd(), below.rawPath, readText, below.text, below.writable, inside.files, 0,
                                  inside.files.size()};
            if (!writeBatch(files, builder, stop))
                return std::nullopt;
            return std::move(inside.folders);
        });
}


} // namespace zorvik
