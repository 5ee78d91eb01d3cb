// Fuzz target: the HTTP router's route patterns and request paths (fuzz_checks_wire.h).
#include "fuzz_checks_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glim_fuzz::checkHttpRouter(data, size);
    return glim_fuzz::done();
}
