// Fuzz target: websocket frames to the SDK's server (fuzz_checks_wire.h).
#include "fuzz_checks_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glim_fuzz::checkWebsocketFrames(data, size);
    return glim_fuzz::done();
}
