// Loads lists of 1,000,000 records (about 95 MB, a fifth of the names
// Japanese), in CP932 and in UTF-8 with a BOM, into the viewer's model,
// against python3 reading the same file with its csv module; the parallel
// read also on one core; lists of unusual shapes against the usual one; a
// 10,000,000-record list; peak memory of one load (in a fresh process) as a
// ratio of the file's size; then a search against grep -F -c.
#include "listfile/listreader.h"
#include "platform/textcodec.h"
#include "viewer/gridmodel.h"
#include "viewer/loadlist.h"
#include "viewer/searchlist.h"
#include "viewer/viewercontext.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/resource.h>

using namespace zorvik;

namespace {

/// Answers the one file dialog and the one input box of a run.
class BenchDialogs final : public Dialogs {
public:
    QString path;
    QString search;
    QString saveFileName(const FileDialogRequest &) override { return {}; }
    QString openFileName(const FileDialogRequest &) override { return path; }
    QString existingFolder(const QString &) override { return {}; }
    QString inputText(const QString &, const QString &) override { return search; }
    MessageAnswer message(const QString &text, const QString &, MessageButtons) override
    {
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(text));
        return MessageAnswer::Ok;
    }
    void setClipboardText(const QString &) override {}
};

constexpr int runs = 5;

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

template <typename F>
double timed(F &&f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return seconds(std::chrono::steady_clock::now() - start);
}

/// The best of `runs` runs.
template <typename F>
double best(F &&f)
{
    double b = 1e9;
    for (int i = 0; i < runs; ++i)
        b = std::min(b, timed(f));
    return b;
}

double cpuSeconds()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    auto s = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return s(usage.ru_utime) + s(usage.ru_stime);
}

/// The process's peak resident memory (VmHWM: unlike getrusage's maximum,
/// it does not carry over the parent's peak through fork and exec).
long peakRssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

const char *const japaneseWords[] = {"写真", "資料", "報告書", "音楽", "動画", "設定", "日本語", "旅行", "会議", "見積書"};

enum class Shape { Usual, FiveFieldFirstLine, QuotedLineEndFirstLine, TwoFiveFieldLines };

/// Writes the list in blocks, so the generator itself needs little memory.
qint64 writeList(const QString &path, int records, TextEncoding encoding, Shape shape = Shape::Usual)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    std::string block;
    if (encoding == TextEncoding::Utf8WithBom)
        block = utf8Bom;
    if (shape == Shape::FiveFieldFirstLine || shape == Shape::TwoFiveFieldLines)
        block += "\"HDD\",\"odd\",\"1KB\",\"/odd\",\"2003/02/05\"\r\n";
    else if (shape == Shape::QuotedLineEndFirstLine)
        block += "\"HDD\",\"two\r\nlines\",\"1KB\",\"/odd\",\"2003/02/05\",\"1\"\r\n";
    std::string line;
    unsigned seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
    for (int i = 0; i < records; ++i) {
        if (shape == Shape::TwoFiveFieldLines && i == records / 2)
            block += "\"HDD\",\"odd\",\"1KB\",\"/odd\",\"2003/02/05\"\r\n";
        line = "\"HDD\",\"";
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
        std::snprintf(crc, sizeof crc, "%X", next() & 0xFFFF);
        line += crc;
        line += "\"\r\n";
        if (encoding == TextEncoding::Cp932) {
            if (!appendCp932FromUtf8(block, line))
                return -1;
        } else {
            block += line;
        }
        if (block.size() > (1u << 20)) {
            out.write(block.data(), qint64(block.size()));
            block.clear();
        }
    }
    out.write(block.data(), qint64(block.size()));
    return out.size();
}

/// Loads into the model, as the viewer does it, `times` times into the same viewer.
bool loadOnce(const QString &path, qsizetype expected, int times = 1)
{
    BenchDialogs dialogs;
    dialogs.path = path;
    InlineWorkRunner runner;
    NoSurface surface;
    ViewerState state;
    GridModel grid;
    ViewerContext context{dialogs, runner, systemServices(), state, grid, surface};
    for (int i = 0; i < times; ++i)
        LoadList(context);
    return state.List1Count() == expected && grid.rows() == expected;
}

