// The libFuzzer entry point of one target, picked by ZORVIK_FUZZ_TARGET.
#include "fuzzcases.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const zorvik::fuzz::Target &target()
{
    for (const zorvik::fuzz::Target &t : zorvik::fuzz::targets())
        if (std::strcmp(t.name, ZORVIK_FUZZ_TARGET) == 0)
            return t;
    std::fprintf(stderr, "no fuzz target %s\n", ZORVIK_FUZZ_TARGET);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Looked up on the first input and kept for later ones; an unknown name aborts before a case
    // runs.
    static const zorvik::fuzz::Target &chosen = target();
    const std::string problem = chosen.run({data, size});
    if (!problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", chosen.name, problem.c_str());
        // libFuzzer treats the abort as a crash, so a wrong answer saves its input as a real fault
        // would.
        std::abort();
    }
    return 0;
}
