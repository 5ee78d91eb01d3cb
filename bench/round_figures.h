#pragma once
// Figures a benchmark gives for its rounds: the machine's load beside them and the middle round.
#include <algorithm>
#include <cstdlib>
#include <vector>

// The one-minute load average, printed beside every figure of a shared machine.
inline double loadAverage() {
    double load[1] = {0};
    getloadavg(load, 1);
    return load[0];
}

// The middle of the rounds (the upper one of an even count); whenEmpty when no round gave one.
inline double middleRound(std::vector<double> values, double whenEmpty) {
    if (values.empty())
        return whenEmpty;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
