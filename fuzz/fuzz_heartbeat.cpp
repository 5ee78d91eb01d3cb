// Fuzz target: discovery heartbeat datagrams (fuzz_checks_wire.h).
#include "fuzz_checks_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glim_fuzz::checkHeartbeat(glim_fuzz::textOf(data, size));
    return glim_fuzz::done();
}
