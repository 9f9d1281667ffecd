#include "platform/crc16.h"

#include "platform/drivetype.h"
#include "platform/parallel.h"
#include "platform/regularfile.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <algorithm>
#include <limits>
#include <unordered_map>
#include <vector>
#include <memory>
#include <mutex>
#include <condition_variable>
#include <variant>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#define ZORVIK_CRC_X86 1
#include <immintrin.h>
#endif

namespace zorvik {
namespace {

constexpr std::uint16_t kPolyReflected = 0xA001;

/// Table k holds the CRC of a byte followed by k zero bytes, so sixteen
/// independent lookups advance the CRC over sixteen bytes at once.
using SliceTables = std::array<std::array<std::uint16_t, 256>, 16>;

constexpr SliceTables makeSliceTables()
{
    SliceTables tables{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        auto crc = static_cast<std::uint16_t>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ kPolyReflected) : static_cast<std::uint16_t>(crc >> 1);
        tables[0][byte] = crc;
    }
    for (std::size_t k = 1; k < tables.size(); ++k) {
        for (unsigned byte = 0; byte < 256; ++byte) {
            const std::uint16_t previous = tables[k - 1][byte];
            tables[k][byte] = static_cast<std::uint16_t>((previous >> 8) ^ tables[0][previous & 0xFF]);
        }
    }
    return tables;
}

constexpr SliceTables kTables = makeSliceTables();

inline std::uint16_t crcBytes(const unsigned char *p, std::size_t n, std::uint16_t crc)
{
    const auto &table = kTables[0];
    while (n--)
        crc = static_cast<std::uint16_t>(table[(crc ^ *p++) & 0xFF] ^ (crc >> 8));
    return crc;
}

inline std::uint64_t loadLittleEndian64(const unsigned char *p)
{
    std::uint64_t value;
    std::memcpy(&value, p, sizeof value);
    if constexpr (std::endian::native == std::endian::big)
        value = __builtin_bswap64(value);
    return value;
}

std::uint16_t crcSlice16(const unsigned char *p, std::size_t n, std::uint16_t crc)
{
    const auto &t = kTables;
    while (n >= 16) {
        const std::uint64_t a = loadLittleEndian64(p) ^ crc;
        const std::uint64_t b = loadLittleEndian64(p + 8);
        crc = static_cast<std::uint16_t>(
            t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][(a >> 24) & 0xFF]
            ^ t[11][(a >> 32) & 0xFF] ^ t[10][(a >> 40) & 0xFF] ^ t[9][(a >> 48) & 0xFF] ^ t[8][a >> 56]
            ^ t[7][b & 0xFF] ^ t[6][(b >> 8) & 0xFF] ^ t[5][(b >> 16) & 0xFF] ^ t[4][(b >> 24) & 0xFF]
            ^ t[3][(b >> 32) & 0xFF] ^ t[2][(b >> 40) & 0xFF] ^ t[1][(b >> 48) & 0xFF] ^ t[0][b >> 56]);
        p += 16;
        n -= 16;
    }
    return crcBytes(p, n, crc);
}

std::uint16_t slice16Entry(const void *data, std::size_t size, std::uint16_t crc)
{
    return crcSlice16(static_cast<const unsigned char *>(data), size, crc);
}

#ifdef ZORVIK_CRC_X86

/// x^n mod P in the bit order PCLMULQDQ sees reflected data in: coefficient d
/// at bit 63-d of a 64-bit lane. A 64x64 carry-less product of two reflected
/// values comes out one power of x short, so folding by D bits uses x^(D-1).
constexpr std::uint64_t reflectedPowerMod(unsigned n)
{
    std::uint32_t remainder = 1;
    for (unsigned i = 0; i < n; ++i) {
        remainder <<= 1;
        if (remainder & 0x10000)
            remainder ^= 0x18005;
    }
    std::uint64_t lane = 0;
    for (unsigned d = 0; d < 16; ++d) {
        if ((remainder >> d) & 1)
            lane |= std::uint64_t{1} << (63 - d);
    }
    return lane;
}

/// Constants that move a 128-bit block forward by `bits`: the low lane holds
/// the block's higher-degree half (x^(bits+64)), the high lane the lower half.
struct FoldConstants {
    std::uint64_t low;
    std::uint64_t high;
};

constexpr FoldConstants foldBy(unsigned bits)
{
    return {reflectedPowerMod(bits + 64 - 1), reflectedPowerMod(bits - 1)};
}

