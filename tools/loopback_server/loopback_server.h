#pragma once
// The loopback media server: a scene on the JSON patch link, the media library and its event
// channels over HTTP (the events websocket included), and the discovery heartbeat, with the scene and the
// library kept in a data folder.
#include "glimvane/core/refcounted.h"
#include "server_options.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace tessarine {

class EventChannels;
class HeartbeatSender;
class JsonServer;
class LocalFilesystem;
class MediaLibraryPersistence;
class LoopbackHttpServer;
class LibraryEditor;
class Scene;
class WebSocketServer;

class LoopbackServer {
public:
    explicit LoopbackServer(ServerOptions options);
    ~LoopbackServer();

    // Loads (or seeds) the state and opens every port; false (logged) when one cannot be.
    bool start();
    // "ready link=P http=P discovery=P": the ports in use, for the starter to read.
    std::string readyLine() const;
    // One scene tick; a changed library is saved at once, a changed scene at most once a
    // second.
    void tick();
    // Saves the scene and the library.
    bool saveState();

private:
    std::string scenePath() const;
    std::string libraryPath() const;
    static int64_t nowMs();

    ServerOptions options_;
    Ref<Scene> scene_;
    Ref<LocalFilesystem> filesystem_;
    std::unique_ptr<MediaLibraryPersistence> libraryFile_;
    std::unique_ptr<LibraryEditor> library_;
    Ref<WebSocketServer> websocket_;
    std::unique_ptr<EventChannels> channels_;
    Ref<JsonServer> link_;
    Ref<LoopbackHttpServer> http_;
    std::unique_ptr<HeartbeatSender> heartbeat_;
    std::atomic<bool> sceneChanged_{false};
    std::chrono::steady_clock::time_point lastSceneSave_;
};

} // namespace tessarine
