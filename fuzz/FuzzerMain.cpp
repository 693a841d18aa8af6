// The libFuzzer entry point of one harness, chosen when the executable is
// built (VASP_FUZZ_HARNESS). A property that fails aborts, so that libFuzzer
// keeps the input like any crash.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzHarness* const harness = FindFuzzHarness(VASP_FUZZ_HARNESS);
    if (!harness) {
        std::fprintf(stderr, "no fuzz harness named %s\n", VASP_FUZZ_HARNESS);
        std::abort();
    }
    const std::string failure = harness->run(data, size);
    if (!failure.empty()) {
        std::fprintf(stderr, "%s: %s\n", harness->name, failure.c_str());
        std::abort();
    }
    return 0;
}
