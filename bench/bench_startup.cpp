// Process start to the first painted main window, the program beside a bare QMainWindow
// program started the same way (same display, same geometry, a fresh home of its own), with
// the program's phases read from its own debug log lines; and the program started connected to
// a loopback server (started once, before the timed runs) to its window both painted and
// connected. Needs an X display with nothing on it where the windows go:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/bench_startup --benchmark_min_time=1
// With STARTUP_BASELINE_PROGRAM naming another build of the program, that one starts in every
// iteration too (ratio_to_baseline); with STARTUP_WARM_HOME set, each program keeps its home
// (caches, settings) from one start to the next.
// The run enters a network namespace of its own, so the program's discovery listener joins
// no group on the host's network.
#include "program_environment.h"
#include "support/loopback_server_process.h"
#include "window_start_watch.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTime>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

using tessarine::bench::kWindowGeometry;
using tessarine::bench::median;
using tessarine::bench::watchedPatch;

constexpr qint64 kPatienceMs = 20000;

// The program's debug lines that close a phase, in start-up order.
struct Phase {
    const char* counter;
    const char* line;
};
const Phase kPhases[] = {
    {"1_application_ms", "\"Vantorix Vree ZRV\""},
    {"2_session_ms", "Configuration file:"},
    {"3_qml_engine_ms", "Initializing QML manager..."},
    {"4_main_window_qml_ms", "Creating widget for QML file"},
};

struct Run {
    double toPaintMs = -1;
    // Painted and connected, when connecting was awaited.
    double toConnectedMs = -1;
    std::map<std::string, double> phases;
};

// The line the program logs once its session is connected to the server.
const QByteArray kConnectedLine = "Session connected to: 127.0.0.1";

// A window that goes away leaves the display some moments after its process ended; the next
// start is timed only once the watched patch shows what it showed before any start, so that
// the old window's going is not taken for the new one's paint.
void waitForEmptyDisplay() {
    static const QImage empty = watchedPatch();
    QElapsedTimer clock;
    clock.start();
    while (watchedPatch() != empty && clock.elapsed() < kPatienceMs)
        QThread::usleep(500);
}

// Starts the program and waits until the watched patch changes from what the display showed
// before; then ends it.
// With STARTUP_WARM_HOME set, each program keeps one home for all its starts (its QML and
// shader caches and settings warm from the first, untimed, start on), as on an operator's
// machine from the second start on; by default every start gets an empty one.
bool warmHome() { return qEnvironmentVariableIsSet("STARTUP_WARM_HOME"); }

