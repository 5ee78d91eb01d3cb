#include "loopback_server.h"

#include "demo_library.h"
#include "demo_media.h"
#include "demo_playback.h"
#include "demo_scene.h"
#include "event_channels.h"
#include "events_websocket_route.h"
#include "idle_heap_trim.h"
#include "library_routes.h"
#include "loopback_http_server.h"
#include "library_editor.h"
#include "library_text_cache.h"
#include "media_catalog.h"
#include "media_modules.h"
#include "media_routes.h"
#include "output_configuration_reset.h"
#include "playback_host.h"
#include "playback_modules.h"
#include "player_thumbnail_route.h"
#include "loopback_link_server.h"
#include "scene_types.h"
#include "server_log.h"
#include "show_files.h"
#include "show_routes.h"
#include "timecode_cue_trigger.h"
#include "timecode_generators.h"
#include "traffic_record.h"
#include "usb_routes.h"
#include "usb_storages.h"
#include "virtual_displays.h"
#include "write_behind_filesystem.h"

#include "glimvane/core/application.h"
#include "glimvane/core/patch.h"
#include "glimvane/discovery/heartbeat_sender.h"
#include "glimvane/filesystem/local_filesystem.h"
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_persistence.h"
#include "glimvane/network/json_server.h"
#include "glimvane/network/preview_server.h"
#include "glimvane/network/websocket_server.h"
#include "glimvane/object/discovery.h"
#include "glimvane/object/scene.h"
#include "glimvane/time/ustclock.h"
#include "glimvane/timecode/timecodes_object.h"
#include "glimvane/util/firmware.h"
#include "glimvane/util/log.h"
#include "glimvane/util/utf8.h"

#include <chrono>
#include <filesystem>
#include <mutex>

