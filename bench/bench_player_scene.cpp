// The program as a process, connected to the loopback server with a scene of many players
// (players added to the demo scene's two, each with its feeds: 2,500 players are the
// 10,014-object scene), beside the same program on the demo scene itself (2 players) in the
// same run. Sampled once a second from /proc: the program's resident memory and its GUI
// thread's CPU time; from a probe loaded into the program (player_scene_probe): the
// longest stretch its GUI thread left a 5 ms timer waiting, and the player panes made.
// Medians of three rounds, each with a server and a program of its own:
//   all_shown_s       from the program's start until every player has its pane (-1: never,
//                     within the window)
//   panes             panes made by the end
//   rss_mib           the program's memory at the end
//   build_gui_cpu_s   GUI thread CPU until every pane was shown (or until the end)
//   rss_per_pane_mib, gui_cpu_per_pane_ms   beyond the demo scene's, per pane added
//   after_rss_mib_s, after_gui_pct, after_stall_ms   over the round's last 30 s (from 15 s
//                     after every pane was shown, or up to the window's end): memory growth,
//                     GUI thread busy, the longest stall; a program at rest has them near 0,
//                     0 and 5
//   build_stall_ms    the longest GUI thread stall before that
//   capped            1 when the program outgrew PLAYER_SCENE_RSS_CAP_MIB and was stopped
//   load_1min         load average at the end
//   build/bin/bench_player_scene
// PLAYER_SCENE_SECONDS bounds each round (default 130, as long as the program ran in the
// report that asked for this); PLAYER_SCENE_RSS_CAP_MIB (default 4096) stops a program that
// would take the shared machine's memory; PLAYER_SCENE_PROGRAM names another build of the
// program to measure (one of the commit before a change, say). The run enters a network
// namespace of its own: the program and the server use their fixed ports.
#include "program_environment.h"
#include "support/loopback_server_process.h"
#include "support/network_namespace.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpSocket>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRounds = 3;
constexpr int kDemoPlayers = 2;
// After every pane is shown the round goes on this long; its last kAfterMs are the rest measured.
constexpr qint64 kSettleMs = 45000;
constexpr qint64 kAfterMs = 30000;
constexpr qint64 kSampleMs = 1000;
constexpr int kLinkPort = 11060;

qint64 windowMs() {
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("PLAYER_SCENE_SECONDS", &ok);
    return (ok && seconds > 0 ? seconds : 130) * qint64{1000};
}

double rssCapMib() {
    bool ok = false;
    const int cap = qEnvironmentVariableIntValue("PLAYER_SCENE_RSS_CAP_MIB", &ok);
    return ok && cap > 0 ? cap : 4096;
}

