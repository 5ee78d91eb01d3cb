// Fuzz target: show files as the show import takes them (fuzz_checks_show.h).
#include "fuzz_checks_show.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glim_fuzz::checkShowFile(data, size);
    return glim_fuzz::done();
}
