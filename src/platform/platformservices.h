#pragma once

#include "platform/crc16.h"
#include "platform/drivetype.h"
#include "platform/fileinfo.h"
#include "platform/zipcheck.h"

namespace zorvik {

/// The disk and system services the actions call, behind one interface so
/// tests can feed the answers (a CD drive, a failing CRC) without the hardware.
class PlatformServices {
public:
    virtual ~PlatformServices() = default;
    virtual int driveKind(const QString &folder) { return driveKindOf(folder); }
    virtual Result<FileFacts> facts(const QString &path) { return fileFacts(path); }
    /// facts of `rawName` in the open folder `folderFd`; `path` is its whole path.
    virtual Result<FileFacts> factsAt(int folderFd, const char *rawName, const QString &path)
    {
        return fileFactsAt(folderFd, rawName, path);
    }
    /// Cancelled once `progress` said stop, part way through the file.
    virtual Outcome<std::uint16_t> crcOfFile(const QString &path, Progress &progress)
    {
        return CrcOfFile(path, progress);
    }
    /// The CRC and the content hash from one read of the file.
    virtual Outcome<FileSums> sumsOfFile(const QString &path, Progress &progress)
    {
        return SumsOfFile(path, progress);
    }
    /// Files summed at once ahead of the list on a drive of this kind; 0 sums each in turn.
    virtual int crcWorkers(int driveKind) { return crcWorkersForDrive(driveKind); }
    virtual Outcome<ZipVerdict> testZipArchive(const QString &path, Progress &progress)
    {
        return zorvik::testZipArchive(path, progress);
    }
    virtual bool nameTaken(const QString &path) { return zorvik::nameTaken(path); }
    virtual Status rename(const QString &from, const QString &to) { return renameNoReplace(from, to); }
};

/// The live system.
PlatformServices &systemServices();

} // namespace zorvik
