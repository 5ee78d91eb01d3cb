// Fuzz target: the event stream of the server's event channels (fuzz_checks_client.h).
#include "fuzz_checks_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glim_fuzz::checkEventStream(data, size);
    return glim_fuzz::done();
}
