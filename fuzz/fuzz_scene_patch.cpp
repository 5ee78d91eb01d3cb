// Fuzz target: a link peer's patches applied to the server's scene (fuzz_checks_scene.h).
#include "fuzz_checks_scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glim_fuzz::checkScenePatch(data, size);
    glim_fuzz::dropGoneChannels();
    return glim_fuzz::done();
}
