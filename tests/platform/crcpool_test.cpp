#include "platform/cores.h"
#include "platform/crcpool.h"
#include "platform/drivetype.h"
#include "platform/parallel.h"
#include "stopwhen.h"
#include "testfiles.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <sched.h>

namespace zorvik {
namespace {

/// Sums for real, with a failing file, a slow file and a file that only ends
/// on a stop; safe to call from several threads at once.
class PoolServices final : public PlatformServices {
public:
    QString failsFor;
    QString slowFor;          ///< takes a while, so later files finish first
    bool endlessFiles = false; ///< every sum runs until it is told to stop
    /// Sums wait (a while at most) until two have run at once: on a busy
    /// machine the workers' own timing need not overlap them.
    bool pairUp = false;
    /// Read as a slow drive reads a large file: eight blocks, a while each.
    QString blocksFor;
    static constexpr qint64 blockLength = 1 << 20;

    std::atomic<int> calls{0};
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    std::atomic<int> stopped{0};

    Outcome<std::uint16_t> crcOfFile(const QString &path, Progress &progress) override
    {
        ++calls;
        const int now = ++running;
        for (int seen = mostAtOnce; now > seen && !mostAtOnce.compare_exchange_weak(seen, now);) {
        }
        for (int waited = 0; pairUp && mostAtOnce < 2 && waited < 10000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::optional<Outcome<std::uint16_t>> answer;
        const QString name = QFileInfo(path).fileName();
        if (name == blocksFor) {
            for (qint64 block = 0; block < 8 && !answer; ++block) {
                if (!progress.step(block * blockLength, 8 * blockLength, path))
                    answer = Outcome<std::uint16_t>::cancelled();
                std::this_thread::sleep_for(std::chrono::milliseconds(15));
            }
            if (!answer)
                answer = std::uint16_t{0};
        } else if (endlessFiles) {
            while (progress.step(0, 0, path))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++stopped;
        } else {
            if (name == slowFor)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (name == failsFor)
                answer = Failure{FailureNumber::Other, QStringLiteral("cannot read ") + name};
            else
                answer = PlatformServices::crcOfFile(path, progress);
        }
        --running;
        return answer ? *answer : Outcome<std::uint16_t>::cancelled();
    }
};

class CrcAheadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 40; ++i) {
            const QString name = QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0'));
            paths.append(folder.write(name, QByteArray(i * 997 + 1, char('a' + i % 26)) + name.toUtf8()));
        }
    }

    /// Feeds every path as the look-ahead allows and takes each in order, as the write-out does.
    QList<Outcome<FileSums>> sumAll(int workers, Progress &progress, bool withHash = false)
    {
        CrcAhead ahead(services, workers, withHash);
        QList<Outcome<FileSums>> answers;
        qsizetype fed = 0;
        for (const QString &path : paths) {
            for (; ahead.wantsMore() && fed < paths.size(); ++fed)
                ahead.submit(paths.at(fed));
            answers.append(ahead.take(path, progress));
            if (!answers.last().done())
                break;
        }
        return answers;
    }
    QList<Outcome<FileSums>> sumAll(int workers) { return sumAll(workers, none); }

    test::TempFolder folder;
    QStringList paths;
    PoolServices services;
    NoProgress none;
};

TEST_F(CrcAheadTest, AnswersComeInTheOrderGivenAndMatchSummingOneAtATime)
{
    services.slowFor = QStringLiteral("f03"); // later files finish first
    for (const int workers : {0, 1, 4}) {
        services.pairUp = workers > 1;
        const auto answers = sumAll(workers);
        ASSERT_EQ(answers.size(), paths.size()) << workers;
        for (qsizetype i = 0; i < paths.size(); ++i) {
            ASSERT_TRUE(answers.at(i).done()) << workers << " " << i;
            EXPECT_EQ((*answers.at(i)).crc, *CrcOfFile(paths.at(i))) << workers << " " << i;
        }
    }
    // Several at once, yet never more than the workers.
    EXPECT_GT(services.mostAtOnce, 1);
    EXPECT_LE(services.mostAtOnce, 4);
}

TEST_F(CrcAheadTest, WithHashEveryAnswerHoldsTheContentHashOfItsOwnFile)
{
    for (const int workers : {0, 3}) {
        const auto answers = sumAll(workers, none, true);
        ASSERT_EQ(answers.size(), paths.size()) << workers;
        for (qsizetype i = 0; i < paths.size(); ++i) {
            ASSERT_TRUE(answers.at(i).done()) << workers << " " << i;
            const QByteArray bytes = test::readAll(paths.at(i));
            EXPECT_EQ((*answers.at(i)).crc, *CrcOfFile(paths.at(i))) << i;
            EXPECT_EQ((*answers.at(i)).hash, contentHashOf(bytes.constData(), std::size_t(bytes.size()))) << i;
        }
    }
    // Without it, no hash is made.
    EXPECT_FALSE((*sumAll(2).at(0)).hash.has_value());
}

TEST_F(CrcAheadTest, NoWorkersSumsEachFileWhenItIsTakenOnTheCallersThread)
{
    CrcAhead ahead(services, 0);
    EXPECT_FALSE(ahead.wantsMore());
    ahead.submit(paths.at(0));
    EXPECT_EQ(services.calls, 0);
    const auto answer = ahead.take(paths.at(1), none);
    ASSERT_TRUE(answer.done());
    EXPECT_EQ((*answer).crc, *CrcOfFile(paths.at(1)));
    EXPECT_EQ(services.calls, 1);
}

