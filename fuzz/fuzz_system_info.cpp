// Fuzz target: the server's system information (fuzz_checks_program.h).
#include "fuzz_checks_program.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glim_fuzz::checkSystemInformation(data, size);
    return glim_fuzz::done();
}
