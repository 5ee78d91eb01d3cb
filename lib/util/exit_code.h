#pragma once
// Turns a wait status into the exit code that the process functions report.
#include <sys/wait.h>

namespace tessarine {

// A signal that ended the program gives 128 + its number, as the shell reports it, so that a
// killed command never reads as a success.
inline int exitCodeOfWaitStatus(int status) {
    if (WIFSIGNALED(status)) {
        return 128 + WTERMSIG(status);
    }
    return (status >> 8) & 0xff;
}

} // namespace tessarine
