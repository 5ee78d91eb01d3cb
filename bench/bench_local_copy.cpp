// A local copy of a 2 GiB folder by the local file system (the way the files view copies on
// the local disk: one operation, whose bytes a thread of the pool copies while the GUI thread
// only follows it) beside `cp -r` of the same folder, in the same run. The folder is made once
// under the temporary folder and removed at the end.
//   build/bin/bench_local_copy
// Counters: MiB_per_s; gui_stall_ms, how late the GUI thread served a 5 ms timer at worst while
// the copy ran (its longest gap between two ticks less the period): a thread busy with work of
// its own and one blocked in a call both show there; gui_stall_cpu_ms, the GUI thread's own CPU
// time within that gap (near the gap: busy; near nothing: blocked, or waiting for a processor
// on a loaded machine); gui_blocked_ms, the longest time the GUI thread was held up in a system
// call other than its event loop's wait between two ticks, as the session tests sample it.
#include "common/filesystem/localfilesystem.h"
#include "common/files/filetransferoperation.h"
#include "gui_thread_lateness.h"
#include "session/gui_thread_watch.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTimer>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace tessarine;
namespace fs = std::filesystem;

constexpr std::uintmax_t kFolderBytes = 2ull << 30;

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "bench_local_copy";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// 2 GiB in sixteen files of 120 MiB over two sub-folders, and 128 small files of 256 KiB.
class SourceFolder {
public:
    SourceFolder()
        : root_(fs::temp_directory_path() / ("glim_bench_local_copy_" + std::to_string(getpid()))) {
        fs::remove_all(root_);
        const fs::path source = root_ / "show";
        std::vector<char> block(1 << 20);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>((i * 2654435761u) >> 24);
        std::uintmax_t written = 0;
        const auto write = [&](const fs::path& path, std::uintmax_t bytes) {
            fs::create_directories(path.parent_path());
            std::ofstream out(path, std::ios::binary);
            for (std::uintmax_t left = bytes; left > 0;) {
                const std::uintmax_t chunk = std::min<std::uintmax_t>(left, block.size());
                block[0] = static_cast<char>(written >> 20);
                out.write(block.data(), static_cast<std::streamsize>(chunk));
                left -= chunk;
                written += chunk;
            }
        };
        for (int i = 0; i < 128; ++i)
            write(source / "stills" / ("frame_" + std::to_string(i) + ".png"), 256 << 10);
        for (int i = 0; written < kFolderBytes; ++i)
            write(source / (i % 2 ? "clips" : "takes") / ("clip_" + std::to_string(i) + ".mov"),
                  std::min<std::uintmax_t>(120ull << 20, kFolderBytes - written));
        ::sync();
    }
    ~SourceFolder() { fs::remove_all(root_); }

    fs::path source() const { return root_ / "show"; }
    fs::path destination() const { return root_ / "copy"; }

private:
    fs::path root_;
};

SourceFolder& sourceFolder() {
    static SourceFolder folder;
    return folder;
}

// The GUI thread's worst moment over the iterations.
struct GuiFigures {
    double stallMs = 0;
    double stallCpuMs = 0;
    double blockedMs = 0;
};

void guiCounters(benchmark::State& state, const GuiFigures& gui) {
    state.counters["gui_stall_ms"] = gui.stallMs;
    state.counters["gui_stall_cpu_ms"] = gui.stallCpuMs;
    state.counters["gui_blocked_ms"] = gui.blockedMs;
}

void finishCounters(benchmark::State& state, double totalSeconds, const GuiFigures& gui) {
    const double mib = static_cast<double>(kFolderBytes) / double(1 << 20);
    state.counters["MiB_per_s"] =
        benchmark::Counter(mib * static_cast<double>(state.iterations()) / totalSeconds);
    guiCounters(state, gui);
}

