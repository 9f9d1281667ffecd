#include "catalogue/writecatalogue.h"

#include "platform/crc16.h"
#include "platform/crcpool.h"
#include "listfile/listfilewriter.h"
#include "catalogue/sizetext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
/// goes beside it under the list's whole name, then ".log".
QString damageLogPath(const QString &listPath)
{
    const QString logPath = listPath.left(lengthLessLast(listPath, 4).value_or(0)) + QStringLiteral(".log");
    const QFileInfo log(logPath);
    if (log.exists() && log.canonicalFilePath() == QFileInfo(listPath).canonicalFilePath())
        return listPath + QStringLiteral(".log");
    return logPath;
}

Failure invalidIndex()
{
    return {FailureNumber::InvalidIndex, QStringLiteral("no entry at that position of the file list")};
}

/// The middle of the write-out: one record for every chosen position, on the worker.
struct RecordLoop {
    const CatalogueRequest &request;
    PlatformServices &services;
    ListFileWriter &writer;
    const QString &driveText;
    int first = 0; ///< 1-based
    int last = 0;

    int lastSelected = -1;
    int written = 0;
    QStringList damageLines;
    QList<QByteArray> leftOut;
    std::optional<Failure> failure;
    int crcWorkers = 0; ///< files summed at once ahead of the record being written

    /// Done, or Cancelled when the user stopped it; a failure is in `failure`.
    WorkEnd run(Progress &progress)
    {
        const bool cutNames = request.nameOutput == catalogue_text::noNameExtension();
        // Summing or testing a file costs far more than a clock read; listing alone does not.
        const bool heavy = request.crcOutput || request.archiveCheck;
        ProgressThrottle throttle(progress, heavy ? 1 : 64);
        const qint64 total = qint64(last) - first + 1;
        // The dialog knows the count from the start, even where the first
        // throttled report is many slow entries away.
        (void)throttle.force(0, total, request.entries.value(first - 1));

        ListRecord record;
        record.DriveLabel = driveText;
        record.Folder = request.folder;
        // A quote ends a quoted field early: the folder would read back as
        // another path, and every field after a name with one would shift.
        const bool folderWritable = !request.folder.contains(QLatin1Char('"'));
        qint64 p = first;
        QString name;
        // A single large file must not hold a stop back until it is summed or tested.
        const CancelCheck cancelled = [&] { return !throttle.step(p - first, total, name); };
        CrcAhead crcAhead(services, request.crcOutput ? crcWorkers : 0);
        qint64 crcFed = first; ///< the next entry handed to `crcAhead`
        for (; p <= last; ++p) {
            const qint64 index = p - 1;
            if (index < 0 || index >= request.entries.size()) {
                failure = invalidIndex();
                return WorkEnd::Failed;
            }
            lastSelected = int(index);
            name = request.entries.at(index);
            if (!throttle.step(p - first, total, name))
                return WorkEnd::Cancelled;
            const QString path = joinPath(request.fileFolder, name);
            if (!folderWritable || name.contains(QLatin1Char('"'))) {
                leftOut.append(QFile::encodeName(path));
                continue;
            }

            Result<FileFacts> facts = services.facts(path);
            if (!facts) {
                failure = facts.failure();
                return WorkEnd::Failed;
            }
            record.SizeText = sizeText(facts->length);
            record.DateText = facts->dateText.left(10);

            if (request.crcOutput) {
                for (; crcAhead.wantsMore() && crcFed <= last; ++crcFed)
                    crcAhead.submit(joinPath(request.fileFolder, request.entries.value(crcFed - 1)));
                const std::optional<Result<std::uint16_t>> crc = crcAhead.take(path, cancelled);
                if (!crc)
                    return WorkEnd::Cancelled;
                if (!*crc) {
                    failure = crc->failure();
                    return WorkEnd::Failed;
                }
                record.CrcText = crcText(**crc);
            }

            if (request.archiveCheck && isArchiveName(name)) {
                const ZipVerdict verdict = services.testZipArchive(path, cancelled);
                if (verdict == ZipVerdict::Stopped)
                    return WorkEnd::Cancelled;
                if (verdict == ZipVerdict::Damaged)
                    damageLines.append(name + catalogue_text::damagedLineSuffix());
            }

            if (cutNames) {
                const std::optional<qsizetype> keep = lengthLessLast(name, 4);
                if (!keep) {
                    failure = Failure{FailureNumber::InvalidArgument,
                                      QStringLiteral("the name %1 is shorter than four characters").arg(name)};
                    return WorkEnd::Failed;
                }
                record.FileName = name.left(*keep);
            } else {
                record.FileName = name;
            }

            if (Status status = writer.WriteRecord(record); !status) {
                failure = status.failure();
                return WorkEnd::Failed;
            }
            ++written;
        }
        (void)throttle.force(total, total, QString());
        return WorkEnd::Done;
    }
};

} // namespace

