#pragma once
// Page faults of the benchmark's own process. On a virtual machine a page touched for the first
// time costs some 10 µs (more on a loaded host): a library of 90 MB read into fresh memory spends
// most of its time faulting its pages in, and memory reused from the heap costs nothing of the
// kind. The cases that read large libraries tell how many faults they paid.
#include <sys/resource.h>

#include <benchmark/benchmark.h>

inline long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Sets the counter "faults_per_iteration" of a case from its construction to its destruction.
class FaultCount {
public:
    explicit FaultCount(benchmark::State& state) : state_(state), start_(minorFaults()) {}
    ~FaultCount() {
        state_.counters["faults_per_iteration"] =
            static_cast<double>(minorFaults() - start_) / static_cast<double>(state_.iterations());
    }
    FaultCount(const FaultCount&) = delete;
    FaultCount& operator=(const FaultCount&) = delete;

private:
    benchmark::State& state_;
    long start_;
};
