// Fuzz target: the EDID decoder and the virtual outputs' link reader (fuzz_checks_edid.h).
#include "fuzz_checks_edid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glim_fuzz::checkEdid(data, size);
    return glim_fuzz::done();
}
