#pragma once
// Checks that a test leaves no child process and no descriptor behind.
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/wait.h>

namespace tessarine::testing {

// The descriptors open in this process (the one used to list them left out).
inline std::set<int> openDescriptors() {
    std::set<int> fds;
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) {
        return fds;
    }
    const int own = dirfd(dir);
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.' && std::stoi(entry->d_name) != own) {
            fds.insert(std::stoi(entry->d_name));
        }
    }
    closedir(dir);
    return fds;
}

// Those that a started program would inherit.
inline std::set<int> inheritableDescriptors() {
    std::set<int> fds;
    for (int fd : openDescriptors()) {
        if ((fcntl(fd, F_GETFD) & FD_CLOEXEC) == 0) {
            fds.insert(fd);
        }
    }
    return fds;
}

// true when this process has no child, running or unreaped.
inline bool noChildLeft() {
    int status = 0;
    return waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

} // namespace tessarine::testing
