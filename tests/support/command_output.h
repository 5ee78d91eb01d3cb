#pragma once
// Test helper: runs a shell command of the test's own making (an oracle tool) and collects
// what it writes to standard output.
#include <cstdio>
#include <optional>
#include <string>
#include <sys/wait.h>

namespace tessarine::testing {

struct CommandResult {
    // The exit status; -1 when the command could not be run or did not exit.
    int status = -1;
    std::string output;
};

inline CommandResult runCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char chunk[4096];
    size_t read = 0;
    while ((read = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        result.output.append(chunk, read);
    const int status = pclose(pipe);
    if (status != -1 && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    return result;
}

// Standard output of the command when it exits with status 0; nothing otherwise.
inline std::optional<std::string> commandOutput(const std::string& command) {
    CommandResult result = runCommand(command);
    if (result.status != 0)
        return std::nullopt;
    return std::move(result.output);
}

// Whether a program of that name is on the PATH.
inline bool haveProgram(const std::string& name) {
    return commandOutput("command -v " + name + " >/dev/null 2>&1").has_value();
}

// The system's python3 when there is one (quicker to start than a version manager's shim),
// else whatever the PATH gives.
inline std::string python3() {
    return commandOutput("test -x /usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

} // namespace tessarine::testing
