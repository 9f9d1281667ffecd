#include "catalogue/writecatalogue.h"

#include "platform/crc16.h"
#include "platform/crcpool.h"
#include "platform/openfolder.h"
#include "platform/regularfile.h"
#include "listfile/listfilewriter.h"
#include "catalogue/sizetext.h"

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

/// `folder` + "/" + `name` without doubling the root's slash.
QByteArray childOf(const QByteArray &folder, const QByteArray &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}
QString childOf(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

/// A folder of the walk whose sub-folders are still to come.
struct WalkFrame {
    QByteArray rawPath;  ///< where it is read
    QString text;        ///< its Folder in the records
    bool writable;       ///< its files can be written under `text`
    NameList folders;
    qsizetype next = 0;
};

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

/// The middle of the write-out: one record for every chosen position, then
/// (with sub-folders) for every file below, on the worker.
struct RecordLoop {
    RecordLoop(const CatalogueRequest &r, PlatformServices &s, ListFileWriter &w, const QString &drive, int from, int to,
               int workers)
        : request(r), services(s), writer(w), driveText(drive), first(from), last(to), crcWorkers(workers)
    {
    }

    const CatalogueRequest &request;
    PlatformServices &services;
    ListFileWriter &writer;
    const QString &driveText;
    int first = 0; ///< 1-based
    int last = 0;
    int crcWorkers = 0; ///< files summed at once ahead of the record being written

    int lastSelected = -1;
    int written = 0;
    QStringList damageLines; ///< damaged and unreadable archives, in list order
    int damaged = 0;
    int unreadableArchives = 0;
    QList<UnreadableFile> unreadableFiles;
    QList<QByteArray> leftOut;
    QStringList unreadableFolders;
    std::optional<Failure> failure;

    bool cutNames = false;
    bool walk = false; ///< the total is not known until the walk ends
    bool cancelled = false;
    qint64 found = 0;
    qint64 bytesFound = 0;
    QString walkFolder; ///< the folder the walk reads, for its progress text
    ListRecord record;

    std::optional<CrcAhead> crcAhead;
    /// Hands the files that come next to `crcAhead`, from whichever folder is being written.
    std::function<void()> feedAhead;

    ProgressThrottle *throttle = nullptr;
    /// What the dialog was last told, for a stop asked inside one large file.
    qint64 shownDone = 0;
    qint64 shownTotal = 0;
    QString shownName;
    /// Asked inside one file (its CRC, its test): the dialog is asked again with
    /// what it was last told, so a single large file does not hold a stop back.
    class InsideFile final : public Progress {
    public:
        explicit InsideFile(RecordLoop &loop) : m_loop(loop) {}
        bool step(qint64, qint64, const QString &) override
        {
            return !m_loop.stopped(m_loop.shownDone, m_loop.shownTotal, m_loop.shownName);
        }

    private:
        RecordLoop &m_loop;
    };
    InsideFile insideFile{*this};

    bool stopped(qint64 done, qint64 total, const QString &name)
    {
        shownDone = done;
        shownTotal = total;
        shownName = name;
        if (throttle->step(done, total, name))
            return false;
        cancelled = true;
        return true;
    }

    /// One record; false when a failure ends the write-out.
    bool writeFile(int folderFd, const char *rawName, const QString &name, const QString &readFolder)
    {
        const QString path = joinPath(readFolder, name);
        const QByteArray wholePath = folderFd == AT_FDCWD ? QFile::encodeName(path) : QByteArray();
        Result<FileFacts> facts = services.factsAt(folderFd, folderFd == AT_FDCWD ? wholePath.constData() : rawName, path);
        if (!facts) {
            failure = facts.failure();
            return false;
        }
        ++found;
        bytesFound += facts->length;
        record.SizeText = sizeText(facts->length);
        record.DateText = facts->dateText.left(10);

        std::optional<QString> unreadable; ///< why the file's contents could not be had
        if (request.crcOutput) {
            if (feedAhead)
                feedAhead();
            const Outcome<std::uint16_t> crc = crcAhead->take(path, insideFile);
            if (crc.isCancelled()) {
                cancelled = true;
                return false;
            }
            if (crc.done()) {
                record.CrcText = crcText(*crc);
            } else if (isUnreadable(crc.failure())) {
                // A scratched disc or a locked file: listed all the same, without its CRC.
                record.CrcText.clear();
                unreadable = crc.failure().reason;
            } else {
                failure = crc.failure();
                return false;
            }
        }

        if (request.archiveCheck && isArchiveName(name)) {
            // A file that could not be summed is not tried again.
            const auto tested = unreadable ? Outcome(ZipVerdict::Unreadable) : services.testZipArchive(path, insideFile);
            if (tested.isCancelled()) {
                cancelled = true;
                return false;
            }
            if (const ZipVerdict verdict = *tested; verdict == ZipVerdict::Damaged) {
                ++damaged;
                damageLines.append(name + catalogue_text::damagedLineSuffix());
            } else if (verdict == ZipVerdict::Unreadable) {
                ++unreadableArchives;
                damageLines.append(name + catalogue_text::unreadableLineSuffix());
                if (!unreadable)
                    unreadable = whyUnreadable(path);
            }
        }
        if (unreadable)
            unreadableFiles.append({path, *unreadable});

        if (cutNames) {
            const std::optional<qsizetype> keep = lengthLessLast(name, 4);
            if (!keep) {
                failure = Failure{FailureNumber::InvalidArgument,
                                  QStringLiteral("the name %1 is shorter than four characters").arg(name)};
                return false;
            }
            record.FileName = name.left(*keep);
        } else {
            record.FileName = name;
        }

        if (Status status = writer.WriteRecord(record); !status) {
            // A field the list cannot hold (a quote in the label): the file
            // is left out and named, as a name holding one is.
            if (status.failure().is(FailureNumber::RecordRefused)) {
                leftOut.append(QFile::encodeName(path));
                return true;
            }
            failure = status.failure();
            return false;
        }
        ++written;
        return true;
    }

    /// Done, or Cancelled when the user stopped it; a failure is in `failure`.
    WorkEnd run(Progress &progress)
    {
        loop(progress);
        return cancelled ? WorkEnd::Cancelled : failure ? WorkEnd::Failed : WorkEnd::Done;
    }

    void loop(Progress &progress)
    {
        cutNames = request.nameOutput == catalogue_text::noNameExtension();
        walk = request.includeSubfolders && !request.oneFileChosen;
        // Summing or testing a file costs far more than a clock read; listing alone does not.
        const bool heavy = request.crcOutput || request.archiveCheck;
        WalkProgress reports(progress, bytesFound, walkFolder);
        ProgressThrottle steps(reports, heavy ? 1 : 64);
        throttle = &steps;
        const qint64 total = walk ? -1 : qint64(last) - first + 1;
        // The dialog knows the count from the start, even where the first
        // throttled report is many slow entries away.
        (void)steps.force(0, total, request.entries.value(first - 1));

        record.DriveLabel = driveText;
        record.Folder = request.folder;
        // A quote ends a quoted field early: the folder would read back as
        // another path, and every field after a name with one would shift.
        const bool folderWritable = !request.folder.contains(QLatin1Char('"'));
        const QByteArray rawFolder = QFile::encodeName(request.fileFolder);
        const OpenFolder top(rawFolder);
        const int topFd = top.isOpen() ? top.fd() : AT_FDCWD;
        if (walk)
            walkFolder = request.fileFolder;
        if (request.crcOutput)
            crcAhead.emplace(services, crcWorkers);
        qint64 fed = first; ///< the next entry handed to `crcAhead`
        feedAhead = [&] {
            // Handing on an entry left out later is harmless: its answer is dropped.
            for (; crcAhead->wantsMore() && fed <= last; ++fed)
                crcAhead->submit(joinPath(request.fileFolder, request.entries.value(fed - 1)));
        };
        for (qint64 p = first; p <= last; ++p) {
            const qint64 index = p - 1;
            if (index < 0 || index >= request.entries.size()) {
                failure = invalidIndex();
                return;
            }
            lastSelected = int(index);
            const QString name = request.entries.at(index);
            if (stopped(walk ? found : p - first, total, name))
                return;
            if (!folderWritable || name.contains(QLatin1Char('"'))) {
                leftOut.append(QFile::encodeName(joinPath(request.fileFolder, name)));
                continue;
            }
            if (!writeFile(topFd, request.entries.raw(index), name, request.fileFolder))
                return;
        }
        if (walk) {
            if (!top.isOpen())
                unreadableFolders.append(request.fileFolder);
            else if (!walkBelow(top.fd(), rawFolder, folderWritable))
                return;
        }
        const qint64 done = walk ? found : total;
        (void)steps.force(done, done, QString());
    }

    /// The sub-folders of the catalogued folder, each folder's own files
    /// before its sub-folders, by name, depth first. Only the folders on the
    /// way down are held, so memory stays with the tree's shape, not its size.
    bool walkBelow(int topFd, const QByteArray &rawTop, bool topWritable)
    {
        std::vector<WalkFrame> stack;
        Result<FolderContents> topContents = readFolderContents(topFd, request.fileFolder, request.pattern, false);
        if (!topContents) {
            unreadableFolders.append(request.fileFolder);
            return true;
        }
        stack.push_back({rawTop, request.folder, topWritable, std::move(topContents.value().folders)});
        while (!stack.empty()) {
            WalkFrame &parent = stack.back();
            if (parent.next == parent.folders.size()) {
                stack.pop_back();
                continue;
            }
            const char *rawName = parent.folders.raw(parent.next++);
            const QString name = QFile::decodeName(rawName);
            const QByteArray rawPath = childOf(parent.rawPath, QByteArray(rawName));
            const QString text = childOf(parent.text, name);
            // A folder whose name a list cannot hold gives no Folder for its files.
            const bool writable = parent.writable && !name.contains(QLatin1Char('"')) && isNamable(rawName);
            walkFolder.clear();
            if (stopped(found, -1, text))
                return false;

            // Not through a link put there since the listing.
            const OpenFolder folder(rawPath, O_NOFOLLOW);
            const QString readText = QFile::decodeName(rawPath);
            Result<FolderContents> contents = folder.isOpen()
                                                  ? readFolderContents(folder.fd(), readText, request.pattern)
                                                  : Result<FolderContents>(failureFromErrno(folder.error(), readText));
            if (!contents) {
                unreadableFolders.append(readText);
                continue;
            }
            FolderContents &inside = contents.value();
            for (const QByteArray &unnamable : std::as_const(inside.unnamableFiles))
                leftOut.append(childOf(rawPath, unnamable));
            record.Folder = text;
            walkFolder = readText;
            qsizetype fedInFolder = 0;
            feedAhead = [&] {
                for (; crcAhead->wantsMore() && fedInFolder < inside.files.size(); ++fedInFolder)
                    crcAhead->submit(joinPath(readText, inside.files.at(fedInFolder)));
            };
            for (qsizetype i = 0; i < inside.files.size(); ++i) {
                const QString fileName = inside.files.at(i);
                if (stopped(found, -1, fileName))
                    return false;
                if (!writable || fileName.contains(QLatin1Char('"'))) {
                    leftOut.append(childOf(rawPath, QByteArray(inside.files.raw(i))));
                    continue;
                }
                if (!writeFile(folder.fd(), inside.files.raw(i), fileName, readText))
                    return false;
            }
            NameList below = std::move(inside.folders);
            // `parent` may move with the push.
            stack.push_back({rawPath, text, writable, std::move(below)});
        }
        return true;
    }
};

} // namespace

