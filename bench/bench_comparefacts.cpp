// `zorvik-cli compare` of two lists of 1,000,000 records each, with the facts
// files beside them and without (the same lists, their facts files moved
// away), output written to a file. About 30% of the second list's records
// share the content key (CRC text and size text) of a record of the first;
// by their facts half of those are true copies (same exact size and hash),
// half agree by chance. Best wall time of RUNS runs each; peak memory of one
// run each through GNU time. Targets: with facts at most 1.2 times the time
// without; peak memory at most 3 times the two lists and facts files.
#include "listfile/factsfile.h"
#include "listfile/sizetext.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace zorvik;

namespace {

constexpr int recordCount = 1'000'000;

struct Record {
    std::uint16_t crc = 0;
    std::int64_t size = 0;
    ContentHash hash;
};

bool writeList(const QString &path, const std::vector<Record> &records, const char *folder)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    std::string block;
    char crc[8];
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::snprintf(crc, sizeof crc, "%X", records[i].crc);
        block += "\"HDD\",\"document_" + std::to_string(i) + ".pdf\",\"" + sizeText(records[i].size).toStdString()
                 + "\",\"" + folder + std::to_string(i % 1000) + "\",\"2024/05/17\",\"" + crc + "\"\r\n";
        if (block.size() > (1 << 20)) {
            out.write(block.data(), qint64(block.size()));
            block.clear();
        }
    }
    out.write(block.data(), qint64(block.size()));
    return out.flush();
}

bool writeFacts(const QString &listPath, const std::vector<Record> &records)
{
    const Result<ListIdentity> identity = identifyList(listPath);
    if (!identity)
        return false;
    FactsTable table;
    table.options.folder = QStringLiteral("/home/user/archive");
    table.options.fileFolder = table.options.folder;
    table.options.crc = true;
    table.list = *identity;
    table.records.reserve(records.size());
    for (const Record &r : records)
        table.records.push_back({r.size, 1'700'000'000'000'000'000, r.hash});
    return bool(writeFactsBeside(listPath, table));
}

/// Runs the command with its output to `out`; the wall seconds, or -1.
double timed(std::vector<std::string> args, const std::string &out)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (out + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took : -1;
}

double best(const std::vector<std::string> &args, const std::string &out, int runs)
{
    double b = -1;
    for (int i = 0; i < runs; ++i) {
        const double t = timed(args, out);
        if (t < 0)
            return -1;
        if (b < 0 || t < b)
            b = t;
    }
    return b;
}

/// Peak resident KiB of one run, read from GNU time's report.
long peakKib(const std::vector<std::string> &args, const std::string &out)
{
    std::vector<std::string> withTime{"/usr/bin/time", "-f", "%M", "-o", out + ".time"};
    withTime.insert(withTime.end(), args.begin(), args.end());
    if (timed(withTime, out) < 0)
        return -1;
    QFile report(QString::fromStdString(out + ".time"));
    if (!report.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = report.readAll().trimmed().split('\n');
    return lines.isEmpty() ? -1 : lines.last().toLong();
}

qint64 sizeOf(const QString &path) { return QFileInfo(path).size(); }

} // namespace

int main()
{
    const int runs = std::getenv("RUNS") ? std::atoi(std::getenv("RUNS")) : 3;
    const std::string cli = std::string(ZORVIK_BUILD_DIR) + "/src/cli/zorvik-cli";
    QTemporaryDir dir(QStringLiteral("/tmp/zorvik-bench-comparefacts.XXXXXX"));
    if (!dir.isValid())
        return 1;
    // KEEP=1 leaves the lists for a closer look.
    dir.setAutoRemove(!std::getenv("KEEP"));
    std::mt19937_64 random(18);
    std::uniform_int_distribution<std::int64_t> size(2049, 4'000'000);
    std::vector<Record> base(recordCount), compared(recordCount);
    for (Record &r : base)
        r = {std::uint16_t(random()), size(random), {random(), random()}};
    for (std::size_t i = 0; i < compared.size(); ++i) {
        Record &r = compared[i];
        if (random() % 10 < 3) {
            r = base[random() % base.size()];
            if (i % 2) // agrees by its texts only
                r.hash = {random(), random()};
        } else {
            r = {std::uint16_t(random()), size(random), {random(), random()}};
        }
    }
    const QString a = dir.filePath(QStringLiteral("a.CSV")), b = dir.filePath(QStringLiteral("b.CSV"));
    if (!writeList(a, base, "/home/user/archive/a") || !writeList(b, compared, "/media/disc/b") || !writeFacts(a, base)
        || !writeFacts(b, compared)) {
        std::fprintf(stderr, "bench_comparefacts: the lists or facts files could not be written\n");
        return 1;
    }
    const qint64 inputs = sizeOf(a) + sizeOf(b) + sizeOf(factsPathFor(a)) + sizeOf(factsPathFor(b));
    const std::string out = dir.filePath(QStringLiteral("out.txt")).toStdString();
    const std::vector<std::string> args{cli, "compare", a.toStdString(), b.toStdString()};

    (void)timed(args, out); // warm the caches
    const double withFacts = best(args, out, runs);
    const long memoryWith = peakKib(args, out);
    const qint64 pairsWith = sizeOf(QString::fromStdString(out));
    for (const QString &list : {a, b})
        QFile::rename(factsPathFor(list), factsPathFor(list) + QStringLiteral(".away"));
    (void)timed(args, out);
    const double without = best(args, out, runs);
    const long memoryWithout = peakKib(args, out);
    if (withFacts < 0 || without < 0 || memoryWith < 0) {
        std::fprintf(stderr, "bench_comparefacts: zorvik-cli compare failed\n");
        return 1;
    }
    std::printf("compare of two lists of %d records: with facts %.3f s, without %.3f s: ratio %.2f (target <= 1.2)\n",
                recordCount, withFacts, without, withFacts / without);
    std::printf("output with facts %lld bytes, without %lld bytes\n", (long long)pairsWith,
                (long long)sizeOf(QString::fromStdString(out)));
    std::printf("peak memory with facts %ld KiB (without %ld KiB); lists and facts files %lld KiB: ratio %.2f "
                "(target <= 3)\n",
                memoryWith, memoryWithout, (long long)(inputs / 1024), double(memoryWith) / double(inputs / 1024));
    return 0;
}
