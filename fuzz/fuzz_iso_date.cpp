// Fuzz target: ISO 8601 date-times and the date texts (fuzz_checks.h).
#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glim_fuzz::checkIsoDate(glim_fuzz::textOf(data, size));
    return glim_fuzz::done();
}
