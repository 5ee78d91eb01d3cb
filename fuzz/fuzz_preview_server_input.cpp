// Fuzz target: bytes a client sends to the preview server (fuzz_checks_preview.h).
#include "fuzz_checks_preview.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glim_fuzz::checkPreviewServerInput(data, size);
    return glim_fuzz::done();
}
