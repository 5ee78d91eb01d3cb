// Fuzz target: requests to the scene's REST view (fuzz_checks_scene.h).
#include "fuzz_checks_scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glim_fuzz::checkRestRequest(data, size);
    glim_fuzz::dropGoneChannels();
    return glim_fuzz::done();
}
