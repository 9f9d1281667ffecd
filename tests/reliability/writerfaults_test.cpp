// Every writer of the program against a disk that fills, a kill halfway and
// a second writer to the same name, each through its real core in a forked
// child: afterwards the earlier file is whole or the new one is whole.
#include "forkedchild.h"
#include "scripteddialogs.h"
#include "testfiles.h"

#include "catalogue/writecatalogue.h"
#include "filesizelimit.h"
#include "listfile/listfilewriter.h"
#include "platform/temporaryfiles.h"
#include "platform/textcodec.h"
#include "tools/convertoldlist.h"
#include "tools/mergelists.h"
#include "tools/toolstexts.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace zorvik {
namespace {

using test::ForkedChild;
using test::SignalPipe;
using test::TempFolder;

/// Past the write buffer is not needed: the limit is met by the first flush,
/// at the latest the one inside close().
constexpr rlim_t writeLimit = 64 * 1024;

QByteArray quotedLine(std::initializer_list<const char *> fields)
{
    QByteArray out;
    for (const char *field : fields)
        out += (out.isEmpty() ? "\"" : ",\"") + QByteArray(field) + '"';
    return out + "\r\n";
}

QByteArray someRecords(const char *tag, int count, int fields = 6)
{
    static const char *const texts[] = {"HDD", "name.txt", "1KB", "/d", "2003/02/05", "ABCD"};
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        QByteArray line;
        for (int f = 0; f < fields; ++f) {
            const QByteArray text = f == 1 ? QByteArray(tag) + QByteArray::number(i) + ".txt" : QByteArray(texts[f]);
            line += (f == 0 ? "\"" : ",\"") + text + '"';
        }
        out += line + "\r\n";
    }
    return out;
}

/// How a run in the child ended, as its exit code.
enum RunEnd : int { Written = 0, FailedWithReason = 1, FailedSilently = 2 };

RunEnd endOf(bool written, const std::optional<Failure> &failure)
{
    if (written)
        return Written;
    return failure && !failure->reason.isEmpty() ? FailedWithReason : FailedSilently;
}

/// Answers the write-out's questions about the disk: a fixed drive, no CRC
/// look-ahead threads, and every archive damaged, so the log has a line a file.
class DamagedArchives final : public PlatformServices {
public:
    int driveKind(const QString &) override { return DriveFixed; }
    int crcWorkers(int) override { return 0; }
    Outcome<ZipVerdict> testZipArchive(const QString &, Progress &) override { return ZipVerdict::Damaged; }
};

/// Files for a write-out, with long names so the list and the log pass the limit.
void makeFiles(const TempFolder &folder, const QString &sub, const char *suffix)
{
    for (int i = 0; i < 1500; ++i)
        folder.write(sub + QStringLiteral("/%1").arg(i, 4, 10, QLatin1Char('0')) + QString(180, QLatin1Char('n'))
                         + QLatin1String(suffix),
                     "x");
}

RunEnd writeOut(const TempFolder &folder, const QString &listPath, const QString &sub, bool archives, Progress &progress)
{
    const Result<CatalogueRequest> found = requestForFolder(folder.file(sub));
    if (!found)
        return FailedSilently;
    CatalogueRequest request = *found;
    request.archiveCheck = archives;
    test::ScriptedDialogs dialogs;
    dialogs.answerSaveFile(listPath);
    InlineWorkRunner runner(progress);
    DamagedArchives services;
    const CatalogueOutcome outcome = WriteCatalogue(request, dialogs, runner, services);
    // A log that fails once the list is in place is told apart: the list stays written.
    if (outcome.logFailure)
        return endOf(false, outcome.logFailure);
    return endOf(outcome.end == ActionEnd::Done, outcome.failure);
}

/// One writer: what is on disk before it runs, the file it replaces, and a
/// run of its real core. `variant` 0 or 1 writes different texts to the
/// same name, so two at once can be told apart.
struct Writer {
    const char *name;
    std::function<QString(const TempFolder &)> prepare; ///< returns the target
    std::function<RunEnd(const TempFolder &, int variant, Progress &)> run;
};

