/*
 * Checks how a path is sorted into a drive kind from two inputs, a mount table in mountinfo form
 * and a sysfs tree, and how that text is parsed and reduced to a list of volumes. The fixture
 * builds a fake sysfs in a temporary folder and passes its root with a constant table to
 * classifyDrive, so these answers do not depend on the machine. Device numbers and /dev names tie
 * the two inputs together, so a change to one usually needs a change to the other. The last test
 * asks about the running system and therefore expects only broad results.
 */
#include "platform/drivetype.h"

#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace zorvik {
namespace {

using test::TempFolder;

/// A sysfs tree laid out as the kernel does: devices under devices/, with
/// class/block/<name> and dev/block/<major:minor> as relative symbolic links.
class FakeSysfs {
public:
    QString root() const { return m_folder.path(); }

    /// `devicePath` is below devices/ and ends in block/<disk>.
    void addDisk(const QString &devicePath, const QString &disk, const QString &majorMinor, bool removable)
    {
        const QString folder = QStringLiteral("devices/") + devicePath;
        // Only the disk's own folder gets a removable file. Partitions get none, so their answer
        // has to come from the folder above them.
        m_folder.write(folder + QStringLiteral("/removable"), removable ? "1\n" : "0\n");
        // The same folder is reachable by name and by device number. Some mounts in the table can
        // be resolved by just one of the two, so both links are needed.
        link(QStringLiteral("class/block/") + disk, folder);
        link(QStringLiteral("dev/block/") + majorMinor, folder);
    }

    void addPartition(const QString &devicePath, const QString &partition, const QString &majorMinor)
    {
        // The partition folder lies directly inside the disk's folder, as in .../block/sda/sda1,
        // so one step up from a partition reaches the removable flag.
        const QString folder = QStringLiteral("devices/") + devicePath + QLatin1Char('/') + partition;
        m_folder.write(folder + QStringLiteral("/partition"), "1\n");
        link(QStringLiteral("class/block/") + partition, folder);
        link(QStringLiteral("dev/block/") + majorMinor, folder);
    }

private:
    // The helper returns void because a fatal gtest assertion needs that. A failed ASSERT_TRUE
    // leaves only this function; the caller goes on, with the test marked as failed.
    void link(const QString &linkName, const QString &target)
    {
        const QString linkPath = m_folder.file(linkName);
        const QString linkFolder = QFileInfo(linkPath).absolutePath();
        // Creating a link does not create its folder. The call also succeeds when class/block or
        // dev/block is already there from an earlier disk.
        QDir().mkpath(linkFolder);
        // The target is expressed relative to the link's own folder, so class/block/sda holds
        // ../../devices/pci0000:00/... and stays inside the temporary tree.
        ASSERT_TRUE(QFile::link(QDir(linkFolder).relativeFilePath(m_folder.file(target)), linkPath));
    }

    TempFolder m_folder;
};

// The usb2 and usb3 components are what mark a device as attached by USB. The path alone sets sdd
// apart from sda, as both have a removable flag of 0, while sdc has the flag set but no USB
// component. The NVMe path has no block folder in it.
const QString kSata = QStringLiteral("pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda");
const QString kNvme = QStringLiteral("pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0n1");
const QString kUsbStick = QStringLiteral("pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb");
const QString kCardReader = QStringLiteral("pci0000:00/0000:00:17.0/ata2/host1/target1:0:0/1:0:0:0/block/sdc");
const QString kUsbDisk = QStringLiteral("pci0000:00/0000:00:14.0/usb3/3-2/3-2:1.0/host7/target7:0:0/7:0:0:0/block/sdd");
const QString kCd0 = QStringLiteral("pci0000:00/0000:00:17.0/ata3/host2/target2:0:0/2:0:0:0/block/sr0");
const QString kCd1 = QStringLiteral("pci0000:00/0000:00:17.0/ata4/host3/target3:0:0/3:0:0:0/block/sr1");

class DriveTypeTest : public ::testing::Test {
protected:
    // gtest makes a new fixture object for each test, so the tree is built afresh every time and a
    // test may not rely on changes made by another.
    void SetUp() override
    {
        m_sysfs.addDisk(kSata, QStringLiteral("sda"), QStringLiteral("8:0"), false);
        m_sysfs.addPartition(kSata, QStringLiteral("sda1"), QStringLiteral("8:1"));
        m_sysfs.addPartition(kSata, QStringLiteral("sda2"), QStringLiteral("8:2"));
        m_sysfs.addDisk(kNvme, QStringLiteral("nvme0n1"), QStringLiteral("259:0"), false);
        m_sysfs.addPartition(kNvme, QStringLiteral("nvme0n1p2"), QStringLiteral("259:2"));
        m_sysfs.addDisk(kUsbStick, QStringLiteral("sdb"), QStringLiteral("8:16"), true);
        m_sysfs.addPartition(kUsbStick, QStringLiteral("sdb1"), QStringLiteral("8:17"));
        m_sysfs.addDisk(kCardReader, QStringLiteral("sdc"), QStringLiteral("8:32"), true);
        m_sysfs.addPartition(kCardReader, QStringLiteral("sdc1"), QStringLiteral("8:33"));
        m_sysfs.addDisk(kUsbDisk, QStringLiteral("sdd"), QStringLiteral("8:48"), false);
        m_sysfs.addPartition(kUsbDisk, QStringLiteral("sdd1"), QStringLiteral("8:49"));
        // The optical drives carry the removable flag too, so DriveCdRom has to take precedence
        // over DriveRemovable. They have no partitions; the disc is mounted from the whole device.
        m_sysfs.addDisk(kCd0, QStringLiteral("sr0"), QStringLiteral("11:0"), true);
        m_sysfs.addDisk(kCd1, QStringLiteral("sr1"), QStringLiteral("11:1"), true);
    }