double loadAverage() {
    double load[1] = {0};
    getloadavg(load, 1);
    return load[0];
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Fields of /proc/<pid>/task/<tid>/stat after the command name.
std::vector<std::string> statFields(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    const qsizetype close = text.lastIndexOf(')');
    std::vector<std::string> fields;
    for (const QByteArray& field : text.mid(close + 2).split(' '))
        fields.push_back(field.toStdString());
    return fields;
}

// User and system CPU seconds.
double cpuSeconds(const std::string& statPath) {
    const std::vector<std::string> fields = statFields(statPath);
    if (fields.size() < 13)
        return 0;
    return double(std::stoll(fields[11]) + std::stoll(fields[12])) / double(sysconf(_SC_CLK_TCK));
}

double rssMib(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

struct Sample {
    qint64 ms = 0;
    double rss = 0;
    double gui = 0;
    // The probe's line of the last second: longest gap and panes.
    qint64 gap = 0;
    int panes = 0;
};

struct Round {
    double allShownS = -1;
    double panes = 0;
    double rss = 0;
    double buildGuiCpu = 0;
    double afterRssPerS = 0;
    double afterGuiPct = 0;
    double afterStallMs = 0;
    double buildStallMs = 0;
    bool capped = false;
    bool ok = false;
};

// Adds players at the server until it has count of them, and waits for its answer about the
// last one: the scene is whole before the program connects.
bool makePlayers(int count) {
    if (count <= kDemoPlayers)
        return true;
    QTcpSocket link;
    link.connectToHost(QHostAddress::LocalHost, kLinkPort);
    if (!link.waitForConnected(20000))
        return false;
    QByteArray adds = "[";
    for (int i = kDemoPlayers; i < count; ++i)
        adds += QByteArray(i > kDemoPlayers ? "," : "") +
                R"({"op":"add","path":"/device/players/-","value":{"name":"P)" +
                QByteArray::number(i) + R"("}})";
    const QByteArray last = "/device/players/" + QByteArray::number(count - 1) + "/properties/name";
    link.write(adds + "]\n");
    link.write(R"({"op":"get","path":")" + last + "\"}\n");
    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    while (!received.contains("\"path\":\"" + last + "\"") && clock.elapsed() < 600000) {
        link.waitForReadyRead(1000);
        received += link.readAll();
        // Only the tail can still hold the answer's start.
        if (received.size() > (1 << 20))
            received = received.right(1 << 16);
    }
    return received.contains("\"path\":\"" + last + "\"");
}

Round runRound(int players) {
    Round round;
    QTemporaryDir home;
    tessarine::testing::LoopbackServerProcess server(
        home.filePath(QStringLiteral("server")).toStdString(), {},
        std::chrono::milliseconds(120000));
    if (!server.ready() || !makePlayers(players))
        return round;

    const QString probePath = home.filePath(QStringLiteral("probe.txt"));
    QProcessEnvironment environment = tessarine::bench::environmentWithHome(home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(PLAYER_SCENE_PROBE_LIBRARY));
    environment.insert(QStringLiteral("PLAYER_SCENE_PROBE"), probePath);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setStandardOutputFile(home.filePath(QStringLiteral("program.log")));
    program.setProcessChannelMode(QProcess::MergedChannels);
    const QString programPath = qEnvironmentVariable("PLAYER_SCENE_PROGRAM");
    program.start(programPath.isEmpty() ? QStringLiteral(VANTORIX_PROGRAM) : programPath,
                  {QStringLiteral("--connect"), QStringLiteral("127.0.0.1")});
    if (!program.waitForStarted(20000))
        return round;
    const qint64 pid = program.processId();
    const std::string guiStat =
        "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat";

    std::vector<Sample> samples;
    QElapsedTimer clock;
    clock.start();
    std::optional<size_t> allShownAt;
    QFile probe(probePath);
    QByteArray probeText;
    while (program.state() == QProcess::Running) {
        QThread::msleep(kSampleMs);
        Sample sample;
        sample.ms = clock.elapsed();
        sample.rss = rssMib(pid);
        sample.gui = cpuSeconds(guiStat);
        if (!probe.isOpen())
            (void)probe.open(QIODevice::ReadOnly);
        if (probe.isOpen())
            probeText += probe.readAll();
        // The lines written since the last sample: their longest gap, the last pane count.
        const qsizetype end = probeText.lastIndexOf('\n');
        if (end >= 0) {
            for (const QByteArray& line : probeText.left(end).split('\n')) {
                const QList<QByteArray> words = line.split(' ');
                if (words.size() == 3) {
                    sample.gap = std::max(sample.gap, words[1].toLongLong());
                    sample.panes = words[2].toInt();
                }
            }
            probeText.remove(0, end + 1);
        } else if (!samples.empty()) {
            sample.panes = samples.back().panes;
        }
        samples.push_back(sample);
        if (!allShownAt && sample.panes >= players)
            allShownAt = samples.size() - 1;
        if (sample.rss > rssCapMib()) {
            round.capped = true;
            break;
        }
        if (allShownAt && sample.ms - samples[*allShownAt].ms >= kSettleMs)
            break;
        if (sample.ms >= windowMs())
            break;
    }
    program.terminate();
    if (!program.waitForFinished(20000))
        program.kill();
    program.waitForFinished(20000);
    server.kill();
    if (samples.size() < 2)
        return round;

    const Sample& lastSample = samples.back();
    round.panes = lastSample.panes;
    round.rss = lastSample.rss;
    const size_t buildEnd = allShownAt.value_or(samples.size() - 1);
    round.allShownS = allShownAt ? double(samples[*allShownAt].ms) / 1000.0 : -1;
    round.buildGuiCpu = samples[buildEnd].gui;
    for (size_t i = 0; i <= buildEnd; ++i)
        round.buildStallMs = std::max(round.buildStallMs, double(samples[i].gap));
    // The round's last 30 s: after every pane was shown, or the window's end.
    size_t from = 0;
    while (from + 1 < samples.size() && lastSample.ms - samples[from].ms > kAfterMs)
        ++from;
    const Sample& first = samples[from];
    const double seconds = double(lastSample.ms - first.ms) / 1000.0;
    if (seconds > 0) {
        round.afterRssPerS = (lastSample.rss - first.rss) / seconds;
        round.afterGuiPct = 100.0 * (lastSample.gui - first.gui) / seconds;
    }
    for (size_t i = from + 1; i < samples.size(); ++i)
        round.afterStallMs = std::max(round.afterStallMs, double(samples[i].gap));
    round.ok = true;
    return round;
}

