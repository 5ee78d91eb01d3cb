// Fuzz target: the binary Variant form of ByteBuffer (fuzz_checks_wire.h).
#include "fuzz_checks_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glim_fuzz::checkVariantForm(data, size);
    return glim_fuzz::done();
}
