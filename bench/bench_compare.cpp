// Compares two lists of 1,000,000 records each (CP932, about 30% of the
// second list's records sharing the content key of a record of the first,
// CRC-16 and sizes otherwise random) on the command line, output written to a
// file, against LC_ALL=C sort + join pairing the same two files on the same
// key (CRC text and size text); then the viewer's comparison through its
// model, timed from the end of the second list's reading.
#include "listfile/sizetext.h"
#include "platform/textcodec.h"
#include "viewer/comparelists.h"
#include "viewer/viewercontext.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zorvik;

namespace {

constexpr int recordCount = 1'000'000;
constexpr int runs = 3;

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Key {
    std::uint16_t crc;
    std::int64_t length;
};

const char *const japaneseWords[] = {"写真", "資料", "報告書", "音楽", "動画", "設定", "日本語", "旅行", "会議", "見積書"};

/// Writes one list of the keys given, in CP932, in blocks.
qint64 writeList(const QString &path, const std::vector<Key> &keys, const char *label, std::mt19937 &random)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    std::string block;
    std::string line;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        line = "\"";
        line += label;
        line += "\",\"";
        if (i % 5 == 0)
            line += std::string(japaneseWords[random() % 10]) + "_" + std::to_string(i) + ".jpg";
        else
            line += "document_" + std::to_string(i) + "_v" + std::to_string(random() % 100) + ".pdf";
        line += "\",\"" + sizeText(keys[i].length).toStdString() + "\",\"/home/user/archive/folder"
            + std::to_string(random() % 4000) + "\",\"2003/02/05\",\"";
        char crc[8];
        std::snprintf(crc, sizeof crc, "%04X", keys[i].crc);
        line += crc;
        line += "\"\r\n";
        if (!appendCp932FromUtf8(block, line))
            return -1;
        if (block.size() > (1u << 20)) {
            out.write(block.data(), qint64(block.size()));
            block.clear();
        }
    }
    out.write(block.data(), qint64(block.size()));
    return out.size();
}

struct ChildRun {
    double seconds = 0;
    long peakRssKiB = 0;
    int status = -1;
};

/// Runs a program with its standard output into `outPath`, timing it and taking its peak memory.
ChildRun runChild(const std::vector<std::string> &argv, const std::string &outPath)
{
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!outPath.empty() && !std::freopen(outPath.c_str(), "w", stdout))
            ::_exit(126);
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    ChildRun run;
    run.seconds = seconds(std::chrono::steady_clock::now() - start);
    run.peakRssKiB = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

long countLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    long lines = 0;
    while (!f.atEnd()) {
        const QByteArray block = f.read(1 << 20);
        lines += long(block.count('\n'));
    }
    return lines;
}

/// Answers the two file dialogs of a comparison.
class BenchDialogs final : public Dialogs {
public:
    QStringList paths;
    QString saveFileName(const FileDialogRequest &) override { return {}; }
    QString openFileName(const FileDialogRequest &) override { return paths.isEmpty() ? QString() : paths.takeFirst(); }
    QString existingFolder(const QString &) override { return {}; }
    void setClipboardText(const QString &) override {}
    QString inputText(const QString &, const QString &) override { return {}; }
    MessageAnswer message(const QString &, const QString &, MessageButtons) override { return MessageAnswer::Ok; }
};

/// Runs the work in place and notes when the last work ended.
class TimingRunner final : public WorkRunner {
public:
    std::chrono::steady_clock::time_point lastEnd;

protected:
    void execute(const QString &, const std::function<void(Progress &)> &work) override
    {
        NoProgress none;
        work(none);
        lastEnd = std::chrono::steady_clock::now();
    }
};

} // namespace

