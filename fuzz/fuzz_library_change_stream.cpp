// Fuzz target: the server's media library changes applied by the desktop program's library
// client to its replica (fuzz_checks_library_client.h).
#include "fuzz_checks_library_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glim_fuzz::checkLibraryChangeStream(glim_fuzz::textOf(data, size));
    return glim_fuzz::done();
}
