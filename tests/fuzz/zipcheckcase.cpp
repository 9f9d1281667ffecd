#include "fuzzcases.h"

#include "platform/zipcheck.h"

#include <QString>

namespace zorvik::fuzz {

/// Any bytes must get an answer, 0 or 1, never a crash; the fuzzers' memory
/// and time limits catch an input that makes the test allocate or loop by
/// what the directory claims instead of what the file holds.
std::string zipCheckCase(Input input)
{
    thread_local MemoryFile file;
    const std::string path = file.write(input);
    const int answer = UnZipCheckArchive(QString::fromStdString(path));
    if (answer != 0 && answer != 1)
        return "UnZipCheckArchive answered " + std::to_string(answer);
    return {};
}

} // namespace zorvik::fuzz
