// The timecode panel following the loopback server's running timecode, as the player page
// shows it: CPU time of this process per second of the stream, with the panel (widget and QML
// on the software scene graph) shown beside a bare QLabel given the same timecode text on every
// change of the generator, and beside the connected session showing nothing (what receiving
// the stream costs alone). The generator runs at "Realtime", so that every server tick carries
// a new timecode. The link's port is the program's fixed one, so the run enters a network
// namespace of its own first (as root, like the tests).
//   build/bin/bench_timecode_view_stream
#include "run_until.h"
#include "scene_types.h"
#include "support/namespaced_servers.h"
#include "support/network_namespace.h"
#include "support/temp_dir.h"

#include "common/commands/setcommand.h"
#include "common/session/connectionprovider.h"
#include "common/session/guitimecodesource.h"
#include "common/session/sceneobjectprovider.h"
#include "common/session/session.h"
#include "common/shell/qmlmanager.h"
#include "common/timecode/internalsourcemodel.h"
#include "common/timecode/timecodeview.h"

#include "glimvane/core/path.h"
#include "glimvane/core/variant.h"
#include "glimvane/timecode/timecode.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickWindow>
#include <QtQuickWidgets/QQuickWidget>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>

#include <ctime>
#include <functional>
#include <memory>

namespace tessarine {
namespace {

constexpr qint64 kStreamMsPerIteration = 2000;

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

std::shared_ptr<GUITimecodeSource> generator() {
    return Session::instance()->sceneObjectProvider()->generatorTimecodeSource();
}

void setSceneProperty(const std::string& path, const Variant& value) {
    auto* command = new SetCommand;
    command->init(Path(path), value, value);
    Session::instance()->executeCommand(command);
}

// The server with its generator running at "Realtime", its storage's FTP server as the
// program finds it, and the session connected to them.
struct StreamServer {
    testing::TempDir data;
    std::unique_ptr<testing::NamespacedServers> servers;
    bool running = false;

    StreamServer() {
        servers = std::make_unique<testing::NamespacedServers>(data.file("side"));
        if (!servers->ready())
            return;
        Session* session = Session::instance();
        session->connectionProvider()->connectServer({QStringLiteral("127.0.0.1")});
        QElapsedTimer patience;
        patience.start();
        bench::runUntil([&] {
            return patience.elapsed() > 30000 ||
                   (generator()->object() && generator()->timecode().frameRate != 0.0);
        });
        setSceneProperty("/device/showConfiguration/properties/timecodeSource",
                         Variant(std::string("internal0")));
        setSceneProperty("/device/showConfiguration/properties/timecodeFormat",
                         Variant(std::string("Realtime")));
        InternalSourceModel controls;
        controls.sendPlay();
        bench::runUntil([&] {
            return patience.elapsed() > 30000 || generator()->timecode().frameRate == 1000.0;
        });
        // Running: the timecode moves.
        const long long first = generator()->timecode().frameCount;
        bench::runUntil([&] {
            return patience.elapsed() > 30000 || generator()->timecode().frameCount != first;
        });
        running = generator()->timecode().frameRate == 1000.0 &&
                  generator()->timecode().frameCount != first;
    }
};

StreamServer& sharedServer() {
    static StreamServer instance;
    return instance;
}

// The event loop for that long, woken by nothing of its own: a polling wait would add its own
// CPU time to every case.
void runFor(qint64 ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    long paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Runs the stream for a while per iteration: the counters give this process's CPU time per
// second of stream, the generator's changes per second that reached the session, and the
// pictures drawn per second.
void followStream(benchmark::State& state, const std::function<void()>& show,
                  const std::function<long()>& pictures) {
    if (!sharedServer().running) {
        state.SkipWithError("no running generator on the loopback server");
        return;
    }
    show();
    long changes = 0;
    QObject counter;
    QObject::connect(generator().get(), &GUITimecodeSource::timecodeChanged, &counter,
                     [&] { ++changes; });
    // Settled: shown and drawn once.
    runFor(500);
    changes = 0;
    const long picturesBefore = pictures();
    double cpu = 0.0;
    double wall = 0.0;
    QElapsedTimer clock;
    for (auto _ : state) {
        const double cpuBefore = processCpuSeconds();
        clock.start();
        runFor(kStreamMsPerIteration);
        const double seconds = double(clock.nsecsElapsed()) * 1e-9;
        const double used = processCpuSeconds() - cpuBefore;
        state.SetIterationTime(used);
        cpu += used;
        wall += seconds;
    }
    state.counters["cpu_ms_per_s"] = wall > 0 ? 1000.0 * cpu / wall : 0.0;
    state.counters["changes_per_s"] = wall > 0 ? changes / wall : 0.0;
    state.counters["pictures_per_s"] = wall > 0 ? (pictures() - picturesBefore) / wall : 0.0;
}

void BM_SessionAlone_FollowsStream(benchmark::State& state) {
    followStream(
        state, [] {}, [] { return 0L; });
}

void BM_TimecodeView_FollowsStream(benchmark::State& state) {
    QMainWindow window;
    window.resize(720, 640);
    long frames = 0;
    QObject context;
    followStream(
        state,
        [&] {
            auto* view = new TimecodeView(&window);
            window.setCentralWidget(view);
            window.show();
            QObject::connect(view->quickWidget()->quickWindow(), &QQuickWindow::afterRendering,
                             &context, [&] { ++frames; });
        },
        [&] { return frames; });
}

void BM_BareQLabel_FollowsStream(benchmark::State& state) {
    QMainWindow window;
    window.resize(720, 640);
    QObject context;
    PaintCounter paints;
    followStream(
        state,
        [&] {
            auto* label = new QLabel(&window);
            label->installEventFilter(&paints);
            window.setCentralWidget(label);
            window.show();
            QObject::connect(
                generator().get(), &GUITimecodeSource::timecodeChanged, &context, [label] {
                    const Timecode timecode = generator()->timecode();
                    label->setText(QString::fromStdString(
                        formatTimecode(timecode.frameCount, timecode.dropFrame,
                                       timecode.frameRate != 0.0, timecode.frameRate)));
                });
        },
        [&] { return paints.paints; });
}

BENCHMARK(BM_SessionAlone_FollowsStream)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_BareQLabel_FollowsStream)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_TimecodeView_FollowsStream)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

} // namespace
} // namespace tessarine

int main(int argc, char** argv) {
    using namespace tessarine;
    const std::string failure = testing::enterNetworkNamespace();
    if (!failure.empty()) {
        std::fprintf(stderr,
                     "bench_timecode_view_stream needs a network namespace of its own (root): %s\n",
                     failure.c_str());
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    registerLoopbackPlaceholderTypes();
    Session::initialize();
    QMLManager::instance()->initialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Session::instance()->connectionProvider()->disconnectServer();
    QMLManager::instance()->deinitialize();
    return 0;
}
