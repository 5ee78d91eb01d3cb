// The 65,025-slot library in the real program, as an operator meets it: the built program started
// as a process (with its test agent), connected to the loopback server of this run, which holds
// 65,025 slots in 255 collections, on the program's fixed ports in a network namespace of its
// own. MEDIA is clicked as soon as the window offers it; the clock runs from the program's start
// as a process until MEDIA's collection list names the first collection's slots. The GUI thread
// is seen from inside the program by a probe preloaded into it (bench/gui_stall_probe): a 5 ms
// timer whose late ticks it writes down with the thread's CPU time in each gap. Memory is the
// program's VmRSS in /proc 40 s after its start. The program's starts of a run share one cache
// folder, as a user's starts share ~/.cache: the untimed first start leaves Qt's and Mesa's
// compiled shaders there, which a first start ever compiles on the GUI thread (about a second of
// LLVM on llvmpipe). Beside it, in the same run: the peer, a process of its own in which Qt's
// network access reads the same answer and QJsonDocument parses it on its GUI thread, beside the
// same 5 ms timer, clocked from its start as a process too. Counters, medians of three rounds:
//   shown_ms            program start to the slots named in MEDIA (peer: start to parsed)
//   connect_to_shown_ms the program's log line "Session connected to" to the same
//   gui_block_ms        the longest gap between two ticks of the 5 ms timer from start to
//                       shown (peer: from request to parsed)
//   gui_block_cpu_ms    the GUI thread's CPU time within that gap (the rest of it the thread
//                       waited: for a processor on a loaded machine, a lock, the disk)
//   gui_block_at_ms     when that gap began, in ms after the program's start
//   gui_block_40s_ms    the longest gap in the 40 s after the start
//   gaps_over_50ms      gaps longer than 50 ms in the 40 s after the start
//   rss_mib             VmRSS 40 s after the start (peer: once parsed)
//   before_ready        rounds whose program connected before the server said "ready"
//   load_1min           the load average when the case ended
// The peer's figures carry the prefix peer_; shown_to_peer is the program's shown_ms over the
// peer's. The program's rounds and the peer's take turns.
// The two cases: a server that already serves the library (one request answered before any
// round), and a server restarted on its kept folder at the same moment as the program (or the
// peer) starts, so that the program meets it while it loads. LIBRARY_BENCH_PROGRAM names another
// build of the program to run instead.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/bench_library_program
#include "round_figures.h"
#include "gui_thread_lateness.h"
#include "library_answer.h"
#include "program_environment.h"
#include "support/ftp_server_process.h"
#include "support/loopback_server_process.h"
#include "support/network_namespace.h"
#include "support/patience.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTime>
#include <QtCore/QTimer>
#include <QtCore/QtEndian>
#include <QtGui/QGuiApplication>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpSocket>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using tessarine::testing::patienceMs;

constexpr int kRounds = 3;
constexpr int kSlots = 65025;
constexpr qint64 kMemoryAfterStartMs = 40000;
constexpr double kLongGapMs = 50;
const QString kFirstSlotName = QStringLiteral("Clip 1");

qint64 monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

double median(std::vector<double> values) { return middleRound(std::move(values), -1); }

double residentMib(qint64 pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Sleeps without holding a processor, the event loop served meanwhile.
void pause(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, ms - int(clock.elapsed()));
}

bool waitUntil(const std::function<bool()>& done, int patience, int everyMs = 20) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > patience)
            return false;
        pause(everyMs);
    }
    return true;
}

// The program's test agent: one request at a time on one connection.
class Agent {
public:
    bool open() {
        socket_.abort();
        socket_.connectToHost(QHostAddress::LocalHost, 13370);
        return socket_.waitForConnected(1000);
    }
    // The reply's elements; empty when nothing was found or no reply came.
    QJsonArray elements(const QString& path) {
        if (socket_.state() != QAbstractSocket::ConnectedState && !open())
            return {};
        socket_.write(QJsonDocument(QJsonObject{{QStringLiteral("path"), path}}).toJson());
        QByteArray received;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < patienceMs(60000)) {
            if (received.size() >= 8) {
                const quint64 length = qFromBigEndian<quint64>(received.constData());
                if (quint64(received.size()) >= 8 + length)
                    return QJsonDocument::fromJson(received.mid(8, qsizetype(length)))
                        .object()[QStringLiteral("elements")]
                        .toArray();
            }
            if (!socket_.waitForReadyRead(1000) &&
                socket_.state() != QAbstractSocket::ConnectedState)
                break;
            received += socket_.readAll();
        }
        socket_.abort();
        return {};
    }
    QJsonObject first(const QString& path) { return elements(path).at(0).toObject(); }
    QJsonValue metadata(const QString& path, const char* key) {
        return first(path)[QStringLiteral("metadata")][QLatin1String(key)];
    }