constexpr FoldConstants kFold128 = foldBy(128);
constexpr FoldConstants kFold256 = foldBy(256);
constexpr FoldConstants kFold1024 = foldBy(1024);
constexpr FoldConstants kFold2048 = foldBy(2048);

__attribute__((target("pclmul,sse4.1"))) inline __m128i fold128(__m128i block, __m128i k, __m128i next)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(block, k, 0x00), _mm_clmulepi64_si128(block, k, 0x11)), next);
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i load128(const unsigned char *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

/// The folded remainder has the CRC of the bytes it stands for, so the table
/// finishes it: no Barrett reduction to get wrong.
__attribute__((target("pclmul,sse4.1"))) inline std::uint16_t finish128(__m128i folded, const unsigned char *p,
                                                                         std::size_t n)
{
    alignas(16) unsigned char bytes[16];
    _mm_store_si128(reinterpret_cast<__m128i *>(bytes), folded);
    return crcSlice16(p, n, crcSlice16(bytes, 16, 0));
}

__attribute__((target("pclmul,sse4.1"))) std::uint16_t crcPclmul(const unsigned char *p, std::size_t n,
                                                                  std::uint16_t crc)
{
    constexpr std::size_t kLanes = 8;
    constexpr std::size_t kStride = kLanes * 16;
    if (n < 2 * kStride)
        return crcSlice16(p, n, crc);

    __m128i lanes[kLanes];
#pragma GCC unroll 8
    for (std::size_t i = 0; i < kLanes; ++i)
        lanes[i] = load128(p + 16 * i);
    // An initial CRC is the same as xoring it into the first two bytes.
    lanes[0] = _mm_xor_si128(lanes[0], _mm_cvtsi32_si128(crc));
    p += kStride;
    n -= kStride;

    const __m128i k1024 = _mm_set_epi64x(static_cast<long long>(kFold1024.high), static_cast<long long>(kFold1024.low));
    while (n >= kStride) {
#pragma GCC unroll 8
        for (std::size_t i = 0; i < kLanes; ++i)
            lanes[i] = fold128(lanes[i], k1024, load128(p + 16 * i));
        p += kStride;
        n -= kStride;
    }

    const __m128i k128 = _mm_set_epi64x(static_cast<long long>(kFold128.high), static_cast<long long>(kFold128.low));
    __m128i folded = lanes[0];
#pragma GCC unroll 8
    for (std::size_t i = 1; i < kLanes; ++i)
        folded = fold128(folded, k128, lanes[i]);
    while (n >= 16) {
        folded = fold128(folded, k128, load128(p));
        p += 16;
        n -= 16;
    }
    return finish128(folded, p, n);
}

std::uint16_t pclmulEntry(const void *data, std::size_t size, std::uint16_t crc)
{
    return crcPclmul(static_cast<const unsigned char *>(data), size, crc);
}

__attribute__((target("avx2,vpclmulqdq,pclmul"))) inline __m256i fold256(__m256i block, __m256i k, __m256i next)
{
    return _mm256_xor_si256(
        _mm256_xor_si256(_mm256_clmulepi64_epi128(block, k, 0x00), _mm256_clmulepi64_epi128(block, k, 0x11)), next);
}

__attribute__((target("avx2,vpclmulqdq,pclmul"))) inline __m256i load256(const unsigned char *p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

__attribute__((target("avx2,vpclmulqdq,pclmul"))) inline __m256i broadcast(FoldConstants k)
{
    return _mm256_set_epi64x(static_cast<long long>(k.high), static_cast<long long>(k.low),
                             static_cast<long long>(k.high), static_cast<long long>(k.low));
}

__attribute__((target("avx2,vpclmulqdq,pclmul"))) std::uint16_t crcVpclmulAvx2(const unsigned char *p, std::size_t n,
                                                                               std::uint16_t crc)
{
    constexpr std::size_t kLanes = 8;
    constexpr std::size_t kStride = kLanes * 32;
    if (n < 2 * kStride)
        return crcPclmul(p, n, crc);

    __m256i lanes[kLanes];
#pragma GCC unroll 8
    for (std::size_t i = 0; i < kLanes; ++i)
        lanes[i] = load256(p + 32 * i);
    lanes[0] = _mm256_xor_si256(lanes[0], _mm256_set_epi64x(0, 0, 0, crc));
    p += kStride;
    n -= kStride;

    const __m256i k2048 = broadcast(kFold2048);
    while (n >= kStride) {
#pragma GCC unroll 8
        for (std::size_t i = 0; i < kLanes; ++i)
            lanes[i] = fold256(lanes[i], k2048, load256(p + 32 * i));
        p += kStride;
        n -= kStride;
    }

    const __m256i k256 = broadcast(kFold256);
    __m256i wide = lanes[0];
#pragma GCC unroll 8
    for (std::size_t i = 1; i < kLanes; ++i)
        wide = fold256(wide, k256, lanes[i]);
    while (n >= 32) {
        wide = fold256(wide, k256, load256(p));
        p += 32;
        n -= 32;
    }

    const __m128i k128 = _mm_set_epi64x(static_cast<long long>(kFold128.high), static_cast<long long>(kFold128.low));
    __m128i folded = fold128(_mm256_castsi256_si128(wide), k128, _mm256_extracti128_si256(wide, 1));
    if (n >= 16) {
        folded = fold128(folded, k128, load128(p));
        p += 16;
        n -= 16;
    }
    return finish128(folded, p, n);
}

std::uint16_t vpclmulAvx2Entry(const void *data, std::size_t size, std::uint16_t crc)
{
    return crcVpclmulAvx2(static_cast<const unsigned char *>(data), size, crc);
}

#endif // ZORVIK_CRC_X86

struct KernelList {
    std::array<Crc16Kernel, 3> items{};
    std::size_t count = 0;

    void add(Crc16Kernel kernel) { items[count++] = kernel; }
};

KernelList detectKernels()
{
    KernelList list;
#ifdef ZORVIK_CRC_X86
    __builtin_cpu_init();
    const bool pclmul = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    if (pclmul && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("vpclmulqdq"))
        list.add({"vpclmulqdq-avx2", &vpclmulAvx2Entry});
    if (pclmul)
        list.add({"pclmulqdq-sse4.1", &pclmulEntry});
#endif
    list.add({"slice-by-16", &slice16Entry});
    return list;
}

const KernelList &kernels()
{
    static const KernelList list = detectKernels();
    return list;
}

struct FreeDeleter {
    void operator()(unsigned char *p) const { std::free(p); }
};

/// One block per thread, kept: a catalogue sums thousands of small files, and
/// allocating (and faulting in) a fresh block for each would cost more than the sum.
unsigned char *readBlock()
{
    thread_local std::unique_ptr<unsigned char, FreeDeleter> block(
        static_cast<unsigned char *>(std::aligned_alloc(4096, kCrcFileBlockSize)));
    return block.get();
}

} // namespace

std::uint16_t crc16Arc(const void *data, std::size_t size, std::uint16_t crc)
{
    return kernels().items[0].compute(data, size, crc);
}

std::uint16_t crc16ArcReference(const void *data, std::size_t size, std::uint16_t crc)
{
    return crcBytes(static_cast<const unsigned char *>(data), size, crc);
}

const char *crc16ArcImplementation()
{
    return kernels().items[0].name;
}

std::span<const Crc16Kernel> crc16ArcKernels()
{
    const KernelList &list = kernels();
    return {list.items.data(), list.count};
}

namespace {

/// A file this large is summed in stripes by several threads at once, each
/// reading and summing its own stripe in its own cache, and the stripes'
/// CRCs joined in order: reading and summing overlap without handing blocks
/// from one core to another.
constexpr std::int64_t kStripeSize = std::int64_t{4} << 20;
constexpr std::int64_t kStripedFrom = 2 * kStripeSize;
constexpr unsigned kStripeThreads = 3;

/// Whether files on the device may be read in stripes at once: not on a
/// removable or optical drive, where the seeks would cost more than they save.
/// Asked once per device and kept, as the drive lookup reads the mount table.
bool stripesSuitDevice(int fd, const QString &path)
{
    struct stat facts {};
    if (::fstat(fd, &facts) != 0)
        return false;
    static std::mutex mutex;
    static std::unordered_map<dev_t, bool> known;
    {
        const std::lock_guard lock(mutex);
        if (const auto found = known.find(facts.st_dev); found != known.end())
            return found->second;
    }
    const int kind = driveKindOf(path);
    const bool suits = kind == DriveFixed || kind == DriveRamDisk;
    const std::lock_guard lock(mutex);
    known.emplace(facts.st_dev, suits);
    return suits;
}

/// With a hasher, each thread reads its stripe whole into memory of its
/// own, summing each block's CRC as it arrives, and then waits for the
/// stripes before it to be hashed: the hash takes the bytes in the file's
/// order, one stripe after another, while the reading and CRCs stay parallel.
class StripedSum {
public:
    StripedSum(int fd, ContentHasher *hasher) : m_fd(fd), m_hasher(hasher) {}

    /// The CRC of the whole file, cancelled once `progress` said stop.
    Outcome<std::uint16_t> run(Progress &progress, std::int64_t fileSize, const QString &path)
    {
        forkJoin(kStripeThreads, [&](unsigned worker) {
            if (worker == 0)
                sumStripes(&progress, fileSize);
            else
                sumStripes(nullptr, 0);
        });
        if (m_cancelled)
            return Outcome<std::uint16_t>::cancelled();
        if (m_error != 0)
            return failureFromErrno(m_error, path);
        // A stripe read whole after a shorter one found the end (the file
        // shrank meanwhile) is past the end and left out.
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(m_last.load(), std::int64_t(m_stripes.size()) - 1) + 1);
        std::uint16_t crc = 0;
        for (std::size_t i = 0; i < count; ++i)
            crc = crc16ArcCombine(crc, m_stripes[i].crc, static_cast<std::uint64_t>(m_stripes[i].length));
        return crc;
    }

private:
    struct Stripe {
        std::uint16_t crc = 0;
        std::int64_t length = 0;
    };

    /// Takes stripes until the end is found; only the caller's thread has a `progress` to ask.
    void sumStripes(Progress *progress, std::int64_t fileSize)
    {
        std::unique_ptr<unsigned char[]> stripeBytes;
        if (m_hasher) {
            stripeBytes.reset(new (std::nothrow) unsigned char[std::size_t(kStripeSize)]);
            if (!stripeBytes) {
                fail(ENOMEM);
                return;
            }
        }
        unsigned char *block = m_hasher ? stripeBytes.get() : readBlock();
        if (!block) {
            fail(ENOMEM);
            return;
        }
        for (;;) {
            const std::int64_t index = m_next.fetch_add(1);
            if (m_stop.load())
                return;
            if (index > m_last.load()) {
                // Past the end: the stripes after it may wait for this one's turn.
                if (m_hasher) {
                    std::unique_lock lock(m_mutex);
                    (void)hashInTurn(lock, index, nullptr, 0);
                }
                return;
            }
            Stripe stripe;
            auto offset = static_cast<off_t>(index * kStripeSize);
            while (stripe.length < kStripeSize) {
                if (progress && !progress->step(static_cast<qint64>(offset), fileSize, QString())) {
                    m_cancelled = true;
                    const std::lock_guard lock(m_mutex);
                    m_stop = true;
                    m_turnChanged.notify_all();
                    return;
                }
                if (m_stop.load())
                    return;
                const std::size_t want = std::min(kCrcFileBlockSize, static_cast<std::size_t>(kStripeSize - stripe.length));
                unsigned char *into = m_hasher ? block + stripe.length : block;
                const ssize_t got = ::pread(m_fd, into, want, offset);
                if (got < 0 && errno == EINTR)
                    continue;
                if (got < 0) {
                    fail(errno);
                    return;
                }
                if (got == 0)
                    break;
                stripe.crc = crc16Arc(into, static_cast<std::size_t>(got), stripe.crc);
                stripe.length += got;
                offset += got;
            }
            std::unique_lock lock(m_mutex);
            if (m_stripes.size() <= static_cast<std::size_t>(index))
                m_stripes.resize(static_cast<std::size_t>(index) + 1);
            m_stripes[static_cast<std::size_t>(index)] = stripe;
            const bool end = stripe.length < kStripeSize;
            // The end: stripes after this one read nothing and are left out.
            if (end && index < m_last.load())
                m_last = index;
            if (m_hasher && !hashInTurn(lock, index, block, stripe.length))
                return;
            if (end)
                return;
        }
    }

    /// Hashes stripe `index` once every stripe before it is hashed; false on a stop.
    bool hashInTurn(std::unique_lock<std::mutex> &lock, std::int64_t index, const unsigned char *bytes,
                    std::int64_t length)
    {
        m_turnChanged.wait(lock, [&] { return m_hashTurn == index || m_stop.load(); });
        if (m_stop.load())
            return false;
        lock.unlock();
        // A stripe past the end the file was found to have is left out, as its CRC is.
        if (index <= m_last.load())
            m_hasher->add(bytes, static_cast<std::size_t>(length));
        lock.lock();
        ++m_hashTurn;
        m_turnChanged.notify_all();
        return true;
    }

    void fail(int error)
    {
        const std::lock_guard lock(m_mutex);
        if (m_error == 0)
            m_error = error;
        m_stop = true;
        m_turnChanged.notify_all();
    }

    const int m_fd;
    ContentHasher *const m_hasher; ///< null when only the CRC is asked for
    std::int64_t m_hashTurn = 0;   ///< the stripe whose bytes the hash takes next; under m_mutex
    std::condition_variable m_turnChanged;
    std::atomic<std::int64_t> m_next{0};
    std::atomic<std::int64_t> m_last{std::numeric_limits<std::int64_t>::max()}; ///< the stripe the file ends in
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_cancelled{false};
    std::mutex m_mutex;
    std::vector<Stripe> m_stripes;
    int m_error = 0;
};

} // namespace

