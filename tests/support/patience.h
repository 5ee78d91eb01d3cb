#pragma once
// How long a test waits for a state it needs. The base patience is what a quiet machine needs
// with a wide margin; on a loaded machine (a shared CI host, the suite beside a CPU load) every
// process gets a fraction of a core, so the patience grows with the load per core, up to eight
// times. A liveness bound, never a timing: a test never asserts that something was quick.
#include <algorithm>
#include <cstdlib>
#include <thread>

namespace tessarine::testing {

inline double loadPerCore() {
    double load[1] = {0.0};
    if (getloadavg(load, 1) != 1)
        return 1.0;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return load[0] / cores;
}

// The base patience in milliseconds, stretched by the machine's load at the time of the call.
inline int patienceMs(int baseMs) {
    const double stretch = std::clamp(loadPerCore(), 1.0, 8.0);
    return static_cast<int>(baseMs * stretch);
}

} // namespace tessarine::testing