QString catalogue_text::damagedMessage(int damagedCount, int unreadableCount, const QString &logFailure)
{
    QString text;
    if (damagedCount != 0 || unreadableCount == 0)
        text = QString::number(damagedCount) + QStringLiteral("個の破損、又は拡張子が違いがあります。") + QLatin1Char('\r');
    if (unreadableCount != 0)
        text += QStringLiteral("読み込めないZIPが%1個あります。").arg(unreadableCount) + QLatin1Char('\r');
    if (logFailure.isEmpty())
        return text + QStringLiteral("詳しくはLOGを参照してください");
    return text + QStringLiteral("LOGは書き込めませんでした（リストは書き込みました）") + QLatin1Char('\r') + logFailure;
}

QString catalogue_text::logNotWritten(const QString &reason)
{
    return QStringLiteral("LOGを書き込めないため、リストを書き換えませんでした") + QLatin1Char('\r') + reason;
}

QString catalogue_text::finishedMessage(qsizetype leftOutCount, const QStringList &unreadableFolders,
                                        const QStringList &unreadableFiles)
{
    QString text = finished();
    if (leftOutCount != 0)
        text += QLatin1Char('\r') + QStringLiteral("名前をリストに書けないファイル%1個は除きました").arg(leftOutCount);
    // A message box holds a few lines; the command line prints them all.
    const auto countAndName = [&text](const QString &line, const QStringList &paths) {
        constexpr qsizetype named = 10;
        text += QLatin1Char('\r') + line.arg(paths.size());
        for (qsizetype i = 0; i < qMin(named, paths.size()); ++i)
            text += QLatin1Char('\r') + paths.at(i);
        if (paths.size() > named)
            text += QLatin1Char('\r') + QStringLiteral("ほか%1個").arg(paths.size() - named);
    };
    if (!unreadableFolders.isEmpty())
        countAndName(QStringLiteral("読み込めないフォルダ%1個は除きました"), unreadableFolders);
    if (!unreadableFiles.isEmpty())
        countAndName(QStringLiteral("読み込めないファイル%1個は中身を読まずに書きました"), unreadableFiles);
    return text;
}