TEST_F(CrcAheadTest, ALaterFailureComesAtItsOwnPlaceAfterTheEarlierAnswers)
{
    services.slowFor = QStringLiteral("f05");
    services.failsFor = QStringLiteral("f07");
    const auto answers = sumAll(4);
    ASSERT_EQ(answers.size(), 8);
    for (qsizetype i = 0; i < 7; ++i)
        EXPECT_TRUE(answers.at(i).done()) << i;
    ASSERT_FALSE(answers.at(7).isCancelled());
    ASSERT_FALSE(answers.at(7).done());
    EXPECT_EQ(answers.at(7).failure().reason, QStringLiteral("cannot read f07"));
}

TEST_F(CrcAheadTest, SkippedPathsAreDroppedAndAPathNeverGivenIsSummedInPlace)
{
    CrcAhead ahead(services, 2);
    ahead.submit(paths.at(0));
    ahead.submit(paths.at(1));
    ahead.submit(paths.at(2));
    const auto skippedTo = ahead.take(paths.at(2), none);
    ASSERT_TRUE(skippedTo.done());
    EXPECT_EQ((*skippedTo).crc, *CrcOfFile(paths.at(2)));
    const auto notGiven = ahead.take(paths.at(9), none);
    ASSERT_TRUE(notGiven.done());
    EXPECT_EQ((*notGiven).crc, *CrcOfFile(paths.at(9)));
    EXPECT_TRUE(ahead.wantsMore());
}

TEST_F(CrcAheadTest, TheLookAheadIsBounded)
{
    CrcAhead ahead(services, 3);
    int given = 0;
    for (; ahead.wantsMore() && given < paths.size(); ++given)
        ahead.submit(paths.at(given));
    EXPECT_EQ(given, 12);
    ASSERT_FALSE(ahead.take(paths.at(0), none).isCancelled());
    EXPECT_TRUE(ahead.wantsMore());
}

TEST_F(CrcAheadTest, ALargeFilesBytesReachTheCallerOnItsOwnThreadAsTheyAreRead)
{
    /// Every step asked, with the thread that asked it.
    class Steps final : public Progress {
    public:
        bool step(qint64 done, qint64 total, const QString &) override
        {
            if (std::this_thread::get_id() != caller)
                ++elsewhere;
            if (total == 8 * PoolServices::blockLength && done > 0 && done < total)
                ++partWay;
            return true;
        }
        std::thread::id caller = std::this_thread::get_id();
        int elsewhere = 0;
        int partWay = 0;
    };
    services.blocksFor = QStringLiteral("f03");
    // In place, and summed by a worker or by the caller while it waits.
    for (const int workers : {0, 2, 4}) {
        SCOPED_TRACE(workers);
        Steps steps;
        const auto answers = sumAll(workers, steps);
        ASSERT_EQ(answers.size(), paths.size());
        EXPECT_TRUE(answers.at(3).done());
        EXPECT_GT(steps.partWay, 0);
        EXPECT_EQ(steps.elsewhere, 0);
    }
}

TEST_F(CrcAheadTest, AStopReachesEveryWorkerAndEndsTheTake)
{
    services.endlessFiles = true;
    int asked = 0;
    // The stop comes once a worker has begun a file too (the caller sums one
    // itself), however slowly a loaded machine starts the threads; asked
    // every 10 ms, so a pool that never starts still ends within seconds.
    test::StopWhen stop([&] { return ++asked >= 3 && (services.calls > 1 || asked >= 1000); });
    const auto answers = sumAll(4, stop);
    ASSERT_EQ(answers.size(), 1);
    EXPECT_TRUE(answers.at(0).isCancelled());
    EXPECT_GE(asked, 3);
    // Every file that was being summed saw the stop itself, none ran on.
    EXPECT_EQ(services.stopped, services.calls);
    EXPECT_EQ(services.running, 0);
    EXPECT_GT(services.calls, 1);
}

} // namespace
} // namespace zorvik

namespace zorvik {
namespace {

/// The calling thread held to one of the cores it may use, and let go again.
class OnOneCore {
public:
    OnOneCore()
    {
        m_held = ::sched_getaffinity(0, sizeof m_before, &m_before) == 0;
        cpu_set_t one;
        CPU_ZERO(&one);
        for (std::size_t cpu = 0; m_held && cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &m_before)) {
                CPU_SET(cpu, &one);
                m_held = ::sched_setaffinity(0, sizeof one, &one) == 0;
                break;
            }
        }
    }
    ~OnOneCore()
    {
        if (m_held)
            (void)::sched_setaffinity(0, sizeof m_before, &m_before);
    }
    OnOneCore(const OnOneCore &) = delete;
    OnOneCore &operator=(const OnOneCore &) = delete;
    bool held() const { return m_held; }

private:
    cpu_set_t m_before{};
    bool m_held = false;
};

TEST(CrcWorkers, AsManyAsTheCoresOnAFixedDriveNoneElsewhereAndNoneOnOneCore)
{
    const int cores = int(usableCores());
    for (const int kind : {int(DriveFixed), int(DriveRamDisk)})
        EXPECT_EQ(crcWorkersForDrive(kind), cores > 1 ? int(workerCount()) : 0) << kind;
    for (const int kind : {int(DriveUnknown), int(DriveRemovable), int(DriveRemote), int(DriveCdRom)})
        EXPECT_EQ(crcWorkersForDrive(kind), 0) << kind;
    // On one core a second thread could only take turns with the caller.
    const OnOneCore pinned;
    ASSERT_TRUE(pinned.held());
    EXPECT_EQ(crcWorkersForDrive(DriveFixed), 0);
}

} // namespace
} // namespace zorvik
