#pragma once

#include "platform/contenthash.h"
#include "platform/failure.h"
#include "platform/progress.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zorvik {

/// CRC-16/ARC (poly 0x8005 reflected, init 0, no final xor; "123456789" -> 0xBB3D).
/// Continues from `crc`, so a file can be summed block by block.
std::uint16_t crc16Arc(const void *data, std::size_t size, std::uint16_t crc = 0);

/// The CRC of two pieces one after the other, from the CRC of each and the
/// second's length, so pieces summed apart (at once) join into the whole.
std::uint16_t crc16ArcCombine(std::uint16_t first, std::uint16_t second, std::uint64_t secondLength);

/// The plain one-table, byte-at-a-time version: the reference the fast paths are tested against.
std::uint16_t crc16ArcReference(const void *data, std::size_t size, std::uint16_t crc = 0);

/// Name of the implementation `crc16Arc` chose for this CPU (for benchmarks and logs).
const char *crc16ArcImplementation();

/// One way of computing `crc16Arc`; all give the same result.
struct Crc16Kernel {
    const char *name;
    std::uint16_t (*compute)(const void *data, std::size_t size, std::uint16_t crc);
};

/// Every kernel this CPU can run, the one `crc16Arc` uses first, so tests and
/// benchmarks reach the paths the dispatcher passes over.
std::span<const Crc16Kernel> crc16ArcKernels();

/// The read() block size of `CrcOfFile`: it stays in L2 while it is summed, and
/// larger blocks (up to 4 MiB) or mmap measured no faster on a page-cached file.
inline constexpr std::size_t kCrcFileBlockSize = 256 * 1024;

/// The CRC-16 of a file's contents, read in large blocks. A missing file is
/// `FileNotFound`; a directory, FIFO, device or unreadable file fails too.
/// `progress` is asked before every block (with the bytes read of the file's
/// length), so a stop is seen within one block even in a file of many GiB;
/// the outcome is then cancelled, with no sum.
Outcome<std::uint16_t> CrcOfFile(const QString &path, Progress &progress);

/// The CRC-16 of a file, read to its end whatever happens meanwhile.
Result<std::uint16_t> CrcOfFile(const QString &path);

/// What one read of a file gives: its CRC-16, and its content hash when that was asked for.
struct FileSums {
    std::uint16_t crc = 0;
    std::optional<ContentHash> hash;
};

/// CrcOfFile and the file's content hash from the same read, block by block.
Outcome<FileSums> SumsOfFile(const QString &path, Progress &progress);

/// A CRC's outcome as sums without a hash.
Outcome<FileSums> sumsOfCrc(Outcome<std::uint16_t> crc);

/// How many files may be summed at once on a drive of this kind (see
/// `DriveType`): several on a fixed or RAM disk, none ahead elsewhere.
int crcWorkersForDrive(int driveKind);

/// Upper-case hexadecimal without leading zeros: 0 -> "0", 171 -> "AB".
QString crcText(std::uint16_t crc);

} // namespace zorvik