    // Whether the path exists is told by the caller and not looked up, which is why paths such as
    // /media/stick can be asked about on a machine that has no such folder.
    int classify(const QString &path, bool exists = true) const
    {
        return classifyDrive(path, exists, kMountInfo, m_sysfs.root());
    }

    static const QString kMountInfo;
    FakeSysfs m_sysfs;
};

// Mounts with major number 0 have no link under dev/block here, so a disk behind them can be found
// only by its source name. The doubled backslash puts a literal \040 into the text, the escape for
// a space in a mount point. The two lines for /mnt/over must keep their order, because the test
// expects the later one to count.
const QString DriveTypeTest::kMountInfo = QStringLiteral(
    "1 0 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro\n"
    "22 1 0:21 / /proc rw,nosuid - proc proc rw\n"
    "23 1 0:22 / /sys rw,nosuid shared:7 master:2 - sysfs sysfs rw\n"
    "30 1 259:2 / /home rw shared:2 - ext4 /dev/nvme0n1p2 rw\n"
    "40 1 8:17 / /media/stick rw shared:5 - vfat /dev/sdb1 rw\n"
    "41 1 8:33 / /media/card rw - exfat /dev/sdc1 rw\n"
    "42 1 8:49 / /media/usbdisk rw - ext4 /dev/sdd1 rw\n"
    "43 1 0:51 / /media/usbbtrfs rw - btrfs /dev/sdb1 rw\n"
    "50 1 11:0 / /media/cd ro - iso9660 /dev/sr0 ro\n"
    "51 1 7:3 / /media/image ro - udf /dev/loop3 ro\n"
    "52 1 0:80 / /media/disc ro - hfsplus /dev/sr1 ro\n"
    "53 1 11:0 / /media/cdrom ro - hfsplus /dev/cdrom ro\n"
    "60 1 0:60 / /mnt/nfs rw - nfs4 server:/export/sr1 rw\n"
    "61 1 0:61 / /mnt/smb rw - cifs //server/share rw\n"
    "62 1 0:62 / /mnt/ssh rw - fuse.sshfs user@host:/ rw\n"
    "63 1 0:63 / /mnt/gluster rw - fuse.glusterfs host:/vol rw\n"
    "70 1 0:70 / /tmp rw - tmpfs tmpfs rw\n"
    "71 1 0:71 / /mnt/ram rw - ramfs ramfs rw\n"
    "72 1 0:72 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw,lowerdir=/a\n"
    "73 1 0:45 / /data rw - btrfs /dev/sda2 rw\n"
    "74 1 0:46 / /tank rw - zfs tank rw\n"
    "75 1 253:0 / /srv rw - ext4 /dev/mapper/srv-data rw\n"
    "76 1 0:47 / /mnt/fuse rw - fuse.someother foo rw\n"
    "80 1 0:90 / /mnt/a rw - tmpfs tmpfs rw\n"
    "81 1 0:91 / /mnt/with\\040space rw - tmpfs tmpfs rw\n"
    "82 1 8:17 / /mnt/over rw - vfat /dev/sdb1 rw\n"
    "83 82 0:92 / /mnt/over rw - tmpfs tmpfs rw\n");

// Each row needs the right mount to be picked first. /mnt/nfs/x lies below both / and /mnt/nfs and
// must take the deeper one, while /etc/fstab is held by / alone and so gets the kind of /dev/sda1.
TEST_F(DriveTypeTest, ClassifiesEachKindOfVolume)
{
    struct Case {
        const char *path;
        int expected;
    };
    // Two rows show the two lookups. /media/usbbtrfs has number 0:51, which no link matches, so
    // sdb1 is taken from its source and leads to the folder below block/sdb, where the flag is 1.
    // For /media/cdrom there is no class/block/cdrom, but dev/block/11:0 leads to the folder
    // ending in sr0.
    const Case cases[] = {
        {"/", DriveFixed},                       // SATA partition
        {"/etc/fstab", DriveFixed},
        {"/home/user", DriveFixed},              // NVMe partition
        {"/media/stick/photos", DriveRemovable}, // USB stick: removable disk and USB path
        {"/media/card", DriveRemovable},         // removable flag on the parent disk alone
        {"/media/usbdisk", DriveRemovable},      // USB path alone
        {"/media/usbbtrfs", DriveRemovable},     // anonymous device number, found by source name
        {"/media/cd", DriveCdRom},               // iso9660
        {"/media/image", DriveCdRom},            // udf, even on a loop device
        {"/media/disc", DriveCdRom},             // source /dev/sr1 whatever the file system
        {"/media/cdrom", DriveCdRom},            // /dev/cdrom found as sr0 by its device number
        {"/mnt/nfs/x", DriveRemote},             // a source ending in "sr1" is no disc
        {"/mnt/smb", DriveRemote},
        {"/mnt/ssh", DriveRemote},
        {"/mnt/gluster", DriveRemote},
        {"/tmp/x", DriveRamDisk},
        {"/mnt/ram", DriveRamDisk},
        {"/var/lib/docker/overlay2/x/merged/etc", DriveFixed},
        {"/data", DriveFixed},                   // btrfs, device found by source name
        {"/tank/a", DriveFixed},                 // zfs
        {"/srv", DriveFixed},                    // "srv-data" is no optical drive name
        {"/mnt/fuse", DriveUnknown},
        {"/proc/1", DriveUnknown},
        {"/sys/block", DriveUnknown},
        {"/mnt/over/x", DriveRamDisk},           // the later mount over the same point wins
    };
    // EXPECT_EQ lets the loop go on after a mismatch, and the streamed path tells which row
    // failed.
    for (const Case &c : cases)
        EXPECT_EQ(classify(QString::fromUtf8(c.path)), c.expected) << c.path;
}

// A bare prefix comparison would put /mnt/ab under /mnt/a and answer DriveRamDisk. A mount point
// must be followed by a slash or by the end of the path, except for "/", which already ends in its
// slash and still has to hold /mnt/ab.
TEST_F(DriveTypeTest, MountPointMatchesOnWholePathComponents)
{
    EXPECT_EQ(classify(QStringLiteral("/mnt/a")), DriveRamDisk);
    EXPECT_EQ(classify(QStringLiteral("/mnt/a/")), DriveRamDisk);
    EXPECT_EQ(classify(QStringLiteral("/mnt/a/deep/er")), DriveRamDisk);
    EXPECT_EQ(classify(QStringLiteral("/mnt/ab")), DriveFixed); // held by "/", not by /mnt/a
    EXPECT_EQ(classify(QStringLiteral("/mediacd")), DriveFixed);
    // The table spells this mount point with \040 and the question has a real space, so the escape
    // must be decoded before the two are compared.
    EXPECT_EQ(classify(QStringLiteral("/mnt/with space/f")), DriveRamDisk);
    EXPECT_EQ(classify(QStringLiteral("//tmp/x")), DriveRamDisk); // a root-joined path
}

TEST_F(DriveTypeTest, MissingPathOrNoHoldingMountIsNoRoot)
{
    // The mount at /home would hold this path and give DriveFixed, so the missing path has to
    // outweigh the table.
    EXPECT_EQ(classify(QStringLiteral("/home/gone"), false), DriveNoRootDir);
    EXPECT_EQ(classify(QStringLiteral("No"), true), DriveNoRootDir); // relative: held by nothing
    EXPECT_EQ(classify(QString(), true), DriveNoRootDir);
    // With no line for "/", nothing holds /etc. The /home/u check shows that the same table still
    // answers for paths it does cover.
    const QString withoutRoot = QStringLiteral("30 1 259:2 / /home rw - ext4 /dev/nvme0n1p2 rw\n");
    EXPECT_EQ(classifyDrive(QStringLiteral("/etc"), true, withoutRoot, m_sysfs.root()), DriveNoRootDir);
    EXPECT_EQ(classifyDrive(QStringLiteral("/home/u"), true, withoutRoot, m_sysfs.root()), DriveFixed);
}

TEST_F(DriveTypeTest, MissingSysfsLeavesBlockDevicesFixed)
{
    // Without sysfs nothing can be told removable; a /dev source is still a disk.
    const QString noSysfs = m_sysfs.root() + QStringLiteral("/absent");
    // With the fake tree this path is DriveRemovable. Losing both the flag and the USB path turns
    // it into DriveFixed and not into DriveUnknown.
    EXPECT_EQ(classifyDrive(QStringLiteral("/media/stick"), true, kMountInfo, noSysfs), DriveFixed);
    // Optical discs need no sysfs: here the source name sr1 is enough, as the type hfsplus says
    // nothing about a disc.
    EXPECT_EQ(classifyDrive(QStringLiteral("/media/disc"), true, kMountInfo, noSysfs), DriveCdRom);
    EXPECT_EQ(classifyDrive(QStringLiteral("/media/cd"), true, kMountInfo, noSysfs), DriveCdRom);
}

TEST(MountInfoTest, ParsesFieldsAroundOptionalOnesAndDecodesEscapes)
{
    // Six lines give four entries. The first has two optional fields before the separator and the
    // second none; the third has two spaces where its source would be; the garbage line and the
    // blank one are dropped; and the last one counts although it has no newline at its end.
    const QString text = QStringLiteral(
        "36 35 98:0 /mnt1 /mnt/parent\\040dir rw,noatime master:1 shared:4 - ext3 /dev/root rw,errors=continue\n"
        "37 35 8:17 / /media/a\\011b\\134c\\012d rw - vfat /dev/disk\\040x rw\n"
        "38 35 0:5 / /plain rw - tmpfs  rw\n"
        "garbage line without separator\n"
        "\n"
        "39 35 259:65537 / /big rw - ext4 /dev/nvme1n1p1 rw");
    const QList<MountEntry> entries = parseMountInfo(text);
    // This must stop the test on a wrong count, since the lines below index into the list.
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0].mountPoint, QStringLiteral("/mnt/parent dir"));
    EXPECT_EQ(entries[0].fsType, QStringLiteral("ext3"));
    EXPECT_EQ(entries[0].source, QStringLiteral("/dev/root"));
    EXPECT_EQ(entries[0].major, 98u);
    EXPECT_EQ(entries[0].minor, 0u);
    // \011 is a tab, \134 a backslash and \012 a newline. Lines and fields have to be split before
    // decoding, or the decoded newline would cut this entry in two.
    EXPECT_EQ(entries[1].mountPoint, QStringLiteral("/media/a\tb\\c\nd"));
    EXPECT_EQ(entries[1].source, QStringLiteral("/dev/disk x"));
    EXPECT_EQ(entries[2].source, QString()); // an empty source keeps the fields in place
    EXPECT_EQ(entries[2].fsType, QStringLiteral("tmpfs"));
    // 65537 is one more than 16 bits can count to twice over, so a minor number cut to 16 bits
    // would come out as 1.
    EXPECT_EQ(entries[3].minor, 65537u);
    EXPECT_EQ(entries[3].mountPoint, QStringLiteral("/big"));
}