int main()
{
    const QString stem = QStringLiteral("/tmp/zorvik_bench_compare_%1").arg(QCoreApplication::applicationPid());
    const QString basePath = stem + QStringLiteral("_base.csv");
    const QString otherPath = stem + QStringLiteral("_other.csv");

    // Sizes log-uniform from 100 bytes to 1 GB, so size texts collide as on real discs.
    std::mt19937 random(2026);
    std::uniform_real_distribution<double> logSize(2.0, 9.0);
    auto randomKey = [&] { return Key{std::uint16_t(random() & 0xFFFF), std::int64_t(std::pow(10.0, logSize(random)))}; };
    std::vector<Key> baseKeys(recordCount), otherKeys(recordCount);
    for (Key &k : baseKeys)
        k = randomKey();
    for (Key &k : otherKeys)
        k = random() % 10 < 3 ? baseKeys[random() % recordCount] : randomKey();
    const qint64 baseLength = writeList(basePath, baseKeys, "HDD", random);
    const qint64 otherLength = writeList(otherPath, otherKeys, "CD", random);
    if (baseLength <= 0 || otherLength <= 0) {
        std::fprintf(stderr, "could not write the lists under %s\n", qPrintable(stem));
        return 1;
    }
    const double filesBytes = double(baseLength + otherLength);
    std::printf("lists: 2 x %d records, %.1f MB and %.1f MB\n", recordCount, double(baseLength) / 1e6,
                double(otherLength) / 1e6);

    const std::string base = basePath.toStdString();
    const std::string other = otherPath.toStdString();
    const std::string ourOut = (stem + QStringLiteral("_ours.txt")).toStdString();
    const std::string joinOut = (stem + QStringLiteral("_join.txt")).toStdString();
    const std::string baseKeysPath = (stem + QStringLiteral("_base.keys")).toStdString();
    const std::string otherKeysPath = (stem + QStringLiteral("_other.keys")).toStdString();
    const std::string cli = std::string(ZORVIK_BUILD_DIR) + "/src/cli/zorvik-cli";

    // The reference: the key "CRC|size" and the two names and folders cut out
    // with awk, each side sorted, joined; also sort + join alone on the cut-out
    // keys, so the reference is not charged for the cutting.
    const std::string cut = "awk -F'\"' -v OFS='\\t' '$12 != \"\" { print $12 \"|\" $6, $4, $8 }'";
    const std::string tab = "\"$(printf '\\t')\"";
    const std::string pipeline = "export LC_ALL=C; prep() { " + cut + " \"$1\" | sort -t " + tab
        + " -k1,1; }; join -t " + tab + " <(prep '" + base + "') <(prep '" + other + "')";
    const std::string joinOnly = "export LC_ALL=C; join -t " + tab + " <(sort -t " + tab + " -k1,1 '" + baseKeysPath
        + "') <(sort -t " + tab + " -k1,1 '" + otherKeysPath + "')";
    runChild({"bash", "-c", cut + " '" + base + "'"}, baseKeysPath);
    runChild({"bash", "-c", cut + " '" + other + "'"}, otherKeysPath);

    std::vector<double> ours, full, sortJoin;
    long ourPeak = 0;
    int failures = 0;
    for (int round = 0; round < runs; ++round) {
        const ChildRun o = runChild({cli, "compare", base, other}, ourOut);
        ours.push_back(o.seconds);
        ourPeak = std::max(ourPeak, o.peakRssKiB);
        failures += o.status != 0;
        const ChildRun f = runChild({"bash", "-c", pipeline}, joinOut);
        full.push_back(f.seconds);
        failures += f.status != 0;
        const ChildRun s = runChild({"bash", "-c", joinOnly}, joinOut);
        sortJoin.push_back(s.seconds);
        failures += s.status != 0;
    }
    const long ourPairs = countLines(QString::fromStdString(ourOut));
    const long joinPairs = countLines(QString::fromStdString(joinOut));

    // The viewer: both lists read, the pair rows written into the model and
    // the rows a window shows fetched, timed from the end of the second read.
    double viewerBest = 1e9;
    double viewerTotal = 0;
    qsizetype viewerPairs = 0;
    for (int round = 0; round < runs; ++round) {
        BenchDialogs dialogs;
        dialogs.paths = {basePath, otherPath};
        TimingRunner runner;
        NoSurface surface;
        ViewerState state;
        GridModel grid;
        ViewerContext context{dialogs, runner, systemServices(), state, grid, surface};
        const auto start = std::chrono::steady_clock::now();
        if (!CompareLists(context))
            ++failures;
        for (int r = 0; r < std::min(grid.rowCount(), 40); ++r)
            for (int c = 0; c < gridColumnCount; ++c)
                grid.data(grid.index(r, c), Qt::DisplayRole);
        const auto end = std::chrono::steady_clock::now();
        viewerBest = std::min(viewerBest, seconds(end - runner.lastEnd));
        viewerTotal = seconds(end - start);
        viewerPairs = state.PairCount;
    }

    if (!qEnvironmentVariableIsSet("ZORVIK_BENCH_KEEP"))
        for (const std::string &p : {base, other, ourOut, joinOut, baseKeysPath, otherKeysPath})
            QFile::remove(QString::fromStdString(p));

    const double ourTime = median(ours);
    const double fullTime = median(full);
    const double sortJoinTime = median(sortJoin);
    std::printf("zorvik-cli compare:          %.3f s (median of %d), %ld pairs, peak RSS %.1f MB\n", ourTime, runs,
                ourPairs, double(ourPeak) / 1024.0);
    std::printf("awk + sort + join:           %.3f s (median of %d), %ld pairs\n", fullTime, runs, joinPairs);
    std::printf("sort + join on cut-out keys: %.3f s (median of %d)\n", sortJoinTime, runs);
    std::printf("compare ratio: %.1fx faster than sort + join alone, %.1fx than awk + sort + join (target 5x)\n",
                sortJoinTime / ourTime, fullTime / ourTime);
    std::printf("compare memory: %.2fx the two files' size (target at most 3x)\n",
                double(ourPeak) * 1024.0 / filesBytes);
    std::printf("viewer: pair rows shown %.3f s after the second list's reading ended (best of %d; target 1 s), "
                "%lld pairs, whole comparison %.3f s\n",
                viewerBest, runs, qlonglong(viewerPairs), viewerTotal);
    if (failures || ourPairs != joinPairs || ourPairs != long(viewerPairs)) {
        std::fprintf(stderr, "mismatch: %d failed runs, %ld pairs against join's %ld and the viewer's %lld\n", failures,
                     ourPairs, joinPairs, qlonglong(viewerPairs));
        return 1;
    }
    return 0;
}
