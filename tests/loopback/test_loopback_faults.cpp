// Faults the loopback server survives: being killed and started again mid-session, clients
// that vanish in the middle of a request, clients that stop reading, a stop while clients
// keep coming, and a stop after a restarted server's first picture.
#include "loopback_fixture.h"
#include "playback_clients.h"

#include "support/network_namespace.h"

#include "glimvane/network/websocket_sync_client.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tessarine::test {
namespace {

const std::string kLibraryPath = "/api/core/v1/medialibrary";

TEST_F(LoopbackServerTest, KilledServerRestartsFromItsFilesAndClientsCatchUp) {
    SceneReplica scene;
    ASSERT_TRUE(scene.connect(server->linkPort()));
    ASSERT_EQ(patchLibrary(slotPatch(30, "Before the crash")).status, 204);
    const std::string libraryBefore = curlRequest(libraryUrl()).body;
    // The show files save each change of what they keep a moment after it is made.
    ASSERT_TRUE(scene.send(kKeptChanges));
    const std::string sceneBefore = scene.serverSave();

    // The library, the outputs' modes and the show files reach their files a moment after each
    // change: wait for the files to hold the changes, so the kill tests the restart and not the
    // timing of those saves.
    auto fileHolds = [&](const std::string& name, const std::string& text) {
        return testing::eventually([&] {
            std::ifstream file(dataFolder() + "/shows/default/" + name);
            const std::string held((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            return held.find(text) != std::string::npos;
        });
    };
    ASSERT_TRUE(fileHolds("medialibrary.json", "Before the crash"));
    ASSERT_TRUE(fileHolds("output.json", "1280x720p@60"));
    ASSERT_TRUE(fileHolds("player.json", R"("transitionDuration": 2.5)"));
    ASSERT_TRUE(fileHolds("timecode.json", R"("offset": 1.5)"));
    ASSERT_TRUE(fileHolds("discovery.json", R"("heartbeatInterval": 5)"));
    ASSERT_TRUE(fileHolds("../../config/configuration.json", R"("autoStartShow": "evening")"));
    const auto ports = server->samePorts();
    server->kill();
    // Every file the server keeps reads whole.
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dataFolder())) {
        // The media and their thumbnails are not state; the metadata sidecars are JSON.
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".json" && extension != ".meta"))
            continue;
        std::ifstream file(entry.path());
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        Json json;
        EXPECT_TRUE(Json::parseString(text, json) && json.type() == JSON_OBJECT) << entry.path();
        ++files;
    }
    EXPECT_GE(files, 7u) << "the settings, the show files and the library";
    start(ports);
    // Every saved library change survives; the file loads.
    EXPECT_EQ(firstDifference(curlRequest(libraryUrl()).body, libraryBefore), "");
    // So does every kept scene change; a reconnected client holds exactly that.
    ASSERT_TRUE(scene.connect(server->linkPort()));
    EXPECT_EQ(scene.differenceFrom(sceneBefore), "");
    EXPECT_EQ(scene.differenceFromServer(), "");
    ASSERT_TRUE(scene.send(R"({"op":"replace","path":"/device/players/0/properties/name","value":"After"})"));
    EXPECT_EQ(scene.differenceFromServer(), "");
}

