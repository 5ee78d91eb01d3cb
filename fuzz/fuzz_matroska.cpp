// Fuzz target: uncompressed Matroska files read by the stand-in media module
// (fuzz_checks_media_files.h).
#include "fuzz_checks_media_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glim_fuzz::checkMatroska(data, size);
    return glim_fuzz::done();
}
