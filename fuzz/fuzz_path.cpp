// Fuzz target: object paths and paths mapped below a root (fuzz_checks.h).
#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glim_fuzz::checkPath(glim_fuzz::textOf(data, size));
    return glim_fuzz::done();
}
