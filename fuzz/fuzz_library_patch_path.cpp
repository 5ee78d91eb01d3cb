// Fuzz target: media library patch paths and the entry moves of patches (fuzz_checks_media.h).
#include "fuzz_checks_media.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glim_fuzz::checkLibraryPatchPath(glim_fuzz::textOf(data, size));
    return glim_fuzz::done();
}
