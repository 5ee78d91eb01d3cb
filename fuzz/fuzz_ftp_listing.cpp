// Fuzz target: lines of an FTP server's directory listing (fuzz_checks_client.h).
#include "fuzz_checks_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glim_fuzz::checkListingLine(glim_fuzz::textOf(data, size));
    return glim_fuzz::done();
}