std::uint16_t crc16ArcCombine(std::uint16_t first, std::uint16_t second, std::uint64_t secondLength)
{
    // Appending zero bytes is linear in the CRC: a 16x16 bit matrix per step,
    // squared for each doubling of the length (column i is the image of bit i).
    using Matrix = std::array<std::uint16_t, 16>;
    const auto times = [](const Matrix &m, std::uint16_t v) {
        std::uint16_t out = 0;
        for (std::size_t i = 0; v != 0; ++i, v = static_cast<std::uint16_t>(v >> 1)) {
            if (v & 1)
                out = static_cast<std::uint16_t>(out ^ m[i]);
        }
        return out;
    };
    const auto square = [&](const Matrix &m) {
        Matrix out{};
        for (std::size_t i = 0; i < 16; ++i)
            out[i] = times(m, m[i]);
        return out;
    };
    Matrix step{}; // one zero bit
    for (std::size_t i = 0; i < 16; ++i) {
        const auto bit = static_cast<std::uint16_t>(1u << i);
        step[i] = (bit & 1) ? static_cast<std::uint16_t>((bit >> 1) ^ kPolyReflected) : static_cast<std::uint16_t>(bit >> 1);
    }
    step = square(square(square(step))); // one zero byte
    for (std::uint64_t n = secondLength; n != 0; n >>= 1) {
        if (n & 1)
            first = times(step, first);
        if (n > 1)
            step = square(step);
    }
    return static_cast<std::uint16_t>(first ^ second);
}

