// Fuzz target: requests to the loopback server's library, show, media and system routes
// (fuzz_checks_routes.h).
#include "fuzz_checks_routes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glim_fuzz::checkRoutes(data, size);
    return glim_fuzz::done();
}
