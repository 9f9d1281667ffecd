// CRC-16 of a page-cached 2 GiB file against GNU cksum on the same file, against
// `cat FILE > /dev/null` (the speed of the disk, here of the page cache) and
// against a plain read() loop with the same block size.

#include "benchprocess.h"
#include "platform/crc16.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// 2 << 30 is 2,147,483,648 bytes, which is 512 of the 4 MiB chunks writeRandomFile writes. It must
// stay a multiple of that chunk: the writer stops only after a whole chunk, and the speeds are
// worked out from this constant, not from the file's real size.
constexpr std::uint64_t kFileSize = std::uint64_t{2} << 30;
constexpr int kRuns = 5;

/// Set once the file exists, so an interrupted run still removes it.
char g_benchFile[4096];

// Destructors do not run when a signal ends the process, so FileRemover alone would leave the 2
// GiB file behind. The name is read from a plain global array because a handler gets no other
// argument than the signal number.
void removeOnSignal(int signalNumber)
{
    if (g_benchFile[0])
        ::unlink(g_benchFile);
    // The default action has to be back before the raise. Otherwise the signal would only come
    // back to this handler and the process would not end by it, as its parent expects to see.
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

// Covers the ordinary returns from main, early ones included. An empty name means there is nothing
// to delete.
struct FileRemover {
    ~FileRemover()
    {
        if (g_benchFile[0])
            ::unlink(g_benchFile);
    }
};

// Memory from std::aligned_alloc must go back through std::free; the delete of a plain unique_ptr
// would not match it.
struct FreeDeleter {
    void operator()(unsigned char *p) const { std::free(p); }
};

// An empty TMPDIR counts as unset, so the file name never begins at the root by accident.
std::string benchFolder()
{
    const char *tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

// Gives 0 when the file cannot be opened or has no such line. The caller compares the result with
// a minimum, so an unknown amount leads to the warning.
std::uint64_t availableMemory()
{
    std::FILE *meminfo = std::fopen("/proc/meminfo", "r");
    if (!meminfo)
        return 0;
    char line[256];
    unsigned long long kib = 0;
    while (std::fgets(line, sizeof line, meminfo)) {
        // sscanf returns 1 only when the literal text before the number matched too. A line with
        // another label gives 0 and leaves kib alone.
        if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1)
            break;
    }
    std::fclose(meminfo);
    return kib * 1024;
}

// Fills the file from a xorshift generator with a fixed seed, so each run of the program sums the
// same bytes. The state must not start at zero, since shifts and XORs would keep it there and the
// file would be all zeros.
bool writeRandomFile(int fd)
{
    constexpr std::size_t kChunk = 4 << 20;
    std::vector<std::uint64_t> chunk(kChunk / sizeof(std::uint64_t));
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (std::uint64_t written = 0; written < kFileSize; written += kChunk) {
        for (auto &word : chunk) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        const auto *p = reinterpret_cast<const char *>(chunk.data());
        std::size_t left = kChunk;
        while (left) {
            // write may take less than it was asked to. If it takes 1 MiB of the 4 MiB, p moves on
            // by that much and the loop comes round for the other 3 MiB.
            const ssize_t put = ::write(fd, p, left);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return false;
            p += put;
            left -= static_cast<std::size_t>(put);
        }
    }
    return true;
}

/// The I/O floor: what CrcOfFile does, less the sum. With `kernel` it sums too,
/// through another implementation, to check CrcOfFile's answer.
std::optional<std::uint16_t> readLoop(const char *path, const zorvik::Crc16Kernel *kernel)
{
    // Allocated on the first call and kept, so the timed runs do not pay for it. The first call is
    // the untimed one that works out the expected CRC.
    static const std::unique_ptr<unsigned char, FreeDeleter> block(
        static_cast<unsigned char *>(std::aligned_alloc(4096, zorvik::kCrcFileBlockSize)));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    std::uint16_t crc = 0;
    for (;;) {
        const ssize_t got = ::read(fd, block.get(), zorvik::kCrcFileBlockSize);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        // A read of 0 bytes is the end of the file; a short read is not, so the loop goes on after
        // one.
        if (got == 0)
            break;
        // The CRC so far goes into the next call, so the sum does not depend on how the reads cut
        // the file. Without a kernel the function returns 0, which then says only that the file
        // was read to its end.
        if (kernel)
            crc = kernel->compute(block.get(), static_cast<std::size_t>(got), crc);
    }
    ::close(fd);
    return crc;
}

/// Runs `PROGRAM FILE` with its output thrown away; false when it cannot run or fails.
bool runTool(const char *name, const char *path)
{
    return runQuiet({name, path});
}

// Takes the best time so far and returns the smaller of it and this run's, so the caller can carry
// one variable through interleaved runs. Callers start from 1e9 seconds, which the first run
// replaces.
template <typename Work>
double bestSeconds(double best, Work &&work)
{
    const auto start = Clock::now();
    work();
    return std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
}

// Decimal megabytes: 2 GiB in one second is about 2147 MB/s, not 2048.
double megabytesPerSecond(std::uint64_t bytes, double seconds)
{
    return static_cast<double>(bytes) / 1e6 / seconds;
}

void printKernelSpeeds()
{
    constexpr std::size_t kSize = zorvik::kCrcFileBlockSize;
    std::vector<unsigned char> buffer(kSize);
    for (std::size_t i = 0; i < kSize; ++i)
        buffer[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
    std::printf("in-memory speed over one %zu KiB block:\n", kSize / 1024);
    for (const zorvik::Crc16Kernel &kernel : zorvik::crc16ArcKernels()) {
        // One block is summed too quickly to time well on its own, so each measurement covers 4096
        // passes, and the speed is worked out from all their bytes.
        constexpr int kRepeats = 4096;
        double best = 1e9;
        volatile std::uint16_t sink = 0;
        for (int run = 0; run < 3; ++run) {
            best = bestSeconds(best, [&] {
                std::uint16_t crc = 0;
                for (int i = 0; i < kRepeats; ++i)
                    crc = kernel.compute(buffer.data(), kSize, crc);
                // The store to a volatile keeps the compiler from dropping a loop whose result
                // nobody else reads.
                sink = crc;
            });
        }
        (void)sink;
        std::printf("  %-18s %9.0f MB/s\n", kernel.name, megabytesPerSecond(std::uint64_t{kSize} * kRepeats, best));
    }
}

} // namespace

int main()
{
    std::printf("CRC-16/ARC implementation: %s; read block %zu KiB\n", zorvik::crc16ArcImplementation(),
                zorvik::kCrcFileBlockSize / 1024);
    printKernelSpeeds();

    const std::string folder = benchFolder();
    struct statvfs volume {};
    if (::statvfs(folder.c_str(), &volume) != 0) {
        std::printf("skipped: cannot inspect %s: %s\n", folder.c_str(), std::strerror(errno));
        return 0;
    }
    // f_bavail is what an unprivileged user may still take, counted in units of f_frsize.
    const std::uint64_t freeBytes = std::uint64_t{volume.f_bavail} * volume.f_frsize;
    // 2048 MiB for the file and 256 MiB to spare make the 2304 MiB of the message.
    if (freeBytes < kFileSize + (std::uint64_t{256} << 20)) {
        std::printf("skipped: %s has %llu MiB free, the 2 GiB test file needs 2304 MiB\n", folder.c_str(),
                    static_cast<unsigned long long>(freeBytes >> 20));
        return 0;
    }
    if (availableMemory() < kFileSize + (std::uint64_t{512} << 20))
        std::printf("warning: under 2.5 GiB of memory available; the file may not stay in the page cache\n");

    const std::string pattern = folder + "/zorvik-bench-crc16-XXXXXX";
    // mkstemp writes the real name over the X's, so it needs this writable array, which the
    // cleanup code then reads.
    std::snprintf(g_benchFile, sizeof g_benchFile, "%s", pattern.c_str());
    const int fd = ::mkstemp(g_benchFile);
    if (fd < 0) {
        std::printf("skipped: cannot create a file in %s: %s\n", folder.c_str(), std::strerror(errno));
        g_benchFile[0] = '\0';
        return 0;
    }
    // Made only once the file exists. It stays until main returns, so path, which points into the
    // same array, holds for all the runs.
    const FileRemover remover;
    std::signal(SIGINT, removeOnSignal);
    std::signal(SIGTERM, removeOnSignal);
    const bool written = writeRandomFile(fd);
    ::close(fd);
    if (!written) {
        std::printf("skipped: writing the 2 GiB test file failed: %s\n", std::strerror(errno));
        return 0;
    }
    const char *path = g_benchFile;
    const QString qpath = QString::fromLocal8Bit(path);

    // Warm the page cache, and check the answer against the portable kernel.
    const std::optional<std::uint16_t> expected = readLoop(path, &zorvik::crc16ArcKernels().back());
    const zorvik::Result<std::uint16_t> ours = zorvik::CrcOfFile(qpath);
    // The CRC is read only after ours.ok(), and the order of the tests keeps it so. Speeds of a
    // wrong sum would mean nothing, hence the exit before any timing.
    if (!expected || !ours.ok() || *ours != *expected) {
        std::printf("FAILED: CrcOfFile gave %s, %s gave %04X\n",
                    ours.ok() ? qPrintable(zorvik::crcText(*ours)) : qPrintable(ours.failure().reason),
                    zorvik::crc16ArcKernels().back().name, expected.value_or(0));
        return 1;
    }

    // An untimed first run decides whether the tool gets a column, so a missing program is not
    // timed as a very fast one.
    const bool haveCksum = runTool("cksum", path);
    if (!haveCksum)
        std::printf("note: `cksum` could not be run; its column is left out\n");
    const bool haveCat = runTool("cat", path);
    if (!haveCat)
        std::printf("note: `cat` could not be run; its column is left out\n");

    double oursBest = 1e9;
    double cksumBest = 1e9;
    double catBest = 1e9;
    double readBest = 1e9;
    // The contenders take turns within each round, so a slow spell of the machine does not fall on
    // one of them alone.
    for (int run = 0; run < kRuns; ++run) {
        oursBest = bestSeconds(oursBest, [&] { (void)zorvik::CrcOfFile(qpath); });
        if (haveCksum)
            cksumBest = bestSeconds(cksumBest, [&] { runTool("cksum", path); });
        if (haveCat)
            catBest = bestSeconds(catBest, [&] { runTool("cat", path); });
        readBest = bestSeconds(readBest, [&] { (void)readLoop(path, nullptr); });
    }

    const double oursRate = megabytesPerSecond(kFileSize, oursBest);
    const double readRate = megabytesPerSecond(kFileSize, readBest);
    std::printf("2 GiB page-cached file, best of %d runs (MB = 10^6 bytes):\n", kRuns);
    std::printf("  CrcOfFile (%s)  %8.0f MB/s   CRC %s\n", zorvik::crc16ArcImplementation(), oursRate,
                qPrintable(zorvik::crcText(*ours)));
    if (haveCksum)
        std::printf("  cksum              %8.0f MB/s\n", megabytesPerSecond(kFileSize, cksumBest));
    if (haveCat)
        std::printf("  cat > /dev/null    %8.0f MB/s\n", megabytesPerSecond(kFileSize, catBest));
    std::printf("  read() loop        %8.0f MB/s\n", readRate);
    // All contenders handle the same bytes, so the ratio of speeds is the inverse ratio of times:
    // 3.0 s for cksum against 1.5 s for CrcOfFile prints 2.00.
    if (haveCksum)
        std::printf("ratio ours/cksum     %.2f  (target >= 1.50)\n", cksumBest / oursBest);
    if (haveCat)
        std::printf("ratio ours/cat       %.2f  (target >= 0.90)\n", catBest / oursBest);
    std::printf("ratio ours/read-loop %.2f\n", readBest / oursBest);
    return 0;
}
