// Fuzz target: the EDID files of the modeline dialog (fuzz_checks_program.h).
#include "fuzz_checks_program.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glim_fuzz::checkEdidFile(data, size);
    return glim_fuzz::done();
}
