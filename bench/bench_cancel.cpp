// How soon a stop takes effect when the write-out is in the middle of one
// 4 GiB file's CRC, measured through the write-out itself. The file is sparse
// (its blocks read as zeros from the page cache, no disk), so the sum runs as
// fast as it can and a stop that waited for the file's end would show fully.
// Reference: GNU cksum over the same file, the wait a stop taken only between
// files would cost. Target: the stop takes effect within 0.5 s.

#include "catalogue/writecatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using zorvik::Outcome;
using zorvik::Progress;
using zorvik::Result;

constexpr qint64 kFileSize = qint64(4) << 30;
constexpr int kRuns = 5;
/// Blocks summed before the stop is asked for: well inside the file.
constexpr int kBlocksBeforeStop = 64;

class ListOnlyDialogs final : public zorvik::Dialogs {
public:
    explicit ListOnlyDialogs(QString listPath) : m_listPath(std::move(listPath)) {}
    QString saveFileName(const zorvik::FileDialogRequest &) override { return m_listPath; }
    QString openFileName(const zorvik::FileDialogRequest &) override { return {}; }
    QString existingFolder(const QString &) override { return {}; }
    void setClipboardText(const QString &) override {}
    QString inputText(const QString &, const QString &) override { return QStringLiteral("LABEL"); }
    zorvik::MessageAnswer message(const QString &, const QString &, zorvik::MessageButtons) override
    {
        return zorvik::MessageAnswer::Ok;
    }

private:
    QString m_listPath;
};

/// The live system; says when the CRC is well inside the file and whether it ended on the stop.
class WatchedServices final : public zorvik::PlatformServices {
public:
    std::atomic<bool> insideCrc{false};
    std::atomic<bool> crcStopped{false};

    Outcome<std::uint16_t> crcOfFile(const QString &path, Progress &progress) override
    {
        /// Counts the questions asked between the blocks and passes each on.
        class Counting final : public Progress {
        public:
            Counting(WatchedServices &services, Progress &inner) : m_services(services), m_inner(inner) {}
            bool step(qint64 done, qint64 total, const QString &name) override
            {
                if (++m_asked == kBlocksBeforeStop)
                    m_services.insideCrc.store(true);
                return m_inner.step(done, total, name);
            }

        private:
            WatchedServices &m_services;
            Progress &m_inner;
            int m_asked = 0;
        };
        Counting counting(*this, progress);
        auto crc = PlatformServices::crcOfFile(path, counting);
        crcStopped.store(crc.isCancelled());
        return crc;
    }
};

class StopFlagProgress final : public zorvik::Progress {
public:
    std::atomic<bool> stop{false};
    bool step(qint64, qint64, const QString &) override { return !stop.load(); }
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString bigFile = folder.filePath(QStringLiteral("files/big.bin"));
    QFile file(bigFile);
    if (!QDir().mkpath(folder.filePath(QStringLiteral("files"))) || !file.open(QIODevice::WriteOnly)
        || !file.resize(kFileSize)) {
        std::printf("FAILED: cannot make the sparse file %s\n", qPrintable(bigFile));
        return 1;
    }
    file.close();

    std::printf("stop during one file's CRC (sparse %lld GiB file), %d runs, median\n", kFileSize >> 30, kRuns);
    std::vector<double> latencies;
    double worst = 0;
    for (int run = 0; run < kRuns; ++run) {
        Result<zorvik::CatalogueRequest> request = zorvik::requestForFolder(folder.filePath(QStringLiteral("files")));
        if (!request) {
            std::printf("FAILED: %s\n", qPrintable(request.failure().reason));
            return 1;
        }
        zorvik::CatalogueRequest r = *request;
        r.crcOutput = true;
        ListOnlyDialogs dialogs(folder.filePath(QStringLiteral("list.CSV")));
        WatchedServices services;
        StopFlagProgress progress;
        zorvik::InlineWorkRunner runner(progress);
        zorvik::CatalogueOutcome outcome;
        Clock::time_point ended;
        std::thread work([&] {
            outcome = zorvik::WriteCatalogue(r, dialogs, runner, services);
            ended = Clock::now();
        });
        while (!services.insideCrc.load())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        const Clock::time_point asked = Clock::now();
        progress.stop.store(true);
        work.join();
        if (outcome.end != zorvik::ActionEnd::Cancelled || !services.crcStopped.load()) {
            std::printf("FAILED: the write-out did not end on the stop inside the CRC\n");
            return 1;
        }
        const double latency = seconds(ended - asked);
        latencies.push_back(latency);
        worst = std::max(worst, latency);
    }

    std::vector<double> cksumTimes;
    for (int run = 0; run < kRuns; ++run) {
        QProcess cksum;
        cksum.setStandardOutputFile(QProcess::nullDevice());
        const Clock::time_point start = Clock::now();
        cksum.start(QStringLiteral("cksum"), {bigFile});
        if (!cksum.waitForFinished(-1) || cksum.exitStatus() != QProcess::NormalExit || cksum.exitCode() != 0) {
            std::printf("note: `cksum` could not be run; its column is left out\n");
            cksumTimes.clear();
            break;
        }
        cksumTimes.push_back(seconds(Clock::now() - start));
    }

    const double ours = median(latencies);
    std::printf("  stop -> write-out returned   %8.4f s (worst of %d: %.4f s)   target <= 0.5 s: %s\n", ours, kRuns,
                worst, ours <= 0.5 ? "met" : "NOT MET");
    if (!cksumTimes.empty()) {
        const double reference = median(cksumTimes);
        std::printf("  cksum over the whole file    %8.4f s\n", reference);
        std::printf("ratio stop/cksum-whole-file    %.4f  (a stop taken only between files waits 1.0 or more)\n",
                    ours / reference);
    }
    return 0;
}
