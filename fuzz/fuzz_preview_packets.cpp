// Fuzz target: the preview stream as a client reads it from a server (fuzz_checks_preview.h).
#include "fuzz_checks_preview.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glim_fuzz::checkPreviewPackets(data, size);
    return glim_fuzz::done();
}
