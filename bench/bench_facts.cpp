// The cost of the content hash the write-out puts in the facts file, and
// the gain of the update that reuses it:
//  - the write-out with CRC and hash against the write-out with CRC alone,
//    same run, interleaved, best run kept: one page-cached file of 2 GiB
//    (read in stripes at once) and 10,000 files of 100 KiB;
//  - the update of a tree of 100,000 files of 16 KiB in 100 folders in
//    which 1% changed, against a full write-out with CRC and one without.
// Each in-process, through the cores the window and zorvik-cli call.

#include "catalogue/updatelist.h"
#include "catalogue/writecatalogue.h"
#include "listfile/factsfile.h"
#include "platform/contenthash.h"
#include "platform/crc16.h"
#include "platform/drivetype.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace zorvik;

/// The write-out as it was before the facts file: the CRC alone from each read.
class CrcOnly final : public PlatformServices {
public:
    // No hash is worked out here: sumsOfCrc turns the CRC result, or its failure, into the type
    // the write-out expects.
    Outcome<FileSums> sumsOfFile(const QString &path, Progress &progress) override
    {
        return sumsOfCrc(CrcOfFile(path, progress));
    }
};

/// Answers the save dialog with the list and the label prompt with "L"; shows nothing.
class Answers final : public Dialogs {
public:
    explicit Answers(QString list) : m_list(std::move(list)) {}
    QString saveFileName(const FileDialogRequest &) override { return m_list; }
    QString openFileName(const FileDialogRequest &) override { return {}; }
    QString existingFolder(const QString &) override { return {}; }
    QString inputText(const QString &, const QString &) override { return QStringLiteral("L"); }
    // Every message is answered at once, so a timed write-out never waits for a user.
    MessageAnswer message(const QString &, const QString &, MessageButtons) override { return MessageAnswer::Ok; }
    void setClipboardText(const QString &) override {}

private:
    QString m_list;
};

// Times a single call; the callers keep the smallest of several.
double seconds(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs the whole write-out action in this process, with `list` handed over as the answer to its
// save dialog. True only when the action ended as Done, so a folder that gives no request and an
// action that stopped early both count as failures.
bool writeOut(const QString &folder, const QString &list, bool crc, bool recursive, PlatformServices &services)
{
    Result<CatalogueRequest> request = requestForFolder(folder);
    if (!request)
        return false;
    request.value().crcOutput = crc;
    request.value().includeSubfolders = recursive;
    Answers answers(list);
    InlineWorkRunner runner;
    return WriteCatalogue(*request, answers, runner, services).end == ActionEnd::Done;
}

/// Fills `bytes` with the next pseudo-random bytes of `state`.
void fill(std::vector<char> &bytes, std::uint64_t &state)
{
    // Works in whole 8-byte words, so up to seven bytes at the end stay as they were: of 16,385
    // bytes the last one is not touched. `state` must not be zero, or it would stay zero.
    for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::memcpy(bytes.data() + i, &state, 8);
    }
}