/// Peak memory of one load in a fresh process (this program run again),
/// and of that process before the load.
struct Peak {
    double total = 0, before = 0;
};

Peak peakOfOneLoad(const QString &path, qsizetype expected, int times = 1)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--peak"), path, QString::number(expected), QString::number(times)});
    child.waitForFinished(600'000);
    const QStringList out = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char(' '));
    return {out.value(0).toDouble() * 1024.0, out.value(1).toDouble() * 1024.0};
}

/// python3's csv module into a list of rows, best of `runs` runs in one interpreter.
double pythonSeconds(const QString &path, TextEncoding encoding, QString &rows)
{
    const QString script = QStringLiteral(
        "import csv, sys, time\n"
        "best = 1e9\n"
        "for i in range(int(sys.argv[3])):\n"
        "    t = time.perf_counter()\n"
        "    with open(sys.argv[1], encoding=sys.argv[2], newline='') as f:\n"
        "        rows = list(csv.reader(f))\n"
        "    best = min(best, time.perf_counter() - t)\n"
        "    n = len(rows)\n"
        "    del rows\n"
        "print(best, n)\n");
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), script, path,
                  encoding == TextEncoding::Cp932 ? QStringLiteral("cp932") : QStringLiteral("utf-8-sig"),
                  QString::number(runs)});
    python.waitForFinished(1'200'000);
    const QStringList out = QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char(' '));
    rows = out.value(1).trimmed();
    return out.value(0).toDouble();
}

int failures = 0;

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "mismatch: %s\n", what);
        ++failures;
    }
}

void measureEncoding(const QString &path, TextEncoding encoding, const char *name, int records)
{
    const qint64 length = writeList(path, records, encoding);
    check(length > 0, "list written");
    std::printf("\n%s list: %d records, %.1f MB\n", name, records, double(length) / 1e6);

    bool ok = true;
    const double load = best([&] { ok = loadOnce(path, records) && ok; });
    check(ok, "every record loaded");
    QString pyRows;
    const double python = pythonSeconds(path, encoding, pyRows);
    check(pyRows == QString::number(records), "python's row count");

    NoProgress none;
    const double cpuBefore = cpuSeconds();
    const double parallel = best([&] { readList(path, listRecordFieldCount, none); });
    const double cpu = (cpuSeconds() - cpuBefore) / runs;
    const double oneCore = best([&] { readList(path, listRecordFieldCount, none, ListReadTuning{std::size_t(1) << 20, 1}); });
    const Peak peak = peakOfOneLoad(path, records);

    std::printf("  load into the model: %.3f s (best of %d)   python3 csv: %.3f s (best of %d)\n", load, runs, python,
                runs);
    std::printf("  load ratio: %.1fx faster than python3 csv (target at least 50x)\n", python / load);
    std::printf("  readList alone: %.3f s on the cores, %.3f s of CPU a run, %.3f s on one core (%.1fx)\n", parallel,
                cpu, oneCore, oneCore / parallel);
    const Peak reload = peakOfOneLoad(path, records, 2);
    std::printf("  peak memory of one load: %.1f MB = %.2fx the file (target at most 1.5x; %.1f MB before the load)\n",
                peak.total / 1e6, peak.total / double(length), peak.before / 1e6);
    std::printf("  peak memory of a load and a reload: %.1f MB = %.2fx the file (one list at a time: about one load's)\n",
                reload.total / 1e6, reload.total / double(length));
}