const Writer writers[] = {
    {"WriteOutList",
     [](const TempFolder &folder) {
         makeFiles(folder, QStringLiteral("files0"), ".txt");
         makeFiles(folder, QStringLiteral("files1"), ".dat");
         return folder.write(QStringLiteral("cd01.CSV"), someRecords("earlier", 10));
     },
     [](const TempFolder &folder, int variant, Progress &progress) {
         return writeOut(folder, folder.file(QStringLiteral("cd01.CSV")), QStringLiteral("files%1").arg(variant),
                         false, progress);
     }},
    {"DamagedArchiveLog",
     [](const TempFolder &folder) {
         makeFiles(folder, QStringLiteral("files0"), ".zip");
         makeFiles(folder, QStringLiteral("files1"), "-1.zip");
         // The list itself goes nowhere, so the limit is met by the log.
         QFile::link(QStringLiteral("/dev/null"), folder.file(QStringLiteral("cd01.CSV")));
         return folder.write(QStringLiteral("cd01.log"), quotedLine({"earlier.zipが破損"}));
     },
     [](const TempFolder &folder, int variant, Progress &progress) {
         return writeOut(folder, folder.file(QStringLiteral("cd01.CSV")), QStringLiteral("files%1").arg(variant),
                         true, progress);
     }},
    {"Merge",
     [](const TempFolder &folder) {
         folder.write(QStringLiteral("a.csv"), someRecords("a", 5000));
         folder.write(QStringLiteral("b.csv"), someRecords("b", 6000));
         return folder.write(tools_text::mergedListName(), someRecords("earlier", 10));
     },
     [](const TempFolder &folder, int variant, Progress &progress) {
         test::ScriptedDialogs dialogs;
         dialogs.answerFolder(folder.path());
         InlineWorkRunner runner(progress);
         MergeRequest request;
         // The window's file list, without the earlier merged list: a second
         // merge that read the first one's new list would be whole, but neither's.
         request.showFolderFiles = [variant](const QString &, const QString &) -> Result<QStringList> {
             return QStringList{variant == 0 ? QStringLiteral("a.csv") : QStringLiteral("b.csv")};
         };
         const MergeOutcome outcome = MergeLists(request, dialogs, runner);
         return endOf(outcome.end == ActionEnd::Done, outcome.failure);
     }},
    {"Conversion",
     [](const TempFolder &folder) {
         // 5,000 records of the 1.08 layout.
         return folder.write(QStringLiteral("old.csv"), someRecords("old", 5000, 4));
     },
     [](const TempFolder &folder, int, Progress &progress) {
         // A list converts only from its own layout, so both runs give the same list.
         test::ScriptedDialogs dialogs;
         dialogs.answerOpenFile(folder.file(QStringLiteral("old.csv")));
         InlineWorkRunner runner(progress);
         const ConvertOutcome outcome = ConvertOldList(ConvertRequest{4}, dialogs, runner);
         return endOf(outcome.end == ActionEnd::Done, outcome.failure);
     }},
};

/// Every entry of the folder itself, hidden ones too, sorted.
QStringList entriesOf(const TempFolder &folder)
{
    return QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                         QDir::Name);
}

QStringList withoutHidden(const QStringList &names)
{
    QStringList out;
    for (const QString &name : names)
        if (!name.startsWith(QLatin1Char('.')))
            out.append(name);
    return out;
}

/// Stops at its first step until the parent says go, so two children can be
/// held with their writers open at once.
class GateProgress final : public Progress {
public:
    GateProgress(const SignalPipe &ready, const SignalPipe &go) : m_ready(ready), m_go(go) {}
    bool step(qint64, qint64, const QString &) override
    {
        if (!m_passed) {
            m_passed = true;
            m_ready.send();
            (void)m_go.receive();
        }
        return true;
    }

private:
    const SignalPipe &m_ready;
    const SignalPipe &m_go;
    bool m_passed = false;
};

class WriterFaults : public ::testing::TestWithParam<Writer> {
protected:
    void SetUp() override
    {
        target = GetParam().prepare(folder);
        earlier = test::readAll(target);
        ASSERT_FALSE(earlier.isEmpty());
        before = entriesOf(folder);
    }
    /// What one run alone writes, run in a child; the earlier file is put back after.
    QByteArray wholeOutput(int variant)
    {
        ForkedChild child([&] {
            NoProgress none;
            return int(GetParam().run(folder, variant, none));
        });
        EXPECT_EQ(child.result(), Written) << "variant " << variant;
        const QByteArray out = test::readAll(target);
        folder.write(QFileInfo(target).fileName(), earlier);
        return out;
    }

    TempFolder folder;
    QString target;
    QByteArray earlier;
    QStringList before;
};

