// Fuzz target: timecode texts at a chosen frame rate (fuzz_checks.h).
#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glim_fuzz::checkTimecode(data, size);
    return glim_fuzz::done();
}
