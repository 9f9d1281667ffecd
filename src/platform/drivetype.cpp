#include "platform/drivetype.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvik {

namespace {

/// The kernel escapes space, tab, newline and backslash in mountinfo as \ooo.
QString decodeMountField(QStringView field)
{
    if (!field.contains(QLatin1Char('\\')))
        return field.toString();
    const QByteArray raw = field.toUtf8();
    QByteArray out;
    out.reserve(raw.size());
    const auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 3 < raw.size() && isOctal(raw[i + 1]) && isOctal(raw[i + 2])
            && isOctal(raw[i + 3])) {
            const int value = (raw[i + 1] - '0') * 64 + (raw[i + 2] - '0') * 8 + (raw[i + 3] - '0');
            out.append(static_cast<char>(value & 0xFF));
            i += 3;
        } else {
            out.append(raw[i]);
        }
    }
    return QFile::decodeName(out);
}

/// Whole contents of a small kernel file (procfs and sysfs report no size).
QByteArray readSmallFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray data;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        data.append(buffer, n);
    }
    ::close(fd);
    return data;
}

bool isAnyOf(QStringView value, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        if (value == QLatin1StringView(name))
            return true;
    }
    return false;
}

/// FUSE mounts report "fuse.<helper>", so both spellings count.
bool isNetworkFileSystem(QStringView fsType)
{
    QStringView bare = fsType;
    if (bare.startsWith(QLatin1StringView("fuse.")))
        bare = bare.mid(5);
    return isAnyOf(bare, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "9p", "afs", "ceph", "glusterfs",
                          "sshfs", "davfs", "rclone"});
}

/// Kernel names of optical drives: sr0, scd0. The digit keeps a mapper
/// name such as "srv-data" from passing for a disc.
bool isOpticalDeviceName(QStringView name)
{
    for (QLatin1StringView prefix : {QLatin1StringView("sr"), QLatin1StringView("scd")}) {
        if (name.size() > prefix.size() && name.startsWith(prefix) && name.at(prefix.size()).isDigit())
            return true;
    }
    return false;
}

bool holds(QStringView mountPoint, QStringView path)
{
    if (mountPoint == QLatin1StringView("/"))
        return path.startsWith(QLatin1Char('/'));
    return path.startsWith(mountPoint)
           && (path.size() == mountPoint.size() || path.at(mountPoint.size()) == QLatin1Char('/'));
}

bool fileSaysOne(const QString &path)
{
    return readSmallFile(path).trimmed() == "1";
}

struct BlockDevice {
    QString name;      ///< kernel name (sdb1), empty when unknown
    QString sysPath;   ///< canonical sysfs device folder, empty when not found
    QString sysRelative; ///< sysPath below the sysfs root
};

/// The block device behind a mount: first by major:minor (exact), then by
/// the source's device name, since btrfs and others report an anonymous 0:N.
BlockDevice findBlockDevice(const MountEntry &entry, const QString &sysfsRoot)
{
    BlockDevice device;
    const QString root = QFileInfo(sysfsRoot).canonicalFilePath();
    QString sourceName;
    if (entry.source.startsWith(QLatin1StringView("/dev/")))
        sourceName = entry.source.mid(entry.source.lastIndexOf(QLatin1Char('/')) + 1);

    QStringList candidates;
    if (entry.major != 0)
        candidates << sysfsRoot + QStringLiteral("/dev/block/%1:%2").arg(entry.major).arg(entry.minor);
    if (!sourceName.isEmpty())
        candidates << sysfsRoot + QStringLiteral("/class/block/") + sourceName;
    for (const QString &candidate : candidates) {
        const QString canonical = QFileInfo(candidate).canonicalFilePath();
        if (!canonical.isEmpty() && !root.isEmpty()) {
            device.sysPath = canonical;
            device.sysRelative = canonical.startsWith(root) ? canonical.mid(root.size()) : canonical;
            device.name = QFileInfo(canonical).fileName();
            return device;
        }
    }
    device.name = sourceName;
    return device;
}

bool isRemovable(const BlockDevice &device)
{
    if (device.sysPath.isEmpty())
        return false;
    if (fileSaysOne(device.sysPath + QStringLiteral("/removable")))
        return true;
    return QFileInfo::exists(device.sysPath + QStringLiteral("/partition"))
           && fileSaysOne(device.sysPath + QStringLiteral("/../removable"));
}

/// A USB device's sysfs path runs through its root hub, a folder named usbN.
bool sitsOnUsb(const BlockDevice &device)
{
    const QStringList parts = device.sysRelative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part.size() > 3 && part.startsWith(QLatin1StringView("usb"))) {
            bool digits = true;
            for (qsizetype i = 3; i < part.size(); ++i)
                digits = digits && part.at(i).isDigit();
            if (digits)
                return true;
        }
    }
    return false;
}

