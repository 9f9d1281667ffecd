#include "catalogue/writecatalogue.h"

#include "catalogue/recordloop.h"
#include "listfile/factsfile.h"
#include "listfile/listfilewriter.h"
#include "listfile/sizetext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zorvik {

namespace {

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

} // namespace

QString catalogue_text::damagedMessage(int damagedCount, int unreadableCount, const QString &logFailure,
                                      const QString &logPath)
{
    QString text;
    if (damagedCount != 0 || unreadableCount == 0)
        text = QString::number(damagedCount) + damagedCountSuffix() + QLatin1Char('\r');
    if (unreadableCount != 0)
        text += unreadableArchiveCount().arg(unreadableCount) + QLatin1Char('\r');
    if (logFailure.isEmpty())
        return text + (logPath.isEmpty() ? seeTheLog() : seeTheLogAt(logPath));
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
        text += QLatin1Char('\r') + common_text::unnamableLeftOut(leftOutCount);
    // A message box holds a few lines; the command line prints them all.
    const auto countAndName = [&text](const QString &line, const QStringList &paths) {
        constexpr qsizetype named = 10;
        text += QLatin1Char('\r') + line.arg(paths.size());
        for (qsizetype i = 0; i < qMin(named, paths.size()); ++i)
            text += QLatin1Char('\r') + paths.at(i);
        if (paths.size() > named)
            text += QLatin1Char('\r') + common_text::moreNames(paths.size() - named);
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

/// The entries File1 could not name, after the files the loop left out.
void addUnnamableEntries(CatalogueOutcome &outcome, const CatalogueRequest &request)
{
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
            dialogs.message(catalogue_text::logNotWritten(status.failure().reason), common_text::errorTitle());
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

/// The facts of the list just put in place, beside it. The list goes first:
/// should this fail, or the program end before it is done, an earlier
/// facts file is left beside a list it no longer describes, which its
/// header tells. One that cannot be written is removed, so none is misread.
Status putFactsBeside(const QString &listPath, const CatalogueRequest &request, const QString &drive, bool walks,
                      std::vector<RecordFacts> records)
{
    Result<ListIdentity> identity = identifyList(listPath);
    if (!identity) {
        (void)removeFactsBeside(listPath);
        return identity.failure();
    }
    FactsTable table;
    table.options.folder = request.folder;
    table.options.fileFolder = request.fileFolder;
    table.options.pattern = request.pattern;
    table.options.recursive = walks;
    table.options.crc = request.crcOutput;
    table.options.zipTest = request.archiveCheck;
    table.options.driveText = drive;
    table.options.keepExtensions = request.keepExtensions;
    table.list = *identity;
    table.records = std::move(records);
    Status written = writeFactsBeside(listPath, table);
    if (!written)
        (void)removeFactsBeside(listPath);
    return written;
}

} // namespace

CatalogueOutcome WriteCatalogue(const CatalogueRequest &request, Dialogs &dialogs, WorkRunner &runner,
                                PlatformServices &services, const SelectEntry &selectEntry)
{
    CatalogueOutcome outcome;
    auto fail = [&](Failure failure) {
        if (failure.is(FailureNumber::InvalidIndex)) {
            dialogs.message(common_text::noFiles(), common_text::errorTitle());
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
    const QString drive = asksForLabel(kind) ? dialogs.inputText(catalogue_text::labelPrompt(), common_text::programName())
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
    RecordLoop loop{request, services, writer, drive, first, last, services.crcWorkers(kind), outcome};
    const WorkEnd end = runner.run(catalogue_text::writingTask(), [&loop](Progress &progress) { return loop.run(progress); });
    RecordTally &tally = loop.tally();
    if (selectEntry && outcome.lastSelectedIndex >= 0)
        selectEntry(outcome.lastSelectedIndex);
    addUnnamableEntries(outcome, request);

    // 6. The list replaces an earlier one only when whole.
    if (end == WorkEnd::Cancelled) {
        writer.discard();
        dialogs.message(catalogue_text::stopped(), common_text::endTitle());
        outcome.end = ActionEnd::Cancelled;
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
    if (Status facts = putFactsBeside(outcome.listPath, request, drive, walks, std::move(tally.facts)); !facts) {
        outcome.factsFailure = facts.failure();
        dialogs.message(catalogue_text::factsNotWritten() + QLatin1Char('\r') + facts.failure().reason,
                        common_text::errorTitle());
    }
    if (!outcome.logPath.isEmpty() || outcome.logFailure)
        dialogs.message(catalogue_text::damagedMessage(outcome.damagedCount, outcome.unreadableArchiveCount,
                                                       outcome.logFailure ? outcome.logFailure->reason : QString(),
                                                       outcome.logPath),
                        common_text::errorTitle());

    // 8. Done.
    const QString finished = catalogue_text::finishedMessage(outcome.leftOutPaths.size(), outcome.unreadableFolders,
                                                             pathsOf(outcome.unreadableFiles));
    if (outcome.leftOutPaths.isEmpty()) {
        dialogs.message(finished, common_text::endTitle());
    } else {
        // The names left out stay behind the details button, as the system spells them.
        QStringList names;
        for (const QByteArray &path : outcome.leftOutPaths)
            names << QFile::decodeName(path);
        dialogs.messageWithDetails(finished, common_text::endTitle(), names.join(QLatin1Char('\n')));
    }
    outcome.end = ActionEnd::Done;
    return outcome;
}

} // namespace zorvik

