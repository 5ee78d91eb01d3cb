#pragma once
// Each test starts its own loopback server on free ports with a data folder of its own.
#include "loopback_clients.h"

#include "support/loopback_server_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>

namespace tessarine::test {

class LoopbackServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerPlaceholderTypes();
        start({"--any-ports"});
    }
    void start(const std::vector<std::string>& arguments) {
        server = std::make_unique<testing::LoopbackServerProcess>(dataFolder(), arguments);
        ASSERT_TRUE(server->ready()) << "the loopback server did not start";
    }
    // SIGTERM, then a new server on the same folder and ports.
    void restart() {
        const auto ports = server->samePorts();
        ASSERT_EQ(server->stop(), 0);
        start(ports);
    }
    std::string dataFolder() const { return data.file("server"); }
    std::string libraryUrl() const { return server->url("/api/core/v1/medialibrary"); }
    HttpAnswer patchLibrary(const std::string& patch) { return curlRequest(libraryUrl(), "PATCH", patch); }

    testing::TempDir data;
    std::unique_ptr<testing::LoopbackServerProcess> server;
};

} // namespace tessarine::test