int classifyEntry(const MountEntry &entry, const QString &sysfsRoot)
{
    const QStringView type = entry.fsType;
    const BlockDevice device = findBlockDevice(entry, sysfsRoot);
    const bool onBlockDevice = !device.sysPath.isEmpty() || entry.source.startsWith(QLatin1StringView("/dev/"));

    if (isAnyOf(type, {"iso9660", "udf"}) || (onBlockDevice && isOpticalDeviceName(device.name)))
        return DriveCdRom;
    if (onBlockDevice && (isRemovable(device) || sitsOnUsb(device)))
        return DriveRemovable;
    if (isNetworkFileSystem(type))
        return DriveRemote;
    if (isAnyOf(type, {"tmpfs", "ramfs"}))
        return DriveRamDisk;
    if (onBlockDevice || isAnyOf(type, {"overlay", "zfs", "btrfs"}))
        return DriveFixed;
    return DriveUnknown;
}

QString liveMountInfo()
{
    return QFile::decodeName(readSmallFile(QStringLiteral("/proc/self/mountinfo")));
}

} // namespace

QList<MountEntry> parseMountInfo(QStringView mountinfoText)
{
    QList<MountEntry> entries;
    for (QStringView line : mountinfoText.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QList<QStringView> fields = line.split(QLatin1Char(' '));
        // id parent major:minor root mountpoint options [optional...] - fstype source superoptions
        const qsizetype separator = fields.indexOf(QStringView(u"-"), 6);
        if (separator < 0 || separator + 1 >= fields.size())
            continue;
        MountEntry entry;
        const QStringView device = fields.at(2);
        const qsizetype colon = device.indexOf(QLatin1Char(':'));
        if (colon > 0) {
            entry.major = device.left(colon).toUInt();
            entry.minor = device.mid(colon + 1).toUInt();
        }
        entry.mountPoint = decodeMountField(fields.at(4));
        entry.fsType = decodeMountField(fields.at(separator + 1));
        if (separator + 2 < fields.size())
            entry.source = decodeMountField(fields.at(separator + 2));
        if (entry.mountPoint.isEmpty() || entry.fsType.isEmpty())
            continue;
        entries.append(entry);
    }
    return entries;
}

bool isPseudoFileSystem(QStringView fsType)
{
    return isAnyOf(fsType, {"proc", "sysfs", "cgroup", "cgroup2", "devpts", "devtmpfs", "mqueue", "debugfs",
                            "tracefs", "securityfs", "pstore", "bpf", "autofs", "configfs", "fusectl",
                            "hugetlbfs", "binfmt_misc", "nsfs", "efivarfs", "rpc_pipefs", "selinuxfs"});
}

QList<MountEntry> mountedVolumes(QStringView mountinfoText)
{
    // A later mount over the same point hides the earlier one; the point keeps
    // the place of its first mount so the list order stays stable. A pseudo
    // file system mounted over a real one hides it too.
    QList<MountEntry> visible;
    QHash<QString, qsizetype> indexOfPoint;
    for (const MountEntry &entry : parseMountInfo(mountinfoText)) {
        const auto found = indexOfPoint.constFind(entry.mountPoint);
        if (found != indexOfPoint.constEnd()) {
            visible[*found] = entry;
        } else {
            indexOfPoint.insert(entry.mountPoint, visible.size());
            visible.append(entry);
        }
    }
    // A memory file system under /dev, /run or /sys is the system's own (shared
    // memory, runtime state), no place for files to catalogue; one elsewhere (/tmp) stays.
    const auto systemMemoryMount = [](const MountEntry &entry) {
        if (entry.fsType != QLatin1String("tmpfs") && entry.fsType != QLatin1String("shm"))
            return false;
        for (const char *root : {"/dev", "/run", "/sys"}) {
            const QLatin1String r(root);
            if (entry.mountPoint == r || entry.mountPoint.startsWith(r + QLatin1Char('/')))
                return true;
        }
        return entry.fsType == QLatin1String("shm");
    };
    QList<MountEntry> volumes;
    for (const MountEntry &entry : visible) {
        if (!isPseudoFileSystem(entry.fsType) && !systemMemoryMount(entry))
            volumes.append(entry);
    }
    return volumes;
}

QList<MountEntry> mountedVolumes()
{
    return mountedVolumes(liveMountInfo());
}

int classifyDrive(QStringView path, bool pathExists, QStringView mountinfoText, const QString &sysfsRoot)
{
    if (!pathExists || path.isEmpty())
        return DriveNoRootDir;
    // A root-joined path ("//tmp") or a trailing slash names the same place.
    const QString cleaned = QDir::cleanPath(path.toString());
    const MountEntry *best = nullptr;
    const QList<MountEntry> entries = parseMountInfo(mountinfoText);
    for (const MountEntry &entry : entries) {
        if (holds(entry.mountPoint, cleaned) && (!best || entry.mountPoint.size() >= best->mountPoint.size()))
            best = &entry;
    }
    if (!best)
        return DriveNoRootDir;
    return classifyEntry(*best, sysfsRoot);
}

int driveKindOf(const QString &path)
{
    if (path.isEmpty())
        return DriveNoRootDir;
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status {};
    if (::stat(encoded.constData(), &status) != 0)
        return DriveNoRootDir;
    // Mount points are real paths: resolve symbolic links first.
    QString resolved = path;
    if (char *real = ::realpath(encoded.constData(), nullptr)) {
        resolved = QFile::decodeName(real);
        std::free(real);
    } else {
        resolved = QFileInfo(path).absoluteFilePath();
    }
    return classifyDrive(resolved, true, liveMountInfo(), QStringLiteral("/sys"));
}

} // namespace zorvik
