// Performing a cue on the scene: its player's program feed plays the cue's media or stops.
#include "glimvane/media/cue.h"
#include "glimvane/media/cue_library.h"

#include "glimvane/object/scene.h"
#include "glimvane/object/scene_pointer.h"
#include "glimvane/playback/feed.h"
#include "glimvane/util/log.h"

#include <fmt/format.h>

#include <mutex>

namespace tessarine {

void Cue::trigger(Scene* scene) const {
    if (m_action == CueAction::none) {
        TLOG_WARNING("Unable to trigger cue: no action");
        return;
    }
    if (!scene) {
        TLOG_WARNING("Unable to trigger cue: no feed");
        return;
    }
    // Held until return, so the lookup and the calls on the feed happen under one lock.
    std::lock_guard lock(*scene->getMutex());
    const ScenePointer pointer =
        scene->find(fmt::format("/device/players/{}/program", m_playerNumber));
    // An object at that path that is not a Feed gives null from the cast and ends at the warning
    // below.
    Ref<Feed> feed = dynamic_cast<Feed*>(pointer.deref());
    if (!feed) {
        TLOG_WARNING("Unable to trigger cue: no feed");
        return;
    }
    const std::string at = m_timecode ? fmt::format("{:.6f}", *m_timecode) : std::string("n/a");
    if (m_action == CueAction::play) {
        TLOG_INFO("Triggering cue with play action @{}: {}", at, m_mediaUrl);
        SetMediaParams params;
        params.state = SourcePlayState::play;
        params.transitionType = m_transitionType;
        // Seconds become whole nanoseconds, the fraction cut off: 0.5 gives 500000000.
        params.transitionDuration = static_cast<long long>(m_transitionDuration * 1000000000.0);
        feed->setMedia(m_mediaUrl, params);
    } else if (m_action == CueAction::stop) {
        TLOG_INFO("Triggering cue with stop action @{}", at);
        // Stopping uses neither the media URL nor the transition fields.
        feed->setState(SourcePlayState::stop);
    }
}

void CueLibrary::triggerCue(Scene* scene, int number, int cueId) const {
    // find logs a missing group or cue. Performing the cue leaves its trigger state alone; writing
    // that is the work of updateTriggeredStates.
    if (const Cue* cue = find(number, cueId))
        cue->trigger(scene);
}

} // namespace tessarine