// A short write counts as a failure. The file is closed when the QFile goes out of scope.
bool writeFile(const QString &path, const std::vector<char> &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

// Both start far above any real time, so the first run replaces them.
struct Pair {
    double withHash = 1e9;
    double crcOnly = 1e9;
};

/// Both write-outs of `folder`, `runs` times each, interleaved; the best of each.
Pair compareWriteOuts(const QString &folder, const QString &list, int runs, bool &ok)
{
    CrcOnly crcOnly;
    Pair best;
    // The call stands to the left of `&& ok`, so the write-out still runs after an earlier
    // failure, and a failure once noted is never cleared. The other order would skip the work and
    // time nothing.
    ok = writeOut(folder, list, true, false, systemServices()) && ok; // warms the cache
    for (int run = 0; run < runs; ++run) {
        best.withHash = std::min(best.withHash, seconds([&] { ok = writeOut(folder, list, true, false, systemServices()) && ok; }));
        best.crcOnly = std::min(best.crcOnly, seconds([&] { ok = writeOut(folder, list, true, false, crcOnly) && ok; }));
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    // Which parts to run ("123" by default), to look at one again alone.
    const std::string parts = argc > 1 ? argv[1] : "123";
    const auto runs = [&parts](char part) { return parts.find(part) != std::string::npos; };
    const char *tmp = std::getenv("TMPDIR");
    // mkdtemp fills in the X's within the string itself, so `top` can be made only after it.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zorvik-bench-facts-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::printf("skipped: cannot create a folder for the files\n");
        return 0;
    }
    const QString top = QString::fromLocal8Bit(pattern.c_str());
    // Clears the folder on every return from main, the early "skipped" ones included.
    struct Remover {
        QString path;
        ~Remover() { QDir(path).removeRecursively(); }
    } remover{top};
    const int kind = driveKindOf(top);
    std::printf("folder %s, drive kind %d%s\n", qPrintable(top), kind,
                kind == DriveFixed || kind == DriveRamDisk ? " (fixed or RAM: files summed at once)"
                                                           : " (NOT fixed: one file at a time)");
    bool ok = true;
    int failures = 0;
    // One generator runs through all the parts, so a part run alone gets other bytes than it does
    // after the parts before it.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    // The list lies beside the parts' folders, not inside one, so a write-out does not come upon
    // its own output. All parts use this same path.
    const QString list = top + QStringLiteral("/list.CSV");

    // 1. One file of 2 GiB.
    if (runs('1')) {
        const QString folder = top + QStringLiteral("/large");
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/large.bin");
        QFile file(path);
        // 256 blocks of 8 MiB make 2048 MiB, the number the speeds below are divided from.
        std::vector<char> block(8 << 20);
        // Fed the same blocks in the order they are written, so it ends with the hash of the whole
        // file from one sequential pass, against which the hash of the striped read is checked.
        ContentHasher expected;
        if (!file.open(QIODevice::WriteOnly)) {
            std::printf("skipped: cannot write the files\n");
            return 0;
        }
        for (int i = 0; i < 256; ++i) {
            fill(block, state);
            expected.add(block.data(), block.size());
            if (file.write(block.data(), qint64(block.size())) != qint64(block.size())) {
                std::printf("skipped: cannot write the 2 GiB file\n");
                return 0;
            }
        }
        // Closed before the first write-out, as QFile may still hold written bytes in its buffer
        // until then.
        file.close();
        const Pair best = compareWriteOuts(folder, list, 3, ok);
        (void)writeOut(folder, list, true, false, systemServices());
        // compareWriteOuts ends on a run with the CRC alone, so the extra write-out just above is
        // what puts a hash in the facts again. matching() is asked first because the record is
        // then used through a pointer.
        const LoadedFacts again = loadFactsBeside(list, 1);
        const bool right = again.matching() && again.record(0)->hash == expected.digest();
        failures += right ? 0 : 1;
        std::printf("write-out with CRC of one page-cached file of 2 GiB, best of 3 runs:\n");
        std::printf("  CRC alone:     %.3fs (%.0f MiB/s)\n", best.crcOnly, 2048.0 / best.crcOnly);
        std::printf("  CRC and hash:  %.3fs (%.0f MiB/s), hash as one read gives it: %s\n", best.withHash,
                    2048.0 / best.withHash, right ? "yes" : "NO");
        std::printf("ratio CRC and hash / CRC alone, 2 GiB file %.2f  (target <= 1.10)\n", best.withHash / best.crcOnly);
        // Gives the 2 GiB back before the next part needs room.
        QDir(folder).removeRecursively();
    }

    // 2. 10,000 files of 100 KiB.
    if (runs('2')) {
        const QString folder = top + QStringLiteral("/files");
        QDir().mkpath(folder);
        // 10,000 files of this size come to about 977 MiB.
        std::vector<char> bytes(100 * 1024);
        for (int i = 0; i < 10000; ++i) {
            fill(bytes, state);
            if (!writeFile(folder + QStringLiteral("/f%1.bin").arg(i, 5, 10, QLatin1Char('0')), bytes)) {
                std::printf("skipped: cannot write the files\n");
                return 0;
            }
        }
        const Pair best = compareWriteOuts(folder, list, 5, ok);
        std::printf("write-out with CRC of 10,000 page-cached files of 100 KiB, best of 5 runs:\n");
        std::printf("  CRC alone:     %.3fs\n", best.crcOnly);
        std::printf("  CRC and hash:  %.3fs\n", best.withHash);
        // 1.05 would mean that the hash adds 5% to the time of the write-out.
        std::printf("ratio CRC and hash / CRC alone, 10,000 files %.2f  (target <= 1.10)\n", best.withHash / best.crcOnly);
        std::printf("  (the same write-out against cksum: bench_writeout_crc)\n");
        QDir(folder).removeRecursively();
    }

    // 3. The update of 100,000 files in which 1% changed.
    if (runs('3')) {
        const QString folder = top + QStringLiteral("/tree");
        std::vector<char> bytes(16 * 1024);
        // Kept in the order of creation, 1000 to a folder, so an index tells the folder: 12,345 is
        // file 345 of d012. The update runs choose their files by it.
        QStringList paths;
        for (int d = 0; d < 100; ++d) {
            const QString sub = folder + QStringLiteral("/d%1").arg(d, 3, 10, QLatin1Char('0'));
            QDir().mkpath(sub);
            for (int i = 0; i < 1000; ++i) {
                fill(bytes, state);
                paths << sub + QStringLiteral("/f%1.bin").arg(i, 4, 10, QLatin1Char('0'));
                if (!writeFile(paths.last(), bytes)) {
                    std::printf("skipped: cannot write the tree\n");
                    return 0;
                }
            }
        }
        ok = writeOut(folder, list, true, true, systemServices()) && ok; // warms the cache
        double withCrc = 1e9;
        double withoutCrc = 1e9;
        for (int run = 0; run < 2; ++run) {
            withCrc = std::min(withCrc, seconds([&] { ok = writeOut(folder, list, true, true, systemServices()) && ok; }));
            withoutCrc = std::min(withoutCrc, seconds([&] { ok = writeOut(folder, list, false, true, systemServices()) && ok; }));
        }
        double update = 1e9;
        std::size_t read = 0;
        std::size_t changed = 0;
        // The timing loop ended with a write-out without CRC. This one leaves a list with sums
        // again, which the first update can build on.
        ok = writeOut(folder, list, true, true, systemServices()) && ok;
        for (int run = 0; run < 3; ++run) {
            // 1% of the files, a different 1% each run, rewritten one byte longer.
            std::vector<char> longer(16 * 1024 + 1 + std::size_t(run));
            // Run 0 takes the files 0, 100, 200 and so on to 99,900, run 1 starts at 1 and run 2
            // at 2. Each time that is 1000 files, ten in every folder, and none is taken twice.
            // The new size always differs from the 16,384 bytes written at first, so a change does
            // not show in the time stamp alone.
            for (int i = run; i < paths.size(); i += 100) {
                fill(longer, state);
                ok = writeFile(paths.at(i), longer) && ok;
            }
            // Lives outside the lambda so the result can be looked at after the clock has stopped.
            UpdateOutcome outcome;
            InlineWorkRunner runner;
            update = std::min(update, seconds([&] { outcome = UpdateList(list, runner, systemServices()); }));
            ok = outcome.end == ActionEnd::Done && ok;
            read = outcome.filesRead;
            changed = countChanges(outcome.rows).changed;
        }
        // The count of 1000 in the last run also depends on each update having brought the list up
        // to date; otherwise the files of the earlier runs would be counted as changed again.
        failures += read == 1000 && changed == 1000 ? 0 : 1;
        std::printf("a tree of 100,000 page-cached files of 16 KiB in 100 folders, 1%% changed:\n");
        std::printf("  write-out with CRC:     %.3fs (best of 2)\n", withCrc);
        std::printf("  write-out without CRC:  %.3fs (best of 2)\n", withoutCrc);
        std::printf("  update:                 %.3fs (best of 3), files read %zu, changed %zu\n", update, read, changed);
        // The two ratios point opposite ways: here the update's time is the divisor and more is
        // better, below it is the dividend and less is better.
        std::printf("ratio write-out with CRC / update (speed-up) %.2f  (target >= 10.00)\n", withCrc / update);
        std::printf("ratio update / write-out without CRC %.2f  (target <= 1.30)\n", update / withoutCrc);
    }
    // Only wrong results give exit code 1. A missed target is seen in the printed ratios alone.
    if (!ok || failures != 0) {
        std::printf("FAILED: a write-out or an update did not end as it must\n");
        return 1;
    }
    return 0;
}
