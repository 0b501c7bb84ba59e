// The libFuzzer program of one target (DIRON_FUZZ_NAME). A broken invariant aborts, which
// libFuzzer reports as a crash and keeps the input as a reproducer.

#include "FuzzTarget.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const FuzzTarget* target = FindFuzzTarget(DIRON_FUZZ_NAME);
    if (target == nullptr) {
        std::fprintf(stderr, "no fuzz target named %s is linked\n", DIRON_FUZZ_NAME);
        std::abort();
    }
    try {
        target->entry(data, size);
    } catch (const FuzzInvariantBroken& broken) {
        std::fprintf(stderr, "%s: invariant broken: %s\n", DIRON_FUZZ_NAME, broken.what.c_str());
        std::abort();
    }
    return 0;
}
