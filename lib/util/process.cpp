/*
 * Runs shell commands to their end, or starts a program directly and waits for it later. A Process
 * goes from start to wait, and the running flag ties the two together: start refuses while it is
 * set, and wait reaps the child only then. The same object can be started again after a wait.
 */
#include "glimvane/util/process.h"

#include "glimvane/util/log.h"
#include "util/exit_code.h"

#include <cerrno>
#include <cstdlib>
#include <spawn.h>
#include <system_error>
#include <sys/wait.h>
#include <unistd.h>

namespace tessarine {

int run(std::string command, bool showOutput) {
    if (!showOutput) {
        command += " >/dev/null 2>/dev/null";
    }
    const int status = std::system(command.c_str());
    if (status == -1) {
        return -1;
    }
    return exitCodeOfWaitStatus(status);
}

Process::Process() : id(0), exitCode(255) {}

Process::~Process() {
    // A child still running is reaped here, so destruction blocks until that child ends.
    if (running) {
        wait();
    }
}

bool Process::start(const std::string& command, const std::vector<std::string>& arguments) {
    if (running) {
        TLOG_WARNING("Process {} is already running", id);
        return false;
    }
    std::vector<char*> argv;
    // Two extra places: the command as argv[0] and the closing null pointer that posix_spawnp
    // needs.
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(command.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    // posix_spawnp reports a program that cannot be executed as its result, so a failed start
    // leaves no child behind.
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, command.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        TLOG_WARNING("Cannot start {}: {}", command, std::generic_category().message(error));
        return false;
    }
    id = pid;
    exitCode = 255;
    running = true;
    return true;
}

void Process::wait() {
    if (id < 1) {
        TLOG_WARNING("Wait on unstarted process");
        return;
    }
    if (!running) {
        return;
    }
    // Cleared before waitpid, so a failed wait is not tried again by a later call or by the
    // destructor. On failure exitCode keeps the 255 that start gave it.
    running = false;
    int status = 0;
    pid_t result;
    do {
        result = waitpid(static_cast<pid_t>(id), &status, 0);
    } while (result < 0 && errno == EINTR);
    if (result < 0) {
        TLOG_WARNING("Cannot wait for process {}: {}", id,
                     std::generic_category().message(errno));
        return;
    }
    exitCode = exitCodeOfWaitStatus(status);
}

int64_t Process::getID() const { return id; }

int32_t Process::getExitCode() const { return exitCode; }

} // namespace tessarine
