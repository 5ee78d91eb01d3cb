#pragma once
// Runs wrk (Debian's HTTP load generator) as a child against one URL and reads its report:
// the load of the HTTP benchmarks, the same for the SDK's servers and their peers.
#include <cstdio>
#include <regex>
#include <string>

struct WrkReport {
    bool read = false;
    double requestsPerSecond = 0;
    double p50Microseconds = 0;
    double p99Microseconds = 0;
};

inline double wrkMicroseconds(double value, const std::string& unit) {
    if (unit == "us")
        return value;
    if (unit == "ms")
        return value * 1e3;
    return value * 1e6;
}

// url is made by the caller from a port and a fixed path; it reaches a shell.
inline WrkReport runWrk(const std::string& url, int threads, int connections, int seconds) {
    const std::string command = "wrk -t" + std::to_string(threads) + " -c" +
                                std::to_string(connections) + " -d" + std::to_string(seconds) +
                                "s --latency " + url + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string report;
    char line[512];
    while (pipe && fgets(line, sizeof line, pipe))
        report += line;
    if (pipe)
        pclose(pipe);
    WrkReport result;
    std::smatch found;
    if (!std::regex_search(report, found, std::regex(R"(Requests/sec:\s+([0-9.]+))")))
        return result;
    result.read = true;
    result.requestsPerSecond = std::stod(found[1]);
    if (std::regex_search(report, found, std::regex(R"(50%\s+([0-9.]+)(us|ms|s))")))
        result.p50Microseconds = wrkMicroseconds(std::stod(found[1]), found[2]);
    if (std::regex_search(report, found, std::regex(R"(99%\s+([0-9.]+)(us|ms|s))")))
        result.p99Microseconds = wrkMicroseconds(std::stod(found[1]), found[2]);
    return result;
}