TEST_P(WriterFaults, AFullDiskIsReportedAndKeepsTheEarlierFileWhole)
{
    ForkedChild child([&] {
        test::FileSizeLimit limit(writeLimit);
        NoProgress none;
        return int(GetParam().run(folder, 0, none));
    });
    EXPECT_EQ(child.result(), FailedWithReason);
    EXPECT_EQ(test::readAll(target), earlier);
    EXPECT_EQ(entriesOf(folder), before) << "nothing is left beside it";
}

TEST_P(WriterFaults, AWriterKilledHalfwayLeavesTheEarlierFileWhole)
{
    SignalPipe frozen;
    ForkedChild child([&] {
        frozen.closeRead();
        test::freezeWhenAFilePasses(writeLimit, frozen.writeFd());
        NoProgress none;
        return int(GetParam().run(folder, 0, none));
    });
    frozen.closeWrite();
    ASSERT_EQ(frozen.receive(), 'f') << "the writer never passed " << writeLimit << " bytes; it ended with "
                                     << child.result();
    // The unfinished file is there, as long as the limit.
    bool halfWritten = false;
    for (const QString &name : entriesOf(folder))
        halfWritten = halfWritten || QFileInfo(folder.file(name)).size() == qint64(writeLimit);
    EXPECT_TRUE(halfWritten);
    child.kill();
    EXPECT_EQ(child.result(), -SIGKILL);
    EXPECT_EQ(test::readAll(target), earlier);
    // What the kill left is hidden: no list pattern takes it.
    EXPECT_EQ(withoutHidden(entriesOf(folder)), withoutHidden(before));
}

TEST_P(WriterFaults, TwoWritersToOneNameLeaveOneOfThemWhole)
{
    const QByteArray outputs[] = {wholeOutput(0), wholeOutput(1)};
    // Only the conversion has one output for its one input.
    if (std::string_view(GetParam().name) != "Conversion") {
        ASSERT_NE(outputs[0], outputs[1]);
    }
    ASSERT_NE(outputs[0], earlier);
    ASSERT_EQ(test::readAll(target), earlier);
    SignalPipe ready;
    SignalPipe go;
    auto start = [&](int variant) {
        return std::make_unique<ForkedChild>([&, variant] {
            GateProgress gate(ready, go);
            return int(GetParam().run(folder, variant, gate));
        });
    };
    auto first = start(0);
    auto second = start(1);
    // Both are held at their first step, their files open, then let go together.
    EXPECT_EQ(ready.receive(), 's');
    EXPECT_EQ(ready.receive(), 's');
    go.send();
    go.send();
    EXPECT_EQ(first->result(), Written);
    EXPECT_EQ(second->result(), Written);
    const QByteArray now = test::readAll(target);
    EXPECT_TRUE(now == outputs[0] || now == outputs[1]) << now.size() << " bytes, neither run's whole output ("
                                                        << outputs[0].size() << ", " << outputs[1].size() << ")";
    // The write-out leaves its facts file beside the list too.
    QStringList expected = before;
    if (std::string_view(GetParam().name) == "WriteOutList") {
        expected.append(QFileInfo(target).fileName() + QStringLiteral(".facts"));
        expected.sort();
    }
    EXPECT_EQ(entriesOf(folder), expected);
}

TEST_P(WriterFaults, TermIntOrHupHalfwayRemoveTheUnfinishedFileAndExitWith128PlusTheSignal)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        SignalPipe frozen;
        ForkedChild child([&] {
            frozen.closeRead();
            removeTemporaryFilesOnSignals();
            test::freezeWhenAFilePasses(writeLimit, frozen.writeFd());
            NoProgress none;
            return int(GetParam().run(folder, 0, none));
        });
        frozen.closeWrite();
        ASSERT_EQ(frozen.receive(), 'f') << "the writer never passed " << writeLimit << " bytes; it ended with "
                                         << child.result();
        ASSERT_NE(entriesOf(folder), before) << "the unfinished file is there";
        ASSERT_EQ(::kill(child.pid(), signal), 0);
        EXPECT_EQ(child.result(), 128 + signal);
        EXPECT_EQ(test::readAll(target), earlier);
        EXPECT_EQ(entriesOf(folder), before) << "nothing is left beside it";
    }
}