TEST_F(LoopbackServerTest, ClientsKilledMidRequestCostTheOthersNothing) {
    const std::string libraryBefore = curlRequest(libraryUrl()).body;
    {
        // Half a patch line on the link, then a reset.
        auto link = testing::LoopbackSocket::connectTo(server->linkPort());
        ASSERT_TRUE(link.sendAll(R"([{"op":"replace","path":"/device/players/0/properties/name","val)"));
        link.abort();
        // A library patch whose body never arrives whole.
        auto http = testing::LoopbackSocket::connectTo(server->httpPort());
        ASSERT_TRUE(http.sendAll("PATCH " + kLibraryPath +
                                 " HTTP/1.1\r\nHost: x\r\nContent-Length: 500\r\n\r\n[{\"op\":\"remove\""));
        http.abort();
        // curl killed while it sends a large patch.
        std::string big = slotPatch(40, std::string(200000, 'x'));
        testing::PeerProcess curl({"curl", "-s", "-X", "PATCH", "--limit-rate", "10K", "--data-binary", "@-",
                                   server->url(kLibraryPath)});
        curl.write(big.substr(0, 20000));
        curl.signal(SIGKILL);
        curl.wait();
    }
    EXPECT_EQ(firstDifference(curlRequest(libraryUrl()).body, libraryBefore), "");
    SceneReplica scene;
    ASSERT_TRUE(scene.connect(server->linkPort()));
    ASSERT_TRUE(scene.send(R"({"op":"replace","path":"/device/players/0/properties/name","value":"Fine"})"));
    EXPECT_EQ(scene.differenceFromServer(), "");
    EXPECT_EQ(patchLibrary(slotPatch(41, "Fine")).status, 204);
    EXPECT_EQ(server->stop(), 0);
}

TEST_F(LoopbackServerTest, ClientsThatStopReadingAreLeftBehindWhileOthersKeepUp) {
    // A change stream and a patch link whose readers never read.
    auto stalledStream = testing::LoopbackSocket::connectTo(server->httpPort());
    const int small = 4096;
    ASSERT_TRUE(stalledStream.sendAll("GET /api/core/dev/sse HTTP/1.1\r\nHost: x\r\n\r\n"));
    auto stalledLink = testing::LoopbackSocket::connectTo(server->linkPort());
    setsockopt(stalledLink.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    ASSERT_TRUE(stalledLink.sendAll("{\"op\":\"get\",\"path\":\"/\"}\n"));

    LibraryReplica follower(server->httpPort(), libraryUrl());
    ASSERT_TRUE(follower.load());
    SceneReplica scene;
    ASSERT_TRUE(scene.connect(server->linkPort()));

    // More library changes than a stream may hold unsent (and than the sockets' buffers
    // take), and scene changes beside them.
    const std::string name(64000, 'n');
    for (int n = 0; n < 120; ++n) {
        ASSERT_EQ(rawRequest(server->httpPort(), "PATCH", kLibraryPath, slotPatch(50 + n % 4, name)).status, 204);
        if (n % 4 == 0)
            ASSERT_TRUE(scene.send(R"({"op":"replace","path":"/device/players/0/program/properties/volume","value":)" +
                                   std::to_string(n % 5) + "}"));
    }
    EXPECT_TRUE(follower.followUntilEqual());
    EXPECT_EQ(scene.differenceFromServer(), "");
    // The stalled stream was closed: what it holds ends instead of waiting for more.
    const std::string held = stalledStream.receive();
    EXPECT_NE(held.find("data: "), std::string::npos);
    char more;
    const ssize_t after = ::recv(stalledStream.fd(), &more, 1, MSG_DONTWAIT);
    EXPECT_TRUE(after == 0 || (after < 0 && errno == ECONNRESET)) << "the stalled stream is still open";
    EXPECT_EQ(rawRequest(server->httpPort(), "GET", "/api/core/v1/system").status, 200);
}

// A stop while edits and new connections keep coming: the requests being answered end before
// the library's listeners and channels go, later ones are not answered, and a connection
// accepted meanwhile meets no half-destroyed server. A use of the freed objects ended the
// server with heap corruption (a sanitizer build reports it, and fails the exit code).
TEST_F(LoopbackServerTest, StopsCleanlyWhileClientsKeepEditingAndConnecting) {
    for (int round = 0; round < 4; ++round) {
        // A change stream and an event stream hear every edit.
        std::vector<testing::LoopbackSocket> streams;
        for (const std::string path : {"/api/core/dev/sse", "/api/core/dev/events"}) {
            streams.push_back(testing::LoopbackSocket::connectTo(server->httpPort()));
            ASSERT_TRUE(streams.back().sendAll("GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n"));
            ASSERT_NE(streams.back().receive("\r\n\r\n").find(" 200 "), std::string::npos) << path;
        }
        std::atomic<bool> stopped{false};
        std::atomic<int> answered{0};
        std::vector<std::thread> editors;
        for (int editor = 0; editor < 4; ++editor)
            editors.emplace_back([&, editor, port = server->httpPort()] {
                // A connection per edit: accepting races the stop as well as answering.
                for (int n = 0; !stopped; ++n) {
                    const auto http = testing::LoopbackSocket::connectTo(port);
                    const std::string body = slotPatch(60 + editor, "Edit " + std::to_string(n));
                    if (http.fd() < 0 ||
                        !http.sendAll("PATCH " + kLibraryPath + " HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                                      std::to_string(body.size()) + "\r\n\r\n" + body)) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                        continue;
                    }
                    if (http.receive("\r\n\r\n").find(" 204 ") != std::string::npos)
                        ++answered;
                }
            });
        // Edits are flowing when the stop comes.
        EXPECT_TRUE(testing::eventually([&] { return answered >= 20; }));
        const auto ports = server->samePorts();
        const std::optional<int> code = server->stopWithin(kStopPatience);
        stopped = true;
        for (std::thread& editor : editors)
            editor.join();
        ASSERT_EQ(code, std::optional<int>(0)) << "round " << round;
        // Started again on the library it saved, with a record, as after a restart.
        std::vector<std::string> arguments = ports;
        arguments.insert(arguments.end(), {"--record", data.file("record"), "--name", "Restarted"});
        start(arguments);
    }
}

// CPU seconds a process has used (its /proc stat, user and system).
double cpuSecondsOf(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long long user = 0;
    long long system = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i) {
        if (i == 12)
            user = std::stoll(field);
        if (i == 13)
            system = std::stoll(field);
    }
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

// Whether a thread waits for a lock: its system call, as /proc shows it, is futex.
bool waitsForALock(pid_t pid, pid_t thread) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread) +
                       "/syscall");
    std::string number;
    return file >> number && number == std::to_string(SYS_futex);
}