void measureShapes(const QString &path, int records)
{
    NoProgress none;
    std::printf("\nunusual shapes, %d records (UTF-8), readList best of %d:\n", records, runs);
    double usual = 0;
    for (const auto &[shape, name] : {std::pair{Shape::Usual, "usual records only"},
                                      std::pair{Shape::QuotedLineEndFirstLine, "a quoted line end in the first line"},
                                      std::pair{Shape::FiveFieldFirstLine, "a first line of five fields (all shifted)"},
                                      std::pair{Shape::TwoFiveFieldLines, "two lines of five fields, the second halfway"}}) {
        const qint64 length = writeList(path, records, TextEncoding::Utf8WithBom, shape);
        std::size_t count = 0;
        const double t = best([&] { count = readList(path, listRecordFieldCount, none).store->count(); });
        if (shape == Shape::Usual)
            usual = t;
        const Peak peak = peakOfOneLoad(path, -1);
        std::printf("  %-45s %.3f s (%.2fx the usual), peak %.2fx the file, %zu records\n", name, t, t / usual,
                    peak.total / double(length), count);
    }
}

int peakMode(const QString &path, qsizetype expected, int times)
{
    const long before = peakRssKiB();
    if (expected >= 0) {
        if (!loadOnce(path, expected, times))
            return 1;
    } else {
        NoProgress none;
        readList(path, listRecordFieldCount, none);
    }
    std::printf("%ld %ld\n", peakRssKiB(), before);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--peak") == 0)
        return peakMode(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]).toLongLong(),
                        std::atoi(argv[4]));

    const QString path = QStringLiteral("/tmp/zorvik_bench_viewer_%1.csv").arg(QCoreApplication::applicationPid());
    constexpr int recordCount = 1'000'000;
    measureEncoding(path, TextEncoding::Cp932, "CP932", recordCount);
    measureEncoding(path, TextEncoding::Utf8WithBom, "UTF-8 with BOM", recordCount);
    measureShapes(path, 10'000'000);

    {
        constexpr int large = 10'000'000;
        const qint64 length = writeList(path, large, TextEncoding::Utf8WithBom);
        bool ok = true;
        const double load = best([&] { ok = loadOnce(path, large) && ok; });
        check(ok, "every record of the large list loaded");
        const Peak peak = peakOfOneLoad(path, large);
        std::printf("\nlarge list: %d records, %.1f MB: load into the model %.3f s (target at most 2 s), "
                    "peak %.2fx the file (target at most 1.5x)\n",
                    large, double(length) / 1e6, load, peak.total / double(length));
    }

    // Search: ours on the loaded list, grep -F -c on the file (needle in the file's own encoding).
    writeList(path, recordCount, TextEncoding::Cp932);
    const QString needle = QStringLiteral("報告書_写真");
    BenchDialogs dialogs;
    dialogs.path = path;
    InlineWorkRunner runner;
    NoSurface surface;
    ViewerState state;
    GridModel grid;
    ViewerContext context{dialogs, runner, systemServices(), state, grid, surface};
    LoadList(context);
    dialogs.search = needle;
    const double searchBest = best([&] { SearchList(context); });
    const qsizetype hits = grid.rows();

    const QString patternPath = path + QStringLiteral(".pattern");
    {
        QFile pattern(patternPath);
        pattern.open(QIODevice::WriteOnly);
        pattern.write(encodeCp932(needle).value());
    }
    QString grepCount;
    const double grepBest = best([&] {
        QProcess grep;
        grep.start(QStringLiteral("grep"), {QStringLiteral("-F"), QStringLiteral("-c"), QStringLiteral("-f"), patternPath, path});
        grep.waitForFinished(600'000);
        grepCount = QString::fromUtf8(grep.readAllStandardOutput()).trimmed();
    });
    QFile::remove(patternPath);
    QFile::remove(path);

    std::printf("\nsearch \"%s\": %.4f s, %lld hits; grep -F -c: %.4f s, %s lines (best of %d each)\n",
                needle.toUtf8().constData(), searchBest, qlonglong(hits), grepBest, qPrintable(grepCount), runs);
    std::printf("search ratio: %.2fx the speed of grep -F -c (target at least 1x)\n", grepBest / searchBest);
    check(QString::number(hits) == grepCount, "search hits against grep's count");
    return failures ? 1 : 0;
}
