// The program as a process, connected to the loopback server (the demo's, with --play-demo)
// grown to 2 (the demo scene), 8, 100 and 2,500 players (players added to the demo's two, each
// with its feeds: 2,500 players are the 10,014-object scene), and then the server stopped with
// the program still connected; beside it, in the same rounds, the same server stopped with a
// stand-in client that does what the program does on connecting (the whole scene on the link,
// the library over HTTP, the preview stream read, which sets the players drawing) and with no
// client. The rounds go through every count in turn, three times; figures are medians.
// Sampled once a second from /proc: the program's resident memory and its GUI thread's CPU
// time; from a probe loaded into the program (player_scene_probe): the longest stretch its GUI
// thread left a 5 ms timer waiting, the player panes made, when its link came up and when the
// first player's two feeds were first painted with a picture of the server's.
//   all_shown_s       from the program's start until every player has its pane (-1: never,
//                     within the window)
//   panes             panes made by the end
//   build_stall_ms    the longest GUI thread stall until every pane was shown (or the end)
//   connected_ms      from the program's start until its link came up
//   painted_ms        from the program's start until the first player's preview and program
//                     feeds were both painted with a picture (-1: not within the window)
//   connect_to_painted_ms   from the link coming up to both feeds painted
//   rss_mib           the program's memory at the end
//   build_gui_cpu_s   GUI thread CPU until every pane was shown (or until the end)
//   rss_per_pane_mib, gui_cpu_per_pane_ms   beyond the demo scene's of the same round, per pane
//                     added (while not all were shown: memory gained per pane made in the
//                     window, from the first pane on)
//   after_rss_mib_s, after_gui_pct, after_stall_ms   over the round's last 30 s (from 15 s
//                     after every pane was shown, or up to the window's end): memory growth,
//                     GUI thread busy, the longest stall; a program at rest has them near 0,
//                     0 and 5
//   stop_program_ms, stop_stand_in_ms, stop_no_client_ms   SIGTERM to the server's exit, with
//                     the program connected, with the stand-in, with no client
//   capped            1 when the program outgrew PLAYER_SCENE_RSS_CAP_MIB and was stopped
//   load_1min         load average at the end
//   build/bin/bench_player_scene
// PLAYER_SCENE_SECONDS bounds each program round (default 130); PLAYER_SCENE_COUNTS chooses
// the player counts (default "2,8,100,2500"; 2 is always measured, as the others are read
// against it); PLAYER_SCENE_RSS_CAP_MIB (default 4096) stops a program that would take the
// shared machine's memory; PLAYER_SCENE_PROGRAM names another build of the program to measure
// (one of the commit before a change, say). The run enters a network namespace of its own: the
// program and the server use their fixed ports.
#include "round_figures.h"
#include "http_fetch.h"
#include "link_line.h"
#include "preview_counter.h"
#include "program_environment.h"
#include "support/loopback_players.h"
#include "support/loopback_server_process.h"
#include "support/network_namespace.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 3;
constexpr int kDemoPlayers = 2;
// After every pane is shown the round goes on this long; its last kAfterMs are the rest measured.
constexpr qint64 kSettleMs = 45000;
constexpr qint64 kAfterMs = 30000;
constexpr qint64 kSampleMs = 1000;
const std::vector<std::string> kServerArguments{"--play-demo"};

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

std::vector<int> playerCounts() {
    std::vector<int> counts{kDemoPlayers};
    const QString chosen =
        qEnvironmentVariable("PLAYER_SCENE_COUNTS", QStringLiteral("2,8,100,2500"));
    for (const QString& word : chosen.split(u',', Qt::SkipEmptyParts))
        if (const int count = word.trimmed().toInt(); count > kDemoPlayers)
            counts.push_back(count);
    return counts;
}

double median(std::vector<double> values) { return middleRound(std::move(values), 0); }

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
    // The probe's lines of the last second: longest gap and panes.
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
    double connectedMs = -1;
    double paintedMs = -1;
    // Memory gained per pane made in the window, from the first pane on.
    double windowRssPerPane = 0;
    double stopProgramMs = -1;
    double stopStandInMs = -1;
    double stopNoClientMs = -1;
    bool capped = false;
    bool ok = false;
};

