// Fuzz target: an FTP server's replies read by the FTP engine's control connection
// (fuzz_checks_client.h).
#include "fuzz_checks_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glim_fuzz::checkFtpReplies(data, size);
    return glim_fuzz::done();
}
