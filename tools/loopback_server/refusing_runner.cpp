#include "refusing_runner.h"

#include <cstdio>

namespace tessarine {

int AnnouncingRefusingRunner::run(const std::vector<std::string>& command) {
    const int status = refusing_.run(command);
    std::string line = "refused:";
    for (const std::string& argument : command)
        line += " " + argument;
    line += "\n";
    // One write per line: several threads may be refused at once.
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
    return status;
}

} // namespace tessarine