private:
    QTcpSocket socket_;
};

// Where the rounds look: full locators (each step among children only, so that asking is cheap
// for the program's GUI thread), found once by a search of the whole tree.
struct Locators {
    QString mediaButton;
    QString collectionList;
    QString firstSlotName;
    bool found() const { return !mediaButton.isEmpty() && !collectionList.isEmpty(); }
};

// The program of this build, or the one LIBRARY_BENCH_PROGRAM names (another build's, to set a
// change beside what it changed under the same load).
QString programPath() {
    const QString other = qEnvironmentVariable("LIBRARY_BENCH_PROGRAM");
    return other.isEmpty() ? QStringLiteral(VANTORIX_PROGRAM) : other;
}

// The program with its own home, the probe preloaded; ended when this goes.
class Program {
public:
    // The cache folder that every program of the run shares.
    static QString cacheFolder() {
        static QTemporaryDir cache;
        return cache.path();
    }
    Program() {
        QProcessEnvironment environment = tessarine::bench::environmentWithHome(home_.path());
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), cacheFolder());
        environment.insert(QStringLiteral("TMPDIR"), home_.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(GUI_STALL_PROBE));
        environment.insert(QStringLiteral("GUI_STALL_PROBE_FILE"), stallFile());
        process_.setProcessEnvironment(environment);
        process_.setStandardOutputFile(home_.filePath(QStringLiteral("program.log")));
        process_.setStandardErrorFile(home_.filePath(QStringLiteral("program.log")),
                                      QIODevice::Append);
    }
    ~Program() {
        process_.terminate();
        if (!process_.waitForFinished(patienceMs(10000)))
            process_.kill();
        process_.waitForFinished(patienceMs(10000));
    }
    // softwareQuick: Qt Quick's software renderer instead of OpenGL, which Xvfb's Mesa draws
    // on the CPU, compiling its shaders on the GUI thread as the pages first show.
    void start(bool softwareQuick = false) {
        QStringList arguments{QStringLiteral("--cat"), QStringLiteral("--connect"),
                              QStringLiteral("127.0.0.1"), QStringLiteral("--geometry"),
                              QStringLiteral("1280x720+0+0")};
        if (softwareQuick)
            arguments << QStringLiteral("-r") << QStringLiteral("software");
        startedAt_ = QTime::currentTime();
        startedMs_ = monotonicMs();
        process_.start(programPath(), arguments);
    }
    bool running() const { return process_.state() != QProcess::NotRunning; }
    qint64 pid() const { return process_.processId(); }
    qint64 startedMs() const { return startedMs_; }
    QString stallFile() const { return home_.filePath(QStringLiteral("stalls.txt")); }
    // When the program took the connection up (its session asks for the library then), on this
    // process's monotonic clock; 0 while its log does not say so. The agent cannot tell: it
    // answers on the GUI thread, which the connection keeps busy. The log's lines begin with
    // the time of day, hh:mm:ss.zzz.
    qint64 connectedMs() const {
        QDirIterator files(home_.path(), {QStringLiteral("vantorix_log*")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile log(files.next());
            if (!log.open(QIODevice::ReadOnly))
                continue;
            while (!log.atEnd()) {
                const QByteArray line = log.readLine();
                if (!line.contains(kConnectedLine))
                    continue;
                const QTime at = QTime::fromString(QString::fromLatin1(line.left(12)),
                                                   QStringLiteral("hh:mm:ss.zzz"));
                if (at.isValid())
                    return startedMs_ + startedAt_.msecsTo(at);
            }
        }
        return 0;
    }

private:
    static inline const QByteArray kConnectedLine = "Session connected to: 127.0.0.1";
    QTemporaryDir home_;
    QProcess process_;
    QTime startedAt_;
    qint64 startedMs_ = 0;
};

// One late tick of the probe: when it came, the gap before it, the thread's CPU in the gap.
struct Gap {
    qint64 endMs = 0;
    double ms = 0;
    double cpuMs = 0;
};

std::vector<Gap> readGaps(const QString& file) {
    std::vector<Gap> gaps;
    std::ifstream in(file.toStdString());
    for (std::string line; std::getline(in, line);) {
        long long endNs = 0;
        double ms = 0, cpu = 0;
        if (std::sscanf(line.c_str(), "%lld %lf %lf", &endNs, &ms, &cpu) == 3)
            gaps.push_back({endNs / 1000000, ms, cpu});
    }
    return gaps;
}