// Adds players at the server until it has count of them, and waits for its answer about the
// last one: the scene is whole before any client connects.
bool makePlayers(uint16_t linkPort, int count) {
    return count <= kDemoPlayers || tessarine::testing::growPlayers(linkPort, count);
}

// SIGTERM to the server's exit, in ms; -1 when it did not save its state within five minutes.
double stopMs(tessarine::testing::LoopbackServerProcess& server) {
    const auto start = Clock::now();
    const std::optional<int> code = server.stopWithin(std::chrono::minutes(5));
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return code == std::optional<int>(0) ? ms : -1;
}

// A server of its own, grown to the count; null when it did not start or grow.
std::unique_ptr<tessarine::testing::LoopbackServerProcess> grownServer(const QTemporaryDir& home,
                                                                       int players) {
    auto server = std::make_unique<tessarine::testing::LoopbackServerProcess>(
        home.filePath(QStringLiteral("server")).toStdString(), kServerArguments,
        std::chrono::milliseconds(120000));
    if (!server->ready() || !makePlayers(server->linkPort(), players))
        return nullptr;
    return server;
}

// The server stopped with the stand-in client connected, and with none, each on a server of
// its own grown to the count.
void runStopPeers(int players, Round& round) {
    {
        QTemporaryDir home;
        const auto server = grownServer(home, players);
        if (!server)
            return;
        LinkLine link(server->linkPort());
        link.send(R"({"op":"get","path":"/"})");
        wholeSceneLine(link);
        std::string buffer;
        fetchHttp(server->httpPort(), "/api/core/v1/medialibrary", buffer);
        PreviewCounter preview(server->port("preview"));
        // The players' drawing under way, as while the program shows them.
        preview.waitFor(2, 1, std::chrono::minutes(2));
        QThread::msleep(3000);
        round.stopStandInMs = stopMs(*server);
    }
    QTemporaryDir home;
    const auto server = grownServer(home, players);
    if (!server)
        return;
    QThread::msleep(3000);
    round.stopNoClientMs = stopMs(*server);
}

Round runRound(int players) {
    Round round;
    QTemporaryDir home;
    const auto server = grownServer(home, players);
    if (!server)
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
    QElapsedTimer clock;
    clock.start();
    const qint64 startMoment = clock.msecsSinceReference();
    program.start(programPath.isEmpty() ? QStringLiteral(VANTORIX_PROGRAM) : programPath,
                  {QStringLiteral("--connect"), QStringLiteral("127.0.0.1")});
    if (!program.waitForStarted(20000))
        return round;
    const qint64 pid = program.processId();
    const std::string guiStat =
        "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat";

    std::vector<Sample> samples;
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
                if (words.size() != 5)
                    continue;
                sample.gap = std::max(sample.gap, words[1].toLongLong());
                sample.panes = words[2].toInt();
                if (const qint64 at = words[3].toLongLong(); at >= 0)
                    round.connectedMs = double(at - startMoment);
                if (const qint64 at = words[4].toLongLong(); at >= 0)
                    round.paintedMs = double(at - startMoment);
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
        if (allShownAt && round.paintedMs >= 0 && sample.ms - samples[*allShownAt].ms >= kSettleMs)
            break;
        if (sample.ms >= windowMs())
            break;
    }
    // The server stopped as the operator's program is still connected to it.
    round.stopProgramMs = program.state() == QProcess::Running ? stopMs(*server) : -1;
    program.terminate();
    if (!program.waitForFinished(20000))
        program.kill();
    program.waitForFinished(20000);
    server->kill();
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
    const auto firstPane = std::find_if(samples.begin(), samples.end(),
                                        [](const Sample& sample) { return sample.panes > 0; });
    if (firstPane != samples.end() && samples[buildEnd].panes > firstPane->panes)
        round.windowRssPerPane = (samples[buildEnd].rss - firstPane->rss) /
                                 double(samples[buildEnd].panes - firstPane->panes);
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

