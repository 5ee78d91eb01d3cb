#pragma once
// The loopback server on the program's fixed ports of 127.0.0.1 (the test program's own
// network namespace), recording every patch-link line it receives, and the peers that do not
// answer: a port where nothing listens, and a host whose accept queue is full.
#include "gui_thread_watch.h"

#include "loopback/loopback_clients.h"
#include "support/loopback.h"
#include "support/loopback_server_process.h"
#include "support/network_namespace.h"
#include "support/peer_process.h"
#include "support/temp_dir.h"

#include "glimvane/util/log.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

namespace tessarine::test {

// The patch link's port, on which every host below is tried.
constexpr uint16_t kLinkPort = 11060;
// Nothing listens there.
inline const char* const kClosedHost = "127.0.0.3";
// A listener whose accept queue is full: connection requests go unanswered.
inline const char* const kSilentHost = "127.0.0.2";
// The namespace routes nothing there.
inline const char* const kUnreachableHost = "127.0.0.5";

// A listener on the silent host whose one-place accept queue holds a connection: the kernel
// drops the connection requests that follow.
class SilentHost {
public:
    SilentHost() {
        listener_ = testing::LoopbackSocket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(kLinkPort);
        inet_pton(AF_INET, kSilentHost, &address.sin_addr);
        const int on = 1;
        setsockopt(listener_.fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        ok_ = ::bind(listener_.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              ::listen(listener_.fd(), 0) == 0;
        filler_ = testing::LoopbackSocket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        ok_ = ok_ &&
              ::connect(filler_.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    bool ready() const { return ok_; }

private:
    testing::LoopbackSocket listener_;
    testing::LoopbackSocket filler_;
    bool ok_ = false;
};

// Connection requests to kUnreachableHost fail at once with "no route to host".
inline bool routeUnreachableHost() {
    testing::PeerProcess ip({"ip", "route", "replace", "unreachable",
                             std::string(kUnreachableHost) + "/32", "table", "local"});
    ip.readAll();
    return ip.wait() == 0;
}

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_PROCESS_NETWORK_NAMESPACE();
        // The program's start-up sets the SDK's logger up long before a link exists; its first
        // line costs tens of milliseconds, which a watch of the GUI thread would count.
        static const bool loggerReady = [] {
            TLOG_INFO("The server link's tests start");
            return true;
        }();
        (void)loggerReady;
        registerPlaceholderTypes();
        startServer();
    }
    void TearDown() override { resumeServer(); }

    void startServer() {
        std::vector<std::string> arguments{"--record", recordFile(), "--record-content-types"};
        arguments.insert(arguments.end(), serverArguments.begin(), serverArguments.end());
        server = std::make_unique<testing::LoopbackServerProcess>(dataFolder(), arguments);
        ASSERT_TRUE(server->ready()) << "the loopback server did not start";
        ASSERT_EQ(server->linkPort(), kLinkPort);
    }
    void stopServer() {
        resumeServer();
        ASSERT_EQ(server->stop(), 0);
        server.reset();
    }
    // Silence: the server's sockets stay open, nothing answers.
    void pauseServer() {
        // Not kill() alone: a thread of the server could still answer a request sent after it.
        ASSERT_TRUE(server->pause());
        paused_ = true;
    }
    void resumeServer() {
        if (server && paused_)
            ::kill(server->pid(), SIGCONT);
        paused_ = false;
    }
    // Whether bytes a client sent to the port wait unread in a connection of the server's end:
    // a request that reached a paused server, which it reads once it runs again.
    static bool bytesWaitAtServer(uint16_t port) {
        std::ifstream table("/proc/net/tcp");
        std::string line;
        std::getline(table, line);
        char wanted[8];
        std::snprintf(wanted, sizeof wanted, ":%04X", port);
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues;
            fields >> slot >> local >> remote >> state >> queues;
            // Established, on the port, with bytes in the receive queue ("tx:rx" in hex).
            if (state == "01" && local.size() > 5 && local.substr(local.size() - 5) == wanted &&
                std::stoul(queues.substr(queues.find(':') + 1), nullptr, 16) > 0)
                return true;
        }
        return false;
    }
    std::string dataFolder() const { return folder.file("server"); }
    std::string recordFile() const { return folder.file("record"); }

    // Every line received on the patch link so far, by any client, in order.
    std::vector<std::string> linkLines() const {
        std::vector<std::string> lines;
        std::ifstream record(recordFile());
        for (std::string line; std::getline(record, line);)
            if (line.rfind("link ", 0) == 0)
                lines.push_back(line.substr(5));
        return lines;
    }

    testing::TempDir folder;
    std::unique_ptr<testing::LoopbackServerProcess> server;
    // More of the server's options, set before SetUp (another HTTP port, say).
    std::vector<std::string> serverArguments;

private:
    bool paused_ = false;
};

} // namespace tessarine::test