// The program connected to a server of thousands of players asks for the whole scene a second
// time (its server list's own link) while the server draws every player for its preview
// stream: the answer holds the scene and waits for each feed, which a frame holds for all of
// its drawing (tens of seconds with thousands of players), and the server's loop, waiting for
// the scene, saw the stop signal only after that frame (which with 5,000 players takes longer
// than the patience here).
TEST(LoopbackServerStop, AStopEndsAFrameThatAWholeSceneAnswerWaitsFor) {
    testing::TempDir data;
    testing::LoopbackServerProcess server(data.file("server"), {"--any-ports"});
    ASSERT_TRUE(server.ready());
    {
        const auto link = testing::LoopbackSocket::connectTo(server.linkPort());
        std::string adds = "[";
        for (int i = 0; i < 5000; ++i)
            adds += std::string(i ? "," : "") +
                    R"({"op":"add","path":"/device/players/-","value":{"name":"P)" +
                    std::to_string(i) + R"("}})";
        const std::string last = "/device/players/5001/properties/name";
        ASSERT_TRUE(link.sendAll(adds + "]\n" + R"({"op":"get","path":")" + last + "\"}\n"));
        ASSERT_NE(link.receive("\"path\":\"" + last + "\"", testing::patienceMs(120000)).find(last),
                  std::string::npos);
    }
    // A preview client makes the server draw every player; the drawing is under way once the
    // server has spent a few seconds of CPU since.
    PreviewWatcher preview;
    ASSERT_TRUE(preview.connect(server.port("preview")));
    const double before = cpuSecondsOf(server.pid());
    ASSERT_TRUE(testing::eventually([&] { return cpuSecondsOf(server.pid()) - before > 3.0; },
                                    std::chrono::milliseconds(testing::patienceMs(120000))));
    // The whole scene asked for, not waited for; then the loop waits for the scene.
    const auto asking = testing::LoopbackSocket::connectTo(server.linkPort());
    ASSERT_TRUE(asking.sendAll("{\"op\":\"get\",\"path\":\"/\"}\n"));
    ASSERT_TRUE(testing::eventually([&] { return waitsForALock(server.pid(), server.pid()); }));

    EXPECT_EQ(server.stopWithin(std::chrono::milliseconds(testing::patienceMs(5000))),
              std::optional<int>(0));
}