// Every count's rounds, made once: round r of every count before round r + 1 of any.
std::map<int, std::vector<Round>>& allRounds() {
    static std::map<int, std::vector<Round>> rounds;
    static bool made = false;
    if (!made) {
        made = true;
        for (int r = 0; r < kRounds; ++r)
            for (int players : playerCounts()) {
                Round round = runRound(players);
                if (round.ok)
                    runStopPeers(players, round);
                std::fprintf(stderr,
                             "round %d, %d players: shown %.1f s, %g panes, stall %.0f ms, "
                             "painted %.0f ms, stop %.0f/%.0f/%.0f ms, load %.1f\n",
                             r + 1, players, round.allShownS, round.panes, round.buildStallMs,
                             round.paintedMs, round.stopProgramMs, round.stopStandInMs,
                             round.stopNoClientMs, loadAverage());
                rounds[players].push_back(round);
            }
    }
    return rounds;
}

void BM_PlayerScene(benchmark::State& state) {
    const int players = int(state.range(0));
    const std::vector<int> counts = playerCounts();
    if (std::find(counts.begin(), counts.end(), players) == counts.end()) {
        state.SkipWithError("not among PLAYER_SCENE_COUNTS");
        return;
    }
    for (auto _ : state) {
    }
    const std::vector<Round>& rounds = allRounds()[players];
    if (rounds.empty() ||
        std::any_of(rounds.begin(), rounds.end(), [](const Round& round) { return !round.ok; })) {
        state.SkipWithError("the server, its scene or the program did not start");
        return;
    }
    const auto of = [&](auto member, const std::vector<Round>& from) {
        std::vector<double> values;
        for (const Round& round : from)
            values.push_back(double(round.*member));
        return median(values);
    };
    std::map<std::string, double> figures = {
        {"all_shown_s", of(&Round::allShownS, rounds)},
        {"panes", of(&Round::panes, rounds)},
        {"rss_mib", of(&Round::rss, rounds)},
        {"build_gui_cpu_s", of(&Round::buildGuiCpu, rounds)},
        {"build_stall_ms", of(&Round::buildStallMs, rounds)},
        {"connected_ms", of(&Round::connectedMs, rounds)},
        {"painted_ms", of(&Round::paintedMs, rounds)},
        {"after_rss_mib_s", of(&Round::afterRssPerS, rounds)},
        {"after_gui_pct", of(&Round::afterGuiPct, rounds)},
        {"after_stall_ms", of(&Round::afterStallMs, rounds)},
        {"stop_program_ms", of(&Round::stopProgramMs, rounds)},
        {"stop_stand_in_ms", of(&Round::stopStandInMs, rounds)},
        {"stop_no_client_ms", of(&Round::stopNoClientMs, rounds)},
        {"capped", of(&Round::capped, rounds)},
    };
    {
        std::vector<double> spans;
        for (const Round& round : rounds)
            if (round.paintedMs >= 0 && round.connectedMs >= 0)
                spans.push_back(round.paintedMs - round.connectedMs);
        figures["connect_to_painted_ms"] = spans.empty() ? -1 : median(spans);
    }
    // Per pane beyond the demo scene of the same round.
    const std::vector<Round>& demo = allRounds()[kDemoPlayers];
    if (players > kDemoPlayers && demo.size() == rounds.size()) {
        std::vector<double> rssPerPane;
        std::vector<double> cpuPerPane;
        for (size_t i = 0; i < rounds.size(); ++i) {
            const double added = rounds[i].panes - kDemoPlayers;
            if (added <= 0)
                continue;
            rssPerPane.push_back(rounds[i].allShownS >= 0 ? (rounds[i].rss - demo[i].rss) / added
                                                          : rounds[i].windowRssPerPane);
            cpuPerPane.push_back(1000.0 * (rounds[i].buildGuiCpu - demo[i].buildGuiCpu) / added);
        }
        figures["rss_per_pane_mib"] = median(rssPerPane);
        figures["gui_cpu_per_pane_ms"] = median(cpuPerPane);
    }
    for (const auto& [name, value] : figures)
        state.counters[name] = value;
    state.counters["load_1min"] = loadAverage();
}
// The demo scene first: the others are read against it.
BENCHMARK(BM_PlayerScene)
    ->Arg(kDemoPlayers)
    ->Arg(8)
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