TEST(MountInfoTest, DecodesNonAsciiMountPoints)
{
    // An escape takes exactly three octal digits: \0401 is a space followed by the digit 1. The
    // Japanese characters stand unescaped in the text and must pass through unchanged.
    const QString text = QStringLiteral("40 1 8:1 / /media/ディスク\\0401 rw - vfat /dev/sdb1 rw\n");
    const QList<MountEntry> entries = parseMountInfo(text);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].mountPoint, QStringLiteral("/media/ディスク 1"));
}

TEST(MountInfoTest, VolumesLeaveOutPseudoFileSystemsAndRepeatedMountPoints)
{
    // Seventeen mounts shrink to five volumes. For /mnt/hidden the later proc mount covers the
    // ext4 one, so the point vanishes and does not fall back to the earlier entry. /runaway only
    // shares its first letters with /run and must stay, while /run/user/1000 lies below it and
    // goes.
    const QString text = QStringLiteral(
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "22 1 0:21 / /proc rw - proc proc rw\n"
        "24 1 0:6 / /dev rw - devtmpfs devtmpfs rw\n"
        "26 24 0:24 / /dev/shm rw - tmpfs tmpfs rw\n"
        "27 24 0:25 / /dev/pts rw - devpts devpts rw\n"
        "28 1 8:17 / /media/x rw - vfat /dev/sdb1 rw\n"
        "29 1 0:26 / /home rw - ext4 /dev/sda2 rw\n"
        "30 27 0:27 / /dev/pts rw - devpts devpts rw\n"
        "31 28 8:33 / /media/x rw - exfat /dev/sdc1 rw\n"
        "32 1 0:30 / /mnt/hidden rw - ext4 /dev/sda3 rw\n"
        "33 32 0:31 / /mnt/hidden rw - proc proc rw\n"
        "34 1 0:32 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
        "35 1 0:33 / /run rw - tmpfs tmpfs rw\n"
        "36 35 0:34 / /run/user/1000 rw - tmpfs tmpfs rw\n"
        "37 1 0:35 / /sys/fs/cgroup/unified rw - tmpfs tmpfs rw\n"
        "38 1 0:36 / /tmp rw - tmpfs tmpfs rw\n"
        "39 1 0:37 / /runaway rw - tmpfs tmpfs rw\n");
    const QList<MountEntry> volumes = mountedVolumes(text);
    QStringList points;
    for (const MountEntry &v : volumes)
        points << v.mountPoint;
    // Shared memory and the runtime folders are the system's; a memory disc elsewhere (/tmp) is a place for files.
    EXPECT_EQ(points, (QStringList{"/", "/media/x", "/home", "/tmp", "/runaway"}));
    // The comparison above does not stop the test on a mismatch, so the size is asserted before
    // volumes[1] is read.
    ASSERT_EQ(volumes.size(), 5);
    EXPECT_EQ(volumes[1].fsType, QStringLiteral("exfat")); // the later mount, in the first one's place
    EXPECT_EQ(volumes[1].source, QStringLiteral("/dev/sdc1"));
}

