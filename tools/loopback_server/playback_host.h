#pragma once
// What the server's host program does for its players once per output frame: each player
// found in the scene gets the media library, the CPU upload path for its decode pipelines and
// the audio driver on each of its feeds' audio devices, then, under the scene's and the
// player's locks, its update and, while someone watches the preview stream, the passes of its
// rendering into textures named after the mappings' outputs. The passes are drawn on the CPU
// under the players' locks alone. Runs on a thread of its own at a fixed frame rate.
#include "glimvane/core/refcounted.h"
#include "glimvane/core/wake_queue.h"
#include "glimvane/playback/feed.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tessarine {

class AudioDriver;
class CpuFGContext;
class CpuUploadFactory;
class FrameGraph;
class MediaLibrary;
class Player;
class Scene;
class SynchronizableClock;

class PlaybackHost {
public:
    static constexpr int kDefaultWidth = 320;
    static constexpr int kDefaultHeight = 180;

    struct Settings {
        // Every output a mapping names is drawn at this size: the CPU back end is slow, and
        // the preview pictures are small anyway. 0 by 0 draws each output at its display
        // mode's size, and one without a mode at the default size.
        int outputWidth = kDefaultWidth;
        int outputHeight = kDefaultHeight;
        // The players' beat: media are shown at it, so it is shorter than a frame of the
        // demo's 30 frames a second clip, which a 25 a second beat dropped every sixth of.
        std::chrono::nanoseconds framePeriod = std::chrono::milliseconds(20);
        // Pictures are drawn at most this often, on the frames of the beat that come due.
        std::chrono::nanoseconds picturePeriod = std::chrono::milliseconds(40);
    };

    // clock: the video driver's, whose time the decode pipelines schedule by; null takes the
    // monotonic clock. audio (may be null): the driver every audio device of the feeds plays
    // on.
    PlaybackHost(Scene& scene, MediaLibrary& library, SynchronizableClock* clock, AudioDriver* audio,
                 Settings settings);
    ~PlaybackHost();

    void start();
    // Ends the frame under way early (it draws nothing more) and runs no other; the feeds
    // keep what they play. For a stop: the state is saved as it was, without waiting for a
    // frame that takes seconds with thousands of players watched.
    void halt();
    // Halts and stops what the feeds play; no player is driven afterwards. The first call
    // after start must come while the scene is alive.
    void stop();
    // One output frame, on the caller's thread; frames never run side by side (once started,
    // the host's own thread runs them).
    void frame();

    // Any thread. Pictures are also drawn for kPictureInterest after a call, without a preview
    // client: the players' thumbnails are those pictures. True when the last frame drew them
    // already, so that the thumbnails are current.
    bool wantPictures();
    static constexpr std::chrono::seconds kPictureInterest{10};
    // Waits until count frames with pictures have been drawn after the call; false when that
    // did not happen within patience, or the frames ended.
    bool waitForPictures(int count, std::chrono::milliseconds patience);

private:
    // Under the scene's mutex.
    std::vector<Player*> scenePlayers() const;
    // The size the output is drawn at. Under the scene's mutex.
    std::pair<int, int> outputSize(const std::string& output) const;
    // The passes of the player's pictures. Under the scene's mutex and the player's lock.
    void renderPlayer(Player& player, FrameGraph& graph);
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
    std::unordered_map<Player*, Ref<Player>> adopted_;
    // The scene's players in its order, found again after the scene gained or lost objects,
    // and whether each is driven (a feed of it needs updates); read and written by the frames
    // only. Thousands of stopped players are neither locked nor updated.
    std::vector<Ref<Player>> players_;
    std::vector<char> driven_;
    // Each feed's player, by the feed's address, as the feeds name themselves in the queue.
    std::unordered_map<const void*, size_t> feedPlayer_;
    std::atomic<bool> playersChanged_{true};
    // Feeds at rest name themselves here when they need updates again; a take on one of them
    // starts from the frames' time.
    WakeQueue frameWakeups_;
    std::shared_ptr<Feed::FrameTime> frameTime_ = std::make_shared<Feed::FrameTime>();
    // Between start and stop; while the frames' thread is to go on.
    std::atomic<bool> started_{false};
    std::atomic<bool> running_{false};
    std::thread thread_;
    // Steady-clock nanoseconds until which pictures are wanted; whether the last frame drew.
    std::atomic<int64_t> picturesWantedUntil_{0};
    std::atomic<bool> drewPictures_{false};
    // Steady-clock nanoseconds from which the next pictures are due; frames only.
    int64_t nextPictures_ = 0;
    std::mutex picturesMutex_;
    std::condition_variable picturesDrawn_;
    uint64_t pictureFrames_ = 0;
};

} // namespace tessarine
