/*
 * Runs system commands through one process-wide runner that can be replaced at any time, and falls
 * back to one that only records and refuses them.
 */
#include "glimvane/object/system_command_runner.h"

#include "glimvane/util/log.h"
#include "glimvane/util/process.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace tessarine {

namespace {

std::mutex installedMutex;
std::shared_ptr<SystemCommandRunner> installed;

std::shared_ptr<SystemCommandRunner> refusingRunner() {
    // One shared instance, so the commands refused through separate lookups gather in the same
    // list.
    static const auto runner = std::make_shared<RefusingCommandRunner>();
    return runner;
}

} // namespace

SystemCommandRunner::~SystemCommandRunner() = default;

int RefusingCommandRunner::run(const std::vector<std::string>& command) {
    TLOG_WARNING("No command runner installed; not running '{}'", fmt::join(command, "' '"));
    std::lock_guard lock(mutex_);
    refused_.push_back(command);
    return -1;
}

std::vector<std::vector<std::string>> RefusingCommandRunner::refused() const {
    std::lock_guard lock(mutex_);
    return refused_;
}

int ProcessCommandRunner::run(const std::vector<std::string>& command) {
    // The first element is the program and the rest its arguments, so an empty list or name cannot
    // be started.
    if (command.empty() || command.front().empty())
        return -1;
    Process process;
    if (!process.start(command.front(), {command.begin() + 1, command.end()}))
        return -1;
    process.wait();
    return process.getExitCode();
}

std::shared_ptr<SystemCommandRunner> systemCommandRunner() {
    std::lock_guard lock(installedMutex);
    // The caller gets shared ownership, so a runner replaced during a command lives until that
    // command returns.
    return installed ? installed : refusingRunner();
}

void setSystemCommandRunner(std::shared_ptr<SystemCommandRunner> runner) {
    std::lock_guard lock(installedMutex);
    installed = std::move(runner);
}

} // namespace tessarine
