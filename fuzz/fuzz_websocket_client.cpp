// Fuzz target: a server's websocket frames read by the websocket client (fuzz_checks_wire.h).
#include "fuzz_checks_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glim_fuzz::checkWebsocketClient(data, size);
    return glim_fuzz::done();
}
