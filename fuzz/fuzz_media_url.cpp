// Fuzz target: core:// URLs of media library items (fuzz_checks_media.h).
#include "fuzz_checks_media.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glim_fuzz::checkMediaUrl(glim_fuzz::textOf(data, size));
    return glim_fuzz::done();
}