QString catalogue_text::foundSoFar(qint64 bytes, const QString &name)
{
    return QStringLiteral("%1　%2").arg(sizeText(bytes), name);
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
    request.nameOutput = catalogue_text::withNameExtension();
    return request;
}

QString driveText(int driveType)
{
    switch (driveType) {
    case DriveUnknown: return QStringLiteral("不明");
    case DriveNoRootDir: return QStringLiteral("エラー");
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

CatalogueOutcome WriteCatalogue(const CatalogueRequest &request, Dialogs &dialogs, WorkRunner &runner,
                                PlatformServices &services, const SelectEntry &selectEntry)
{
    CatalogueOutcome outcome;
    auto fail = [&](Failure failure) {
        if (failure.is(FailureNumber::InvalidIndex)) {
            dialogs.message(catalogue_text::noFiles(), catalogue_text::errorTitle());
            outcome.failureShown = true;
        }
        outcome.end = ActionEnd::Failed;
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
    const WorkEnd end = runner.run(QStringLiteral("書き出し"), [&loop](Progress &progress) { return loop.run(progress); });
    outcome.lastSelectedIndex = loop.lastSelected;
    if (selectEntry && loop.lastSelected >= 0)
        selectEntry(loop.lastSelected);
    outcome.damagedCount = loop.damaged;
    outcome.unreadableArchiveCount = loop.unreadableArchives;
    outcome.unreadableFiles = std::move(loop.unreadableFiles);
    outcome.leftOutPaths = std::move(loop.leftOut);
    outcome.unreadableFolders = std::move(loop.unreadableFolders);
    if (!request.oneFileChosen) {
        const QByteArray folder = QFile::encodeName(request.fileFolder);
        for (const QByteArray &name : request.unnamableEntries)
            outcome.leftOutPaths.append(folder + '/' + name);
    }

    // 6. The list replaces an earlier one only when whole.
    if (end == WorkEnd::Cancelled) {
        writer.discard();
        dialogs.message(catalogue_text::stopped(), catalogue_text::endTitle());
        outcome.end = ActionEnd::Cancelled;
        return outcome;
    }
    if (!loop.failure && walks && loop.written == 0 && outcome.leftOutPaths.isEmpty())
        loop.failure = invalidIndex();
    if (loop.failure) {
        writer.discard();
        return fail(*loop.failure);
    }

    // 7. Log. Opened beside its target and filled before the list replaces an
    // earlier one, so that a log that cannot be created (a folder of its
    // name) leaves both as they were.
    ListFileWriter log;
    const QString logPath = loop.damageLines.isEmpty() ? QString() : damageLogPath(outcome.listPath);
    if (!logPath.isEmpty()) {
        Status status = log.open(logPath, FollowLinks::No); // a name of our own: never through a link
        for (qsizetype i = 0; status && i < loop.damageLines.size(); ++i)
            status = log.WriteLine(loop.damageLines.at(i));
        if (!status) {
            log.discard();
            writer.discard();
            dialogs.message(catalogue_text::logNotWritten(status.failure().reason), catalogue_text::errorTitle());
            outcome.failureShown = true;
            return fail(status.failure());
        }
    }
    if (Status closed = writer.close(); !closed) {
        log.discard();
        return fail(closed.failure());
    }
    outcome.recordsWritten = loop.written;
    if (!logPath.isEmpty()) {
        // What is left to fail here (the last flush, the sync, the rename) is
        // told as such: the list is in place and stays.
        if (Status closed = log.close(); closed)
            outcome.logPath = logPath;
        else
            outcome.logFailure = closed.failure();
        dialogs.message(catalogue_text::damagedMessage(outcome.damagedCount, outcome.unreadableArchiveCount,
                                                       outcome.logFailure ? outcome.logFailure->reason : QString()),
                        catalogue_text::errorTitle());
    }

    // 8. Done.
    QStringList unreadablePaths;
    for (const UnreadableFile &file : std::as_const(outcome.unreadableFiles))
        unreadablePaths.append(file.path);
    dialogs.message(catalogue_text::finishedMessage(outcome.leftOutPaths.size(), outcome.unreadableFolders, unreadablePaths),
                    catalogue_text::endTitle());
    outcome.end = ActionEnd::Done;
    return outcome;
}

} // namespace zorvik
