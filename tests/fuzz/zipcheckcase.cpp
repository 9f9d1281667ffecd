#include "fuzzcases.h"

#include "platform/zipcheck.h"

#include <QString>

namespace zorvik::fuzz {

/// Any bytes must get an answer, sound or damaged, never a crash; the fuzzers' memory
/// and time limits catch an input that makes the test allocate or loop by
/// what the directory claims instead of what the file holds.
std::string zipCheckCase(Input input)
{
    thread_local MemoryFile file;
    const std::string path = file.write(input);
    const ZipVerdict answer = testZipArchive(QString::fromStdString(path));
    if (answer != ZipVerdict::Sound && answer != ZipVerdict::Damaged)
        return "testZipArchive answered " + std::to_string(int(answer));
    return {};
}

} // namespace zorvik::fuzz
