#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zorvik::fuzz {

using Input = std::span<const std::uint8_t>;

/// One fuzz target: runs one input and returns what went wrong, or an empty
/// text when the input was answered as it must be. The fuzzers and the corpus
/// replay test share these, so a saved input means the same in both.
struct Target {
    const char *name; ///< also the corpus folder under tests/data/fuzz
    std::string (*run)(Input input);
};

std::string sizeTextCase(Input input);
std::string crc16Case(Input input);
std::string zipCheckCase(Input input);
std::string listReaderCase(Input input);
std::string comparisonCase(Input input);
std::string factsCase(Input input);

/// Every target, in the order `make fuzz` runs them.
std::span<const Target> targets();

/// A file in memory (memfd) that the path-taking functions can open, so each
/// input costs no disk write. One per thread, reused from input to input.
class MemoryFile {
public:
    MemoryFile();
    ~MemoryFile();
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;

    /// Replaces the contents; returns the path (/proc/self/fd/N) to open.
    std::string write(Input bytes, Input prefix = {});

private:
    int m_fd = -1;
};

} // namespace zorvik::fuzz
