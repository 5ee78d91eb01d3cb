#pragma once
// Test helper: pure-ftpd serving a media folder, started as a child through
// scripts/loopback-ftp-server.sh (the start command uses the same script), with its login
// database and records in a state folder of the test's own. It reads the script's "ready" line;
// the server ends when the helper goes. Test programs that use it define
// GLIM_LOOPBACK_FTP_SERVER as the script's path (tests/support/namespaced_servers.cmake).
#include "support/peer_process.h"

#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessarine::testing {

class FtpServerProcess {
public:
    // arguments follow the folders ("--port", "2121" say; none for port 21 of 127.0.0.1).
    FtpServerProcess(const std::string& mediaFolder, const std::string& stateFolder,
                     std::vector<std::string> arguments = {}) {
        std::vector<std::string> argv{GLIM_LOOPBACK_FTP_SERVER, "--media", mediaFolder, "--state",
                                      stateFolder};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        process_ = std::make_unique<PeerProcess>(argv);
        const std::string output = process_->readUntil("\n");
        const std::string prefix = "ready ftp=";
        if (output.rfind(prefix, 0) == 0)
            port_ = static_cast<uint16_t>(std::stoi(output.substr(prefix.size())));
    }

    // True once the server has greeted on its port.
    bool ready() const { return port_ != 0; }
    uint16_t port() const { return port_; }
    // The script's pid (pure-ftpd is its child).
    pid_t pid() const { return process_->pid(); }
    // SIGTERM and the exit code (0 once the server is down).
    int stop() {
        process_->signal(SIGTERM);
        return process_->wait();
    }

private:
    std::unique_ptr<PeerProcess> process_;
    uint16_t port_ = 0;
};

} // namespace tessarine::testing
