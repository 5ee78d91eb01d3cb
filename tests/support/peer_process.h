#pragma once
// Test helper: a peer program (socat, nc, curl, python) run as a child with its standard input
// and output on pipes. The child is killed and reaped when the helper goes.
#include "support/patience.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tessarine::testing {

class PeerProcess {
public:
    explicit PeerProcess(std::vector<std::string> argv) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return;
        // Built before the fork: the child of a threaded process must not allocate.
        std::vector<char*> args;
        for (auto& arg : argv)
            args.push_back(arg.data());
        args.push_back(nullptr);
        m_pid = fork();
        if (m_pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            execvp(args[0], args.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        m_stdin = in[1];
        m_stdout = out[0];
    }
    ~PeerProcess() {
        closeInput();
        if (m_stdout >= 0)
            close(m_stdout);
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            // A child a failed test left stopped would otherwise never take the SIGTERM.
            kill(m_pid, SIGCONT);
            waitpid(m_pid, nullptr, 0);
        }
    }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    // Sends sig to the child while it has not been reaped.
    void signal(int sig) const {
        if (m_pid > 0)
            kill(m_pid, sig);
    }

    // Stops the child and returns once all its threads stand still: kill() alone returns while
    // threads other than the one that takes the signal may go on for a while on a busy machine.
    bool stop() {
        if (m_pid <= 0 || kill(m_pid, SIGSTOP) != 0)
            return false;
        int status = 0;
        pid_t changed;
        while ((changed = waitpid(m_pid, &status, WUNTRACED)) < 0 && errno == EINTR) {
        }
        if (changed == m_pid && WIFSTOPPED(status))
            return true;
        if (changed == m_pid)
            m_pid = -1; // it had ended and is reaped now
        return false;
    }

    bool write(const std::string& text) {
        size_t done = 0;
        while (done < text.size()) {
            ssize_t n = ::write(m_stdin, text.data() + done, text.size() - done);
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    void closeInput() {
        if (m_stdin >= 0)
            close(m_stdin);
        m_stdin = -1;
    }

    // Collects the child's output until it holds `expected` bytes, the child closes it, or the
    // patience runs out.
    std::string
    readOutput(size_t expected,
               std::chrono::milliseconds patience = std::chrono::milliseconds(patienceMs(20000))) {
        return readWhile([&] { return m_output.size() < expected; }, patience);
    }
    // Collects output until it holds marker (a line end, say).
    std::string
    readUntil(const std::string& marker,
              std::chrono::milliseconds patience = std::chrono::milliseconds(patienceMs(20000))) {
        return readWhile([&] { return m_output.find(marker) == std::string::npos; }, patience);
    }
    // Everything until the child closes its output.
    std::string
    readAll(std::chrono::milliseconds patience = std::chrono::milliseconds(patienceMs(30000))) {
        return readOutput(static_cast<size_t>(-1), patience);
    }
    // The exit code once the child has ended within the patience (-1 when a signal ended it);
    // nothing while it still runs.
    std::optional<int> waitWithin(std::chrono::milliseconds patience) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (m_pid > 0) {
            int status = 0;
            const pid_t ended = waitpid(m_pid, &status, WNOHANG);
            if (ended == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (ended < 0)
                return -1;
            if (std::chrono::steady_clock::now() > deadline)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
    // The exit code once the child has ended (-1 when a signal ended it).
    int wait() {
        int status = 0;
        if (m_pid > 0 && waitpid(m_pid, &status, 0) == m_pid) {
            m_pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return -1;
    }

private:
    template <typename More>
    std::string readWhile(More more, std::chrono::milliseconds patience) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (more()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd fd{m_stdout, POLLIN, 0};
            if (poll(&fd, 1, static_cast<int>(left.count())) <= 0)
                break;
            char buffer[65536];
            ssize_t n = ::read(m_stdout, buffer, sizeof buffer);
            if (n <= 0)
                break;
            m_output.append(buffer, static_cast<size_t>(n));
        }
        return m_output;
    }

    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_stdout = -1;
    std::string m_output;
};

} // namespace tessarine::testing
