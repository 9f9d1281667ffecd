#pragma once

#include "platform/platformservices.h"
#include "scripteddialogs.h"
#include "testfiles.h"
#include "platform/textcodec.h"
#include "catalogue/writecatalogue.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <atomic>
#include <functional>
#include <initializer_list>

#include <fcntl.h>
#include <unistd.h>

namespace zorvik::test {

/// The live system, except for the answers a test sets: the drive kind, a
/// CRC that fails, archive tests that are recorded (and answered, when set).
class FakeServices final : public PlatformServices {
public:
    int drive = DriveFixed;
    QString crcFailsFor;                        ///< a file name
    FailureNumber crcFailsWith = FailureNumber::Other; ///< Other: the file is there but cannot be read
    std::function<void(const QString &)> onCrc; ///< runs before each CRC
    std::optional<Outcome<ZipVerdict>> archiveAnswer; ///< unset: the real test
    QStringList archiveTests;                   ///< names tested, in order
    QStringList driveQuestions;                 ///< folders asked about
    int crcWorkerCount = 0;                     ///< files summed at once; 0 keeps every call on the loop's thread
    QString factsFailFor;                       ///< a file name whose stat finds it gone
    std::atomic<int> factsRead{0};              ///< stats asked for, on any thread

    std::atomic<int> crcsStopped{0};            ///< real CRCs that ended on a stop, part way

    int driveKind(const QString &folder) override
    {
        driveQuestions.append(folder);
        return drive;
    }
    Result<FileFacts> factsAt(int folderFd, const char *rawName, const QString &path) override
    {
        ++factsRead;
        if (!factsFailFor.isEmpty() && QFileInfo(path).fileName() == factsFailFor)
            return Failure{FailureNumber::FileNotFound, path + QStringLiteral(": gone")};
        return PlatformServices::factsAt(folderFd, rawName, path);
    }
    Outcome<std::uint16_t> crcOfFile(const QString &path, Progress &progress) override
    {
        if (onCrc)
            onCrc(path);
        if (!crcFailsFor.isEmpty() && QFileInfo(path).fileName() == crcFailsFor)
            return Failure{crcFailsWith, path + QStringLiteral(": cannot read")};
        Outcome<std::uint16_t> crc = PlatformServices::crcOfFile(path, progress);
        if (crc.isCancelled())
            ++crcsStopped;
        return crc;
    }
    /// The write-out reads the CRC with the hash: the same answers, the same failures.
    Outcome<FileSums> sumsOfFile(const QString &path, Progress &progress) override
    {
        if (onCrc)
            onCrc(path);
        if (!crcFailsFor.isEmpty() && QFileInfo(path).fileName() == crcFailsFor)
            return Failure{crcFailsWith, path + QStringLiteral(": cannot read")};
        Outcome<FileSums> sums = PlatformServices::sumsOfFile(path, progress);
        if (sums.isCancelled())
            ++crcsStopped;
        return sums;
    }
    int crcWorkers(int) override { return crcWorkerCount; }
    Outcome<ZipVerdict> testZipArchive(const QString &path, Progress &progress) override
    {
        archiveTests.append(QFileInfo(path).fileName());
        return archiveAnswer ? *archiveAnswer : PlatformServices::testZipArchive(path, progress);
    }
};

/// One record line as the list file holds it: quoted fields, commas, CR LF, CP932.
inline QByteArray recordLine(std::initializer_list<QString> fields)
{
    QByteArray line;
    bool first = true;
    for (const QString &field : fields) {
        if (!first)
            line += ',';
        first = false;
        line += '"' + encodeCp932(field).value() + '"';
    }
    return line + "\r\n";
}

/// The date every fixture file carries: 2003-02-05 12:00 UTC.
inline constexpr std::int64_t fixtureTime = 1044446400;
inline QString fixtureDate()
{
    return QDateTime::fromSecsSinceEpoch(fixtureTime).toString(QStringLiteral("yyyy/MM/dd"));
}

inline RecordedMessage finishedMessage()
{
    return {catalogue_text::finished(), common_text::endTitle(), MessageButtons::Ok};
}
inline RecordedMessage noFilesMessage()
{
    return {common_text::noFiles(), common_text::errorTitle(), MessageButtons::Ok};
}

} // namespace zorvik::test
