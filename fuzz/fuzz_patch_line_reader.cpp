// Fuzz target: the patch link's line reader, a line fed whole and in pieces (fuzz_checks_wire.h).
#include "fuzz_checks_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glim_fuzz::checkPatchLineReader(data, size);
    return glim_fuzz::done();
}