bool probeStarted(const QString& file) {
    std::ifstream in(file.toStdString());
    std::string word;
    in >> word;
    return word == "start";
}

struct Round {
    double shownMs = -1;
    double connectToShownMs = -1;
    double blockMs = 0;
    double blockCpuMs = 0;
    // When the longest gap began, in ms after the start (not a number: not known).
    double blockAtMs = std::numeric_limits<double>::quiet_NaN();
    double block40sMs = 0;
    double longGaps = 0;
    double rssMib = 0;
    // 1 when the program connected before the server said "ready" (-1: not known).
    double beforeReady = -1;
};

// The rounds of one case, reported as medians.
struct Figures {
    std::vector<Round> rounds;
    void add(const Round& round) { rounds.push_back(round); }
    double of(double Round::*figure) const {
        std::vector<double> values;
        for (const Round& round : rounds)
            values.push_back(round.*figure);
        return median(values);
    }
    // A figure that a side does not give (the peer's 40 s figures, a start it does not see) is
    // left out. prefix begins each counter's name.
    void report(benchmark::State& state, const std::string& prefix) const {
        const Round* first = rounds.empty() ? nullptr : &rounds.front();
        const auto put = [&](const char* name, double value) {
            state.counters[prefix + name] = value;
        };
        put("shown_ms", of(&Round::shownMs));
        if (first && first->connectToShownMs >= 0)
            put("connect_to_shown_ms", of(&Round::connectToShownMs));
        put("gui_block_ms", of(&Round::blockMs));
        put("gui_block_cpu_ms", of(&Round::blockCpuMs));
        if (first && !std::isnan(first->blockAtMs))
            put("gui_block_at_ms", of(&Round::blockAtMs));
        if (first && first->block40sMs >= 0)
            put("gui_block_40s_ms", of(&Round::block40sMs));
        if (first && first->longGaps >= 0)
            put("gaps_over_50ms", of(&Round::longGaps));
        put("rss_mib", of(&Round::rssMib));
        if (first && first->beforeReady >= 0) {
            double count = 0;
            for (const Round& round : rounds)
                count += round.beforeReady;
            put("before_ready", count);
        }
    }
};

// The servers of the run, on the program's fixed ports: the loopback server with the library,
// and pure-ftpd on its media folder (the program logs in to it as it connects).
class Servers {
public:
    Servers() {
        start();
        awaitReady();
    }
    ~Servers() {
        if (readyReader_.joinable())
            readyReader_.join();
    }
    bool ready() const { return server_ && server_->ready() && ftp_ && ftp_->ready(); }
    // Starts the loopback server without waiting for it: its ready line is watched on a thread
    // of its own meanwhile, and awaitReady() waits for it.
    void start() {
        readyAtMs_ = 0;
        server_ = std::make_unique<tessarine::testing::LoopbackServerProcess>(
            tessarine::testing::LoopbackServerProcess::Unready{},
            data_.filePath(QStringLiteral("server")).toStdString(),
            std::vector<std::string>{"--extra-slots", std::to_string(kSlots)});
        readyReader_ = std::thread([this] {
            // A large library takes long to make on a loaded machine.
            server_->readReadyLine(std::chrono::milliseconds(patienceMs(10 * 60000)));
            readyAtMs_ = monotonicMs();
        });
    }
    bool awaitReady() {
        if (readyReader_.joinable())
            readyReader_.join();
        if (!ftp_ && server_->ready())
            ftp_ = std::make_unique<tessarine::testing::FtpServerProcess>(
                data_.filePath(QStringLiteral("server/media")).toStdString(),
                data_.filePath(QStringLiteral("ftp")).toStdString());
        return ready();
    }
    // When the server said "ready", on this process's monotonic clock; 0 before.
    qint64 readyAtMs() const { return readyAtMs_; }
    // SIGTERM (the server saves its state) and a new server on the same folder, started
    // without waiting for it.
    void restart() {
        awaitReady();
        server_->stopWithin(std::chrono::milliseconds(patienceMs(5 * 60000)));
        server_.reset();
        start();
    }

private:
    QTemporaryDir data_;
    std::unique_ptr<tessarine::testing::LoopbackServerProcess> server_;
    std::unique_ptr<tessarine::testing::FtpServerProcess> ftp_;
    std::thread readyReader_;
    std::atomic<qint64> readyAtMs_{0};
};

Servers* servers = nullptr;
Locators locators;
std::string selfPath;

