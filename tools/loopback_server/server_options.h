#pragma once
// The loopback server's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessarine {

struct ServerOptions {
    std::string dataFolder;
    std::string address = "127.0.0.1";
    // The ports the desktop program uses; 0 picks a free one. The events websocket is served
    // on the HTTP port.
    uint16_t linkPort = 11060;
    uint16_t httpPort = 80;
    uint16_t previewPort = 11061;
    // 0 sends no heartbeat: there is no free port to pick for a multicast group.
    uint16_t discoveryPort = 11050;
    int heartbeatSeconds = 3;
    // The interfaces heartbeats go to ("lo"); none: every multicast-capable one.
    std::vector<std::string> heartbeatInterfaces;
    // What the server reports as its firmware: in the system object, the system information
    // route and the heartbeat.
    std::string firmwareVersion = "0.1.0-loopback";
    bool publicRelease = false;
    // Where every received link line and HTTP request is appended (see traffic_record.h); empty
    // records nothing.
    std::string recordFile;
    // The record also holds the Content-Type of each HTTP request that has one.
    bool recordContentTypes = false;
    // Every player starts with the demo's clips playing (see demo_playback.h).
    bool playDemo = false;
    std::string name = "loopback";
    // Slots added to the demo library beyond its own, 255 to a collection.
    int extraSlots = 0;
    // The size the players' outputs are drawn at while someone watches the preview stream; a
    // feed's preview pictures are its output's picture fitted into 512 × 512. 0 × 0 draws each
    // output at its display mode's size.
    int previewWidth = 320;
    int previewHeight = 180;
    // I/O threads of the SDK's pool.
    unsigned ioThreads = 4;
    // Where the stand-in driver modules and the displays' EDID files lie.
    std::string moduleFolder = GLIM_MODULE_DIR;
    std::string edidFolder = GLIM_LOOPBACK_EDID_FOLDER;
    // The outputs and the EDID files of their displays ("HDMI-1", file), in place of the
    // default two of the EDID folder; empty: those.
    std::vector<std::pair<std::string, std::string>> displays;
    // USB storages plugged in at start: folders of the data folder's "usb" folder, by name.
    std::vector<std::string> usbStorages;
    // How fast an ingestion reads a USB storage, in bytes per second; 0: as fast as it can.
    uint64_t usbBytesPerSecond = 0;
};

// The options, or nothing after writing why to error (usage included).
std::optional<ServerOptions> parseServerOptions(const std::vector<std::string>& arguments, std::string& error);

} // namespace tessarine
