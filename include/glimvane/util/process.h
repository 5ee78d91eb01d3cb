#pragma once
// Running other programs.
//
// `run` and `run_communicate` hand a command text to the shell: use them only for fixed texts.
// A command that carries data (a path, a name, anything from outside) goes through `Process`,
// which passes each argument to the program unchanged, with no shell in between.
#include "glimvane/util/export.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tessarine {

// Which output a line of `run_communicate` came from.
enum communicate_stream { COMMUNICATE_STDOUT = 0, COMMUNICATE_STDERR = 1 };

struct GLIM_EXPORT CommunicateResult {
    std::string stdoutText;
    std::string stderrText;
    // The command's exit code; 128 + the signal number when a signal ended it.
    int32_t exitStatus = -1;
    // false when a system call of the runner failed; the fields above keep what was collected.
    bool success = true;
    int32_t errorNumber = 0;
    std::string errorText;
};

// Runs the command through the shell and returns its exit code: -1 when no shell could be
// started, 128 + the signal number when a signal ended it. With showOutput false,
// " >/dev/null 2>/dev/null" is appended to the command text.
GLIM_EXPORT int run(std::string command, bool showOutput);

// Runs the command under "/bin/sh" with standard input closed and both outputs captured, and
// waits for it. onLine, when set, gets each complete line (newline included) as it arrives, on
// the calling thread. Leaves no child process or descriptor behind, also when onLine throws.
GLIM_EXPORT CommunicateResult run_communicate(const std::string& command);
GLIM_EXPORT CommunicateResult run_communicate(
    const std::string& command,
    const std::function<void(communicate_stream, const std::string&)>& onLine);

// A program started with an argument list. It shares the caller's standard input, output and
// error.
class GLIM_EXPORT Process {
public:
    Process();
    // Waits for a started program that has not been waited for, so that none is left behind.
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Starts command (looked up in PATH when it holds no "/") with the given arguments after
    // the program name. false, with a warning in the log, when it cannot be started.
    bool start(const std::string& command, const std::vector<std::string>& arguments);
    // Blocks until the started program ends and keeps its exit code.
    void wait();
    // The process id once started, else 0.
    int64_t getID() const;
    // The exit code after `wait` (128 + the signal number when a signal ended it), else 255.
    int32_t getExitCode() const;

private:
    int64_t id;
    int32_t exitCode;
    bool running = false;
};

} // namespace tessarine
