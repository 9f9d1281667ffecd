#include "catalogue/writecatalogue.h"

#include "platform/crc16.h"
#include "platform/crcpool.h"
#include "platform/openfolder.h"
#include "platform/regularfile.h"
#include "listfile/listfilewriter.h"
#include "listfile/sizetext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace zorvik {

namespace {

/// Size of `text` less its last `count` characters, counted as code points so
/// that no surrogate pair is ever split; nullopt when it has fewer.
std::optional<qsizetype> lengthLessLast(const QString &text, int count)
{
    qsizetype pos = text.size();
    for (int i = 0; i < count; ++i) {
        if (pos == 0)
            return std::nullopt;
        --pos;
        if (pos > 0 && text.at(pos).isLowSurrogate() && text.at(pos - 1).isHighSurrogate())
            --pos;
    }
    return pos;
}

/// Only these two spellings are archives to the check; a.Zip is not.
bool isArchiveName(const QString &name)
{
    return name.endsWith(QLatin1String("zip")) || name.endsWith(QLatin1String("ZIP"));
}

/// The list's path less its last four characters, then ".log". A list that is
/// itself named so (cd01.log) would be emptied by its own log: its log then
/// goes beside it under the list's whole name, then ".log". The list need not
/// be in place yet: the log is opened first.
QString damageLogPath(const QString &listPath)
{
    const QString logPath = listPath.left(lengthLessLast(listPath, 4).value_or(0)) + QStringLiteral(".log");
    const QFileInfo log(logPath);
    const QFileInfo list(listPath);
    if (log.absoluteFilePath() == list.absoluteFilePath()
        || (log.exists() && log.canonicalFilePath() == list.canonicalFilePath()))
        return listPath + QStringLiteral(".log");
    return logPath;
}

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

Failure invalidIndex()
{
    return {FailureNumber::InvalidIndex, QStringLiteral("no entry at that position of the file list")};
}

/// `name` inside `folder` as read from the file system: folder + "/" + name, as joinPath joins texts.
QByteArray joinRawPath(const QByteArray &folder, const QByteArray &name)
{
    return folder + '/' + name;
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
    WalkProgress(Progress &inner, const qint64 &bytesFound, const QString &folder)
        : m_inner(inner), m_bytesFound(bytesFound), m_folder(folder)
    {
    }
    bool step(qint64 done, qint64 total, const QString &currentName) override
    {
        if (total >= 0)
            return m_inner.step(done, total, currentName);
        const QString file = m_folder.isEmpty() ? currentName : joinPath(m_folder, currentName);
        return m_inner.step(done, total, catalogue_text::foundSoFar(m_bytesFound, file));
    }

private:
    Progress &m_inner;
    const qint64 &m_bytesFound;
    const QString &m_folder;
};

/// What the records of one write-out came to, for its outcome.
struct RecordTally {
    int lastSelected = -1;
    int written = 0;
    QStringList damageLines; ///< damaged and unreadable archives, in list order
    int damaged = 0;
    int unreadableArchives = 0;
    QList<UnreadableFile> unreadableFiles;
    QList<QByteArray> leftOut;
    QStringList unreadableFolders;
    std::optional<Failure> failure;
    bool cancelled = false;
    qint64 found = 0;
    qint64 bytesFound = 0;
};

/// Asks the dialog whether to go on, and remembers what it was last told, so
/// that a stop asked inside one large file is seen there too.
class StopAsker {
public:
    StopAsker(ProgressThrottle &throttle, bool &cancelled) : m_throttle(throttle), m_cancelled(cancelled) {}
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
    // A single large file must not hold a stop back until it is summed or tested.
    const CancelCheck cancelCheck = [this] { return stopped(m_shownDone, m_shownTotal, m_shownName); };

private:
    ProgressThrottle &m_throttle;
    bool &m_cancelled;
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
    CrcLookAhead(PlatformServices &services, int workers) : m_ahead(services, workers) {}