namespace {

/// The CRC of a file, its bytes also given to `hasher` in order when there is one.
Outcome<std::uint16_t> sumFile(const QString &path, Progress &progress, ContentHasher *hasher)
{
    RegularFile file;
    if (Status opened = file.open(path); !opened)
        return opened.failure();
    const int fd = file.fd();
    // Read-ahead only matters once the file spans more than one block.
    if (file.size() > static_cast<std::int64_t>(kCrcFileBlockSize))
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    if (file.size() >= kStripedFrom && stripesSuitDevice(fd, path)) {
        StripedSum striped(fd, hasher);
        return striped.run(progress, file.size(), path);
    }

    unsigned char *block = readBlock();
    if (!block)
        return failureFromErrno(ENOMEM, path);
    std::uint16_t crc = 0;
    qint64 read = 0;
    for (;;) {
        if (!progress.step(read, file.size(), path))
            return Outcome<std::uint16_t>::cancelled();
        const ssize_t got = ::read(fd, block, kCrcFileBlockSize);
        if (got > 0) {
            crc = crc16Arc(block, static_cast<std::size_t>(got), crc);
            if (hasher)
                hasher->add(block, static_cast<std::size_t>(got));
            read += got;
        } else if (got == 0) {
            return crc;
        } else if (errno != EINTR) {
            return failureFromErrno(errno, path);
        }
    }
}

} // namespace

Outcome<std::uint16_t> CrcOfFile(const QString &path, Progress &progress)
{
    return sumFile(path, progress, nullptr);
}

Outcome<FileSums> SumsOfFile(const QString &path, Progress &progress)
{
    ContentHasher hasher;
    Outcome<std::uint16_t> crc = sumFile(path, progress, &hasher);
    if (!crc.done())
        return sumsOfCrc(std::move(crc));
    return FileSums{*crc, hasher.digest()};
}

Outcome<FileSums> sumsOfCrc(Outcome<std::uint16_t> crc)
{
    if (crc.isCancelled())
        return Outcome<FileSums>::cancelled();
    if (crc.failed())
        return crc.failure();
    return FileSums{*crc, std::nullopt};
}

Result<std::uint16_t> CrcOfFile(const QString &path)
{
    NoProgress none;
    return CrcOfFile(path, none).result();
}

QString crcText(std::uint16_t crc)
{
    return QString::number(crc, 16).toUpper();
}

} // namespace zorvik