namespace tessarine {

namespace {

// Cuts at the smaller limit, never inside a character.
class Utf8Shortener : public UTF8 {
public:
    std::string truncate(const std::string& text, unsigned firstLimit, unsigned secondLimit) const override {
        size_t length = std::min<size_t>({text.size(), firstLimit, secondLimit});
        while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
        return text.substr(0, length);
    }
};

const char* const kDiscoveryPath = "/device/system/discovery";

Json systemInformation(const ServerOptions& options) {
    // The version's parts as the SDK reads a release text; the tag is always there, empty for
    // a plain version, so that a client can tell the parts are complete.
    Json firmware = parseFirmwareVersion(options.firmwareVersion);
    if (!firmware.hasKey("tag"))
        firmware["tag"] = Json("");
    firmware["isPublicRelease"] = Json(options.publicRelease);
    JsonObject system;
    system.emplace("name", Json(options.name));
    system.emplace("firmwareVersion", std::move(firmware));
    return Json(std::move(system));
}

} // namespace

LoopbackServer::LoopbackServer(ServerOptions options, Application& application)
    : options_(std::move(options)), application_(application),
      heapTrim_(std::make_unique<IdleHeapTrim>()) {}

LoopbackServer::~LoopbackServer() {
    // No link peer changes the scene from here on, and none holds it past the server: their
    // connections would otherwise go on applying patches on the I/O threads while the process
    // ends around them.
    if (link_)
        link_->closeConnections(std::chrono::seconds(60));
    // Nor does any HTTP request reach the library, the shows or the channels that go below:
    // an edit answered meanwhile would publish its change to channels already gone.
    if (http_)
        http_->stopAnswering(std::chrono::seconds(60));
    // No player is driven while the rest goes; nothing new arrives.
    runningPlayback_ = nullptr;
    if (playback_)
        playback_->stop();
    heartbeat_.reset();
    http_.reset();
    link_.reset();
    cueTrigger_.reset();
    timecodeGenerators_.reset();
    usb_.reset();
    // Open connections may keep the scene a little longer; their changes are no longer ours.
    if (scene_)
        scene_->removeChangeCallback(this);
    // What publishes to the channels goes before them, and the channels before the websocket
    // they broadcast on.
    media_.reset();
    if (library_)
        library_->library().removeListener(this);
    channels_.reset();
    websocket_.reset();
    displays_.reset();
    shows_.reset();
    // The last saves reach their files.
    if (showFilesystem_)
        showFilesystem_->flush();
}

int64_t LoopbackServer::nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool LoopbackServer::start() {
    registerLoopbackSceneTypes();
    std::error_code error;
    std::filesystem::create_directories(options_.dataFolder, error);
    if (error) {
        TLOG_ERROR("Cannot make the data folder {}: {}", options_.dataFolder, error.message());
        return false;
    }

    // What went on, for whoever looks into a failed test's folder or the demo's.
    log_ = std::make_unique<ServerLog>(options_.dataFolder + "/server.log");
    log_->attach();
    if (!options_.recordFile.empty()) {
        record_ = std::make_shared<TrafficRecord>();
        record_->setRecordContentTypes(options_.recordContentTypes);
        if (!record_->open(options_.recordFile))
            return false;
    }
    filesystem_ = new LocalFilesystem;
    scene_ = new Scene;
    {
        // The device as a machine offers it; the show files then set what they keep.
        std::lock_guard lock(*scene_->getMutex());
        seedDemoScene(*scene_, options_.name);
        scene_->replaceProperty("/device/system/properties/firmwareVersion", Variant(options_.firmwareVersion));
        // The heartbeat's starting settings; a show's saved ones come over them.
        if (options_.discoveryPort != 0) {
            scene_->replaceProperty(std::string(kDiscoveryPath) + "/properties/portNumber",
                                    Variant(int(options_.discoveryPort)));
            scene_->replaceProperty(std::string(kDiscoveryPath) + "/properties/heartbeatInterval",
                                    Variant(options_.heartbeatSeconds));
        }
    }
    displays_ = std::make_unique<VirtualDisplays>(application_, *scene_);
    std::vector<VirtualDisplay> displays = defaultDisplays(options_.edidFolder);
    if (!options_.displays.empty()) {
        displays.clear();
        for (const auto& [output, file] : options_.displays)
            displays.push_back({output, file});
    }
    if (!displays_->start(options_.moduleFolder, displays))
        return false;

    Ref<MediaLibrary> library(new MediaLibrary);
    library_ = std::make_unique<LibraryEditor>(library);
    showFilesystem_ = new WriteBehindFilesystem(filesystem_);
    shows_ = std::make_unique<ShowFiles>(*showFilesystem_, *scene_, *library_, options_.dataFolder);
    libraryFile_ = std::make_unique<MediaLibraryPersistence>();
    libraryFile_->setFilesystem(filesystem_.get());
    libraryFile_->setMediaLibrary(library.get());
    libraryFile_->setFilePath(shows_->libraryPath());
    // Every change goes to the file at the next tick, on a thread of its own; a change answered
    // just before a kill may not be there yet.
    libraryFile_->setAutosaveRateLimit(0);
    libraryFile_->enableAutosave();
    if (!shows_->start())
        return false;
    const MediaFolders mediaFolders = MediaFolders::inside(options_.dataFolder);
    if (!filesystem_->exists(shows_->libraryPath()) || !libraryFile_->loadFile()) {
        library_->reset(*makeDemoLibrary(options_.extraSlots));
        writeDemoMedia(mediaFolders.media);
    }
    // Before the catalog starts, so that they are media from its first listing on.
    if (options_.playDemo)
        writeDemoContainers(mediaFolders.media);

    // Its clients come through the HTTP port's events route.
    websocket_ = new WebSocketServer;
    channels_ = std::make_unique<EventChannels>(websocket_.get());
    library_->library().addListener(this, [this](const Patch& patch) { channels_->publishLibraryChange(patch); });
    loadMediaModules(GLIM_MODULE_DIR);
    media_ = std::make_unique<MediaCatalog>(mediaFolders, *library_,
                                            [this](const Event& event) { channels_->publishEvent(event); });
    media_->start();

    auto router = std::make_shared<HttpRouter>();
    libraryTexts_ = std::make_unique<LibraryTextCache>(library_->library());
    addLibraryRoutes(*router, *library_, *libraryTexts_, *channels_);
    addSystemRoute(*router, systemInformation(options_));
    addEventsWebSocketRoute(*router, *websocket_);
    addShowRoutes(*router, *shows_);
    addMediaRoutes(*router, *media_);
    addPlayerThumbnailRoute(*router, *scene_, [this] { return runningPlayback_.load(); });
    usb_ = std::make_shared<UsbStorages>(*scene_, options_.dataFolder, options_.usbBytesPerSecond);
    for (const std::string& name : options_.usbStorages)
        usb_->plug(name);
    addUsbRoutes(*router, *usb_);
    http_ = new LoopbackHttpServer(router);
    http_->setRecord(record_);
    if (!http_->listen(options_.address, options_.httpPort))
        return false;

    // The feeds open their channels on the process's preview server; their media are the
    // files of the media folder.
    if (!PreviewServer::get()->listen(options_.address, options_.previewPort))
        return false;
    std::filesystem::create_directories(mediaFolders.media, error);
    if (error || !loadPlaybackModules(application_, options_.moduleFolder)) {
        TLOG_ERROR("The players cannot play: {}", error ? error.message() : "no modules");
        return false;
    }
    application_.setMediaDir(mediaFolders.media);
    PlaybackHost::Settings drawing;
    drawing.outputWidth = options_.previewWidth;
    drawing.outputHeight = options_.previewHeight;
    playback_ = std::make_unique<PlaybackHost>(
        *scene_, library_->library(), videoClock(application_), audioDriver(application_), drawing);
    playback_->start();
    runningPlayback_ = playback_.get();
    shows_->replaySavedMedia();
    if (options_.playDemo)
        playDemoClips(*scene_);

    // The internal generators run, and the show's timecode fires the library's cues.
    timecodeGenerators_ = std::make_shared<TimecodeGenerators>(*scene_);
    {
        std::lock_guard lock(*scene_->getMutex());
        if (auto* timecodes =
                dynamic_cast<TimecodesObject*>(scene_->findObject("/device/timecodes")))
            timecodes->setTimecodeSourceInterface(timecodeGenerators_);
    }
    cueTrigger_ = std::make_unique<TimecodeCueTrigger>(*scene_, *library_);
    // The generators' sources hold the show's frame rate before any client can connect, not
    // from the first tick on: a scene sent in between read as a timecode without one.
    timecodeGenerators_->tick();
    // Every value the scene holds now counts as told: else the first tick told each property
    // of every object again to the clients that had just been sent the whole scene.
    scene_->update();

    link_ = new LoopbackLinkServer(scene_.get(), record_);
    if (!link_->listen(options_.address, options_.linkPort))
        return false;

    if (options_.discoveryPort != 0) {
        // Sent with the settings as the shows left them; every later change reaches the sender
        // through the scene's discovery object.
        std::lock_guard lock(*scene_->getMutex());
        auto* discovery = dynamic_cast<Discovery*>(scene_->findObject(std::string(kDiscoveryPath)));
        if (!discovery) {
            TLOG_ERROR("The scene has no discovery settings");
            return false;
        }
        discoveryPort_ = uint16_t(discovery->getPortNumber());
        heartbeat_ = std::make_shared<HeartbeatSender>(
            std::make_unique<Utf8Shortener>(), discovery->getHeartbeatInterval(), discovery->getPortNumber(),
            "loopback-" + options_.name, options_.name, "LOOPBACK", options_.firmwareVersion);
        heartbeat_->setInterfaceNames(options_.heartbeatInterfaces);
        discovery->setDiscoveryInterface(heartbeat_);
        heartbeat_->threadStart();
    }
    return true;
}

std::string LoopbackServer::readyLine() const {
    return "ready link=" + std::to_string(link_->getPort()) +
           " http=" + std::to_string(http_->getTcpServer()->getPort()) +
           " preview=" + std::to_string(PreviewServer::get()->getPort()) +
           " discovery=" + std::to_string(discoveryPort_);
}

void LoopbackServer::startedServing() {
    if (libraryTexts_)
        libraryTexts_->printInBackground();
}

bool LoopbackServer::answersAtOnce() const {
    return !libraryTexts_ || libraryTexts_->printedInBackground();
}

void LoopbackServer::tick() {
    log_->tick(ustclock_get());
    timecodeGenerators_->tick();
    cueTrigger_->tick();
    usb_->update();
    scene_->update();
    media_->update();
    libraryFile_->update(nowMs());
    heapTrim_->update(nowMs());
}

void LoopbackServer::stopDrawing() {
    if (playback_)
        playback_->halt();
}

bool LoopbackServer::saveState() {
    const bool showSaved = shows_->saveAll();
    if (libraryFile_->isOverwriteRefused())
        return showSaved;
    // Only what the automatic saves have not written yet: the file already holds every change
    // that was saved, and a large library written again for nothing kept a stop waiting. The
    // start's write-back of the library as loaded is given up: the file holds that library.
    libraryFile_->abandonWriteBack();
    libraryFile_->update(nowMs());
    return libraryFile_->wait() && showSaved;
}

ShowFiles* LoopbackServer::shows() const { return shows_.get(); }

void LoopbackServer::resetOutputConfiguration() {
    if (scene_)
        tessarine::resetOutputConfiguration(*scene_);
}

} // namespace tessarine