TEST_P(WriterFaults, ANamesOwnLinkIsReplacedAndWhatItLeadsToKept)
{
    // The names each writer makes up itself; the others are the user's to choose.
    const QStringList madeUp{QStringLiteral("DamagedArchiveLog"), QStringLiteral("Merge"), QStringLiteral("UndoFile")};
    if (!madeUp.contains(QLatin1String(GetParam().name)))
        GTEST_SKIP() << "the user names this file";
    TempFolder elsewhere;
    const QString kept = elsewhere.write(QStringLiteral("kept.csv"), earlier);
    ASSERT_TRUE(QFile::remove(target));
    ASSERT_TRUE(QFile::link(kept, target));
    ForkedChild child([&] {
        NoProgress none;
        return int(GetParam().run(folder, 0, none));
    });
    EXPECT_EQ(child.result(), Written);
    EXPECT_EQ(test::readAll(kept), earlier);
    EXPECT_FALSE(QFileInfo(target).isSymLink());
    EXPECT_TRUE(QFileInfo(target).isFile());
    const QByteArray written = test::readAll(target);
    EXPECT_FALSE(written.isEmpty());
    EXPECT_NE(written, earlier);
    EXPECT_EQ(entriesOf(folder), before);
}

TEST_P(WriterFaults, AsRootTheReplacedFileKeepsItsOwnerGroupAndPermissions)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    const QByteArray name = QFile::encodeName(target);
    ASSERT_EQ(::chown(name.constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(name.constData(), 02640), 0);
    ForkedChild child([&] {
        NoProgress none;
        return int(GetParam().run(folder, 0, none));
    });
    ASSERT_EQ(child.result(), Written);
    ASSERT_NE(test::readAll(target), earlier);
    struct stat st {};
    ASSERT_EQ(::stat(name.constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 02640u) << "the group's set-ID bit outlives the change of owner";
}

/// Hidden entries of a folder: what unfinished writes left.
QStringList hiddenIn(const TempFolder &folder)
{
    QStringList out;
    for (const QString &name : entriesOf(folder))
        if (name.startsWith(QLatin1Char('.')))
            out.append(name);
    return out;
}

TEST(UnfinishedFiles, ASignalWhileThreadsOpenAndCloseWritersLeavesNone)
{
    // Writers are made, switched to UTF-8 and closed on four threads all
    // the time: whenever the signal lands, no hidden file outlives it.
    for (const int delayMs : {1, 5, 20, 60}) {
        SCOPED_TRACE(delayMs);
        TempFolder folder;
        SignalPipe started;
        ForkedChild child([&] {
            removeTemporaryFilesOnSignals();
            std::vector<std::thread> threads;
            for (int t = 0; t < 4; ++t) {
                threads.emplace_back([&folder, t] {
                    for (int round = 0;; ++round) {
                        ListFileWriter writer;
                        if (!writer.open(folder.file(QStringLiteral("t%1-%2.csv").arg(t).arg(round % 3))))
                            continue;
                        for (int i = 0; i < 200; ++i)
                            (void)writer.WriteLine(QString(100, QLatin1Char('n')));
                        (void)writer.WriteLine(QString::fromUtf16(u"\U0001F600"));
                        (void)(round % 2 ? writer.close() : (writer.discard(), Status()));
                    }
                });
            }
            started.send();
            for (std::thread &t : threads)
                t.join();
            return 0;
        });
        ASSERT_EQ(started.receive(), 's');
        ::usleep(useconds_t(delayMs) * 1000);
        ASSERT_EQ(::kill(child.pid(), SIGTERM), 0);
        EXPECT_EQ(child.result(), 128 + SIGTERM);
        EXPECT_EQ(hiddenIn(folder), QStringList());
    }
}

TEST(UnfinishedFiles, TheWindowsCloseRemovesThemAndNoneIsMadeAfter)
{
    TempFolder folder;
    ForkedChild child([&] {
        ListFileWriter writer;
        if (!writer.open(folder.file(QStringLiteral("cd01.CSV"))) || !writer.WriteLine(QStringLiteral("x")))
            return 1;
        if (hiddenIn(folder).size() != 1)
            return 2;
        removeTemporaryFiles();
        if (!hiddenIn(folder).isEmpty())
            return 3;
        ListFileWriter later;
        return later.open(folder.file(QStringLiteral("cd02.CSV"))) ? 4 : 0;
    });
    EXPECT_EQ(child.result(), 0);
    EXPECT_EQ(entriesOf(folder), QStringList());
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, WriterFaults, ::testing::ValuesIn(writers),
                         [](const ::testing::TestParamInfo<Writer> &param) { return std::string(param.param.name); });

} // namespace
} // namespace zorvik