TEST(MountInfoTest, PseudoFileSystemList)
{
    for (const char *type : {"proc", "sysfs", "cgroup", "cgroup2", "devpts", "devtmpfs", "mqueue", "debugfs",
                             "tracefs", "securityfs", "pstore", "bpf", "autofs", "configfs", "fusectl",
                             "hugetlbfs", "binfmt_misc", "nsfs", "efivarfs", "rpc_pipefs", "selinuxfs"})
        EXPECT_TRUE(isPseudoFileSystem(QString::fromLatin1(type))) << type;
    // tmpfs is not pseudo by its type; the list of volumes leaves it out by where it is mounted.
    // fuse.sshfs holds real files, unlike fusectl in the list above.
    for (const char *type : {"ext4", "tmpfs", "vfat", "nfs4", "overlay", "fuse.sshfs", "iso9660", ""})
        EXPECT_FALSE(isPseudoFileSystem(QString::fromLatin1(type))) << type;
}

TEST(LiveDriveTypeTest, AnswersForThisSystem)
{
    TempFolder folder;
    EXPECT_EQ(driveKindOf(folder.file(QStringLiteral("missing"))), DriveNoRootDir);
    EXPECT_EQ(driveKindOf(QString()), DriveNoRootDir);
    const int root = driveKindOf(QStringLiteral("/"));
    // The kind of "/" differs between machines, for example in a container or a live system, so
    // only the range is checked, and that some mount holds it.
    EXPECT_GE(root, DriveUnknown);
    EXPECT_LE(root, DriveRamDisk);
    EXPECT_NE(root, DriveNoRootDir);
    EXPECT_NE(driveKindOf(folder.path()), DriveNoRootDir);
    // /proc is a pseudo file system everywhere; a link into it is followed.
    EXPECT_EQ(driveKindOf(QStringLiteral("/proc")), DriveUnknown);
    // The link itself lies in the temporary folder. Without following it, the answer would be the
    // kind of the volume that holds that folder.
    const QString link = folder.file(QStringLiteral("proclink"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self"), link));
    EXPECT_EQ(driveKindOf(link), DriveUnknown);
    EXPECT_FALSE(mountedVolumes().isEmpty());
}

} // namespace
} // namespace zorvik