    void startBatch(const FileBatch &batch)
    {
        m_batch = &batch;
        m_fed = batch.from;
    }
    std::optional<Result<std::uint16_t>> take(const QString &path, const CancelCheck &cancelCheck)
    {
        // Handing on an entry left out later is harmless: its answer is dropped.
        for (; m_ahead.wantsMore() && m_fed < m_batch->to; ++m_fed)
            m_ahead.submit(joinPath(m_batch->readFolder, m_batch->names.value(m_fed)));
        return m_ahead.take(path, cancelCheck);
    }

private:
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
    void setFolder(const QString &folder) { m_record.Folder = folder; }

    /// One record; false when a failure ends the write-out.
    bool writeFile(int folderFd, const char *rawName, const QString &name, const QString &readFolder);

private:
    /// The CRC field; false when the write-out ends. `unreadable` tells why the contents could not be had.
    bool fillCrc(const QString &path, std::optional<QString> &unreadable);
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
    const QByteArray wholePath = folderFd == AT_FDCWD ? QFile::encodeName(path) : QByteArray();
    Result<FileFacts> facts = m_services.factsAt(folderFd, folderFd == AT_FDCWD ? wholePath.constData() : rawName, path);
    if (!facts) {
        m_tally.failure = facts.failure();
        return false;
    }
    ++m_tally.found;
    m_tally.bytesFound += facts->length;
    m_record.SizeText = sizeText(facts->length);
    m_record.DateText = facts->dateText.left(10);

    std::optional<QString> unreadable; ///< why the file's contents could not be had
    if (m_request.crcOutput && !fillCrc(path, unreadable))
        return false;
    if (m_request.archiveCheck && isArchiveName(name) && !testArchive(path, name, unreadable))
        return false;
    if (unreadable)
        m_tally.unreadableFiles.append({path, *unreadable});
    if (!fillName(name))
        return false;

