#pragma once

#include "platform/failure.h"
#include "platform/progress.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace zorvik {

/// A file's 128-bit content hash (XXH3-128). Its text is the one Debian's
/// `xxh128sum` prints, so a standard tool can check what a list vouches for.
struct ContentHash {
    std::uint64_t high = 0;
    std::uint64_t low = 0;

    friend bool operator==(const ContentHash &, const ContentHash &) = default;
    /// 32 lower-case hexadecimal digits, the high half first.
    QString text() const;
    /// The same 32 digits (either case); anything else gives nothing.
    static std::optional<ContentHash> fromText(std::string_view text);
};

/// Hashes bytes as they arrive, block by block, so a file is read once for
/// its CRC and its hash together.
class ContentHasher {
public:
    ContentHasher();
    ~ContentHasher();
    ContentHasher(const ContentHasher &) = delete;
    ContentHasher &operator=(const ContentHasher &) = delete;

    void add(const void *data, std::size_t size);
    /// The hash of every byte added so far; adding may go on after it.
    ContentHash digest() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

/// The hash of bytes held whole.
ContentHash contentHashOf(const void *data, std::size_t size);
/// A 64-bit hash (XXH3-64) of bytes held whole: what ties a facts file to its list.
std::uint64_t bytesHash64(const void *data, std::size_t size);

/// Streams 64-bit hashing (XXH3-64) for a file read block by block.
class BytesHasher64 {
public:
    BytesHasher64();
    ~BytesHasher64();
    BytesHasher64(const BytesHasher64 &) = delete;
    BytesHasher64 &operator=(const BytesHasher64 &) = delete;

    void add(const void *data, std::size_t size);
    std::uint64_t digest() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace zorvik
