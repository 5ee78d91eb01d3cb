// What every fuzz target of fuzz_checks.h shares: a broken promise aborts, so that libFuzzer
// records the input.
#include <cstdio>
#include <cstdlib>
#include <string>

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

// The log's history keeps its newest 20,000 entries in a ring whose places keep their
// strings' buffers; until the ring has gone round, every line an input logs stays allocated.
// libFuzzer takes an input that leaves more blocks allocated than it freed for a possible
// leak: it runs it again, then scans the whole heap. Filled once here, with texts longer than
// a string holds in place, the ring allocates nothing that outlives an input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    constexpr int kLogHistoryEntries = 20000;
    const std::string filler(64, '-');
    for (int i = 0; i < kLogHistoryEntries; ++i)
        tessarine::Log::write_line(tessarine::LogLevel::TRACE, TLOG_LOC, filler, filler);
    tessarine::Log::clear();
    return 0;
}
