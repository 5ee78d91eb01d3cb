// Fuzz target: colour texts (fuzz_checks.h).
#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glim_fuzz::checkColor(glim_fuzz::textOf(data, size));
    return glim_fuzz::done();
}
