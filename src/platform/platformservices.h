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
    virtual int driveType(const QString &folder) { return GetDriveTypeA(folder); }
    virtual Result<FileFacts> facts(const QString &path) { return fileFacts(path); }
    /// facts of `rawName` in the open folder `folderFd`; `path` is its whole path.
    virtual Result<FileFacts> factsAt(int folderFd, const char *rawName, const QString &path)
    {
        return fileFactsAt(folderFd, rawName, path);
    }
    virtual Result<std::uint16_t> crcOfFile(const QString &path) { return CrcOfFile(path); }
    virtual int unZipCheckArchive(const QString &path) { return UnZipCheckArchive(path, 2); }
    virtual Status rename(const QString &from, const QString &to) { return renameNoReplace(from, to); }
};

/// The live system.
PlatformServices &systemServices();

} // namespace zorvik
