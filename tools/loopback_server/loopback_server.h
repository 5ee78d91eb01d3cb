#pragma once
// The loopback media server: a scene on the JSON patch link, the media library and its event
// channels over HTTP (the events websocket included), and the discovery heartbeat, with the scene and the
// library kept in a data folder.
#include "glimvane/core/refcounted.h"
#include "server_options.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tessarine {

class Application;
class EventChannels;
class HeartbeatSender;
class JsonServer;
class LocalFilesystem;
class MediaCatalog;
class MediaLibraryPersistence;
class PlaybackHost;
class LoopbackHttpServer;
class LibraryEditor;
class LibraryTextCache;
class Scene;
class ShowFiles;
class VirtualDisplays;
class WebSocketServer;

class LoopbackServer {
public:
    // application hosts the server's video and audio drivers and its media folder.
    LoopbackServer(ServerOptions options, Application& application);
    ~LoopbackServer();

    // Loads (or seeds) the state and opens every port; false (logged) when one cannot be.
    bool start();
    // "ready link=P http=P discovery=P": the ports in use, for the starter to read.
    std::string readyLine() const;
    // One scene tick; a changed library is saved at once (the show files save the scene's
    // changes as they happen).
    void tick();
    // Saves the settings, the working show and the library.
    bool saveState();
    // The shows; null before start().
    ShowFiles* shows() const;

private:
    static int64_t nowMs();

    ServerOptions options_;
    Application& application_;
    std::unique_ptr<PlaybackHost> playback_;
    Ref<Scene> scene_;
    std::unique_ptr<VirtualDisplays> displays_;
    Ref<LocalFilesystem> filesystem_;
    std::unique_ptr<MediaLibraryPersistence> libraryFile_;
    std::unique_ptr<LibraryEditor> library_;
    std::unique_ptr<LibraryTextCache> libraryTexts_;
    std::unique_ptr<ShowFiles> shows_;
    std::unique_ptr<MediaCatalog> media_;
    Ref<WebSocketServer> websocket_;
    std::unique_ptr<EventChannels> channels_;
    Ref<JsonServer> link_;
    Ref<LoopbackHttpServer> http_;
    std::unique_ptr<HeartbeatSender> heartbeat_;
};

} // namespace tessarine
