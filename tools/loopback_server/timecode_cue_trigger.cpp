#include "timecode_cue_trigger.h"

#include "library_editor.h"

#include "glimvane/core/patch.h"
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_path_utils.h"
#include "glimvane/object/object_map.h"
#include "glimvane/object/scene.h"
#include "glimvane/object/show_configuration.h"
#include "glimvane/timecode/timecode_source.h"

#include <mutex>
#include <vector>

namespace tessarine {

namespace {

struct ShowTimecode {
    bool triggering = false;
    Timecode timecode;
};

// Under the scene's mutex. A source the configuration names but the scene lacks reads as no
// timecode.
ShowTimecode readShowTimecode(Scene& scene) {
    ShowTimecode show;
    auto* configuration =
        dynamic_cast<ShowConfiguration*>(scene.findObject("/device/showConfiguration"));
    if (!configuration)
        return show;
    show.triggering = configuration->timecodeEnabled && configuration->triggeringEnabled;
    auto* sources = dynamic_cast<ObjectMap*>(scene.findObject("/device/timecodes/sources"));
    if (auto* source =
            sources ? dynamic_cast<TimecodeSource*>(sources->at(configuration->timecodeSource))
                    : nullptr)
        show.timecode = source->getTimecode();
    return show;
}

// Equal also when both are invalid: the clock did not move.
bool sameReading(const Timecode& a, const Timecode& b) {
    return a.frameCount == b.frameCount && a.frameRate == b.frameRate && a.dropFrame == b.dropFrame;
}

} // namespace

TimecodeCueTrigger::TimecodeCueTrigger(Scene& scene, LibraryEditor& library)
    : scene_(scene), library_(library) {}

void TimecodeCueTrigger::tick() {
    ShowTimecode show;
    {
        std::lock_guard lock(*scene_.getMutex());
        show = readShowTimecode(scene_);
    }
    // A trigger state lasts one change of the clock: a clock that stands keeps them.
    if (sameReading(show.timecode, previous_))
        return;
    const Timecode previous = previous_;
    previous_ = show.timecode;
    if (!show.triggering)
        return;

    std::vector<Cue> fired;
    library_.inTurn([&] {
        Patch states;
        MediaLibrary& library = library_.library();
        {
            std::lock_guard lock(library.getMutex());
            const auto changes = library.cueGroups.getAllTriggeredCues(previous, show.timecode);
            library.cueGroups.updateTriggeredStates(changes);
            for (const auto& [group, cue, state] : changes) {
                states.append(PatchOp::replace(
                    MediaLibraryPathUtils::toCuegroupCuesPath(group, cue) + PathElement("state"),
                    Json(toStr(state))));
                if (state == CueTriggerState::triggered)
                    if (const Cue* found = library.cueGroups.find(group, cue))
                        fired.push_back(*found);
            }
            if (!states.empty())
                library.queueNotification(states);
        }
        library.deliverNotifications();
    });
    // Performed without the library's lock: the feed reads the library as it loads the media.
    for (const Cue& cue : fired)
        cue.trigger(&scene_);
}

} // namespace tessarine
