// Fuzz target: image-sequence file names and format strings (fuzz_checks_media.h).
#include "fuzz_checks_media.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glim_fuzz::checkImageSequenceName(glim_fuzz::textOf(data, size));
    return glim_fuzz::done();
}