void BM_LocalFileSystemCopy(benchmark::State& state) {
    QCoreApplication& app = application();
    QLoggingCategory::setFilterRules(QStringLiteral("files.*.debug=false"));
    SourceFolder& folder = sourceFolder();
    LocalFileSystem local;
    double total = 0.0;
    GuiFigures gui;
    for (auto _ : state) {
        fs::remove_all(folder.destination());
        std::optional<test::GuiThreadWatch> watch;
        auto operation = QSharedPointer<FileTransferOperation>::create(
            FileSystemTarget{&local, QString::fromStdString(folder.source().string())},
            FileSystemTarget{&local, QString::fromStdString(folder.destination().string())},
            TransferOperation::Copy);
        bench::GuiThreadLateness lateness;
        QElapsedTimer wall;
        QObject::connect(operation.data(), &BaseOperation::operationStopped, &app, [&] {
            // One more period after the copy, so that a gap that ends with it is measured.
            QTimer::singleShot(bench::GuiThreadLateness::kPeriodMs, &app, [&] {
                lateness.stop();
                app.quit();
            });
        });
        QTimer::singleShot(0, &app, [&] {
            watch.emplace();
            lateness.start();
            wall.start();
            operation->run();
        });
        double seconds = 0.0;
        QObject::connect(operation.data(), &BaseOperation::operationStopped, &app,
                         [&] { seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9; });
        app.exec();
        if (operation->state() != RunnableOperation::Passed) {
            state.SkipWithError("the copy failed");
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        if (lateness.longestLatenessMs() > gui.stallMs) {
            gui.stallMs = lateness.longestLatenessMs();
            gui.stallCpuMs = lateness.longestGapCpuMs();
        }
        gui.blockedMs = std::max(gui.blockedMs, static_cast<double>(watch->longestWaitMs()));
    }
    fs::remove_all(folder.destination());
    finishCounters(state, total, gui);
}

void BM_CpRecursive(benchmark::State& state) {
    SourceFolder& folder = sourceFolder();
    const std::string command =
        "cp -r '" + folder.source().string() + "' '" + folder.destination().string() + "'";
    double total = 0.0;
    for (auto _ : state) {
        fs::remove_all(folder.destination());
        const auto start = std::chrono::steady_clock::now();
        const int status = std::system(command.c_str());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (status != 0) {
            state.SkipWithError("cp failed");
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    fs::remove_all(folder.destination());
    // cp runs in a process of its own: the GUI thread is not involved.
    finishCounters(state, total, GuiFigures{});
}

// What the counters say of a GUI thread that computes for 200 ms without a system call:
// gui_stall_ms sees it, gui_blocked_ms does not.
void BM_GuiThreadBusyFor200ms(benchmark::State& state) {
    QCoreApplication& app = application();
    GuiFigures gui;
    for (auto _ : state) {
        std::optional<test::GuiThreadWatch> watch;
        bench::GuiThreadLateness lateness;
        QTimer::singleShot(0, &app, [&] {
            watch.emplace();
            lateness.start();
            QTimer::singleShot(20, &app, [] {
                QElapsedTimer busy;
                busy.start();
                volatile unsigned sum = 0;
                while (busy.elapsed() < 200)
                    sum = sum + 1;
            });
            QTimer::singleShot(300, &app, [&] {
                lateness.stop();
                app.quit();
            });
        });
        app.exec();
        gui.stallMs = std::max(gui.stallMs, lateness.longestLatenessMs());
        gui.stallCpuMs = std::max(gui.stallCpuMs, lateness.longestGapCpuMs());
        gui.blockedMs = std::max(gui.blockedMs, static_cast<double>(watch->longestWaitMs()));
    }
    guiCounters(state, gui);
}
BENCHMARK(BM_GuiThreadBusyFor200ms)->Unit(benchmark::kMillisecond)->Iterations(1);

// Alternating, so that both see the same page cache.
BENCHMARK(BM_CpRecursive)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LocalFileSystemCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CpRecursive)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LocalFileSystemCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
