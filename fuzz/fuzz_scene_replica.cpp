// Fuzz target: the server's patch lines, into the program's scene replica (fuzz_checks_replica.h).
#include "fuzz_checks_replica.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glim_fuzz::checkSceneReplica(data, size);
    return glim_fuzz::done();
}
