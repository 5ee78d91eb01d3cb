#include "glimvane/util/process.h"

#include "util/exit_code.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <system_error>
#include <sys/wait.h>
#include <unistd.h>

namespace tessarine {

namespace {

using LineCallback = std::function<void(communicate_stream, const std::string&)>;

constexpr size_t kReadSize = 4096;

void reportFailure(CommunicateResult& result, int error) {
    result.success = false;
    result.errorNumber = error;
    result.errorText = std::generic_category().message(error);
}

// One end of a pipe, closed when it goes out of scope.
class Descriptor {
public:
    Descriptor() = default;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { close(); }

    int get() const { return fd; }
    bool isOpen() const { return fd >= 0; }
    void reset(int newFd) {
        close();
        fd = newFd;
    }
    void close() {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }

private:
    int fd = -1;
};

// Both ends close on exec, so that children started by other threads at the same time do
// not inherit them and hold the pipe open. Both lie above the standard descriptors, so that
// making the write end descriptor 1 or 2 in the child cannot overwrite the other one.
int makePipe(Descriptor& readEnd, Descriptor& writeEnd) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return errno;
    }
    readEnd.reset(fds[0]);
    writeEnd.reset(fds[1]);
    for (Descriptor* end : {&readEnd, &writeEnd}) {
        if (end->get() <= STDERR_FILENO) {
            const int moved = fcntl(end->get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
            if (moved < 0) {
                return errno;
            }
            end->reset(moved);
        }
    }
    return 0;
}

// The started shell; reaped when it goes out of scope unless `wait` already did.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (pid > 0) {
            int status = 0;
            wait(status);
        }
    }

    // waitpid's result; the child counts as reaped whatever it is.
    pid_t wait(int& status) {
        pid_t result;
        do {
            result = waitpid(pid, &status, 0);
        } while (result < 0 && errno == EINTR);
        pid = -1;
        return result;
    }
    void adopt(pid_t started) { pid = started; }

private:
    pid_t pid = -1;
};

// Between fork and exec only async-signal-safe calls are allowed.
[[noreturn]] void execShell(const char* command, int stdoutFd, int stderrFd) {
    ::close(STDIN_FILENO);
    dup2(stdoutFd, STDOUT_FILENO);
    dup2(stderrFd, STDERR_FILENO);
    const char* argv[] = {"/bin/sh", "-c", command, nullptr};
    execv("/bin/sh", const_cast<char* const*>(argv));
    static const char prefix[] = "failed to exec: ";
    const char* reason = strerrordesc_np(errno);
    ssize_t ignored = write(STDERR_FILENO, prefix, sizeof(prefix) - 1);
    if (reason != nullptr) {
        ignored = write(STDERR_FILENO, reason, std::strlen(reason));
    }
    (void)ignored;
    _exit(1);
}

// Collects one output of the child and cuts it into lines for the callback.
struct OutputReader {
    communicate_stream stream;
    Descriptor& fd;
    std::string& text;
    std::string line;

    // Reads what is there; at end of output (or a read error) the descriptor is closed.
    void readAvailable(const LineCallback& onLine, char* buffer) {
        ssize_t count;
        do {
            count = read(fd.get(), buffer, kReadSize);
        } while (count < 0 && errno == EINTR);
        if (count <= 0) {
            fd.close();
            return;
        }
        text.append(buffer, static_cast<size_t>(count));
        if (!onLine) {
            return;
        }
        const char* rest = buffer;
        const char* end = buffer + count;
        while (rest < end) {
            const char* newline = static_cast<const char*>(std::memchr(rest, '\n', end - rest));
            if (newline == nullptr) {
                line.append(rest, end);
                break;
            }
            line.append(rest, newline + 1);
            onLine(stream, line);
            line.clear();
            rest = newline + 1;
        }
    }
};

} // namespace

CommunicateResult run_communicate(const std::string& command) {
    return run_communicate(command, LineCallback());
}

CommunicateResult run_communicate(const std::string& command, const LineCallback& onLine) {
    CommunicateResult result;

    // Declared before the pipe ends, so that on an early exit (a failed poll, a throwing
    // callback) the read ends close first: the child then ends on its next write instead of
    // blocking on a full pipe while it is waited for.
    Child child;
    Descriptor stdoutRead, stdoutWrite, stderrRead, stderrWrite;
    int error = makePipe(stdoutRead, stdoutWrite);
    if (error == 0) {
        error = makePipe(stderrRead, stderrWrite);
    }
    if (error != 0) {
        reportFailure(result, error);
        return result;
    }

    const pid_t pid = fork();
    if (pid < 0) {
        reportFailure(result, errno);
        return result;
    }
    if (pid == 0) {
        execShell(command.c_str(), stdoutWrite.get(), stderrWrite.get());
    }
    child.adopt(pid);
    stdoutWrite.close();
    stderrWrite.close();

    OutputReader readers[] = {{COMMUNICATE_STDOUT, stdoutRead, result.stdoutText, {}},
                              {COMMUNICATE_STDERR, stderrRead, result.stderrText, {}}};
    char buffer[kReadSize];
    while (stdoutRead.isOpen() || stderrRead.isOpen()) {
        pollfd fds[2];
        OutputReader* polled[2];
        nfds_t count = 0;
        for (OutputReader& reader : readers) {
            if (reader.fd.isOpen()) {
                fds[count] = pollfd{reader.fd.get(), POLLIN, 0};
                polled[count] = &reader;
                ++count;
            }
        }
        // Blocks until the child writes or closes an output.
        if (poll(fds, count, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            reportFailure(result, errno);
            return result;
        }
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].revents != 0) {
                polled[i]->readAvailable(onLine, buffer);
            }
        }
    }

    int status = 0;
    if (child.wait(status) < 0) {
        reportFailure(result, errno);
        if (onLine) {
            // The unfinished last lines still reach the callback, standard error first.
            for (auto index : {1, 0}) {
                if (!readers[index].line.empty()) {
                    onLine(readers[index].stream, readers[index].line);
                }
            }
        }
        return result;
    }
    result.exitStatus = exitCodeOfWaitStatus(status);
    return result;
}

} // namespace tessarine
