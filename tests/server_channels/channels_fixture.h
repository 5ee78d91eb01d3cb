#pragma once
// The loopback server on the program's fixed ports of 127.0.0.1 (the test program's own network
// namespace), and the Python peer that sends event-stream framings the server never sends.
#include "session/gui_thread_watch.h"

#include "support/loopback_server_process.h"
#include "support/network_namespace.h"
#include "support/peer_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tessarine::test {

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override { REQUIRE_PROCESS_NETWORK_NAMESPACE(); }

    void startServer(std::vector<std::string> arguments = {}) {
        arguments.insert(arguments.end(), {"--record", folder.file("record")});
        server = std::make_unique<testing::LoopbackServerProcess>(folder.file("server"),
                                                                  std::move(arguments));
        ASSERT_TRUE(server->ready()) << "the loopback server did not start";
        ASSERT_EQ(server->httpPort(), 80);
    }

    testing::TempDir folder;
    std::unique_ptr<testing::LoopbackServerProcess> server;
};

// The peer of sse_peer.py: a script of streams, one per stream request.
class SsePeer {
public:
    // port 0: a free one.
    SsePeer(const QJsonObject& script, const std::string& folder, int port = 0,
            const std::string& address = "127.0.0.1") {
        const std::string path = folder + "/sse_script_" + address + ".json";
        std::ofstream(path) << QJsonDocument(script).toJson().toStdString();
        process_ = std::make_unique<testing::PeerProcess>(std::vector<std::string>{
            "python3", SSE_PEER_SCRIPT, path, std::to_string(port), address});
        const std::string line = process_->readUntil("\n");
        if (line.rfind("port ", 0) == 0)
            port_ = std::stoi(line.substr(5));
    }
    ~SsePeer() {
        process_->signal(SIGTERM);
        process_->wait();
    }
    int port() const { return port_; }
    // How many requests for path the peer has had; reads what it printed meanwhile.
    int requests(const std::string& path) { return printed("GET " + path); }
    // How often the peer printed line; reads what it printed meanwhile.
    int printed(const std::string& line) {
        // Everything printed so far: a marker that never comes, looked for briefly.
        const std::string output = process_->readUntil("\x01", std::chrono::milliseconds(20));
        int count = 0;
        std::istringstream lines(output);
        for (std::string each; std::getline(lines, each);)
            if (each == line)
                ++count;
        return count;
    }
    // Lets a held library answer go on.
    void release() { process_->write("go\n"); }

private:
    std::unique_ptr<testing::PeerProcess> process_;
    int port_ = 0;
};

} // namespace tessarine::test
