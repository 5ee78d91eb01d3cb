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
#include "glimvane/object/output.h"
#include "glimvane/object/player.h"
#include "glimvane/object/scene.h"
#include "glimvane/playback/feed.h"
#include "glimvane/time/synchronizable_clock.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <unordered_set>

namespace tessarine {

namespace {

constexpr AudioPlaybackDevice kAudioDevices[] = {AudioPlaybackDevice::off, AudioPlaybackDevice::embedded,
                                                 AudioPlaybackDevice::xlr, AudioPlaybackDevice::dante};

constexpr auto kCatchBreath = std::chrono::milliseconds(2);

int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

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
    if (started_.exchange(true))
        return;
    running_ = true;
    // A player a client adds plays at once, not only from the next frame on. The scene tells
    // of adds with its mutex held, as the frames hold it.
    scene_.addChangeCallback(
        [this](Scene*, int count, const SceneChange* changes, void*) {
            for (int i = 0; i < count; ++i) {
                if (changes[i].type == SceneChangeType::modified)
                    continue;
                // Walking the tree for its players every frame costs more than the frame
                // when there are thousands: it is walked again only after adds and removals.
                playersChanged_ = true;
                if (changes[i].type == SceneChangeType::add)
                    if (auto* player = dynamic_cast<Player*>(changes[i].object))
                        adopt(player);
            }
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
            // A host that fell behind starts a new beat instead of rushing to catch up, after a
            // short pause that lets whoever waits for a feed's lock have it.
            if (next < now)
                next = now + kCatchBreath;
            std::this_thread::sleep_until(next);
        }
    });
}

void PlaybackHost::halt() {
    if (!running_.exchange(false))
        return;
    context_->abandon();
    if (thread_.joinable())
        thread_.join();
    // Whoever waits for pictures waits for no more frames.
    { std::lock_guard lock(picturesMutex_); }
    picturesDrawn_.notify_all();
}

void PlaybackHost::stop() {
    halt();
    if (!started_.exchange(false))
        return;
    scene_.removeChangeCallback(this);
    // Open connections may keep the players until the process ends, after the modules have
    // gone: the decode pipelines stop now (their threads close what the modules made) and
    // the feeds let go of the audio driver.
    std::lock_guard sceneLock(*scene_.getMutex());
    players_.clear();
    driven_.clear();
    feedPlayer_.clear();
    playersChanged_ = true;
    for (const auto& [address, player] : adopted_) {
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

std::pair<int, int> PlaybackHost::outputSize(const std::string& output) const {
    if (settings_.outputWidth > 0 && settings_.outputHeight > 0)
        return {settings_.outputWidth, settings_.outputHeight};
    for (Object* object : scene_.findAll(TypeInfo::get(typeid(Output))))
        if (auto* found = dynamic_cast<Output*>(object); found && found->getName() == output)
            if (found->width > 0 && found->height > 0)
                return {found->width, found->height};
    return {kDefaultWidth, kDefaultHeight};
}

void PlaybackHost::adoptPlayers(const std::vector<Player*>& players) {
    // Players that left the scene are let go, so that a new one at the same address counts
    // as new.
    const std::unordered_set<Player*> present(players.begin(), players.end());
    std::erase_if(adopted_, [&](const auto& known) { return !present.count(known.first); });
    for (Player* player : players)
        adopt(player);
}

void PlaybackHost::adopt(Player* player) {
    const auto [entry, fresh] = adopted_.try_emplace(player);
    if (!fresh)
        return;
    entry->second = player;
    for (Feed* feed : {player->getProgram(), player->getPreview()})
        feed->setFrameDriver(frameWakeups_, frameTime_);
    player->setMediaLibrary(library_.get());
    player->setHwContextFactory(uploads_);
    // Every device, "off" too, is the null driver here: nothing is heard anywhere, and a feed
    // can always be switched off again.
    if (audio_) {
        for (Feed* feed : {player->getProgram(), player->getPreview()})
            for (AudioPlaybackDevice device : kAudioDevices)
                feed->registerDriverForAudioDevice(device, audio_.get());
    }
}

void PlaybackHost::frame() {
    const long long period = settings_.framePeriod.count();
    // The players driven this frame (players_ keeps them alive), and their places there.
    std::vector<Player*> players;
    std::vector<size_t> places;
    // The textures name themselves with these texts: they outlive the graph.
    std::map<std::string, Color> outputs;
    FrameGraph graph;
    bool render = false;
    bool wanted = false;
    {
        std::lock_guard sceneLock(*scene_.getMutex());
        if (playersChanged_.exchange(false)) {
            const std::vector<Player*> found = scenePlayers();
            adoptPlayers(found);
            players_.assign(found.begin(), found.end());
            // Each is driven until an update finds both its feeds at rest.
            driven_.assign(players_.size(), 1);
            feedPlayer_.clear();
            for (size_t i = 0; i < players_.size(); ++i) {
                feedPlayer_[players_[i]->getProgram()] = i;
                feedPlayer_[players_[i]->getPreview()] = i;
            }
        }
        for (const void* feed : frameWakeups_.take())
            if (const auto found = feedPlayer_.find(feed); found != feedPlayer_.end())
                driven_[found->second] = 1;
        if (players_.empty())
            return;

        // Pictures are drawn only for someone to see them, of every player, and on the frames
        // their own period brings (half a frame early counts: the beat jitters).
        const int64_t steadyNow = steadyNanoseconds();
        wanted =
            PreviewServer::get()->getClientCount() > 0 || steadyNow < picturesWantedUntil_.load();
        render = wanted && steadyNow >= nextPictures_;
        if (render)
            nextPictures_ = steadyNow + settings_.picturePeriod.count() - period / 2;
        const long long time = now();
        frameTime_->now = time;
        frameTime_->period = period;
        for (size_t i = 0; i < players_.size(); ++i)
            if (render || driven_[i]) {
                players.push_back(players_[i].get());
                places.push_back(i);
            }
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
                std::tie(desc.width, desc.height) = outputSize(output);
                desc.backgroundColor = background;
                graph.nameTexture(graph.createTexture(desc), output);
            }
        }
        for (Player* player : players)
            player->lock();
        for (size_t i = 0; i < players.size(); ++i) {
            Player* player = players[i];
            player->update(time, period);
            if (render)
                renderPlayer(*player, graph);
            // Its feeds name themselves in the queue once they need updates again.
            if (!player->getProgram()->needsUpdates() && !player->getPreview()->needsUpdates())
                driven_[places[i]] = 0;
        }
    }
    // Drawing on the CPU takes seconds a frame when many players draw full-size pictures. The
    // passes read only what the feeds hold, which their own locks keep still, so the scene is
    // free meanwhile: clients, the tick and a stop are never starved by the drawing.
    if (render)
        graph.execute(*context_);
    for (Player* player : players)
        player->unlock();
    // Pictures are current while they are drawn on every frame that is due one.
    drewPictures_ = wanted && (render || drewPictures_);
    if (render) {
        std::lock_guard lock(picturesMutex_);
        ++pictureFrames_;
        picturesDrawn_.notify_all();
    }
}

