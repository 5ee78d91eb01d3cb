#include "loopback_server.h"

#include "demo_library.h"
#include "event_channels.h"
#include "events_websocket_route.h"
#include "library_routes.h"
#include "loopback_http_server.h"
#include "library_editor.h"
#include "stand_in_device.h"

#include "glimvane/core/patch.h"
#include "glimvane/discovery/heartbeat_sender.h"
#include "glimvane/filesystem/local_filesystem.h"
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_persistence.h"
#include "glimvane/network/json_server.h"
#include "glimvane/network/websocket_server.h"
#include "glimvane/object/scene.h"
#include "glimvane/util/log.h"
#include "glimvane/util/utf8.h"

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

const char* const kFirmwareVersion = "0.1.0-loopback";

Json systemInformation(const ServerOptions& options) {
    JsonObject firmware;
    firmware.emplace("major", Json(0));
    firmware.emplace("minor", Json(1));
    firmware.emplace("patch", Json(0));
    firmware.emplace("tag", Json("-loopback"));
    firmware.emplace("isPublicRelease", Json(false));
    JsonObject system;
    system.emplace("name", Json(options.name));
    system.emplace("firmwareVersion", Json(std::move(firmware)));
    return Json(std::move(system));
}

} // namespace

LoopbackServer::LoopbackServer(ServerOptions options) : options_(std::move(options)) {}

LoopbackServer::~LoopbackServer() {
    // Nothing new arrives while the rest goes.
    heartbeat_.reset();
    http_.reset();
    link_.reset();
    websocket_.reset();
    if (library_)
        library_->library().removeListener(this);
}

std::string LoopbackServer::scenePath() const { return options_.dataFolder + "/scene.json"; }

std::string LoopbackServer::libraryPath() const { return options_.dataFolder + "/medialibrary.json"; }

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

    filesystem_ = new LocalFilesystem;
    scene_ = new Scene(new LoopbackDevice);
    {
        std::lock_guard lock(*scene_->getMutex());
        std::string text;
        Patch saved;
        if (filesystem_->read(scenePath(), text) && saved.parseString(text)) {
            // The skeleton's own adds are refused: it exists already.
            scene_->apply(saved, false);
        } else {
            seedDemoScene(*scene_, options_.name);
        }
    }
    scene_->addChangeCallback(
        [this](Scene*, int, const SceneChange*, void*) { sceneChanged_ = true; }, this);

    Ref<MediaLibrary> library(new MediaLibrary);
    library_ = std::make_unique<LibraryEditor>(library);
    libraryFile_ = std::make_unique<MediaLibraryPersistence>();
    libraryFile_->setFilesystem(filesystem_.get());
    libraryFile_->setMediaLibrary(library.get());
    libraryFile_->setFilePath(libraryPath());
    // Every change goes to the file at the next tick, so that a killed server loses none
    // that a client was told of.
    libraryFile_->setAutosaveRateLimit(0);
    libraryFile_->enableAutosave();
    if (!filesystem_->exists(libraryPath()) || !libraryFile_->loadFile())
        library_->reset(*makeDemoLibrary(options_.extraSlots));

    // Its clients come through the HTTP port's events route.
    websocket_ = new WebSocketServer;
    channels_ = std::make_unique<EventChannels>(websocket_.get());
    library_->library().addListener(this, [this](const Patch& patch) { channels_->publishLibraryChange(patch); });

    auto router = std::make_shared<HttpRouter>();
    addLibraryRoutes(*router, *library_, *channels_);
    addSystemRoute(*router, systemInformation(options_));
    addEventsWebSocketRoute(*router, *websocket_);
    http_ = new LoopbackHttpServer(router);
    if (!http_->listen(options_.address, options_.httpPort))
        return false;

    link_ = new JsonServer;
    link_->setScene(scene_.get());
    if (!link_->listen(options_.address, options_.linkPort))
        return false;

    if (options_.discoveryPort != 0) {
        heartbeat_ = std::make_unique<HeartbeatSender>(std::make_unique<Utf8Shortener>(), options_.heartbeatSeconds,
                                                       options_.discoveryPort, "loopback-" + options_.name,
                                                       options_.name, "LOOPBACK", kFirmwareVersion);
        heartbeat_->threadStart();
    }
    lastSceneSave_ = std::chrono::steady_clock::now();
    return true;
}

std::string LoopbackServer::readyLine() const {
    return "ready link=" + std::to_string(link_->getPort()) +
           " http=" + std::to_string(http_->getTcpServer()->getPort()) +
           " discovery=" + std::to_string(options_.discoveryPort);
}

void LoopbackServer::tick() {
    scene_->update();
    libraryFile_->update(nowMs());
    const auto now = std::chrono::steady_clock::now();
    if (sceneChanged_ && now - lastSceneSave_ >= std::chrono::seconds(1)) {
        sceneChanged_ = false;
        lastSceneSave_ = now;
        saveState();
    }
}

bool LoopbackServer::saveState() {
    Patch patch;
    {
        std::lock_guard lock(*scene_->getMutex());
        if (!scene_->save(Path(), patch))
            TLOG_ERROR("The scene could not be saved whole");
    }
    const bool sceneSaved = filesystem_->writeAtomically(scenePath(), patch.toString());
    if (libraryFile_->isOverwriteRefused())
        return sceneSaved;
    libraryFile_->saveFile();
    return libraryFile_->wait() && sceneSaved;
}

} // namespace tessarine
