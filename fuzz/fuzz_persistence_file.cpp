// Fuzz target: the scene persistence files and the media library file (fuzz_checks_persistence.h).
#include "fuzz_checks_persistence.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glim_fuzz::checkPersistenceFile(data, size);
    return glim_fuzz::done();
}