// Asks for the whole library once, so that the server has it ready to send.
bool warmServer() {
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(
        QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1/api/core/v1/medialibrary"))));
    const bool done = waitUntil([&] { return reply->isFinished(); }, patienceMs(5 * 60000));
    const bool good = done && reply->error() == QNetworkReply::NoError;
    delete reply;
    return good;
}

QString locationOf(Agent& agent, const QString& search) {
    return agent.first(search)[QStringLiteral("location")].toString();
}

// Clicks MEDIA until its collection list shows (a click that the starting window took before
// it could switch pages is given again).
bool showMediaPage(Agent& agent, const QString& button, const QString& list) {
    return waitUntil(
        [&] {
            if (agent.metadata(list, "visible").toBool())
                return true;
            const QJsonObject at = agent.first(button)[QStringLiteral("position")].toObject();
            if (at.isEmpty())
                return false;
            QProcess::execute(QStringLiteral("xdotool"),
                              {QStringLiteral("mousemove"),
                               QString::number(int(at[QStringLiteral("x")].toDouble() +
                                                   at[QStringLiteral("width")].toDouble() / 2)),
                               QString::number(int(at[QStringLiteral("y")].toDouble() +
                                                   at[QStringLiteral("height")].toDouble() / 2)),
                               QStringLiteral("click"), QStringLiteral("1")});
            pause(100);
            return agent.metadata(list, "visible").toBool();
        },
        patienceMs(60000), 200);
}

// An untimed start that finds the locators the rounds ask for.
bool findLocators() {
    Program program;
    program.start();
    Agent agent;
    if (!waitUntil([&] { return agent.open() || !program.running(); }, patienceMs(60000)) ||
        !program.running())
        return false;
    waitUntil(
        [&] {
            locators.mediaButton =
                locationOf(agent, QStringLiteral("/mainNavigationBar-media-button"));
            locators.collectionList = locationOf(agent, QStringLiteral("/collectionList"));
            return locators.found();
        },
        patienceMs(60000), 500);
    if (!locators.found() || !showMediaPage(agent, locators.mediaButton, locators.collectionList))
        return false;
    // A slot row's name, reached through the list's content item.
    for (const QString& content : {QStringLiteral("//QQuickItem"), QStringLiteral("//*")}) {
        const QString candidate =
            locators.collectionList + content + QStringLiteral("//slotRow-1//QQuickRow//slotName");
        if (waitUntil(
                [&] { return agent.metadata(candidate, "text").toString() == kFirstSlotName; },
                patienceMs(content.contains(QLatin1Char('*')) ? 1000 : 120000), 200)) {
            locators.firstSlotName = candidate;
            return true;
        }
    }
    return false;
}

// The server as the round wants it: restarted at this moment (the round's side starts beside
// it), or as it was, ready.
bool serverFor(bool restartServer) {
    if (!restartServer)
        return servers->ready();
    servers->restart();
    return true;
}

Round programRound(bool restartServer, bool softwareQuick) {
    Round round;
    if (!serverFor(restartServer))
        return round;
    Program program;
    program.start(softwareQuick);
    Agent agent;
    if (!waitUntil([&] { return agent.open() || !program.running(); }, patienceMs(60000)) ||
        !program.running())
        return round;
    showMediaPage(agent, locators.mediaButton, locators.collectionList);
    qint64 shownMs = 0;
    waitUntil(
        [&] {
            if (agent.metadata(locators.firstSlotName, "text").toString() == kFirstSlotName &&
                agent.metadata(locators.collectionList, "visible").toBool())
                shownMs = monotonicMs();
            return shownMs != 0;
        },
        patienceMs(10 * 60000));
    if (!shownMs || !probeStarted(program.stallFile()) || !servers->awaitReady())
        return round;
    const qint64 startedMs = program.startedMs();
    const qint64 connectedMs = program.connectedMs();
    waitUntil([&] { return monotonicMs() - startedMs >= kMemoryAfterStartMs; },
              int(kMemoryAfterStartMs) + 1000, 200);
    round.rssMib = residentMib(program.pid());
    round.shownMs = double(shownMs - startedMs);
    if (connectedMs) {
        round.connectToShownMs = double(shownMs - connectedMs);
        if (restartServer)
            round.beforeReady = connectedMs < servers->readyAtMs() ? 1 : 0;
    }
    for (const Gap& gap : readGaps(program.stallFile())) {
        const double gapStartMs = double(gap.endMs) - gap.ms;
        if (gap.endMs < startedMs || gapStartMs > double(startedMs + kMemoryAfterStartMs))
            continue;
        round.block40sMs = std::max(round.block40sMs, gap.ms);
        round.longGaps += gap.ms > kLongGapMs ? 1 : 0;
        if (gapStartMs <= double(shownMs) && gap.ms > round.blockMs) {
            round.blockMs = gap.ms;
            round.blockCpuMs = gap.cpuMs;
            round.blockAtMs = gapStartMs - double(startedMs);
        }
    }
    return round;
}

// The peer's side, in a process of its own: prints "parsed_at gui_block_ms gui_block_cpu_ms
// rss_mib", parsed_at on the machine's monotonic clock in ms. A refused connection (a server
// that does not accept yet) is tried again at once, as a client that found a starting server.
int peerRound() {
    int argc = 1;
    char name[] = "bench_library_program";
    char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QNetworkAccessManager manager;
    tessarine::bench::GuiThreadLateness lateness;
    const QNetworkRequest request(
        QUrl(QStringLiteral("http://127.0.0.1/api/core/v1/medialibrary")));
    QJsonDocument document;
    lateness.start();
    for (;;) {
        QNetworkReply* reply = manager.get(request);
        while (!reply->isFinished())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const bool refused = reply->error() == QNetworkReply::ConnectionRefusedError;
        if (!refused)
            document = QJsonDocument::fromJson(reply->readAll());
        delete reply;
        if (!refused)
            break;
        lateness.start();
        QThread::msleep(1);
    }
    const bool shown = tessarine::bench::holdsLastSlot(document);
    const qint64 parsedAt = monotonicMs();
    lateness.stop();
    std::printf("%lld %.0f %.0f %.1f\n", static_cast<long long>(shown ? parsedAt : -1),
                lateness.longestGapMs(), lateness.longestGapCpuMs(),
                residentMib(QCoreApplication::applicationPid()));
    return shown ? 0 : 1;
}

Round peerProcessRound(bool restartServer, bool) {
    Round round;
    if (!serverFor(restartServer))
        return round;
    QProcess child;
    const qint64 startedMs = monotonicMs();
    child.start(QString::fromStdString(selfPath), {QStringLiteral("--peer")});
    const bool finished = child.waitForFinished(patienceMs(10 * 60000));
    if (!servers->awaitReady() || !finished || child.exitCode() != 0)
        return round;
    double values[4] = {};
    if (std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lf %lf", &values[0],
                    &values[1], &values[2], &values[3]) != 4)
        return round;
    round.shownMs = values[0] - double(startedMs);
    round.blockMs = values[1];
    round.blockCpuMs = values[2];
    round.rssMib = values[3];
    round.block40sMs = -1;
    round.longGaps = -1;
    return round;
}

