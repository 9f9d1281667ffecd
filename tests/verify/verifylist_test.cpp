#include "discfiles.h"
#include "verify/verifylist.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace zorvik;
using namespace zorvik::test;

namespace {

VerifyResult verify(const RecordStore &list, const QString &root = {}, PlatformServices &services = systemServices())
{
    NoProgress progress;
    return verifyList(list, root, services, progress);
}

} // namespace

/// The live system with a chosen number of files summed at once.
class PooledServices final : public PlatformServices {
public:
    explicit PooledServices(int workers) : m_workers(workers) {}
    int crcWorkers(int) override { return m_workers; }

private:
    int m_workers;
};

TEST(VerifyList, SummingSeveralFilesAtOnceGivesTheSameResultInTheSameOrder)
{
    TempFolder temp;
    std::vector<ListRecord> records;
    for (int i = 0; i < 60; ++i) {
        const QString name = QStringLiteral("f%1.bin").arg(i, 2, 10, QLatin1Char('0'));
        temp.write(name, QByteArray(1000 + i * 37, char('a' + i % 26)));
        records.push_back(recordOf(QDir::cleanPath(temp.path()), name, true));
    }
    temp.write(QStringLiteral("f07.bin"), "changed"); // size and CRC differ
    QFile::remove(temp.file(QStringLiteral("f13.bin")));
    const auto list = RecordStore::fromRecords(records);
    PooledServices oneAtATime(0), pooled(4);
    const VerifyResult alone = verify(*list, {}, oneAtATime);
    const VerifyResult together = verify(*list, {}, pooled);
    ASSERT_EQ(together.entries.size(), alone.entries.size());
    for (std::size_t i = 0; i < alone.entries.size(); ++i) {
        EXPECT_EQ(together.entries[i].record, alone.entries[i].record) << i;
        EXPECT_EQ(together.entries[i].status, alone.entries[i].status) << i;
        EXPECT_EQ(together.entries[i].changes, alone.entries[i].changes) << i;
    }
    EXPECT_EQ(together.counts.changed, 1u);
    EXPECT_EQ(together.counts.missing, 1u);
    EXPECT_EQ(together.counts.textsMatch, 58u);
}

TEST(VerifyList, CommonFolderByWholeComponentsAndReRooting)
{
    const struct {
        QStringList folders;
        QString common;
        QChar separator;
        QString root;
        QStringList reRooted;
    } cases[] = {
        {{"/media/cd/a", "/media/cd/a/b"}, "/media/cd/a", '/', "/mnt/x", {"/mnt/x", "/mnt/x/b"}},
        {{"/media/cd/ab", "/media/cd/a"}, "/media/cd", '/', "/mnt/x/", {"/mnt/x/ab", "/mnt/x/a"}},
        {{"/x", "/y/z"}, "", '/', "/m", {"/m/x", "/m/y/z"}},
        {{"/", "/x"}, "", '/', "/m", {"/m", "/m/x"}},
        {{"/data", "/data"}, "/data", '/', "/", {"/", "/"}},
        {{"/data", "/data/s"}, "/data", '/', "/", {"/", "/s"}},
        // A list written with backslashes and no slash.
        {{"E:\\", "E:\\photos\\2003"}, "E:", '\\', "/media/cd", {"/media/cd", "/media/cd/photos/2003"}},
        {{"C:\\a b\\x", "C:\\a b\\y"}, "C:\\a b", '\\', "/m", {"/m/x", "/m/y"}},
        // A slash anywhere makes '/' the separator; the backslash is then part of a name.
        {{"/a\\b/c", "/a\\b/d"}, "/a\\b", '/', "/m", {"/m/c", "/m/d"}},
    };
    for (const auto &c : cases) {
        std::vector<ListRecord> records;
        for (const QString &folder : c.folders)
            records.push_back({"HDD", "f", "1B", folder, "2003/02/05", ""});
        const auto list = RecordStore::fromRecords(records);
        const ListFolders folders = listFoldersOf(*list);
        EXPECT_EQ(folders.common, c.common) << c.folders.join(' ').toStdString();
        EXPECT_EQ(folders.separator, c.separator) << c.folders.join(' ').toStdString();
        QStringList got;
        for (const QString &folder : c.folders)
            got << reRooted(folder, folders, c.root);
        EXPECT_EQ(got, c.reRooted) << c.folders.join(' ').toStdString();
    }
}

TEST(VerifyList, ANewFolderThatCannotBeReadIsUnreadable)
{
    Disc disc;
    const auto list = RecordStore::fromRecords(disc.records(false));
    disc.temp.write(QStringLiteral("disc/locked/x.txt"), "x");
    QFile::setPermissions(disc.temp.file(QStringLiteral("disc/locked")), QFileDevice::Permissions());
    const bool canStillRead = QDir(disc.temp.file(QStringLiteral("disc/locked"))).entryList(QDir::Files).size() == 1;
    const VerifyResult result = verify(*list);
    QFile::setPermissions(disc.temp.file(QStringLiteral("disc/locked")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (canStillRead) // running as root reads it all the same
        GTEST_SKIP() << "the folder is readable all the same";
    ASSERT_EQ(result.entries.size(), 5u);
    EXPECT_EQ(result.entries[4].status, VerifyStatus::Unreadable);
    EXPECT_EQ(result.found[result.entries[4].found].folder, (disc.top + QStringLiteral("/locked")).toStdString());
}

TEST(VerifyList, LeavesRootByTheComponentsPastTheCommonPart)
{
    const struct {
        QString common;
        QChar separator;
        QString folder;
        bool leaves;
    } cases[] = {
        {"/m", '/', "/m", false},
        {"/m", '/', "/m/a/../b", false},
        {"/m", '/', "/m/./a/..", false},
        {"/m", '/', "/m/...", false},
        {"/m", '/', "/m/..", true},
        {"/m", '/', "/m/../x", true},
        {"/m", '/', "/m/a/../../b", true},
        {"/m", '/', "/m//./../", true},
        {"", '/', "/..", true},
        {"E:", '\\', "E:\\a\\..\\b", false},
        {"E:", '\\', "E:\\..\\x", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(leavesRoot(c.folder, {c.common, c.separator}), c.leaves) << c.folder.toStdString();
}
