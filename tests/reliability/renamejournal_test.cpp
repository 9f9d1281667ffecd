// The undo file of a bulk rename as a journal: written before each batch of
// renames, kept across runs, and read back after a kill, a full disk or a
// folder that refuses it.
#include "filesizelimit.h"
#include "forkedchild.h"
#include "testfiles.h"

#include "compare/renameplan.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

namespace zorvik {

using test::FileSizeLimit;
using test::ForkedChild;
using test::readAll;
using test::TempFolder;

namespace {

/// `count` files "old<i>" in `folder`, and the plan that renames each to "new<i>".
RenamePlan manyRenames(const TempFolder &folder, int count)
{
    std::vector<PairRename> rows;
    for (int i = 0; i < count; ++i) {
        folder.write(QStringLiteral("files/old%1").arg(i), QByteArray::number(i));
        rows.push_back({folder.file(QStringLiteral("files")), QStringLiteral("old%1").arg(i),
                        QStringLiteral("new%1").arg(i)});
    }
    return planRenames(std::move(rows), systemServices());
}

QStringList filesOf(const TempFolder &folder)
{
    QStringList names = QDir(folder.file(QStringLiteral("files"))).entryList(QDir::Files);
    names.sort();
    return names;
}

QStringList oldNames(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("old%1").arg(i);
    names.sort();
    return names;
}

/// The system, except that the child is killed at its `killAt`-th rename (counted from 1).
class KilledAtRename final : public PlatformServices {
public:
    explicit KilledAtRename(int killAt) : m_killAt(killAt) {}
    Status rename(const QString &from, const QString &to) override
    {
        if (++m_count == m_killAt)
            ::raise(SIGKILL);
        return PlatformServices::rename(from, to);
    }

private:
    int m_killAt;
    int m_count = 0;
};

/// The system, except that every rename fails.
class FailingRename final : public PlatformServices {
public:
    Status rename(const QString &from, const QString &) override { return Failure{FailureNumber::Other, from}; }
};

/// Puts back what the undo file records and checks each file has its old name and content.
void undoAndCheck(const TempFolder &folder, const QString &undoPath, int count)
{
    Result<std::vector<PairRename>> back = readUndoFile(undoPath);
    ASSERT_TRUE(back) << back.failure().reason.toStdString();
    const RenamePlan plan = planUndo(std::move(back).value(), systemServices());
    EXPECT_EQ(plan.markedCount(), 0u);
    const RenameRun run = runRenamePlan(plan, systemServices());
    EXPECT_EQ(run.notDone(), 0u);
    EXPECT_EQ(filesOf(folder), oldNames(count));
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(readAll(folder.file(QStringLiteral("files/old%1").arg(i))), QByteArray::number(i)) << i;
}

} // namespace

TEST(UndoFile, ARunKilledAnywhereCanBeUndoneWhole)
{
    constexpr int count = 300;
    // Before the first rename, in the first batch, at a batch's start and in a later one.
    for (const int killAt : {1, 2, 64, 65, 66, 200, 300}) {
        SCOPED_TRACE(killAt);
        TempFolder folder;
        const RenamePlan plan = manyRenames(folder, count);
        const QString base = folder.write(QStringLiteral("disc.csv"), "");
        {
            ForkedChild child([&] {
                KilledAtRename services(killAt);
                (void)runRenamePlan(plan, services, base);
                return 0;
            });
            ASSERT_TRUE(child.started());
            ASSERT_EQ(child.result(), -SIGKILL);
        }
        EXPECT_EQ(QDir(folder.file(QStringLiteral("files"))).entryList(QDir::Files).filter(QStringLiteral("new")).size(),
                  killAt - 1);
        undoAndCheck(folder, folder.file(QStringLiteral("disc.undo")), count);
        // A second undo finds nothing left to put back, and nothing wrong.
        Result<std::vector<PairRename>> again = readUndoFile(folder.file(QStringLiteral("disc.undo")));
        ASSERT_TRUE(again);
        const RenamePlan nothing = planUndo(std::move(again).value(), systemServices());
        EXPECT_EQ(nothing.readyCount(), 0u);
        EXPECT_EQ(nothing.markedCount(), 0u);
    }
}

TEST(UndoFile, NoRenameWithoutAnUndoFileAndAFullDiskStopsTheRun)
{
    constexpr int count = 300;
    {
        // The heading cannot be written: nothing is renamed and no file is left.
        TempFolder folder;
        const RenamePlan plan = manyRenames(folder, count);
        const QString base = folder.write(QStringLiteral("disc.csv"), "");
        RenameRun run;
        {
            FileSizeLimit limit(0);
            run = runRenamePlan(plan, systemServices(), base);
        }
        ASSERT_TRUE(run.undoFailure);
        EXPECT_TRUE(run.done.empty());
        EXPECT_EQ(run.untried, std::size_t(count));
        EXPECT_EQ(run.notDone(), std::size_t(count));
        EXPECT_EQ(filesOf(folder), oldNames(count));
        EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("disc.undo"))));
    }
    {
        // The disk fills part way: the run stops, and what it made is on record.
        TempFolder folder;
        const RenamePlan plan = manyRenames(folder, count);
        const QString base = folder.write(QStringLiteral("disc.csv"), "");
        RenameRun run;
        {
            FileSizeLimit limit(6000);
            run = runRenamePlan(plan, systemServices(), base);
        }
        ASSERT_TRUE(run.undoFailure);
        EXPECT_FALSE(run.done.empty());
        EXPECT_EQ(run.done.size() % 64, 0u) << "whole batches";
        EXPECT_EQ(run.done.size() + run.untried, std::size_t(count));
        EXPECT_EQ(run.undoPath, folder.file(QStringLiteral("disc.undo")));
        undoAndCheck(folder, run.undoPath, count);
    }
}