    if (Status status = m_writer.WriteRecord(m_record); !status) {
        // A field the list cannot hold (a quote in the label): the file
        // is left out and named, as a name holding one is.
        if (status.failure().is(FailureNumber::RecordRefused)) {
            m_tally.leftOut.append(QFile::encodeName(path));
            return true;
        }
        m_tally.failure = status.failure();
        return false;
    }
    ++m_tally.written;
    return true;
}

bool RecordBuilder::fillCrc(const QString &path, std::optional<QString> &unreadable)
{
    const std::optional<Result<std::uint16_t>> crc = m_crcAhead->take(path, m_stop.cancelCheck);
    if (!crc) {
        m_tally.cancelled = true;
        return false;
    }
    if (*crc) {
        m_record.CrcText = crcText(**crc);
    } else if (isUnreadable(crc->failure())) {
        // A scratched disc or a locked file: listed all the same, without its CRC.
        m_record.CrcText.clear();
        unreadable = crc->failure().reason;
    } else {
        m_tally.failure = crc->failure();
        return false;
    }
    return true;
}

bool RecordBuilder::testArchive(const QString &path, const QString &name, std::optional<QString> &unreadable)
{
    // A file that could not be summed is not tried again.
    const ZipVerdict verdict = unreadable ? ZipVerdict::Unreadable : m_services.testZipArchive(path, m_stop.cancelCheck);
    if (verdict == ZipVerdict::Stopped) {
        m_tally.cancelled = true;
        return false;
    }
    if (verdict == ZipVerdict::Damaged) {
        ++m_tally.damaged;
        m_tally.damageLines.append(name + catalogue_text::damagedLineSuffix());
    } else if (verdict == ZipVerdict::Unreadable) {
        ++m_tally.unreadableArchives;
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

/// The middle of the write-out, on the worker: one record for every chosen
/// position, then (with sub-folders) for every file below.
class RecordLoop {
public:
    RecordLoop(const CatalogueRequest &request, PlatformServices &services, ListFileWriter &writer,
               const QString &drive, int first, int last, int crcWorkers)
        : m_request(request), m_services(services), m_writer(writer), m_drive(drive), m_first(first), m_last(last),
          m_crcWorkers(crcWorkers)
    {
    }

    /// Done, or Cancelled when the user stopped it; a failure is in the tally's `failure`.
    WorkEnd run(Progress &progress)
    {
        loop(progress);
        return m_tally.cancelled ? WorkEnd::Cancelled : m_tally.failure ? WorkEnd::Failed : WorkEnd::Done;
    }
    RecordTally &tally() { return m_tally; }

private:
    void loop(Progress &progress);
    /// Every file of `batch`, the left-out named; false when the write-out ends.
    bool writeBatch(const FileBatch &batch, RecordBuilder &builder, StopAsker &stop);
    /// The sub-folders of the catalogued folder, each folder's own files
    /// before its sub-folders, by name, depth first. Only the folders on the
    /// way down are held, so memory stays with the tree's shape, not its size.
    bool walkBelow(int topFd, const QByteArray &rawTop, bool topWritable, RecordBuilder &builder, StopAsker &stop);

    const CatalogueRequest &m_request;
    PlatformServices &m_services;
    ListFileWriter &m_writer;
    const QString &m_drive;
    int m_first = 0; ///< 1-based
    int m_last = 0;
    int m_crcWorkers = 0; ///< files summed at once ahead of the record being written

    RecordTally m_tally;
    qint64 m_total = -1; ///< the count of records to come, -1 while a walk finds them
    QString m_walkFolder; ///< the folder the walk reads, for its progress text
    std::optional<CrcLookAhead> m_crcAhead;
};

void RecordLoop::loop(Progress &progress)
{
    const bool walk = m_request.includeSubfolders && !m_request.oneFileChosen;
    // Summing or testing a file costs far more than a clock read; listing alone does not.
    const bool heavy = m_request.crcOutput || m_request.archiveCheck;
    WalkProgress reports(progress, m_tally.bytesFound, m_walkFolder);
    ProgressThrottle steps(reports, heavy ? 1 : 64);
    StopAsker stop(steps, m_tally.cancelled);
    m_total = walk ? -1 : qint64(m_last) - m_first + 1;
    // The dialog knows the count from the start, even where the first
    // throttled report is many slow entries away.
    (void)steps.force(0, m_total, m_request.entries.value(m_first - 1));

    if (m_request.crcOutput)
        m_crcAhead.emplace(m_services, m_crcWorkers);
    RecordBuilder builder(m_request, m_services, m_writer, m_tally, stop, m_crcAhead);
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
            m_tally.unreadableFolders.append(m_request.fileFolder);
        else if (!walkBelow(top.fd(), rawFolder, folderWritable, builder, stop))
            return;
    }
    const qint64 done = walk ? m_tally.found : m_total;
    (void)steps.force(done, done, QString());
}

bool RecordLoop::writeBatch(const FileBatch &batch, RecordBuilder &builder, StopAsker &stop)
{
    builder.setFolder(batch.folder);
    if (m_crcAhead)
        m_crcAhead->startBatch(batch);
    for (qsizetype i = batch.from; i < batch.to; ++i) {
        if (i < 0 || i >= batch.names.size()) {
            m_tally.failure = invalidIndex();
            return false;
        }
        if (batch.selects)
            m_tally.lastSelected = int(i);
        const QString name = batch.names.at(i);
        if (stop.stopped(m_total < 0 ? m_tally.found : i - batch.from, m_total, name))
            return false;
        if (!batch.writable || name.contains(QLatin1Char('"'))) {
            m_tally.leftOut.append(joinRawPath(batch.rawPath, QByteArray(batch.names.raw(i))));
            continue;
        }
        if (!builder.writeFile(batch.fd, batch.names.raw(i), name, batch.readFolder))
            return false;
    }
    return true;
}

/// A folder of the walk whose sub-folders are still to come.
struct WalkFrame {
    QByteArray rawPath;  ///< where it is read
    QString text;        ///< its Folder in the records
    bool writable;       ///< its files can be written under `text`
    NameList folders;
    qsizetype next = 0;
};

bool RecordLoop::walkBelow(int topFd, const QByteArray &rawTop, bool topWritable, RecordBuilder &builder,
                           StopAsker &stop)
{
    std::vector<WalkFrame> stack;
    Result<FolderContents> topContents = readFolderContents(topFd, m_request.fileFolder, m_request.pattern, false);
    if (!topContents) {
        m_tally.unreadableFolders.append(m_request.fileFolder);
        return true;
    }
    stack.push_back({rawTop, m_request.folder, topWritable, std::move(topContents.value().folders)});
    while (!stack.empty()) {
        WalkFrame &parent = stack.back();
        if (parent.next == parent.folders.size()) {
            stack.pop_back();
            continue;
        }
        const char *rawName = parent.folders.raw(parent.next++);
        const QString name = QFile::decodeName(rawName);
        const QByteArray rawPath = subfolderOf(parent.rawPath, QByteArray(rawName));
        const QString text = subfolderOf(parent.text, name);
        // A folder whose name a list cannot hold gives no Folder for its files.
        const bool writable = parent.writable && !name.contains(QLatin1Char('"')) && isNamable(rawName);
        m_walkFolder.clear();
        if (stop.stopped(m_tally.found, -1, text))
            return false;

        // Not through a link put there since the listing.
        const OpenFolder folder(rawPath, O_NOFOLLOW);
        const QString readText = QFile::decodeName(rawPath);
        Result<FolderContents> contents = folder.isOpen()
                                              ? readFolderContents(folder.fd(), readText, m_request.pattern)
                                              : Result<FolderContents>(failureFromErrno(folder.error(), readText));
        if (!contents) {
            m_tally.unreadableFolders.append(readText);
            continue;
        }
        FolderContents &inside = contents.value();
        for (const QByteArray &unnamable : std::as_const(inside.unnamableFiles))
            m_tally.leftOut.append(joinRawPath(rawPath, unnamable));
        m_walkFolder = readText;
        const FileBatch files{folder.fd(), rawPath, readText, text, writable, inside.files, 0, inside.files.size()};
        if (!writeBatch(files, builder, stop))
            return false;
        NameList below = std::move(inside.folders);
        // `parent` may move with the push.
        stack.push_back({rawPath, text, writable, std::move(below)});
    }
    return true;
}

} // namespace

QString catalogue_text::damagedMessage(int damagedCount, int unreadableCount, const QString &logFailure)
{
    QString text;
    if (damagedCount != 0 || unreadableCount == 0)
        text = QString::number(damagedCount) + damagedCountSuffix() + QLatin1Char('\r');
    if (unreadableCount != 0)
        text += unreadableArchiveCount().arg(unreadableCount) + QLatin1Char('\r');
    if (logFailure.isEmpty())
        return text + seeTheLog();
    return text + logNotWrittenListWritten() + QLatin1Char('\r') + logFailure;
}

QString catalogue_text::logNotWritten(const QString &reason)
{
    return listKeptForTheLog() + QLatin1Char('\r') + reason;
}

QString catalogue_text::finishedMessage(qsizetype leftOutCount, const QStringList &unreadableFolders,
                                        const QStringList &unreadableFiles)
{
    QString text = finished();
    if (leftOutCount != 0)
        text += QLatin1Char('\r') + leftOutFileCount().arg(leftOutCount);
    // A message box holds a few lines; the command line prints them all.
    const auto countAndName = [&text](const QString &line, const QStringList &paths) {
        constexpr qsizetype named = 10;
        text += QLatin1Char('\r') + line.arg(paths.size());
        for (qsizetype i = 0; i < qMin(named, paths.size()); ++i)
            text += QLatin1Char('\r') + paths.at(i);
        if (paths.size() > named)
            text += QLatin1Char('\r') + moreCount().arg(paths.size() - named);
    };
    if (!unreadableFolders.isEmpty())
        countAndName(unreadableFolderCount(), unreadableFolders);
    if (!unreadableFiles.isEmpty())
        countAndName(unreadFileCount(), unreadableFiles);
    return text;
}

QString catalogue_text::foundSoFar(qint64 bytes, const QString &name)
{
    return foundSoFarLine().arg(sizeText(bytes), name);
}

QString folderText(const QString &path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

Result<CatalogueRequest> requestForFolder(const QString &folder)
{
    CatalogueRequest request;
    request.folder = folderText(folder);
    request.fileFolder = request.folder;
    Result<FolderFiles> files = listFolderFilesWithUnnamable(request.fileFolder, QStringLiteral("*.*"));
    if (!files)
        return files.failure();
    request.entries = std::move(files.value().names);
    request.unnamableEntries = std::move(files.value().unnamable);
    return request;
}

QString driveText(int driveType)
{
    switch (driveType) {
    case DriveUnknown: return catalogue_text::unknownDrive();
    case DriveNoRootDir: return catalogue_text::driveError();
    case DriveFixed: return QStringLiteral("HDD");
    case DriveRemote: return QStringLiteral("NetWork");
    case DriveRamDisk: return QStringLiteral("RAM");
    default: return {};
    }
}

bool asksForLabel(int driveType)
{
    return driveType == DriveRemovable || driveType == DriveCdRom;
}

namespace {

/// The loop's findings into the outcome, with the entries File1 could not name.
void takeTally(CatalogueOutcome &outcome, RecordTally &tally, const CatalogueRequest &request)
{
    outcome.lastSelectedIndex = tally.lastSelected;
    outcome.damagedCount = tally.damaged;
    outcome.unreadableArchiveCount = tally.unreadableArchives;
    outcome.unreadableFiles = std::move(tally.unreadableFiles);
    outcome.leftOutPaths = std::move(tally.leftOut);
    outcome.unreadableFolders = std::move(tally.unreadableFolders);
    if (!request.oneFileChosen) {
        const QByteArray folder = QFile::encodeName(request.fileFolder);
        for (const QByteArray &name : request.unnamableEntries)
            outcome.leftOutPaths.append(joinRawPath(folder, name));
    }
}

QStringList pathsOf(const QList<UnreadableFile> &files)
{
    QStringList paths;
    for (const UnreadableFile &file : files)
        paths.append(file.path);
    return paths;
}

/// Opens the log beside its target and fills it; the failure when it cannot be.
Status fillDamageLog(ListFileWriter &log, const QString &logPath, const QStringList &lines)
{
    Status status = log.open(logPath, FollowLinks::No); // a name of our own: never through a link
    for (qsizetype i = 0; status && i < lines.size(); ++i)
        status = log.WriteLine(lines.at(i));
    return status;
}

/// The log, opened beside its target and filled before the list replaces an
/// earlier one, so that a log that cannot be created (a folder of its name)
/// leaves both as they were; then the list and the log put in place. A
/// failure returned keeps the earlier list.
Status putInPlace(ListFileWriter &writer, const QStringList &damageLines, CatalogueOutcome &outcome, Dialogs &dialogs)
{
    ListFileWriter log;
    const QString logPath = damageLines.isEmpty() ? QString() : damageLogPath(outcome.listPath);
    if (!logPath.isEmpty()) {
        if (Status status = fillDamageLog(log, logPath, damageLines); !status) {
            log.discard();
            writer.discard();
            dialogs.message(catalogue_text::logNotWritten(status.failure().reason), catalogue_text::errorTitle());
            outcome.failureShown = true;
            return status;
        }
    }
    if (Status closed = writer.close(); !closed) {
        log.discard();
        return closed;
    }
    if (!logPath.isEmpty()) {
        // What is left to fail here (the last flush, the sync, the rename) is
        // told as such: the list is in place and stays.
        if (Status closed = log.close(); closed)
            outcome.logPath = logPath;
        else
            outcome.logFailure = closed.failure();
    }
    return {};
}

} // namespace

CatalogueOutcome WriteCatalogue(const CatalogueRequest &request, Dialogs &dialogs, WorkRunner &runner,
                                PlatformServices &services, const SelectEntry &selectEntry)
{
    CatalogueOutcome outcome;
    auto fail = [&](Failure failure) {
        if (failure.is(FailureNumber::InvalidIndex)) {
            dialogs.message(catalogue_text::noFiles(), catalogue_text::errorTitle());
            outcome.failureShown = true;
        }
        outcome.end = CatalogueEnd::Failed;
        outcome.failure = std::move(failure);
        return outcome;
    };

    // 1. Save dialog.
    outcome.listPath = trimSpaces(dialogs.saveFileName(listFileDialogRequest()));
    if (outcome.listPath.isEmpty())
        return outcome;

    // 2. Drive text.
    const int kind = services.driveKind(request.folder);
    const QString drive = asksForLabel(kind) ? dialogs.inputText(catalogue_text::labelPrompt(), programName())
                                             : driveText(kind);

    // 3. Entries to write. With sub-folders, only a walk that finds no file at all has none.
    const bool walks = request.includeSubfolders && !request.oneFileChosen;
    if (request.entries.isEmpty() && !walks)
        return fail(invalidIndex());
    int first = 1;
    int last = int(request.entries.size());
    if (request.oneFileChosen) {
        first = last = request.chosenFileIndex + 1;
        outcome.clearOneFileChoice = true;
    }

    // 4. The list file.
    ListFileWriter writer;
    if (Status status = writer.open(outcome.listPath); !status)
        return fail(status.failure());

    // 5. The records.
    RecordLoop loop{request, services, writer, drive, first, last, services.crcWorkers(kind)};
    const WorkEnd end = runner.run(catalogue_text::writingTask(), [&loop](Progress &progress) { return loop.run(progress); });
    RecordTally &tally = loop.tally();
    if (selectEntry && tally.lastSelected >= 0)
        selectEntry(tally.lastSelected);
    takeTally(outcome, tally, request);

    // 6. The list replaces an earlier one only when whole.
    if (end == WorkEnd::Cancelled) {
        writer.discard();
        dialogs.message(catalogue_text::stopped(), catalogue_text::endTitle());
        outcome.end = CatalogueEnd::Stopped;
        return outcome;
    }
    if (!tally.failure && walks && tally.written == 0 && outcome.leftOutPaths.isEmpty())
        tally.failure = invalidIndex();
    if (tally.failure) {
        writer.discard();
        return fail(*tally.failure);
    }

    // 7. Log, then the list and the log in place.
    if (Status placed = putInPlace(writer, tally.damageLines, outcome, dialogs); !placed)
        return fail(placed.failure());
    outcome.recordsWritten = tally.written;
    if (!outcome.logPath.isEmpty() || outcome.logFailure)
        dialogs.message(catalogue_text::damagedMessage(outcome.damagedCount, outcome.unreadableArchiveCount,
                                                       outcome.logFailure ? outcome.logFailure->reason : QString()),
                        catalogue_text::errorTitle());

    // 8. Done.
    dialogs.message(catalogue_text::finishedMessage(outcome.leftOutPaths.size(), outcome.unreadableFolders,
                                                    pathsOf(outcome.unreadableFiles)),
                    catalogue_text::endTitle());
    outcome.end = CatalogueEnd::Written;
    return outcome;
}

} // namespace zorvik