QString catalogue_text::damagedMessage(int damagedCount)
{
    return QString::number(damagedCount) + QStringLiteral("個の破損、又は拡張子が違いがあります。") + QLatin1Char('\r')
           + QStringLiteral("詳しくはLOGを参照してください");
}

QString catalogue_text::finishedMessage(qsizetype leftOutCount)
{
    if (leftOutCount == 0)
        return finished();
    return finished() + QLatin1Char('\r')
           + QStringLiteral("名前をリストに書けないファイル%1個は除きました").arg(leftOutCount);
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
        if (failure.is(FailureNumber::InvalidIndex))
            dialogs.message(catalogue_text::noFiles(), catalogue_text::errorTitle());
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

    // 3. Entries to write.
    if (request.entries.isEmpty())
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
    RecordLoop loop{request, services, writer, drive, first, last, -1, 0, {}, {}, std::nullopt, services.crcWorkers(kind)};
    const WorkEnd end = runner.run(QStringLiteral("書き出し"), [&loop](Progress &progress) { return loop.run(progress); });
    outcome.lastSelectedIndex = loop.lastSelected;
    if (selectEntry && loop.lastSelected >= 0)
        selectEntry(loop.lastSelected);
    outcome.damagedCount = int(loop.damageLines.size());
    outcome.leftOutPaths = std::move(loop.leftOut);
    if (!request.oneFileChosen) {
        const QByteArray folder = QFile::encodeName(request.fileFolder);
        for (const QByteArray &name : request.unnamableEntries)
            outcome.leftOutPaths.append(folder + '/' + name);
    }

    // 6. The list replaces an earlier one only when whole.
    if (end == WorkEnd::Cancelled) {
        writer.discard();
        dialogs.message(catalogue_text::stopped(), catalogue_text::endTitle());
        outcome.end = CatalogueEnd::Stopped;
        return outcome;
    }
    if (loop.failure) {
        writer.discard();
        return fail(*loop.failure);
    }
    if (Status closed = writer.close(); !closed)
        return fail(closed.failure());
    outcome.recordsWritten = loop.written;

    // 7. Log.
    if (outcome.damagedCount != 0) {
        const QString logPath = damageLogPath(outcome.listPath);
        ListFileWriter log;
        Status status = log.open(logPath);
        for (qsizetype i = 0; status && i < loop.damageLines.size(); ++i)
            status = log.WriteLine(loop.damageLines.at(i));
        if (status)
            status = log.close();
        if (!status)
            return fail(status.failure());
        outcome.logPath = logPath;
        dialogs.message(catalogue_text::damagedMessage(outcome.damagedCount), catalogue_text::errorTitle());
    }

    // 8. Done.
    dialogs.message(catalogue_text::finishedMessage(outcome.leftOutPaths.size()), catalogue_text::endTitle());
    outcome.end = CatalogueEnd::Written;
    return outcome;
}

} // namespace zorvik
