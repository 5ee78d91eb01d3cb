// The README's start command with no server (scripts/start.sh: its dependency check, the build
// that finds nothing to do, then the loopback server, pure-ftpd and the program in a network
// namespace of their own) to the painted main window, to the program connected to the demo's
// server and to its first preview frame; beside the program started alone with
// --default-config and no server, to its painted main window, in the same run. Each keeps its
// home from one start to the next (the demo's data folder too), the first start untimed, as on
// an operator's machine from the second start on. Needs an X display with nothing on it where
// the windows go, and root (the demo's FTP server):
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/bench_demo_start
// The run enters a network namespace of its own, so the program started alone joins no
// discovery group on the host's network.
#include "program_environment.h"
#include "window_start_watch.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

using tessarine::bench::kWindowGeometry;
using tessarine::bench::median;
using tessarine::bench::watchedPatch;

constexpr qint64 kPatienceMs = 120000;

// When each awaited line first came out, and when the window was first painted (ms from the
// start; -1 when never).
struct Run {
    double paintedMs = -1;
    std::map<std::string, double> lines;
};

QProcessEnvironment environmentIn(const QString& home) {
    QProcessEnvironment environment = tessarine::bench::environmentWithHome(home);
    // Where a program ended by a signal leaves its temporary configuration.
    environment.insert(QStringLiteral("TMPDIR"), home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("BUILD_DIR"), QStringLiteral(BUILD_FOLDER));
    environment.remove(QStringLiteral("VANTORIX_SERVER"));
    return environment;
}

// Starts the command and runs it until every awaited line came out and the window was painted
// (or the patience ran out); then ends it with SIGTERM, as a terminal's Ctrl+C would.
Run runUntil(const QString& home, const QString& program, const QStringList& arguments,
             const std::map<std::string, QByteArray>& awaited) {
    Run run;
    const QImage before = watchedPatch();
    QProcess process;
    process.setProcessEnvironment(environmentIn(home));
    process.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    const auto elapsedMs = [&] {
        return double(clock.nsecsElapsed()) / 1e6;
    };
    while (clock.elapsed() < kPatienceMs && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(1);
        output += process.readAll();
        for (const auto& [name, line] : awaited)
            if (!run.lines.count(name) && output.contains(line))
                run.lines[name] = elapsedMs();
        if (run.paintedMs < 0 && watchedPatch() != before)
            run.paintedMs = elapsedMs();
        if (run.paintedMs >= 0 && run.lines.size() == awaited.size())
            break;
    }
    if (process.state() != QProcess::NotRunning)
        ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(30000))
        process.kill();
    process.waitForFinished(5000);
    if (run.lines.size() != awaited.size() || run.paintedMs < 0)
        std::fprintf(stderr, "%s did not get as far as awaited; it said:\n%s\n",
                     qPrintable(program), (output + process.readAll()).right(3000).constData());
    return run;
}

const std::map<std::string, QByteArray> kDemoLines = {
    {"demo_servers_ready_ms", "demo: FTP server ready"},
    {"demo_connected_ms", "Session connected to: 127.0.0.1"},
    {"demo_first_frame_ms", "First preview frame"},
};

Run startDemo(const QString& home) {
    return runUntil(home, QStringLiteral("bash"),
                    {QStringLiteral(START_SCRIPT), QStringLiteral("--"), QStringLiteral("-d"),
                     QStringLiteral("--geometry"), kWindowGeometry},
                    kDemoLines);
}

Run startAlone(const QString& home) {
    return runUntil(home, QStringLiteral(VANTORIX_PROGRAM),
                    {QStringLiteral("--default-config"), QStringLiteral("-d"),
                     QStringLiteral("--geometry"), kWindowGeometry},
                    {});
}

// Figures are medians: one start slowed by the shared machine does not move them.
void BM_DemoStart(benchmark::State& state) {
    QTemporaryDir demoHome;
    QTemporaryDir aloneHome;
    // The first starts make the demo's data folder, the caches and the settings.
    (void)startDemo(demoHome.path());
    (void)startAlone(aloneHome.path());
    std::vector<double> alone;
    std::vector<double> demoPainted;
    std::map<std::string, std::vector<double>> demoLines;
    for (auto _ : state) {
        const Run aloneRun = startAlone(aloneHome.path());
        const Run demoRun = startDemo(demoHome.path());
        if (aloneRun.paintedMs < 0 || demoRun.paintedMs < 0 ||
            demoRun.lines.size() != kDemoLines.size()) {
            state.SkipWithError("a start did not get as far as awaited (see above)");
            return;
        }
        state.SetIterationTime(demoRun.lines.at("demo_first_frame_ms") / 1000.0);
        alone.push_back(aloneRun.paintedMs);
        demoPainted.push_back(demoRun.paintedMs);
        for (const auto& [name, ms] : demoRun.lines)
            demoLines[name].push_back(ms);
    }
    if (alone.empty())
        return;
    const double aloneMs = median(alone);
    state.counters["alone_window_ms"] = aloneMs;
    state.counters["demo_window_ms"] = median(demoPainted);
    for (const auto& [name, values] : demoLines)
        state.counters[name] = median(values);
    state.counters["connected_ratio_to_alone"] = median(demoLines["demo_connected_ms"]) / aloneMs;
    state.counters["first_frame_ratio_to_alone"] =
        median(demoLines["demo_first_frame_ms"]) / aloneMs;
}
BENCHMARK(BM_DemoStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (::geteuid() != 0) {
        std::fprintf(stderr, "needs root: the demo runs pure-ftpd\n");
        return 2;
    }
    return tessarine::bench::runOnXDisplay(argc, argv);
}