Run startUntilPainted(const QString& program, const QStringList& arguments,
                      bool awaitConnected = false) {
    waitForEmptyDisplay();
    Run run;
    QTemporaryDir freshHome;
    static std::map<QString, std::unique_ptr<QTemporaryDir>> keptHomes;
    QString home = freshHome.path();
    if (warmHome()) {
        std::unique_ptr<QTemporaryDir>& kept = keptHomes[program];
        const bool first = !kept;
        if (first)
            kept = std::make_unique<QTemporaryDir>();
        home = kept->path();
        if (first)
            (void)startUntilPainted(program, arguments, awaitConnected);
    }
    QProcessEnvironment environment = tessarine::bench::environmentWithHome(home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const QImage before = watchedPatch();
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QTime startedAt = QTime::currentTime();
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    QByteArray output;
    bool connected = false;
    while (clock.elapsed() < kPatienceMs && process.state() != QProcess::NotRunning) {
        // Read as it comes, so that a full pipe never holds the program up.
        process.waitForReadyRead(0);
        output += process.readAll();
        connected = connected || (awaitConnected && output.contains(kConnectedLine));
        if (run.toPaintMs < 0 && watchedPatch() != before)
            run.toPaintMs = double(clock.nsecsElapsed()) / 1e6;
        if (run.toPaintMs >= 0 && (!awaitConnected || connected)) {
            if (awaitConnected)
                run.toConnectedMs = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
        QThread::usleep(500);
    }
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(5000);
    // Log lines begin with the time of day, h:mm:ss.zzz.
    static const QRegularExpression stamp(QStringLiteral("(\\d+:\\d\\d:\\d\\d\\.\\d\\d\\d)"));
    const QStringList lines =
        QString::fromUtf8(output + process.readAll()).split(QLatin1Char('\n'));
    for (const Phase& phase : kPhases) {
        for (const QString& line : lines) {
            const QRegularExpressionMatch match = stamp.match(line);
            if (!match.hasMatch() || !line.contains(QString::fromLatin1(phase.line)))
                continue;
            const QTime at = QTime::fromString(match.captured(1), QStringLiteral("h:mm:ss.zzz"));
            if (at.isValid())
                run.phases[phase.counter] = startedAt.msecsTo(at);
            break;
        }
    }
    return run;
}

// Another build of the program (STARTUP_BASELINE_PROGRAM, e.g. one of the commit before a
// change), started in each iteration beside this one, so that a change is measured against
// what it changed under the same load.
QString baselineProgram() { return qEnvironmentVariable("STARTUP_BASELINE_PROGRAM"); }

// The loopback server the connected starts connect to, on its fixed ports (the run has a
// network namespace of its own), for the whole run.
bool loopbackServerReady() {
    static QTemporaryDir data;
    static tessarine::testing::LoopbackServerProcess server(
        data.filePath(QStringLiteral("server")).toStdString(), {});
    return server.ready();
}

// Figures are medians: one start slowed by the shared machine does not move them.
void BM_StartToFirstPaint(benchmark::State& state) {
    if (!loopbackServerReady()) {
        state.SkipWithError("the loopback server did not start");
        return;
    }
    std::vector<double> program;
    std::vector<double> connected;
    std::vector<double> bare;
    std::vector<double> baseline;
    std::vector<double> baselineConnected;
    std::map<std::string, std::vector<double>> phases;
    QStringList arguments = {QStringLiteral("-d"), QStringLiteral("--geometry"), kWindowGeometry};
    // 1: Qt Quick's software renderer instead of OpenGL (Mesa's, on Xvfb).
    if (state.range(0) == 1)
        arguments << QStringLiteral("-r") << QStringLiteral("software");
    for (auto _ : state) {
        const Run bareRun = startUntilPainted(QStringLiteral(BARE_WINDOW_PROGRAM),
                                              {QStringLiteral("--geometry"), kWindowGeometry});
        const QStringList connectArguments =
            arguments + QStringList{QStringLiteral("--connect"), QStringLiteral("127.0.0.1")};
        std::optional<Run> baselineRun;
        std::optional<Run> baselineConnectedRun;
        if (!baselineProgram().isEmpty()) {
            baselineRun = startUntilPainted(baselineProgram(), arguments);
            baselineConnectedRun = startUntilPainted(baselineProgram(), connectArguments, true);
        }
        const Run programRun = startUntilPainted(QStringLiteral(VANTORIX_PROGRAM), arguments);
        const Run connectedRun =
            startUntilPainted(QStringLiteral(VANTORIX_PROGRAM), connectArguments, true);
        if (bareRun.toPaintMs < 0 || programRun.toPaintMs < 0 ||
            (baselineRun && baselineRun->toPaintMs < 0)) {
            state.SkipWithError("a window was never painted in the watched patch");
            return;
        }
        if (connectedRun.toConnectedMs < 0 ||
            (baselineConnectedRun && baselineConnectedRun->toConnectedMs < 0)) {
            state.SkipWithError("the program was never both painted and connected");
            return;
        }
        state.SetIterationTime(programRun.toPaintMs / 1000.0);
        program.push_back(programRun.toPaintMs);
        bare.push_back(bareRun.toPaintMs);
        connected.push_back(connectedRun.toConnectedMs);
        if (baselineRun) {
            baseline.push_back(baselineRun->toPaintMs);
            baselineConnected.push_back(baselineConnectedRun->toConnectedMs);
        }
        for (const auto& [name, ms] : programRun.phases)
            phases[name].push_back(ms);
    }
    if (program.empty())
        return;
    state.counters["program_ms"] = median(program);
    state.counters["bare_window_ms"] = median(bare);
    state.counters["ratio_to_bare"] = median(program) / median(bare);
    state.counters["connected_ms"] = median(connected);
    state.counters["connected_ratio_to_bare"] = median(connected) / median(bare);
    if (!baseline.empty()) {
        state.counters["baseline_ms"] = median(baseline);
        state.counters["baseline_ratio_to_bare"] = median(baseline) / median(bare);
        state.counters["ratio_to_baseline"] = median(program) / median(baseline);
        state.counters["baseline_connected_ms"] = median(baselineConnected);
        state.counters["connected_ratio_to_baseline"] =
            median(connected) / median(baselineConnected);
    }
    for (const auto& [name, values] : phases)
        state.counters[name] = median(values);
}
BENCHMARK(BM_StartToFirstPaint)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

} // namespace

int main(int argc, char** argv) { return tessarine::bench::runOnXDisplay(argc, argv); }
