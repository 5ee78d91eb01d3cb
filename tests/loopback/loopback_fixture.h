#pragma once
// Each test starts its own loopback server on free ports with a data folder of its own.
#include "loopback_clients.h"

#include "support/loopback_server_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace tessarine::test {

// Where the desktop program opens the events websocket: on the HTTP port.
inline const std::string kEventsPath = "/api/core/v1/events";
// A failure guard for a server that would never end; never a speed goal.
inline constexpr auto kStopPatience = std::chrono::seconds(120);

// A library patch that adds (or replaces) a slot of the first collection.
inline std::string slotPatch(int slot, const std::string& name) {
    return R"([{"op":"add","path":"/collections/1/slots/)" + std::to_string(slot) + R"(","value":{"name":")" +
           name + R"(","contentUrl":"file:///media/s.y4m"}}])";
}

// One change of each kind of state the server keeps in its show and settings files: a take
// setting, feed volume and mute, a mapping's colour (in whole 8-bit steps, as the output file
// keeps colours), the show configuration, discovery, a timecode offset and an output's mode
// (through the video driver: not the display's preferred 1080p60, which runs from the start).
inline const std::string kKeptChanges =
    R"([{"op":"replace","path":"/device/players/0/take/properties/transitionDuration","value":2.5},)"
    R"({"op":"replace","path":"/device/players/0/program/properties/volume","value":0.5},)"
    R"({"op":"replace","path":"/device/players/0/preview/properties/muted","value":true},)"
    R"({"op":"replace","path":"/device/players/0/mappings/0/properties/backgroundColor","value":[0,0.2,1,1]},)"
    R"({"op":"replace","path":"/device/showConfiguration/properties/autoStartShow","value":"evening"},)"
    R"({"op":"replace","path":"/device/system/discovery/properties/heartbeatInterval","value":5},)"
    R"({"op":"replace","path":"/device/timecodes/sources/internal0/properties/offset","value":1.5},)"
    R"({"op":"invoke","path":"/device/system/gpus/0/outputs/0/methods/selectModeline",)"
    R"("value":{"modelineId":"1280x720p@60","maxLinkRate":false}}])";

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