// Qt's image format plugins belong to the thread that loads them, and Qt deletes them at exit,
// after the server's other threads have ended. A server started again on its folder finds its
// media described, so its first picture (a player's thumbnail) was encoded on an I/O thread:
// the plugins' deletion then wrote to that ended thread's freed state, and the stop ended now
// and then in glibc's "corrupted double-linked list" (a sanitizer does not see Qt's writes).
// Qt's plugin log, each line with its thread, tells which thread loaded them.
TEST(LoopbackServerStop, ImagePluginsOfARestartedServerBelongToItsMainThread) {
    testing::TempDir data;
    RUN_IN_NETWORK_NAMESPACE(([&] {
        {
            testing::LoopbackServerProcess first(data.file("server"), {"--any-ports"});
            ASSERT_TRUE(first.ready());
            ASSERT_EQ(first.stop(), 0);
        }
        const std::string log = data.file("qt.log");
        testing::LoopbackServerProcess server(
            data.file("server"), {"--any-ports"},
            {"env", "QT_DEBUG_PLUGINS=1", "QT_MESSAGE_PATTERN=%{threadid} %{message}", "sh", "-c",
             "exec \"$@\" 2>\"$0\"", log});
        ASSERT_TRUE(server.ready());
        // The main thread's id is the process's.
        const std::string mainThread = std::to_string(server.pid());
        // Answered once a picture is drawn, encoded on the I/O thread that answers.
        EXPECT_TRUE(testing::eventually([&] {
            return curlRequest(server.url("/api/core/dev/players/1/program/thumbnail")).status == 200;
        }));
        EXPECT_EQ(server.stopWithin(kStopPatience), std::optional<int>(0));

        std::ifstream file(log);
        int loaded = 0;
        for (std::string line; std::getline(file, line);) {
            if (line.find("/imageformats/") == std::string::npos ||
                line.find("\" loaded library") == std::string::npos)
                continue;
            ++loaded;
            EXPECT_EQ(line.substr(0, line.find(' ')), mainThread) << line;
        }
        EXPECT_GT(loaded, 0) << "Qt logged no image plugin loaded";
    }));
}

// The fixed ports of the desktop program, which a test can only have in a namespace of its
// own: the patch link on 11060, HTTP on 80 and the heartbeat to port 11050.
TEST(LoopbackServerFixedPorts, ServesTheDesktopProgramsPortsInsideANamespace) {
    registerPlaceholderTypes();
    testing::TempDir data;
    RUN_IN_NETWORK_NAMESPACE(([&] {
        const int heartbeats = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        setsockopt(heartbeats, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(11050);
        ASSERT_EQ(::bind(heartbeats, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ip_mreq group{};
        group.imr_multiaddr.s_addr = inet_addr("239.255.0.1");
        group.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(setsockopt(heartbeats, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof group), 0);
        const timeval patience{30, 0};
        setsockopt(heartbeats, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);

        testing::LoopbackServerProcess server(data.file("server"), {"--heartbeat-interval", "1"});
        ASSERT_TRUE(server.ready());
        EXPECT_EQ(server.linkPort(), 11060);
        EXPECT_EQ(server.httpPort(), 80);
        EXPECT_EQ(server.port("discovery"), 11050);

        const HttpAnswer system = curlRequest("http://127.0.0.1/api/core/v1/system");
        EXPECT_EQ(system.status, 200);
        // The events websocket where the desktop program opens it; the blocking client works
        // on the calling thread, inside the namespace.
        WebSocketSyncClient events;
        ASSERT_TRUE(events.connect("127.0.0.1", 80, "/api/core/v1/events"));
        EXPECT_EQ(curlRequest("http://127.0.0.1/api/core/v1/medialibrary", "PATCH",
                              R"([{"op":"add","path":"/collections/1/slots/50","value":{"name":"Fifty"}}])")
                      .status,
                  204);
        const auto event = events.receive();
        ASSERT_TRUE(event.has_value());
        EXPECT_NE(std::get<std::string>(*event).find("\"slot-populated\""), std::string::npos);
        // A plain socket: the SDK's client opens its sockets on the I/O pool's threads, which
        // stay in the namespace the pool was started in.
        auto link = testing::LoopbackSocket::connectTo(11060);
        ASSERT_TRUE(link.sendAll("{\"op\":\"get\",\"path\":\"/device/system\"}\n"));
        EXPECT_NE(link.receive("\n").find("/device/system/properties/hostname"), std::string::npos);

        char datagram[2048];
        const ssize_t length = ::recv(heartbeats, datagram, sizeof datagram, 0);
        EXPECT_GT(length, 0) << "no heartbeat arrived";
        ::close(heartbeats);
        EXPECT_EQ(server.stop(), 0);
    }));
}

} // namespace
} // namespace tessarine::test
