// Log throughput to a log file from one and from eight threads, and the cost of one reading
// of the SDK clock beside std::chrono::steady_clock::now() in the same run.
#include "glimvane/time/ustclock.h"
#include "glimvane/util/log.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace tessarine;

// Times log lines going to a temporary file and bare clock readings, each with one thread and with
// eight. Only the log case touches the file: its setup opens it before the threads start, and its
// teardown closes and deletes it after they finish. Both build the path from the process id, so
// they agree on it while concurrent runs keep apart.
std::string logPath() {
    return (std::filesystem::temp_directory_path() / ("bench_log_" + std::to_string(getpid()) + ".log"))
        .string();
}

void openLogFile(const benchmark::State&) {
    Log::remove_callbacks();
    Log::add_file(logPath(), LogLevel::DEBUG, true);
}

void closeLogFile(const benchmark::State&) {
    Log::close_files();
    std::filesystem::remove(logPath());
}

void BM_LogToFile(benchmark::State& state) {
    int64_t i = 0;
    for (auto _ : state)
        TLOG_INFO("Decoded frame {} of stream {} in {} us", i++, state.thread_index(), 1234);
    // Each thread reports its own iterations and the library sums them: eight threads of 1,000
    // lines count as 8,000 over the wall time.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogToFile)->Setup(openLogFile)->Teardown(closeLogFile)->Threads(1)->Threads(8)->UseRealTime();

// Without DoNotOptimize the unused reading could be optimised away.
void BM_UstclockGet(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ustclock_get());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UstclockGet)->Threads(1)->Threads(8)->UseRealTime();

void BM_SteadyClockNow(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(std::chrono::steady_clock::now());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SteadyClockNow)->Threads(1)->Threads(8)->UseRealTime();

} // namespace
