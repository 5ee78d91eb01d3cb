#include "playback_host.h"

#include "cpu_graphics/cpu_fg_context.h"
#include "cpu_graphics/cpu_upload.h"

#include "glimvane/core/audio_driver.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/graphics/frame_graph.h"
#include "glimvane/media/media_library.h"
#include "glimvane/network/preview_server.h"
#include "glimvane/object/gpu_mapping.h"
#include "glimvane/object/object_array.h"
#include "glimvane/object/player.h"
#include "glimvane/object/scene.h"
#include "glimvane/playback/feed.h"
#include "glimvane/time/synchronizable_clock.h"

#include <algorithm>
#include <map>
#include <string>

namespace tessarine {

namespace {

constexpr AudioPlaybackDevice kAudioDevices[] = {AudioPlaybackDevice::off, AudioPlaybackDevice::embedded,
                                                 AudioPlaybackDevice::xlr, AudioPlaybackDevice::dante};

CpuUploadFactory* processUploadFactory() {
    static CpuUploadFactory* const factory = new CpuUploadFactory;
    return factory;
}

} // namespace

PlaybackHost::PlaybackHost(Scene& scene, MediaLibrary& library, SynchronizableClock* clock,
                           AudioDriver* audio, Settings settings)
    : scene_(scene), library_(&library), clock_(clock), audio_(audio), settings_(settings),
      uploads_(processUploadFactory()), context_(std::make_unique<CpuFGContext>()) {}

PlaybackHost::~PlaybackHost() { stop(); }

void PlaybackHost::start() {
    if (running_.exchange(true))
        return;
    // A player a client adds plays at once, not only from the next frame on. The scene tells
    // of adds with its mutex held, as the frames hold it.
    scene_.addChangeCallback(
        [this](Scene*, int count, const SceneChange* changes, void*) {
            for (int i = 0; i < count; ++i)
                if (changes[i].type == SceneChangeType::add)
                    if (auto* player = dynamic_cast<Player*>(changes[i].object))
                        adopt(player);
        },
        this);
    // The players there already are ready before the server says it is: a client's first
    // request (a clip to play, an audio device) must not come before the first frame.
    {
        std::lock_guard sceneLock(*scene_.getMutex());
        adoptPlayers(scenePlayers());
    }
    thread_ = std::thread([this] {
        auto next = std::chrono::steady_clock::now();
        while (running_.load()) {
            frame();
            next += settings_.framePeriod;
            const auto now = std::chrono::steady_clock::now();
            // A host that fell behind starts a new beat instead of rushing to catch up.
            if (next < now)
                next = now;
            std::this_thread::sleep_until(next);
        }
    });
}

void PlaybackHost::stop() {
    if (!running_.exchange(false))
        return;
    if (thread_.joinable())
        thread_.join();
    scene_.removeChangeCallback(this);
    // Open connections may keep the players until the process ends, after the modules have
    // gone: the decode pipelines stop now (their threads close what the modules made) and
    // the feeds let go of the audio driver.
    std::lock_guard sceneLock(*scene_.getMutex());
    for (const Ref<Player>& player : adopted_) {
        for (Feed* feed : {player->getProgram(), player->getPreview()}) {
            feed->setMedia("", SetMediaParams{});
            for (AudioPlaybackDevice device : kAudioDevices)
                feed->registerDriverForAudioDevice(device, nullptr);
            feed->setAudioDriver(nullptr);
        }
    }
    adopted_.clear();
}

long long PlaybackHost::now() const {
    if (clock_)
        return clock_->now();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::vector<Player*> PlaybackHost::scenePlayers() const {
    std::vector<Player*> players;
    for (Object* object : scene_.findAll(TypeInfo::get(typeid(Player))))
        if (auto* player = dynamic_cast<Player*>(object))
            players.push_back(player);
    return players;
}

void PlaybackHost::adoptPlayers(const std::vector<Player*>& players) {
    // Players that left the scene are let go, so that a new one at the same address counts
    // as new.
    std::erase_if(adopted_, [&](const Ref<Player>& known) {
        return std::find(players.begin(), players.end(), known.get()) == players.end();
    });
    for (Player* player : players)
        adopt(player);
}

void PlaybackHost::adopt(Player* player) {
    const bool known = std::any_of(adopted_.begin(), adopted_.end(),
                                   [&](const Ref<Player>& p) { return p.get() == player; });
    if (known)
        return;
    player->setMediaLibrary(library_.get());
    player->setHwContextFactory(uploads_);
    // Every device, "off" too, is the null driver here: nothing is heard anywhere, and a feed
    // can always be switched off again.
    if (audio_) {
        for (Feed* feed : {player->getProgram(), player->getPreview()})
            for (AudioPlaybackDevice device : kAudioDevices)
                feed->registerDriverForAudioDevice(device, audio_.get());
    }
    adopted_.emplace_back(player);
}

void PlaybackHost::frame() {
    const long long period = settings_.framePeriod.count();
    std::lock_guard sceneLock(*scene_.getMutex());
    const std::vector<Player*> players = scenePlayers();
    adoptPlayers(players);
    if (players.empty())
        return;

    // Pictures are drawn only for someone to see them.
    const bool render = PreviewServer::get()->getClientCount() > 0;
    // The textures name themselves with these texts: they outlive the graph.
    std::map<std::string, Color> outputs;
    FrameGraph graph;
    if (render) {
        // One texture per output, in the background colour of the first mapping onto it.
        for (Player* player : players) {
            auto* mappings = player->getMappings();
            for (int i = 0; i < mappings->size(); ++i)
                if (auto* mapping = dynamic_cast<GpuMapping*>(mappings->at(i)))
                    if (!mapping->getTarget().empty())
                        outputs.emplace(mapping->getTarget(), mapping->getBackgroundColor());
        }
        for (const auto& [output, background] : outputs) {
            FGTextureDesc desc;
            desc.name = output.c_str();
            desc.width = settings_.outputWidth;
            desc.height = settings_.outputHeight;
            desc.backgroundColor = background;
            graph.nameTexture(graph.createTexture(desc), output);
        }
    }
    const long long time = now();
    for (Player* player : players)
        player->lock();
    for (Player* player : players) {
        player->update(time, period);
        if (render)
            player->renderVideo(graph);
    }
    if (render)
        graph.execute(*context_);
    for (Player* player : players)
        player->unlock();
}

} // namespace tessarine
