#pragma once
// Test helper: the server side the desktop program talks to, on its fixed ports of 127.0.0.1:
// the loopback media server (patch link 11060, preview 11061, HTTP 80) and pure-ftpd on port 21
// serving the server's media folder with the program's default storage login. Only for a
// process inside a network namespace of its own (enterNetworkNamespace(), as
// tests/support/gui_test_main.h does), where those ports are the test's; refused elsewhere.
// Test programs that use it include tests/support/namespaced_servers.cmake.
#include "support/ftp_server_process.h"
#include "support/loopback_server_process.h"
#include "support/network_namespace.h"

#include <memory>
#include <string>
#include <vector>

namespace tessarine::testing {

class NamespacedServers {
public:
    // Inside folder: the server's data folder "server" (its media in "server/media") and the
    // FTP server's state "ftp". serverArguments go to the loopback server ("--name", "A" say).
    explicit NamespacedServers(const std::string& folder,
                               std::vector<std::string> serverArguments = {})
        : dataFolder_(folder + "/server") {
        if (!processNetworkNamespaceFailure().empty())
            return;
        server_ = std::make_unique<LoopbackServerProcess>(dataFolder_, std::move(serverArguments));
        // The server writes its demo media before it says it is ready; the FTP server then
        // takes the folder over.
        if (server_->ready())
            ftp_ = std::make_unique<FtpServerProcess>(mediaFolder(), folder + "/ftp");
    }

    bool ready() const { return server_ && server_->ready() && ftp_ && ftp_->ready(); }
    LoopbackServerProcess& server() { return *server_; }
    FtpServerProcess& ftp() { return *ftp_; }
    const std::string& dataFolder() const { return dataFolder_; }
    // The root of the server's "file://" URLs and of the FTP login.
    std::string mediaFolder() const { return dataFolder_ + "/media"; }

private:
    std::string dataFolder_;
    // Declared in starting order, so that the FTP server stops first.
    std::unique_ptr<LoopbackServerProcess> server_;
    std::unique_ptr<FtpServerProcess> ftp_;
};

} // namespace tessarine::testing
