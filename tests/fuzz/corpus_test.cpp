#include "fuzzcases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace zorvik::fuzz {
namespace {

class FuzzCorpus : public ::testing::TestWithParam<Target> {};

/// Every input the fuzzers kept as interesting goes through the same entry
/// function again, so a fault they once reached stays reachable and tested.
TEST_P(FuzzCorpus, EveryInputIsAnswered)
{
    const std::filesystem::path folder = std::filesystem::path(ZORVIK_FUZZ_CORPUS) / GetParam().name;
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << "no corpus in " << folder;
    for (const std::filesystem::path &file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(GetParam().run(bytes), "") << file.filename();
    }
}

INSTANTIATE_TEST_SUITE_P(Replay, FuzzCorpus, ::testing::ValuesIn(targets().begin(), targets().end()),
                         [](const ::testing::TestParamInfo<Target> &param) { return std::string(param.param.name); });

} // namespace
} // namespace zorvik::fuzz
