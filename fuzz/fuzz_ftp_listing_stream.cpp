// Fuzz target: an FTP server's directory listing read by the FTP engine's data connection, in
// pieces (fuzz_checks_client.h).
#include "fuzz_checks_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glim_fuzz::checkListingStream(data, size);
    return glim_fuzz::done();
}
