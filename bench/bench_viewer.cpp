// Loads a list of 1,000,000 records (about 95 MB, a fifth of the names
// Japanese) into the viewer's model, ready to show, against python3 reading
// the same file with its csv module; then searches it against grep -F -c.
#include "viewer/gridmodel.h"
#include "viewer/loadlist.h"
#include "viewer/searchlist.h"
#include "platform/textcodec.h"
#include "viewer/viewercontext.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <deque>
#include <string>

#include <sys/resource.h>

using namespace zorvik;

namespace {

/// Answers the one file dialog and the one input box of a run.
class BenchDialogs final : public Dialogs {
public:
    // Main sets both answers before the call that asks for them, so LoadList and SearchList run
    // without a user.
    QString path;
    QString search;
    QString saveFileName(const FileDialogRequest &) override { return {}; }
    QString openFileName(const FileDialogRequest &) override { return path; }
    QString existingFolder(const QString &) override { return {}; }
    QString inputText(const QString &, const QString &) override { return search; }
    // A message does not stop the run. It goes to stderr and is answered with Ok, and a load that
    // went wrong then shows in the row counts main checks.
    MessageAnswer message(const QString &text, const QString &, MessageButtons) override
    {
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(text));
        return MessageAnswer::Ok;
    }
    void setClipboardText(const QString &) override {}
};

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

template <typename F>
double timed(F &&f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return seconds(std::chrono::steady_clock::now() - start);
}

// This is the high-water mark of this process alone: it never falls when memory is freed, and
// child processes such as python3 and grep are not in it. Linux gives ru_maxrss in KiB.
long peakRssKiB()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

const char *const japaneseWords[] = {"写真", "資料", "報告書", "音楽", "動画", "設定", "日本語", "旅行", "会議", "見積書"};

/// Writes the list in blocks, so the generator itself needs little memory.
qint64 writeList(const QString &path, int records)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    std::string block;
    std::string line;
    unsigned seed = 12345;
    // The unsigned product wraps modulo 2^32, and dropping the low 8 bits leaves a 24-bit value.
    // With the fixed seed, every run writes the same records.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
    for (int i = 0; i < records; ++i) {
        line = "\"HDD\",\"";
        // Records 0, 5, 10 and so on get two words joined by an underscore, one of 100 possible
        // pairs. The needle searched for later is such a pair, so only these names can hold it.
        if (i % 5 == 0) {
            line += japaneseWords[next() % 10];
            line += "_";
            line += japaneseWords[next() % 10];
            line += std::to_string(i) + ".jpg";
        } else {
            line += "document_" + std::to_string(i) + "_v" + std::to_string(next() % 100) + ".pdf";
        }
        line += "\",\"" + std::to_string(next() % 999) + "KB\",\"/home/user/archive/folder" + std::to_string(i % 4000)
            + "\",\"2003/02/05\",\"";
        char crc[8];
        // The mask leaves at most four hex digits, which fit the buffer with their terminator.
        // Leading zeros are not written: 0x00AB becomes "AB".
        std::snprintf(crc, sizeof crc, "%X", next() & 0xFFFF);
        line += crc;
        line += "\"\r\n";
        // The line is built as UTF-8 and joins the block as CP932; text that cannot be converted
        // ends the generator with -1, which main reports as a failed write.
        if (!appendCp932FromUtf8(block, line))
            return -1;
        // The test comes after a whole line is appended, so a block passes 1 MiB by less than one
        // line. What remains after the last record is written below the loop.
        if (block.size() > (1u << 20)) {
            out.write(block.data(), qint64(block.size()));
            block.clear();
        }
    }
    out.write(block.data(), qint64(block.size()));
    return out.size();
}

} // namespace