TEST(UndoFile, AReadOnlyFolderMeansNoRename)
{
    TempFolder folder;
    const QString lists = folder.file(QStringLiteral("lists"));
    QDir().mkpath(lists);
    const QString base = folder.write(QStringLiteral("lists/disc.csv"), "");
    const RenamePlan plan = manyRenames(folder, 10);
    // Root writes into any folder: the run is made as an ordinary user.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder.file(QStringLiteral("files"))).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(lists).constData(), 0555), 0);
    ForkedChild child([&] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            return 98;
        const RenameRun run = runRenamePlan(plan, systemServices(), base);
        if (!run.undoFailure || !run.done.empty() || run.untried != 10)
            return 1;
        return run.undoFailure->reason.contains(QStringLiteral("disc.undo")) ? 0 : 2;
    });
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.result(), 0);
    EXPECT_EQ(filesOf(folder), oldNames(10));
    EXPECT_FALSE(QFile::exists(lists + QStringLiteral("/disc.undo")));
    ::chmod(QFile::encodeName(lists).constData(), 0755);
}

TEST(UndoFile, EachRunKeepsItsOwnFile)
{
    TempFolder folder;
    const QString base = folder.write(QStringLiteral("disc.csv"), "");
    const QString files = folder.file(QStringLiteral("files"));
    folder.write(QStringLiteral("files/a"), "a");
    const QString outside = folder.write(QStringLiteral("outside"), "outside");
    // A link planted on the second run's name is passed by, never written through.
    ASSERT_TRUE(QFile::link(outside, folder.file(QStringLiteral("disc.2.undo"))));
    const std::vector<std::pair<QString, QString>> runs = {{"a", "b"}, {"b", "c"}, {"c", "d"}};
    for (const auto &[from, to] : runs) {
        const RenameRun run = runRenamePlan(planRenames({{files, from, to}}, systemServices()), systemServices(), base);
        EXPECT_EQ(run.done.size(), 1u);
    }
    EXPECT_EQ(readAll(outside), QByteArray("outside"));
    const struct {
        const char *name;
        PairRename back;
    } files_[] = {{"disc.undo", {files, "b", "a"}}, {"disc.3.undo", {files, "c", "b"}}, {"disc.4.undo", {files, "d", "c"}}};
    for (const auto &f : files_) {
        const Result<std::vector<PairRename>> back = readUndoFile(folder.file(QString::fromUtf8(f.name)));
        ASSERT_TRUE(back) << f.name;
        EXPECT_EQ(*back, std::vector<PairRename>{f.back}) << f.name;
    }
    // A run that makes nothing leaves no file.
    FailingRename failing;
    const RenameRun none = runRenamePlan(planRenames({{files, "d", "e"}}, systemServices()), failing, base);
    EXPECT_TRUE(none.done.empty());
    EXPECT_TRUE(none.undoPath.isEmpty());
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("disc.5.undo"))));
}

} // namespace zorvik
