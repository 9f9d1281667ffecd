// The write-out with CRC of 10,000 page-cached files of 100 KiB on a fixed
// drive: `zorvik-cli write --crc` (several files summed at once) against GNU
// cksum over the same files with as many processes as this machine has
// cores, the files split evenly among them, `find DIR -type f -print0 |
// xargs -0 -P$(nproc) -n N cksum`. Both warmed once, then timed in the same
// number of pairs, the order swapped every pair; the ratio is the median of
// the pairs' ratios. The list's CRC texts are then checked against summing
// each file one at a time.

#include "benchprocess.h"
#include "platform/cores.h"
#include "platform/crc16.h"
#include "platform/drivetype.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kFiles = 10000;
constexpr std::size_t kFileSize = 100 * 1024;
constexpr int kRuns = 5;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double seconds(const std::vector<std::string> &args, bool &ok)
{
    const auto start = std::chrono::steady_clock::now();
    ok = runQuiet(args) && ok;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main()
{
    const std::string cli = std::string(ZORVIK_BUILD_DIR) + "/src/cli/zorvik-cli";
    if (::access(cli.c_str(), X_OK) != 0) {
        std::printf("skipped: %s not built\n", cli.c_str());
        return 0;
    }
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zorvik-bench-writeout-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::printf("skipped: cannot create a folder for the files\n");
        return 0;
    }
    const QString folder = QString::fromLocal8Bit(pattern.c_str());
    struct Remover {
        QString path;
        ~Remover() { QDir(path).removeRecursively(); }
    } remover{folder};
    const QString files = folder + QStringLiteral("/files");
    QDir().mkpath(files);
    const int kind = zorvik::driveKindOf(files);
    std::printf("folder %s, drive kind %d%s\n", qPrintable(files), kind,
                kind == zorvik::DriveFixed || kind == zorvik::DriveRamDisk ? " (fixed or RAM: files summed at once)"
                                                                           : " (NOT fixed: one file at a time)");

    std::vector<char> bytes(kFileSize);
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < kFiles; ++i) {
        for (char &byte : bytes) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            byte = static_cast<char>(state);
        }
        QFile file(files + QStringLiteral("/f%1.bin").arg(i, 5, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
            std::printf("skipped: cannot write the files\n");
            return 0;
        }
    }

    const std::string dir = files.toStdString();
    const std::string list = (folder + QStringLiteral("/list.CSV")).toStdString();
    const std::vector<std::string> write{cli, "write", dir, "-o", list, "--crc"};
    // As many cksum processes as nproc says, the cores the program itself uses.
    const unsigned cpus = zorvik::usableCores();
    const std::string processes = std::to_string(cpus);
    const std::string batch = std::to_string((kFiles + int(cpus) - 1) / int(cpus));
    const std::vector<std::string> cksum{"sh", "-c",
                                         "find \"$0\" -type f -print0 | xargs -0 -P\"$(nproc)\" -n \"$1\" cksum", dir,
                                         batch};
    bool ok = true;
    (void)seconds(cksum, ok); // warms the page cache and the folder
    (void)seconds(write, ok);
    std::vector<double> writeTimes;
    std::vector<double> cksumTimes;
    std::vector<double> ratios;
    for (int run = 0; run < kRuns; ++run) {
        if (run % 2) {
            cksumTimes.push_back(seconds(cksum, ok));
            writeTimes.push_back(seconds(write, ok));
        } else {
            writeTimes.push_back(seconds(write, ok));
            cksumTimes.push_back(seconds(cksum, ok));
        }
        ratios.push_back(writeTimes.back() / cksumTimes.back());
    }
    const double writeMedian = median(writeTimes);
    const double cksumMedian = median(cksumTimes);
    if (!ok) {
        std::printf("FAILED: zorvik-cli write or cksum did not run\n");
        return 1;
    }

    // The same CRC texts as summing each file alone, in the list's order.
    QFile listFile(QString::fromStdString(list));
    if (!listFile.open(QIODevice::ReadOnly)) {
        std::printf("FAILED: no list written\n");
        return 1;
    }
    int records = 0;
    int mismatches = 0;
    QString previous;
    bool ordered = true;
    const auto oneStart = std::chrono::steady_clock::now();
    for (const QByteArray &line : listFile.readAll().split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        if (fields.size() != 6)
            continue;
        const auto unquoted = [](const QByteArray &field) { return QString::fromLatin1(field.mid(1, field.size() - 2)); };
        const QString name = unquoted(fields.at(1));
        ++records;
        ordered = ordered && previous < name;
        previous = name;
        const zorvik::Result<std::uint16_t> alone = zorvik::CrcOfFile(files + QLatin1Char('/') + name);
        if (!alone || zorvik::crcText(*alone) != unquoted(fields.at(5)))
            ++mismatches;
    }
    const double oneAtATime = std::chrono::duration<double>(std::chrono::steady_clock::now() - oneStart).count();

    const double mib = double(kFiles) * double(kFileSize) / (1024.0 * 1024.0);
    std::printf("write-out with CRC of %d page-cached files of %zu KiB, medians of %d pairs:\n", kFiles,
                kFileSize / 1024, kRuns);
    std::printf("  find | xargs -0 -P%s -n %s cksum:  %.3fs (%.0f MiB/s)\n", processes.c_str(), batch.c_str(),
                cksumMedian, mib / cksumMedian);
    std::printf("  zorvik-cli write --crc:         %.3fs (%.0f MiB/s)\n", writeMedian, mib / writeMedian);
    std::printf("  (CrcOfFile one file at a time, in-process, once: %.3fs)\n", oneAtATime);
    std::printf("  records %d, in name order: %s, CRC texts differing from one at a time: %d\n", records,
                ordered ? "yes" : "NO", mismatches);
    std::printf("ratio write --crc / cksum %.2f  (target <= 1.00)\n", median(ratios));
    return records == kFiles && mismatches == 0 && ordered ? 0 : 1;
}