// The program's rounds and the peer's, taking turns (the program first in the first round, the
// peer in the next, ...), so that a change of the machine's load reaches both alike.
void BM_ProgramAndPeerToMediaShown(benchmark::State& state) {
    const bool restart = state.range(0) == 1;
    const bool softwareQuick = state.range(1) == 1;
    if (!servers || !servers->ready() || (!restart && !warmServer())) {
        state.SkipWithError("the servers did not start");
        return;
    }
    if (locators.firstSlotName.isEmpty() && !findLocators()) {
        state.SkipWithError("the program's MEDIA page never showed the library");
        return;
    }
    Figures program, peer;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round)
            for (int turn = 0; turn < 2; ++turn) {
                const bool programTurn = (round + turn) % 2 == 0;
                const Round done = programTurn ? programRound(restart, softwareQuick)
                                               : peerProcessRound(restart, softwareQuick);
                if (done.shownMs < 0) {
                    state.SkipWithError(programTurn ? "a round did not show the library"
                                                    : "a peer's round did not read the library");
                    return;
                }
                (programTurn ? program : peer).add(done);
            }
    }
    program.report(state, "");
    peer.report(state, "peer_");
    state.counters["shown_to_peer"] =
        program.of(&Round::shownMs) / std::max(1.0, peer.of(&Round::shownMs));
    state.counters["load_1min"] = loadAverage();
}
// First argument 0: the server already serves the library; 1: restarted on its folder as each
// round's side starts. Second argument 0: the program's own graphics (OpenGL); 1: Qt Quick's
// software renderer.
BENCHMARK(BM_ProgramAndPeerToMediaShown)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--peer") == 0)
        return peerRound();
    selfPath = argv[0];
    const std::string failure = tessarine::testing::enterNetworkNamespace();
    if (!failure.empty()) {
        std::fprintf(stderr, "no network namespace of its own: %s\n", failure.c_str());
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "needs an X display (run under xvfb-run)\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    Servers running;
    servers = &running;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    servers = nullptr;
    return 0;
}
