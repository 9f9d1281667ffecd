// zorvik-cli copies over a folder of 1,000 lists of 10,000 records, each with
// its facts file (10,000,000 records): its time (target under 3 s) and its
// peak memory read by GNU time (target at most twice the lists' bytes), for
// the groups and for --single, each the best of the same number of runs on
// files already in the page cache, output thrown away.
//
// The discs: seven records in ten hold content found on no other disc; the
// others draw from a pool that gives most of them one or two copies
// elsewhere; every twentieth disc also holds a backup of the folders of
// the disc before it under other folder names (copied folders).
#include "benchprocess.h"
#include "listfile/factsfile.h"
#include "platform/textcodec.h"

#include "benchclock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace zorvik;

namespace {

constexpr int listCount = 1000;
constexpr int recordsPerList = 10'000;
constexpr int backupRecords = 2'000;
constexpr int runs = 3;

const char *const words[] = {"写真", "資料", "報告書", "音楽", "動画", "設定", "旅行", "会議", "見積書", "ﾃﾞｰﾀ"};
const char *const extensions[] = {".jpg", ".pdf", ".mp3", ".txt", ".doc", ".zip"};

struct Content {
    std::uint64_t id;
    std::int64_t size;
};

Content contentOf(std::uint64_t id) { return {id, std::int64_t(1000 + (id * 2654435761u) % 5'000'000)}; }

/// One disc's records: their contents, names and folders.
struct Disc {
    std::vector<Content> contents;
    std::vector<std::string> names;
    std::vector<std::string> folders;
};

Disc discOf(int list, const Disc *before)
{
    unsigned seed = 2654435761u * unsigned(list + 1);
    auto next = [&] { return seed = seed * 1664525u + 1013904223u, seed >> 8; };
    Disc disc;
    for (int i = 0; i < recordsPerList; ++i) {
        std::string name;
        if (i % 5 == 0)
            name = std::string(words[next() % 10]) + '_' + words[next() % 10];
        else
            name = "track_" + std::to_string(next() % 100000);
        name += extensions[next() % 6];
        if (before && i < backupRecords) {
            // The disc before's first folders again, under another folder name.
            disc.contents.push_back(before->contents[std::size_t(i)]);
            disc.names.push_back(name);
            disc.folders.push_back("F:\\copy of " + before->folders[std::size_t(i)].substr(3));
            continue;
        }
        const unsigned pick = next() % 10;
        const std::uint64_t id = pick < 7 ? std::uint64_t(list) * recordsPerList + std::uint64_t(i) + 1'000'000'000ull
                                          : next() % 1'500'000;
        disc.contents.push_back(contentOf(id));
        disc.names.push_back(name);
        disc.folders.push_back("E:\\backup\\set" + std::to_string(i % 300));
    }
    return disc;
}

std::string sizeTextOf(std::int64_t length)
{
    char text[32];
    if (length > 1024000)
        std::snprintf(text, sizeof text, "%.1fMB", double(length) / 1024000.0);
    else if (length > 1024)
        std::snprintf(text, sizeof text, "%lldKB", static_cast<long long>(length / 1024));
    else
        std::snprintf(text, sizeof text, "%lldB", static_cast<long long>(length));
    return text;
}

std::string listText(int list, const Disc &disc)
{
    std::string utf8;
    utf8.reserve(std::size_t(recordsPerList) * 100);
    for (std::size_t i = 0; i < disc.contents.size(); ++i) {
        char crc[8];
        std::snprintf(crc, sizeof crc, "%X", unsigned(disc.contents[i].id * 40503u) & 0xFFFF);
        utf8 += "\"DISC" + std::to_string(list) + "\",\"" + disc.names[i] + "\",\"" + sizeTextOf(disc.contents[i].size)
            + "\",\"" + disc.folders[i] + "\",\"2004/05/1" + std::to_string(i % 10) + "\",\"" + crc + "\"\r\n";
    }
    std::string cp932;
    appendCp932FromUtf8(cp932, utf8);
    return cp932;
}

/// Runs the program under GNU time, output thrown away; its wall time and peak memory.
bool timedRun(const std::vector<std::string> &command, double &seconds, long &peakKib)
{
    const std::string report = QDir::tempPath().toStdString() + "/zorvik_bench_copies_time";
    std::vector<std::string> args = {"/usr/bin/time", "-o", report, "-f", "%e %M"};
    args.insert(args.end(), command.begin(), command.end());
    const auto start = std::chrono::steady_clock::now();
    const bool ran = runQuiet(args);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    QFile out(QString::fromStdString(report));
    if (!out.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> fields = out.readAll().trimmed().split(' ');
    QFile::remove(QString::fromStdString(report));
    if (fields.size() != 2)
        return false;
    peakKib = fields[1].toLong();
    return ran;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString cli = QStringLiteral(ZORVIK_BUILD_DIR "/src/cli/zorvik-cli");
    if (!QFileInfo(cli).isExecutable()) {
        std::fprintf(stderr, "bench_copies: %s not built\n", qPrintable(cli));
        return 1;
    }
    // ZORVIK_BENCH_COPIES_KEEP names a folder to make the lists in once and keep, for runs one after another.
    const QString kept = qEnvironmentVariable("ZORVIK_BENCH_COPIES_KEEP");
    const QString folder = !kept.isEmpty() ? kept
                                           : QDir::tempPath() + QStringLiteral("/zorvik_bench_copies_%1").arg(app.applicationPid());
    const bool made = !kept.isEmpty() && QFileInfo::exists(folder + QStringLiteral("/disc0999.csv.facts"));
    QDir().mkpath(folder);
    qint64 listBytes = 0;
    qint64 factsBytes = 0;
    Disc before;
    for (int i = 0; i < listCount; ++i) {
        if (made) {
            const QString path = folder + QStringLiteral("/disc%1.csv").arg(i, 4, 10, QLatin1Char('0'));
            listBytes += QFileInfo(path).size();
            factsBytes += QFileInfo(factsPathFor(path)).size();
            continue;
        }
        const Disc disc = discOf(i, i % 20 == 1 ? &before : nullptr);
        const QString path = folder + QStringLiteral("/disc%1.csv").arg(i, 4, 10, QLatin1Char('0'));
        const std::string text = listText(i, disc);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(text.data(), qint64(text.size())) != qint64(text.size())) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            return 1;
        }
        out.close();
        FactsTable facts;
        facts.options.crc = true;
        facts.list = ListIdentity{std::uint64_t(text.size()), bytesHash64(text.data(), text.size())};
        for (const Content &c : disc.contents)
            facts.records.push_back(RecordFacts{c.size, 1'100'000'000'000'000'000, ContentHash{c.id * 0x9E3779B97F4A7C15ull, c.id}});
        if (!writeFactsBeside(path, facts).ok()) {
            std::fprintf(stderr, "could not write the facts of %s\n", qPrintable(path));
            return 1;
        }
        listBytes += qint64(text.size());
        factsBytes += QFileInfo(factsPathFor(path)).size();
        before = disc;
    }
    std::printf("folder: %d lists of %d records, lists %.1f MB, facts files %.1f MB\n", listCount, recordsPerList,
                double(listBytes) / 1e6, double(factsBytes) / 1e6);

    bool ok = true;
    for (const bool single : {false, true}) {
        std::vector<std::string> command = {cli.toStdString(), "copies", folder.toStdString()};
        if (single)
            command.push_back("--single");
        double best = 1e9;
        long peak = 0;
        for (int run = 0; run < runs; ++run) {
            double seconds = 0;
            long kib = 0;
            if (!timedRun(command, seconds, kib)) {
                std::fprintf(stderr, "zorvik-cli copies%s failed\n", single ? " --single" : "");
                ok = false;
                break;
            }
            best = std::min(best, seconds);
            peak = std::max(peak, kib);
        }
        const double ratio = double(peak) * 1024.0 / double(listBytes);
        std::printf("copies%s: %.3f s (target under 3 s), peak memory %.1f MB = %.2fx the lists (target at most 2x)\n",
                    single ? " --single" : "", best, double(peak) * 1024.0 / 1e6, ratio);
    }
    if (kept.isEmpty())
        QDir(folder).removeRecursively();
    return ok ? 0 : 1;
}