void PlaybackHost::renderPlayer(Player& player, FrameGraph& graph) {
    if (settings_.outputWidth <= 0 || settings_.outputHeight <= 0) {
        player.renderVideo(graph);
        return;
    }
    // As the player draws itself, except that a feed no mapping puts on an output is drawn at
    // the outputs' size too, not at the player's own 1920 x 1080: on the CPU two such pictures
    // a frame (the demo's second player has no mappings) took the frames longer than their
    // beat, many times over on a busy machine, and every feed fell seconds behind its media,
    // dropping frames by the thousand while it caught up.
    FGTexture* programTarget = nullptr;
    FGTexture* previewTarget = nullptr;
    auto* mappings = player.getMappings();
    for (int i = 0; i < mappings->size(); ++i) {
        auto* mapping = dynamic_cast<GpuMapping*>(mappings->at(i));
        FGTexture* texture = mapping ? graph.getNamedTexture(mapping->getTarget()) : nullptr;
        if (!texture)
            continue;
        (mapping->view == MappingView::preview ? previewTarget : programTarget) = texture;
    }
    const auto feedTexture = [&] {
        FGTextureDesc desc;
        desc.name = "feed";
        desc.width = settings_.outputWidth;
        desc.height = settings_.outputHeight;
        desc.backgroundColor = Color{0.0f, 0.0f, 0.0f, 1.0f};
        return graph.createTexture(desc);
    };
    if (!programTarget)
        programTarget = feedTexture();
    if (!previewTarget)
        previewTarget = feedTexture();
    player.getProgram()->renderVideo(graph, programTarget);
    player.getPreview()->renderVideo(graph, previewTarget);
    player.getProgram()->renderPreview(graph, programTarget);
    player.getPreview()->renderPreview(graph, previewTarget);
}

bool PlaybackHost::wantPictures() {
    const int64_t until =
        steadyNanoseconds() + std::chrono::duration_cast<std::chrono::nanoseconds>(kPictureInterest).count();
    int64_t known = picturesWantedUntil_.load();
    while (known < until && !picturesWantedUntil_.compare_exchange_weak(known, until)) {
    }
    return drewPictures_.load();
}

bool PlaybackHost::waitForPictures(int count, std::chrono::milliseconds patience) {
    std::unique_lock lock(picturesMutex_);
    const uint64_t target = pictureFrames_ + uint64_t(std::max(count, 0));
    return picturesDrawn_.wait_for(lock, patience, [&] {
        return pictureFrames_ >= target || !running_;
    }) && pictureFrames_ >= target;
}

} // namespace tessarine
