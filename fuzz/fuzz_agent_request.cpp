// Fuzz target: requests to the UI test agent (fuzz_checks_agent.h).
#include "fuzz_checks_agent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glim_fuzz::checkAgentRequest(glim_fuzz::textOf(data, size));
    return glim_fuzz::done();
}
