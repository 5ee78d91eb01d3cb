#pragma once
// Test helper: runs a shell command of the test's own making (an oracle tool) and collects
// what it writes to standard output.
#include <cstdio>
#include <optional>
#include <string>
#include <sys/wait.h>

namespace tessarine::testing {

// Standard output of the command when it exits with status 0; nothing otherwise.
inline std::optional<std::string> commandOutput(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    std::string output;
    char chunk[4096];
    size_t read = 0;
    while ((read = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        output.append(chunk, read);
    const int status = pclose(pipe);
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return output;
}

// Whether a program of that name is on the PATH.
inline bool haveProgram(const std::string& name) {
    return commandOutput("command -v " + name + " >/dev/null 2>&1").has_value();
}

} // namespace tessarine::testing
