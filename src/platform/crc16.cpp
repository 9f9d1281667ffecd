#include "platform/crc16.h"

#include "platform/regularfile.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fcntl.h>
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

std::optional<Result<std::uint16_t>> CrcOfFile(const QString &path, const CancelCheck &cancelled)
{
    RegularFile file;
    if (Status opened = file.open(path); !opened)
        return opened.failure();
    const int fd = file.fd();
    // Read-ahead only matters once the file spans more than one block.
    if (file.size() > static_cast<std::int64_t>(kCrcFileBlockSize))
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    unsigned char *block = readBlock();
    if (!block)
        return failureFromErrno(ENOMEM, path);
    std::uint16_t crc = 0;
    for (;;) {
        if (cancelled && cancelled())
            return std::nullopt;
        const ssize_t got = ::read(fd, block, kCrcFileBlockSize);
        if (got > 0) {
            crc = crc16Arc(block, static_cast<std::size_t>(got), crc);
        } else if (got == 0) {
            return crc;
        } else if (errno != EINTR) {
            return failureFromErrno(errno, path);
        }
    }
}

Result<std::uint16_t> CrcOfFile(const QString &path)
{
    return *CrcOfFile(path, CancelCheck());
}

QString crcText(std::uint16_t crc)
{
    return QString::number(crc, 16).toUpper();
}

} // namespace zorvik