// The demo scene's medians, for the cost per pane of the larger scenes.
std::map<std::string, double>& demoScene() {
    static std::map<std::string, double> figures;
    return figures;
}

void BM_PlayerScene(benchmark::State& state) {
    const int players = int(state.range(0));
    std::vector<Round> rounds;
    for (auto _ : state) {
        for (int i = 0; i < kRounds; ++i) {
            Round round = runRound(players);
            if (!round.ok) {
                state.SkipWithError("the server, its scene or the program did not start");
                return;
            }
            rounds.push_back(round);
        }
    }
    const auto of = [&](auto member) {
        std::vector<double> values;
        for (const Round& round : rounds)
            values.push_back(double(round.*member));
        return median(values);
    };
    std::map<std::string, double> figures = {
        {"all_shown_s", of(&Round::allShownS)},
        {"panes", of(&Round::panes)},
        {"rss_mib", of(&Round::rss)},
        {"build_gui_cpu_s", of(&Round::buildGuiCpu)},
        {"after_rss_mib_s", of(&Round::afterRssPerS)},
        {"after_gui_pct", of(&Round::afterGuiPct)},
        {"after_stall_ms", of(&Round::afterStallMs)},
        {"build_stall_ms", of(&Round::buildStallMs)},
        {"capped", of(&Round::capped)},
    };
    if (players == kDemoPlayers)
        demoScene() = figures;
    const std::map<std::string, double>& demo = demoScene();
    if (players > kDemoPlayers && !demo.empty() && figures["panes"] > kDemoPlayers) {
        const double added = figures["panes"] - kDemoPlayers;
        figures["rss_per_pane_mib"] = (figures["rss_mib"] - demo.at("rss_mib")) / added;
        figures["gui_cpu_per_pane_ms"] =
            1000.0 * (figures["build_gui_cpu_s"] - demo.at("build_gui_cpu_s")) / added;
    }
    for (const auto& [name, value] : figures)
        state.counters[name] = value;
    state.counters["load_1min"] = loadAverage();
}
// The demo scene first: the others are read against it.
BENCHMARK(BM_PlayerScene)
    ->Arg(kDemoPlayers)
    ->Arg(100)
    ->Arg(2500)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    const std::string failure = tessarine::testing::enterNetworkNamespace();
    if (!failure.empty()) {
        std::fprintf(stderr, "no network namespace of its own: %s\n", failure.c_str());
        return 1;
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
