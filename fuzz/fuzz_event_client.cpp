// Fuzz target: the server's events, through the program's event client (fuzz_checks_program.h).
#include "fuzz_checks_program.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glim_fuzz::checkEventClient(data, size);
    return glim_fuzz::done();
}
