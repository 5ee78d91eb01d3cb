// The UI test agent of the built program (started with --cat and connected to the loopback
// server with the 65,025-slot library, so that the whole program is built and MEDIA shows a
// large library): the latency of one request, median of three rounds and maximum, and the size
// of its reply, for a deep locator and for "/*" (every visual object of the program, some
// 13,000 and 34 MB). Beside it, in this process: the agent answering "/*" on a tree of as many
// plain widgets over the same wire (what the agent costs without the program's own work), the
// locator resolver's "/*" alone on that tree, and QObject::findChildren by name and the
// resolver on a widget tree of the program's former size. load_1min is the load average.
//   build/bin/bench_test_agent
// The run enters a network namespace of its own: the agent's port 13370 and the server's ports
// are fixed.
#include "round_figures.h"
#include "program_environment.h"
#include "support/loopback_server_process.h"
#include "support/network_namespace.h"

#include "common/testagent/catagent.h"
#include "common/testagent/locatorresolverimpl.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QtEndian>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kPatienceMs = 60000;
// A loaded machine takes minutes to make the large library and to show it.
constexpr int kStartPatienceMs = 10 * 60000;
constexpr int kRounds = 3;

// The loopback server and the program with its agent, connected to it, for the whole run.
struct Program {
    QTemporaryDir home;
    std::unique_ptr<tessarine::testing::LoopbackServerProcess> server;
    QProcess process;
    bool ready = false;

    Program() {
        server = std::make_unique<tessarine::testing::LoopbackServerProcess>(
            home.filePath(QStringLiteral("server")).toStdString(),
            std::vector<std::string>{"--extra-slots", "65025"},
            std::chrono::milliseconds(kStartPatienceMs));
        QProcessEnvironment environment = tessarine::bench::environmentWithHome(home.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        process.setProcessEnvironment(environment);
        // Its log would fill a pipe that nobody reads while the benchmark waits on sockets.
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(
            QStringLiteral(VANTORIX_PROGRAM),
            {QStringLiteral("--cat"), QStringLiteral("--connect"), QStringLiteral("127.0.0.1")});
        ready = server->ready() && QTest::qWaitFor(
                                       [] {
                                           QTcpSocket probe;
                                           probe.connectToHost(QHostAddress::LocalHost, 13370);
                                           return probe.waitForConnected(1000);
                                       },
                                       kPatienceMs);
        // Measured once the program shows the connection and the whole library: the library
        // arrives after "Connected to" shows, and applying it (models reset, QML delegates
        // made anew) took the main thread for some 0.3 s while the first answer was made or
        // sent, which measured the program's start and not the agent.
        ready = ready && QTest::qWaitFor([] { return connected() && libraryShown(); },
                                         kStartPatienceMs);
    }
    static bool connected();
    static bool libraryShown();
    ~Program() {
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
        process.waitForFinished(10000);
    }
};

Program* program = nullptr;

// One request on an open connection; the body, empty on failure.
QByteArray request(QTcpSocket& socket, const QString& path) {
    socket.write(QJsonDocument(QJsonObject{{QStringLiteral("path"), path}}).toJson());
    QByteArray received;
    quint64 length = 0;
    while (true) {
        if (received.size() >= 8) {
            length = qFromBigEndian<quint64>(received.constData());
            if (quint64(received.size()) >= 8 + length)
                return received.mid(8, qsizetype(length));
        }
        // The event loop runs meanwhile: the peer agent answers from this very thread.
        QEventLoop loop;
        QObject::connect(&socket, &QTcpSocket::readyRead, &loop, &QEventLoop::quit);
        QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
        QTimer::singleShot(kPatienceMs, &loop, &QEventLoop::quit);
        if (socket.bytesAvailable() == 0)
            loop.exec();
        if (socket.bytesAvailable() == 0)
            return {};
        received += socket.readAll();
    }
}

bool Program::connected() {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, 13370);
    if (!socket.waitForConnected(kPatienceMs))
        return false;
    const QJsonDocument reply =
        QJsonDocument::fromJson(request(socket, QStringLiteral("/statusBar-ServerConnection")));
    return reply[QStringLiteral("elements")][0][QStringLiteral("metadata")][QStringLiteral("text")]
               .toString() == QStringLiteral("Connected to");
}

// The 65,025 slots fill all 255 collections; the MEDIA page's list of collections names each.
bool Program::libraryShown() {
    constexpr int kCollections = 255;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, 13370);
    if (!socket.waitForConnected(kPatienceMs))
        return false;
    const QJsonDocument reply = QJsonDocument::fromJson(
        request(socket, QStringLiteral("/mediaPanelWidget-collection-dropdown")));
    return reply[QStringLiteral("elements")][0][QStringLiteral("items")].toArray().size() ==
           kCollections;
}

QString deepLocator() {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, 13370);
    socket.waitForConnected(kPatienceMs);
    const QJsonDocument reply =
        QJsonDocument::fromJson(request(socket, QStringLiteral("/mainNavigationBar-files-button")));
    return reply[QStringLiteral("elements")][0][QStringLiteral("location")].toString();
}

