// What every fuzz target of fuzz_checks.h shares: a broken promise aborts, so that libFuzzer
// records the input.
#include <cstdio>
#include <cstdlib>

#include "fuzz_checks.h"
#include "glimvane/util/log.h"

namespace glim_fuzz {

void failed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

int done() {
    tessarine::Log::clear();
    return 0;
}

} // namespace glim_fuzz
