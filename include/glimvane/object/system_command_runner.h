#pragma once
// How the system object's machine actions (power off, reboot, service restart, cache
// clearing) run their commands. The host installs the runner; until it does, every command
// is refused, so that no library user can power a machine off by accident.
//
// A command is an argument vector: the program, then each argument as one item. No shell sees
// it, so no text inside an argument can start another command.
#include "glimvane/util/export.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tessarine {

class GLIM_EXPORT SystemCommandRunner {
public:
    virtual ~SystemCommandRunner();
    // The command's exit status; -1 when it could not be run (or was refused).
    virtual int run(const std::vector<std::string>& command) = 0;
};

// Runs nothing: logs a WARNING, remembers the command and answers -1.
class GLIM_EXPORT RefusingCommandRunner : public SystemCommandRunner {
public:
    int run(const std::vector<std::string>& command) override;
    // The commands refused so far, in order.
    std::vector<std::vector<std::string>> refused() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::vector<std::string>> refused_;
};

// Starts the program as a child process with the arguments unchanged (looked up in PATH when
// it holds no "/") and waits for it.
class GLIM_EXPORT ProcessCommandRunner : public SystemCommandRunner {
public:
    int run(const std::vector<std::string>& command) override;
};

// The runner in force: the installed one, else the process-wide refusing runner.
GLIM_EXPORT std::shared_ptr<SystemCommandRunner> systemCommandRunner();
// Installs a runner; null goes back to refusing.
GLIM_EXPORT void setSystemCommandRunner(std::shared_ptr<SystemCommandRunner> runner);

} // namespace tessarine
