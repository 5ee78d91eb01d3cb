// The 65,025-slot library from its request to MEDIA showing it: the media library client, the
// session's providers and the media library model wired as the program wires them, against the
// loopback server (free ports). Beside it, in the same run, the plain peer: Qt's network access
// reading the same answer and QJsonDocument parsing it on the GUI thread; and the replica alone
// (the client without providers and model).
// Each round runs in a fresh child process, so that the memory it reports is its own; the
// counters are medians of three rounds:
//   shown_ms      request to the last collection's last slot named in the model (peer: parsed)
//   gui_block_ms  the longest the GUI thread went without serving a 5 ms timer meanwhile
//   rss_mib       the process's resident memory once shown
//   build/bin/bench_library_connect
#include "gui_thread_lateness.h"
#include "library_answer.h"
#include "support/loopback_server_process.h"
#include "support/temp_dir.h"

#include "common/media/medialibraryprovider.h"
#include "common/media/medialibraryproxy.h"
#include "common/medialibrary/medialibraryapi.h"
#include "common/models/medialibrarymodel.h"

#include "glimvane/media/media_library.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>
#include <QtCore/QProcess>
#include <QtGui/QGuiApplication>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tessarine;

constexpr int kRounds = 3;

double residentMib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// One round in this process: prints "shown_ms gui_block_ms rss_mib".
int runRound(const std::string& kind, int port) {
    int argc = 1;
    char name[] = "bench_library_connect";
    char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QNetworkAccessManager manager;
    bool shown = false;
    QElapsedTimer clock;
    bench::GuiThreadLateness lateness;
    Ref<MediaLibrary> replica(new MediaLibrary);
    MediaLibraryApi api(QString(), nullptr, replica.get());
    std::unique_ptr<MediaLibraryProxy> proxy;
    MediaLibraryModel model;
    QJsonDocument peerDocument;
    const QModelIndex last = model.index(254, 0, model.index(254, 0));
    if (kind == "ours" || kind == "replica") {
        api.setPort(port);
        api.setConnection(QStringLiteral("127.0.0.1"), &manager);
        if (kind == "ours") {
            proxy = std::make_unique<MediaLibraryProxy>(replica, &api);
            model.setMediaLibaryProvider(proxy->mediaLibraryProvider());
            QObject::connect(proxy->mediaLibraryProvider(), &AbstractMediaLibraryProvider::reset,
                             [&] {
                                 shown = !model.data(last, MediaLibraryModel::NameRole)
                                              .toString()
                                              .isEmpty();
                             });
        } else {
            QObject::connect(&api, &MediaLibraryApi::mediaLibraryReplaced, [&] {
                shown = replica->collections.find(255) != nullptr;
            });
        }
        lateness.start();
        clock.start();
        api.requestMediaLibrary();
    } else {
        lateness.start();
        clock.start();
        QNetworkReply* reply = manager.get(QNetworkRequest(
            QUrl(QStringLiteral("http://127.0.0.1:%1/api/core/v1/medialibrary").arg(port))));
        QObject::connect(reply, &QNetworkReply::finished, [&, reply] {
            peerDocument = QJsonDocument::fromJson(reply->readAll());
            shown = bench::holdsLastSlot(peerDocument);
            reply->deleteLater();
        });
    }
    while (!shown && clock.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const qint64 shownMs = clock.elapsed();
    lateness.stop();
    std::printf("%lld %lld %.1f\n", static_cast<long long>(shown ? shownMs : -1),
                static_cast<long long>(lateness.longestGapMs()), residentMib());
    return shown ? 0 : 1;
}

std::string selfPath;
std::unique_ptr<testing::TempDir> serverData;
std::unique_ptr<testing::LoopbackServerProcess> server;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void measure(benchmark::State& state, const char* kind) {
    if (!server || !server->ready()) {
        state.SkipWithError("the loopback server did not start");
        return;
    }
    std::vector<double> shown, block, rss;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            QProcess child;
            child.start(QString::fromStdString(selfPath),
                        {QStringLiteral("--round"), QString::fromLatin1(kind),
                         QString::number(server->httpPort())});
            if (!child.waitForFinished(600000) || child.exitCode() != 0) {
                state.SkipWithError("a round did not show the library");
                return;
            }
            double values[3] = {};
            if (std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lf", &values[0],
                            &values[1], &values[2]) != 3) {
                state.SkipWithError("a round printed no figures");
                return;
            }
            shown.push_back(values[0]);
            block.push_back(values[1]);
            rss.push_back(values[2]);
        }
    }
    state.counters["shown_ms"] = median(shown);
    state.counters["gui_block_ms"] = median(block);
    state.counters["rss_mib"] = median(rss);
}

void BM_LibraryShownInMedia(benchmark::State& state) { measure(state, "ours"); }
BENCHMARK(BM_LibraryShownInMedia)->Unit(benchmark::kSecond)->Iterations(1);

// The replica alone, without the providers and the model: how much of the figures is the
// SDK's library.
void BM_ReplicaOnly(benchmark::State& state) { measure(state, "replica"); }
BENCHMARK(BM_ReplicaOnly)->Unit(benchmark::kSecond)->Iterations(1);

void BM_Peer_QtReadAndParse(benchmark::State& state) { measure(state, "peer"); }
BENCHMARK(BM_Peer_QtReadAndParse)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--round") == 0)
        return runRound(argv[2], std::atoi(argv[3]));
    selfPath = argv[0];
    serverData = std::make_unique<testing::TempDir>();
    // A loaded machine takes long to make this library.
    server = std::make_unique<testing::LoopbackServerProcess>(
        serverData->file("server"), std::vector<std::string>{"--any-ports", "--extra-slots", "65025"},
        std::chrono::minutes(10));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server.reset();
    return 0;
}