void measureAgent(benchmark::State& state, const QString& path, quint16 port = 13370) {
    if (port == 13370 && (!program || !program->ready)) {
        state.SkipWithError("the program's agent did not listen");
        return;
    }
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.waitForConnected(kPatienceMs);
    std::vector<double> latencies;
    QByteArray last;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const QByteArray body = request(socket, path);
        latencies.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (body.isEmpty()) {
            state.SkipWithError("no reply");
            return;
        }
        last = body;
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_ms"] = latencies[latencies.size() / 2];
    state.counters["max_ms"] = latencies.back();
    state.counters["body_bytes"] = double(last.size());
    state.counters["elements"] =
        double(QJsonDocument::fromJson(last)[QStringLiteral("elements")].toArray().size());
    state.counters["depth"] = double(path.count(QStringLiteral("//")));
    state.counters["load_1min"] = loadAverage();
}

// The elements of the program's last "/*" answer: the peer trees are as large.
int programElements = 0;

void BM_AgentDeepLocator(benchmark::State& state) {
    const QString path = program && program->ready ? deepLocator() : QString();
    measureAgent(state, path);
}
BENCHMARK(BM_AgentDeepLocator)->Unit(benchmark::kMillisecond)->Iterations(kRounds);

void BM_AgentWholeTree(benchmark::State& state) {
    measureAgent(state, QStringLiteral("/*"));
    programElements = int(state.counters["elements"]);
}
BENCHMARK(BM_AgentWholeTree)->Unit(benchmark::kMillisecond)->Iterations(kRounds);

// A tree of plain widgets: `width` children a level, `depth` levels, a named leaf at the
// bottom of the last branch. 4 x 5 gives 1365 widgets, about the program's count.
struct WidgetTree {
    std::unique_ptr<QWidget> root = std::make_unique<QWidget>();
    QString leafLocator;

    WidgetTree(int width, int depth) {
        root->setObjectName(QStringLiteral("benchRoot"));
        leafLocator = QStringLiteral("//benchRoot");
        QWidget* parent = root.get();
        for (int level = 0; level < depth; ++level) {
            QWidget* last = nullptr;
            for (int i = 0; i < width; ++i)
                grow(last = new QWidget(parent), width, depth - level - 1);
            last->setObjectName(QStringLiteral("level%1").arg(level));
            leafLocator += QStringLiteral("//level%1").arg(level);
            parent = last;
        }
        auto* leaf = new QWidget(parent);
        leaf->setObjectName(QStringLiteral("benchLeaf"));
        leafLocator += QStringLiteral("//benchLeaf");
    }
    static void grow(QWidget* parent, int width, int depth) {
        if (depth <= 0)
            return;
        for (int i = 0; i < width; ++i)
            grow(new QWidget(parent), width, depth - 1);
    }
};

void BM_FindChildrenByName(benchmark::State& state) {
    WidgetTree tree(4, 5);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            tree.root->findChildren<QWidget*>(QStringLiteral("benchLeaf")).size());
    state.counters["widgets"] = double(tree.root->findChildren<QWidget*>().size() + 1);
}
BENCHMARK(BM_FindChildrenByName)->Unit(benchmark::kMicrosecond);

void BM_ResolverDeepLocatorSameTree(benchmark::State& state) {
    WidgetTree tree(4, 5);
    tessarine::LocatorResolverImpl resolver;
    const QList<QObject*> roots{tree.root.get()};
    for (auto _ : state)
        benchmark::DoNotOptimize(resolver.find(roots, tree.leafLocator).size());
}
BENCHMARK(BM_ResolverDeepLocatorSameTree)->Unit(benchmark::kMicrosecond);

void BM_ResolverWholeTreeSameTree(benchmark::State& state) {
    WidgetTree tree(4, 5);
    tessarine::LocatorResolverImpl resolver;
    const QList<QObject*> roots{tree.root.get()};
    for (auto _ : state)
        benchmark::DoNotOptimize(resolver.find(roots, QStringLiteral("/*")).size());
}
BENCHMARK(BM_ResolverWholeTreeSameTree)->Unit(benchmark::kMicrosecond);

// As many plain widgets as the program's answer had elements, ten children a widget.
struct WideTree {
    std::unique_ptr<QWidget> root = std::make_unique<QWidget>();
    explicit WideTree(int count) {
        root->setObjectName(QStringLiteral("peerRoot"));
        std::vector<QWidget*> widgets{root.get()};
        for (int i = 1; i < count; ++i)
            widgets.push_back(new QWidget(widgets[size_t(i - 1) / 10]));
    }
};

int peerTreeSize() { return programElements > 0 ? programElements : 13000; }

void BM_PeerAgentWholeTreeInProcess(benchmark::State& state) {
    WideTree tree(peerTreeSize());
    tessarine::CatAgent agent(nullptr, 0);
    measureAgent(state, QStringLiteral("/*"), agent.findChild<QTcpServer*>()->serverPort());
}
BENCHMARK(BM_PeerAgentWholeTreeInProcess)->Unit(benchmark::kMillisecond)->Iterations(kRounds);

void BM_PeerResolverWholeTreeInProcess(benchmark::State& state) {
    WideTree tree(peerTreeSize());
    tessarine::LocatorResolverImpl resolver;
    const QList<QObject*> roots{tree.root.get()};
    qsizetype found = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(found = resolver.find(roots, QStringLiteral("/*")).size());
    state.counters["elements"] = double(found);
    state.counters["load_1min"] = loadAverage();
}
BENCHMARK(BM_PeerResolverWholeTreeInProcess)->Unit(benchmark::kMillisecond)->Iterations(kRounds);

} // namespace

int main(int argc, char** argv) {
    const std::string failure = tessarine::testing::enterNetworkNamespace();
    if (!failure.empty())
        std::fprintf(stderr, "no network namespace of its own: %s\n", failure.c_str());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Program running;
    program = &running;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    program = nullptr;
    return 0;
}
