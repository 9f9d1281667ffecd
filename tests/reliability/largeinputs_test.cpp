// Lists far larger than usual, lists and folders that change while they are
// read or written out: each ends in a defined outcome, within the memory the
// reader promises (about 1.5 times the file).
#include "forkedchild.h"
#include "scripteddialogs.h"
#include "testfiles.h"

#include "listfile/sizetext.h"
#include "catalogue/writecatalogue.h"
#include "platform/crc16.h"
#include "listfile/listreader.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

namespace zorvik {
namespace {

using test::ForkedChild;
using test::SignalPipe;
using test::TempFolder;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool memoryIsMeasured = false; // shadow memory and quarantine make RSS meaningless
#else
constexpr bool memoryIsMeasured = true;
#endif

bool heavyTests() { return qEnvironmentVariableIntValue("ZORVIK_HEAVY_TESTS") == 1; }

/// A /proc/self/status figure in KiB.
long statusKiB(const char *key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ':';
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    return -1;
}

/// What a read in a child gave.
struct ChildRead {
    int end = -1;         ///< WorkEnd
    int failure = -1;     ///< FailureNumber, -1 for none
    long long records = -1;
    long long firstNameLength = -1;
    long peakAddedMiB = -1; ///< peak resident memory over what the child had before the read
};

/// Reads `path` in a forked child, so the peak memory is the read's own.
ChildRead readInChild(const QString &path, int fields, Progress *progress = nullptr)
{
    SignalPipe result;
    ForkedChild child([&] {
        result.closeRead();
        const long before = statusKiB("VmRSS");
        NoProgress none;
        const ListRead read = readList(path, fields, progress ? *progress : none);
        const long peak = statusKiB("VmHWM");
        ChildRead out;
        out.end = int(read.end);
        out.failure = read.failure ? int(read.failure->number) : -1;
        out.records = static_cast<long long>(read.store->count());
        out.firstNameLength = read.store->count() ? static_cast<long long>(read.store->field(0, 1).size()) : -1;
        out.peakAddedMiB = (peak - before) / 1024;
        (void)::write(result.writeFd(), &out, sizeof out);
        return 0;
    });
    result.closeWrite();
    ChildRead out;
    const ssize_t got = ::read(result.readFd(), &out, sizeof out);
    EXPECT_EQ(got, ssize_t(sizeof out)) << "the reading child ended with " << child.result();
    EXPECT_EQ(child.result(), 0);
    return out;
}

/// `timesFile`: the peak allowed over the file's size, plus room for the
/// threads' stacks and the allocator.
void expectWithin(const ChildRead &read, qint64 fileBytes, double timesFile = 1.5)
{
    if (!memoryIsMeasured)
        return;
    EXPECT_LE(read.peakAddedMiB, qint64(double(fileBytes) * timesFile) / (1 << 20) + 64) << fileBytes << " bytes read";
    std::printf("[ memory   ] %lld bytes read with %ld MiB added at the peak\n", static_cast<long long>(fileBytes),
                read.peakAddedMiB);
}

const QByteArray record = "\"HDD\",\"file.txt\",\"1KB\",\"/data\",\"2003/02/05\",\"1A\"\r\n";

TEST(LargeLists, ASingleLineOf100MiB)
{
    TempFolder folder;
    const qint64 nameBytes = qint64(100) << 20;
    const QByteArray name(nameBytes, 'n');
    QByteArray usual;
    while (usual.size() < nameBytes)
        usual += record;
    // A record is never cut between workers, so a line is read whole into
    // one worker's buffer and decoded there before it joins the list text:
    // one line as long as the file costs three times the file, not 1.5.
    const struct {
        const char *what;
        QByteArray text;
        int end;
        int failure;
        long long records;
        long long firstNameLength;
        double timesFile;
    } cases[] = {
        {"100 MiB of usual records", usual, int(WorkEnd::Done), -1, usual.size() / record.size(), 8, 1.5},
        {"one quoted name of 100 MiB", "\"HDD\",\"" + name + "\",\"1KB\",\"/d\",\"2003/02/05\",\"1A\"\r\n" + record,
         int(WorkEnd::Done), -1, 2, nameBytes, 3.5},
        {"a quote that never closes", "\"HDD\",\"" + name, int(WorkEnd::Failed), int(FailureNumber::InputPastEnd), 0, -1,
         3.5},
        {"no quote and no line end at all", name, int(WorkEnd::Failed), int(FailureNumber::InputPastEnd), 0, -1, 3.5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = folder.write(QStringLiteral("long.csv"), c.text);
        const ChildRead read = readInChild(path, 6);
        EXPECT_EQ(read.end, c.end);
        EXPECT_EQ(read.failure, c.failure);
        EXPECT_EQ(read.records, c.records);
        EXPECT_EQ(read.firstNameLength, c.firstNameLength);
        expectWithin(read, c.text.size(), c.timesFile);
        QFile::remove(path);
    }
}

TEST(LargeLists, AListOf2GiB)
{
    if (!heavyTests())
        GTEST_SKIP() << "set ZORVIK_HEAVY_TESTS=1 to write and read a 2 GiB list (needs 2 GiB of disk, 3.5 GiB of memory)";
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("huge.csv"));
    QByteArray block;
    while (block.size() < (1 << 20))
        block += record;
    const long long recordsPerBlock = block.size() / record.size();
    const qint64 target = qint64(2) << 30;
    long long records = 0;
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        for (qint64 written = 0; written < target; written += block.size()) {
            ASSERT_EQ(out.write(block), block.size()) << "the disk is full";
            records += recordsPerBlock;
        }
    }
    const ChildRead read = readInChild(path, 6);
    EXPECT_EQ(read.end, int(WorkEnd::Done));
    EXPECT_EQ(read.failure, -1);
    EXPECT_EQ(read.records, records);
    expectWithin(read, QFileInfo(path).size());
}

/// Deletes, shortens and lengthens the folder's files at the write-out's
/// first step, after it listed them and before it looked at any.
class ChangesTheFolder final : public Progress {
public:
    ChangesTheFolder(QString folder, bool deletes) : m_folder(std::move(folder)), m_deletes(deletes) {}
    bool step(qint64, qint64, const QString &) override
    {
        if (m_done)
            return true;
        m_done = true;
        for (int i = 0; i < 300; ++i) {
            const QString path = m_folder + QStringLiteral("/%1.txt").arg(i, 3, 10, QLatin1Char('0'));
            if (i % 3 == 0 && m_deletes) {
                QFile::remove(path);
            } else {
                QFile f(path);
                (void)f.open(QIODevice::ReadWrite);
                (void)f.resize(i % 3 == 1 ? 0 : i * 1000);
            }
        }
        return true;
    }

private:
    QString m_folder;
    bool m_deletes;
    bool m_done = false;
};

/// A fixed drive whose CRCs are summed one file at a time, in the loop.
class SumsInTurn final : public PlatformServices {
public:
    int driveKind(const QString &) override { return DriveFixed; }
    int crcWorkers(int) override { return 0; }
};

TEST(ChangingFolders, FilesThatVanishOrChangeSizeWhileTheFolderIsWrittenOut)
{
    for (const bool deletes : {true, false}) {
        SCOPED_TRACE(deletes ? "a third of the files deleted, the rest resized" : "every file resized");
        TempFolder folder;
        const QString files = folder.file(QStringLiteral("files"));
        for (int i = 0; i < 300; ++i)
            folder.write(QStringLiteral("files/%1.txt").arg(i, 3, 10, QLatin1Char('0')), QByteArray(100, 'x'));
        const QByteArray earlier = record;
        const QString list = folder.write(QStringLiteral("cd01.CSV"), earlier);
        Result<CatalogueRequest> found = requestForFolder(files);
        ASSERT_TRUE(found);
        CatalogueRequest request = *found;
        request.crcOutput = true;
        test::ScriptedDialogs dialogs;
        dialogs.answerSaveFile(list);
        ChangesTheFolder changes(files, deletes);
        InlineWorkRunner runner(changes);
        SumsInTurn services;
        const CatalogueOutcome outcome = WriteCatalogue(request, dialogs, runner, services);
        if (deletes) {
            // The first file is gone when it is looked at: the write-out stops there and says which.
            EXPECT_EQ(outcome.end, ActionEnd::Failed);
            ASSERT_TRUE(outcome.failure);
            EXPECT_TRUE(outcome.failure->reason.contains(QStringLiteral("000.txt")))
                << outcome.failure->reason.toStdString();
            EXPECT_EQ(test::readAll(list), earlier);
        } else {
            // Each record tells the file as it was when it was looked at: size and CRC of the same bytes.
            EXPECT_EQ(outcome.end, ActionEnd::Done);
            EXPECT_EQ(outcome.recordsWritten, 300);
            NoProgress none;
            const ListRead back = readList(list, 6, none);
            ASSERT_EQ(back.store->count(), 300u);
            for (std::size_t i = 0; i < back.store->count(); ++i) {
                const QString path = files + QLatin1Char('/') + back.store->text(i, ListField::FileName);
                EXPECT_EQ(back.store->text(i, ListField::SizeText), sizeText(QFileInfo(path).size())) << i;
                const auto crc = CrcOfFile(path, none);
                ASSERT_TRUE(crc.done());
                EXPECT_EQ(back.store->text(i, ListField::CrcText), crcText(*crc)) << i;
            }
        }
        // A failed write-out leaves no facts file either; a whole one puts its own beside the list.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                  (deletes ? QStringList{"cd01.CSV"} : QStringList{"cd01.CSV", "cd01.CSV.facts"}));
    }
}

} // namespace
} // namespace zorvik
