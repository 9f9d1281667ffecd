#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace zorvik {

/// Answers of the drive-type query.
enum DriveType : int {
    DriveUnknown = 0,
    DriveNoRootDir = 1,
    DriveRemovable = 2,
    DriveFixed = 3,
    DriveRemote = 4,
    DriveCdRom = 5,
    DriveRamDisk = 6,
};

/// One line of /proc/self/mountinfo, the parts we use (octal escapes decoded).
struct MountEntry {
    QString mountPoint;
    QString fsType;
    QString source;   ///< e.g. /dev/sda1
    quint32 major = 0;
    quint32 minor = 0;
};

QList<MountEntry> parseMountInfo(QStringView mountinfoText);

/// True for proc, sysfs, cgroup and the other pseudo file systems the drive list leaves out.
bool isPseudoFileSystem(QStringView fsType);

/// Mounted volumes for the drive list: real file systems only, in mount order,
/// each mount point once. A later mount over the same point replaces the
/// earlier one in its place (and hides it when it is a pseudo file system).
QList<MountEntry> mountedVolumes(QStringView mountinfoText);
QList<MountEntry> mountedVolumes(); ///< from /proc/self/mountinfo

/// The drive kind of the volume holding `path` (0 to 6). Pure: mountinfo text
/// and sysfs root are inputs. `pathExists` decides answer 1 without touching the disk.
int classifyDrive(QStringView path, bool pathExists, QStringView mountinfoText,
                  const QString &sysfsRoot);

/// The drive kind (0 to 6) of the volume holding `path` on the live system.
int driveKindOf(const QString &path);

} // namespace zorvik
