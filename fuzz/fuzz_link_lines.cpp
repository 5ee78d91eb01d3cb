// Fuzz target: lines of the JSON patch link (fuzz_checks_wire.h).
#include "fuzz_checks_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glim_fuzz::checkLinkLines(data, size);
    return glim_fuzz::done();
}
