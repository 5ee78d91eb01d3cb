// Fuzz target: library text read straight into a library, against its document (fuzz_checks_media.h).
#include "fuzz_checks_media.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glim_fuzz::checkLibraryText(glim_fuzz::textOf(data, size));
    return glim_fuzz::done();
}