int main()
{
    const QString path = QStringLiteral("/tmp/zorvik_bench_viewer_%1.csv").arg(QCoreApplication::applicationPid());
    constexpr int recordCount = 1'000'000;
    const qint64 length = writeList(path, recordCount);
    if (length <= 0) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("list: %d records, %.1f MB\n", recordCount, double(length) / 1e6);

    BenchDialogs dialogs;
    dialogs.path = path;
    InlineWorkRunner runner;
    NoSurface surface;
    double loadBest = 1e9;
    long rssAfterLoad = 0;
    // Read after writeList, so the generator's own peak is already part of this figure.
    const long rssBefore = peakRssKiB();
    int failures = 0;
    {
        for (int round = 0; round < 3; ++round) {
            // Each round loads into a new state and grid, built and destroyed outside the timed
            // call, so no round's list is still held when the next one loads.
            ViewerState state;
            GridModel grid;
            ViewerContext context{dialogs, runner, systemServices(), state, grid, surface};
            loadBest = std::min(loadBest, timed([&] { LoadList(context); }));
            if (grid.rows() != recordCount || state.List1Count() != recordCount)
                ++failures;
            // As the mark only rises, the value kept from the last round covers all three loads.
            rssAfterLoad = peakRssKiB();
        }
    }

    // python3: the csv module into a list of rows, the file decoded as cp932.
    const QString script = QStringLiteral(
        "import csv, sys, time\n"
        "t = time.perf_counter()\n"
        "with open(sys.argv[1], encoding='cp932', newline='') as f:\n"
        "    rows = list(csv.reader(f))\n"
        "print(time.perf_counter() - t, len(rows))\n");
    QProcess python;
    // The path after the script becomes sys.argv[1]. The script times itself, so interpreter
    // start-up is not counted, and it prints seconds and row count with a space between. If
    // python3 gives no output, the seconds read as 0 and the ratio prints as 0; the exit code does
    // not depend on it.
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path});
    python.waitForFinished(600'000);
    const QStringList pyOut = QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char(' '));
    const double pythonSeconds = pyOut.value(0).toDouble();

    // Search: ours on the loaded list, grep -F -c on the file (needle in the file's own encoding).
    const QString needle = QStringLiteral("報告書_写真");
    ViewerState state;
    GridModel grid;
    ViewerContext context{dialogs, runner, systemServices(), state, grid, surface};
    // This load is neither timed nor part of the memory figure, which was read before it.
    LoadList(context);
    dialogs.search = needle;
    double searchBest = 1e9;
    for (int round = 0; round < 5; ++round)
        searchBest = std::min(searchBest, timed([&] { SearchList(context); }));
    // After a search the grid's row count is taken as the number of hits, to be held against
    // grep's line count.
    const qsizetype hits = grid.rows();

    const QString patternPath = path + QStringLiteral(".pattern");
    {
        // A pattern file hands grep the CP932 bytes unchanged, where QProcess would encode an
        // argument in the local encoding. The inner scope closes the file, so its bytes are on
        // hand before grep starts.
        QFile pattern(patternPath);
        pattern.open(QIODevice::WriteOnly);
        pattern.write(encodeCp932(needle).value());
    }
    double grepBest = 1e9;
    QString grepCount;
    for (int round = 0; round < 5; ++round) {
        QProcess grep;
        // Starting the grep process and waiting for its end are both inside the measured time.
        grepBest = std::min(grepBest, timed([&] {
            grep.start(QStringLiteral("grep"), {QStringLiteral("-F"), QStringLiteral("-c"), QStringLiteral("-f"), patternPath, path});
            grep.waitForFinished(600'000);
        }));
        grepCount = QString::fromUtf8(grep.readAllStandardOutput()).trimmed();
    }
    QFile::remove(patternPath);
    QFile::remove(path);

    // The peak is in KiB: 200,000 KiB prints as 195.3 MB, and against a file of 95,000,000 bytes
    // it is 204,800,000 / 95,000,000, or 2.16 times.
    std::printf("load into the model: %.3f s, peak RSS %.1f MB (%.2fx the file; %.1f MB before)\n", loadBest,
                double(rssAfterLoad) / 1024.0, double(rssAfterLoad) * 1024.0 / double(length),
                double(rssBefore) / 1024.0);
    std::printf("python3 csv module:  %.3f s (%s rows)\n", pythonSeconds, qPrintable(pyOut.value(1).trimmed()));
    std::printf("load ratio: %.1fx faster than python3 csv (target 15x); memory %.2fx the file (target at most 2.5x)\n",
                pythonSeconds / loadBest, double(rssAfterLoad) * 1024.0 / double(length));
    std::printf("search \"%s\": %.4f s, %lld hits; grep -F -c: %.4f s, %s lines\n", needle.toUtf8().constData(),
                searchBest, qlonglong(hits), grepBest, qPrintable(grepCount));
    std::printf("search ratio: %.2fx the speed of grep -F -c (target at least 1x)\n", grepBest / searchBest);
    // The counts are compared as text, so empty output from a grep that failed also counts as a
    // mismatch. The speed and memory targets are only printed; missing them does not change the
    // exit code.
    if (failures || QString::number(hits) != grepCount) {
        std::fprintf(stderr, "mismatch: %d bad loads, %lld hits against grep's %s\n", failures, qlonglong(hits),
                     qPrintable(grepCount));
        return 1;
    }
    return 0;
}
