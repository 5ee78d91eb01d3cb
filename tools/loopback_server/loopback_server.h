#pragma once
// The loopback media server: a scene on the JSON patch link, the media library and its event
// channels over HTTP (the events websocket included), and the discovery heartbeat, with the scene and the
// library kept in a data folder.
#include "glimvane/core/refcounted.h"
#include "server_options.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace tessarine {

class Application;
class EventChannels;
class HeartbeatSender;
class IdleHeapTrim;
class LoopbackLinkServer;
class LocalFilesystem;
class MediaCatalog;
class MediaLibraryPersistence;
class PlaybackHost;
class LoopbackHttpServer;
class LibraryEditor;
class LibraryTextCache;
class Scene;
class ServerLog;
class ShowFiles;
class TimecodeCueTrigger;
class TimecodeGenerators;
class TrafficRecord;
class UsbStorages;
class VirtualDisplays;
class WebSocketServer;
class WriteBehindFilesystem;

class LoopbackServer {
public:
    // application hosts the server's video and audio drivers and its media folder.
    LoopbackServer(ServerOptions options, Application& application);
    ~LoopbackServer();

    // Loads (or seeds) the state and opens every port; false (logged) when one cannot be.
    bool start();
    // "ready link=P http=P discovery=P": the ports in use, for the starter to read.
    std::string readyLine() const;
    // Once the ports are open: prints the library's text in the background.
    void startedServing();
    // Whether what a client asks first is answered at once from what the server holds: the
    // library's text is printed (a 65,025-slot library takes seconds).
    bool answersAtOnce() const;
    // One scene tick; a changed library is saved at once (the show files save the scene's
    // changes as they happen).
    void tick();
    // Ends the players' drawing, so that a stop need not wait for a frame.
    void stopDrawing();
    // Saves the settings, the working show and the library.
    bool saveState();
    // The shows; null before start().
    ShowFiles* shows() const;
    // The system object's output configuration reset; any thread.
    void resetOutputConfiguration();

private:
    static int64_t nowMs();

    ServerOptions options_;
    Application& application_;
    // Gone last: what the others say on their way out is written.
    std::unique_ptr<ServerLog> log_;
    std::unique_ptr<PlaybackHost> playback_;
    // The playback host for the HTTP threads, once it runs.
    std::atomic<PlaybackHost*> runningPlayback_{nullptr};
    // Shared with the connections, which may outlive the server.
    std::shared_ptr<TrafficRecord> record_;
    // Shared with the scene's timecodes object, which holds it weakly.
    std::shared_ptr<TimecodeGenerators> timecodeGenerators_;
    std::unique_ptr<TimecodeCueTrigger> cueTrigger_;
    Ref<Scene> scene_;
    std::unique_ptr<VirtualDisplays> displays_;
    Ref<LocalFilesystem> filesystem_;
    // The show files' store: their saves on change are written off the scene's delivery.
    Ref<WriteBehindFilesystem> showFilesystem_;
    std::unique_ptr<MediaLibraryPersistence> libraryFile_;
    std::unique_ptr<LibraryEditor> library_;
    std::unique_ptr<LibraryTextCache> libraryTexts_;
    std::unique_ptr<ShowFiles> shows_;
    std::unique_ptr<MediaCatalog> media_;
    Ref<WebSocketServer> websocket_;
    std::unique_ptr<EventChannels> channels_;
    Ref<LoopbackLinkServer> link_;
    Ref<LoopbackHttpServer> http_;
    // Shared with the scene's discovery settings, which pass their changes on.
    std::shared_ptr<HeartbeatSender> heartbeat_;
    uint16_t discoveryPort_ = 0;
    std::shared_ptr<UsbStorages> usb_;
    std::unique_ptr<IdleHeapTrim> heapTrim_;
};

} // namespace tessarine
