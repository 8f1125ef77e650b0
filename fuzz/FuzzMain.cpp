// One libFuzzer program per target; the target's name comes from the build.
#include "fuzz/FuzzHarness.h"

namespace {
const fuzzharness::Entry entry = fuzzharness::entryOf(QCP_FUZZ_TARGET);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzharness::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    entry(data, size);
    return 0;
}
