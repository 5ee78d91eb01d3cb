#pragma once
// What the server's host program does for its players once per output frame: each player
// found in the scene gets the media library, the CPU upload path for its decode pipelines and
// the audio driver on each of its feeds' audio devices, then, under the scene's and the player's locks, its update and, while someone watches the
// preview stream, its rendering into textures named after the mappings' outputs, drawn on the
// CPU. Runs on a thread of its own at a fixed frame rate.
#include "glimvane/core/refcounted.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace tessarine {

class AudioDriver;
class CpuFGContext;
class CpuUploadFactory;
class MediaLibrary;
class Player;
class Scene;
class SynchronizableClock;

class PlaybackHost {
public:
    struct Settings {
        // Every output a mapping names is drawn at this size: the CPU back end is slow, and
        // the preview pictures are small anyway.
        int outputWidth = 320;
        int outputHeight = 180;
        std::chrono::nanoseconds framePeriod = std::chrono::milliseconds(40);
    };

    // clock: the video driver's, whose time the decode pipelines schedule by; null takes the
    // monotonic clock. audio (may be null): the driver every audio device of the feeds plays
    // on.
    PlaybackHost(Scene& scene, MediaLibrary& library, SynchronizableClock* clock, AudioDriver* audio,
                 Settings settings);
    ~PlaybackHost();

    void start();
    // Waits for the frame under way and stops what the feeds play; no player is driven
    // afterwards. The first call after start must come while the scene is alive.
    void stop();
    // One output frame, on the caller's thread.
    void frame();

private:
    // Under the scene's mutex.
    std::vector<Player*> scenePlayers() const;
    void adoptPlayers(const std::vector<Player*>& players);
    void adopt(Player* player);
    long long now() const;

    Scene& scene_;
    Ref<MediaLibrary> library_;
    Ref<SynchronizableClock> clock_;
    Ref<AudioDriver> audio_;
    const Settings settings_;
    // Lives as long as the process: pipelines hand their contexts back to it whenever their
    // player goes, which may be after the host.
    CpuUploadFactory* uploads_;
    std::unique_ptr<CpuFGContext> context_;
    // Players that have the library and the upload path already.
    std::vector<Ref<Player>> adopted_;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

} // namespace tessarine
