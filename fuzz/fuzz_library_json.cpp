// Fuzz target: the media library's JSON form (fuzz_checks_media.h).
#include "fuzz_checks_media.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glim_fuzz::checkLibraryJson(data, size);
    return glim_fuzz::done();
}
