#include "demo_playback.h"

#include "glimvane/media/playlist_entry.h"
#include "glimvane/object/scene.h"
#include "glimvane/playback/feed.h"
#include "glimvane/util/log.h"

#include <mutex>

namespace tessarine {

namespace {

// Slots of the demo library's first collection (demo_library.cpp).
constexpr const char* kCountdown = "core://collections/1/slots/1";
constexpr const char* kLoop = "core://collections/1/slots/4";

void playRepeating(Scene& scene, const std::string& path, const char* mediaUrl) {
    // Under the scene's mutex, as a client's request to play is.
    std::lock_guard lock(*scene.getMutex());
    auto* feed = dynamic_cast<Feed*>(scene.findObject(path));
    if (!feed || !feed->getMedia().empty())
        return;
    if (const int refused = feed->playMedia(mediaUrl)) {
        TLOG_WARNING("The demo's {} does not play {} ({})", path, mediaUrl, refused);
        return;
    }
    feed->setEndAction(EndAction::repeat);
    // A feed plays to no audio device until one is chosen, which clients read as a name they
    // do not know; the demo has no sound card to play to.
    feed->selectAudioDevice(AudioPlaybackDevice::off);
}

} // namespace

void playDemoClips(Scene& scene) {
    for (const char* player : {"/device/players/0", "/device/players/1"}) {
        playRepeating(scene, std::string(player) + "/program", kCountdown);
        playRepeating(scene, std::string(player) + "/preview", kLoop);
    }
}

} // namespace tessarine
