// The bulk rename and the undo on the real disk, given rows a hostile list
// could hold: nothing outside the row's folder moves, nothing is replaced.
#include "testfiles.h"

#include "platform/fileinfo.h"
#include "compare/renameplan.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>

#include <fcntl.h>
#include <unistd.h>

namespace zorvik {
namespace {

using test::TempFolder;

/// Every entry below `root` by its raw relative path: a link as "-> target",
/// a file as its bytes, a folder as "/".
std::map<QByteArray, QByteArray> snapshot(const QString &root)
{
    std::map<QByteArray, QByteArray> out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QByteArray key = QFile::encodeName(path.mid(root.size() + 1));
        if (info.isSymLink())
            out[key] = "-> " + QFile::encodeName(info.symLinkTarget());
        else if (info.isDir())
            out[key] = "/";
        else
            out[key] = test::readAll(path);
    }
    return out;
}

/// A folder `in` to rename in, a file beside it that no row may reach, links
/// to that file and to nothing, a name that is no UTF-8 on the disk.
struct Disk {
    TempFolder root;
    QString in;
    QString outside;
    Disk()
    {
        in = root.file(QStringLiteral("in"));
        outside = root.write(QStringLiteral("outside.txt"), "outside");
        for (const char *name : {"a.txt", "b.txt", "f", "g", "c\x01\t.txt", "e255"})
            root.write(QStringLiteral("in/") + QString::fromUtf8(name), name);
        QDir().mkpath(in + QStringLiteral("/sub"));
        QFile::link(outside, in + QStringLiteral("/link"));
        QFile::link(outside, in + QStringLiteral("/link-b"));
        QFile::link(root.file(QStringLiteral("none")), in + QStringLiteral("/dangling"));
        ::close(::open(rawName().constData(), O_CREAT | O_WRONLY, 0644));
    }
    /// QDir cannot name it, so the folder could not be removed with it there.
    ~Disk() { ::unlink(rawName().constData()); }
    QByteArray rawName() const { return QFile::encodeName(in) + "/bad\xFF"; }
};

/// The system, except that a rename first finds its target taken: a file
/// or a link made between the plan and the run.
class TakesTargetFirst final : public PlatformServices {
public:
    Status rename(const QString &from, const QString &to) override
    {
        if (to.endsWith(QLatin1String("-link")))
            QFile::link(m_linkTo, to);
        else
            QFile(to).open(QIODevice::WriteOnly);
        return PlatformServices::rename(from, to);
    }
    explicit TakesTargetFirst(QString linkTo) : m_linkTo(std::move(linkTo)) {}

private:
    QString m_linkTo;
};

TEST(RenamesUnderAttack, EachHostileRowGetsItsMarkAndOnlyReadyRowsMoveInTheirFolder)
{
    Disk disk;
    const QString nul(QChar(u'\0'));
    const QString name255 = QString(85, QChar(u'あ')); // 255 bytes of UTF-8
    const QString name256 = name255 + QLatin1Char('x');
    using M = RenameMark;
    const struct {
        PairRename row;
        RenameMark mark;
    } cases[] = {
        {{disk.in, "../outside.txt", "x"}, M::RefusedName},
        {{disk.in, "a.txt", "../escaped"}, M::RefusedName},
        {{disk.in, "a.txt", "sub/x"}, M::RefusedName},
        {{disk.in, "a.txt", "/tmp/x"}, M::RefusedName},
        {{disk.in, "a.txt" + nul + "/../../outside.txt", "y"}, M::RefusedName},
        {{disk.in, "a.txt", "y" + nul + "z"}, M::RefusedName},
        {{disk.in + nul + "/sub", "a.txt", "y"}, M::RefusedName},
        {{QString(), "a.txt", "y"}, M::RefusedName},
        {{disk.in, "a.txt", "link"}, M::TargetExists},
        {{disk.in, "b.txt", "dangling"}, M::TargetExists},
        {{disk.in, "bad\uFFFD", "good"}, M::SourceMissing},
        {{disk.in, "link-b", "link2"}, M::Ready},
        {{disk.in, "c\x01\t.txt", "d\x02\n.txt"}, M::Ready},
        {{disk.in, "e255", name255}, M::Ready},
        {{disk.in, "f", name256}, M::TargetExists}, // the name cannot be looked up, so it counts as taken
        {{disk.in + "/sub/..", "g", "h"}, M::Ready},
    };
    std::vector<PairRename> rows;
    for (const auto &c : cases)
        rows.push_back(c.row);
    const RenamePlan plan = planRenames(rows, systemServices());
    ASSERT_EQ(plan.rows.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(plan.rows[i].mark, cases[i].mark)
            << i << ": " << rows[i].folder.toStdString() << " | " << rows[i].oldName.toStdString() << " > "
            << rows[i].newName.toStdString();

    auto expected = snapshot(disk.root.path());
    const RenameRun run = runRenamePlan(plan, systemServices());
    EXPECT_TRUE(run.failed.empty());
    EXPECT_EQ(run.done.size(), 4u);
    auto move = [&](const char *from, const QString &to) {
        const QByteArray key = "in/" + QByteArray(from);
        ASSERT_EQ(expected.count(key), 1u) << from;
        expected["in/" + QFile::encodeName(to)] = expected[key];
        expected.erase(key);
    };
    move("link-b", QStringLiteral("link2"));
    move("c\x01\t.txt", QStringLiteral("d\x02\n.txt"));
    move("e255", name255);
    move("g", QStringLiteral("h"));
    EXPECT_EQ(snapshot(disk.root.path()), expected);
    EXPECT_EQ(test::readAll(disk.outside), QByteArray("outside"));
}

TEST(RenamesUnderAttack, ATargetMadeBetweenThePlanAndTheRunIsNeverReplaced)
{
    Disk disk;
    const std::vector<PairRename> rows{{disk.in, "a.txt", "new-link"}, {disk.in, "b.txt", "new-file"}};
    const RenamePlan plan = planRenames(rows, systemServices());
    ASSERT_EQ(plan.readyCount(), 2u);
    TakesTargetFirst services(disk.outside);
    const RenameRun run = runRenamePlan(plan, services);
    EXPECT_TRUE(run.done.empty());
    ASSERT_EQ(run.failed.size(), 2u);
    EXPECT_FALSE(run.failed[0].second.reason.isEmpty());
    EXPECT_EQ(test::readAll(disk.in + "/a.txt"), QByteArray("a.txt"));
    EXPECT_EQ(test::readAll(disk.in + "/b.txt"), QByteArray("b.txt"));
    EXPECT_EQ(QFileInfo(disk.in + "/new-link").symLinkTarget(), disk.outside);
    EXPECT_EQ(QFileInfo(disk.in + "/new-file").size(), 0);
    EXPECT_EQ(test::readAll(disk.outside), QByteArray("outside"));
}

TEST(RenamesUnderAttack, AnUndoFileOfHostileRowsIsPlannedByTheSameRules)
{
    // An undo file is outside input as much as a list: one edited by hand or
    // made by another program is read, swapped and planned like any rows.
    Disk disk;
    const QString undo = disk.root.file(QStringLiteral("disc.undo"));
    const std::vector<PairRename> written{
        {disk.in, "x", "../outside.txt"},   // back: ../outside.txt > x
        {disk.in, "../x", "a.txt"},         // back: a.txt > ../x
        {QString(), "y", "a.txt"},            // no folder at all
        {disk.in, "z", "link"},             // back: link > z, the link moves itself
        {disk.in, "a.txt", "dangling"},     // back: dangling > a.txt, a.txt is taken
    };
    {
        Result<std::unique_ptr<UndoFile>> file = UndoFile::create(undo, false);
        ASSERT_TRUE(file);
        ASSERT_TRUE((*file)->append(written));
    }
    const Result<std::vector<PairRename>> back = readUndoFile(undo);
    ASSERT_TRUE(back);
    const RenamePlan plan = planUndo(*back, systemServices());
    std::vector<RenameMark> marks;
    for (const PlannedRename &p : plan.rows)
        marks.push_back(p.mark);
    // Last done, first undone.
    EXPECT_EQ(marks, (std::vector<RenameMark>{RenameMark::TargetExists, RenameMark::Ready, RenameMark::RefusedName,
                                              RenameMark::RefusedName, RenameMark::RefusedName}));
    auto expected = snapshot(disk.root.path());
    const RenameRun run = runRenamePlan(plan, systemServices());
    EXPECT_EQ(run.done.size(), 1u);
    expected["in/z"] = expected["in/link"];
    expected.erase("in/link");
    EXPECT_EQ(snapshot(disk.root.path()), expected);
}

} // namespace
} // namespace zorvik
