#pragma once
// Numbered cues switched on and off together, and which of them the timecode clock has just
// passed.
#include "glimvane/media/cue.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace tessarine {

class Json;
class Patch;
struct Timecode;

// (cue group number, cue id, new state)
using CueStateChange = std::tuple<int32_t, int32_t, CueTriggerState>;

class GLIM_EXPORT CueGroup {
public:
    using Cues = std::map<int32_t, Cue>;

    CueGroup() = default;
    CueGroup(std::string name, Cues cues);

    const std::string& getName() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }
    const Cues& getCues() const { return m_cues; }
    // The cue with that id, for the cue library to write trigger states; null without one.
    Cue* findCue(int id);

    // Ids below 1 are refused with a WARNING.
    bool hasCue(int id) const;
    bool addCue(int id, const Cue& cue);
    bool removeCue(int id);

    // The state changes of the update from previous to current: cues in the window
    // (previous, current] (or equal to current) become triggered, others waiting. The day
    // wraps at midnight with the frames of a day of the current timecode's rate, drop-frame
    // counting included. The cues are not changed.
    std::vector<CueStateChange> getTriggeredCues(int32_t groupNumber, const Timecode& previous,
                                                 const Timecode& current) const;
    // Every cue not in state unknown goes to unknown.
    std::vector<CueStateChange> handleCurrentTimecodeInvalid(int32_t groupNumber) const;
    // Seconds from now to the nearest active cue after it; none without one.
    std::optional<double> nextTriggerTime(const Timecode& now) const;

    Json toJson() const;
    // A bad cue leaves name and cues as they were (an "active" member is applied at once).
    bool parseJson(const Json& json);
    // Through the JSON form. False, the cue group unchanged, when the patch does not apply or its
    // result does not read as a cue group.
    bool patch(const Patch& patch);

    bool operator==(const CueGroup&) const = default;

private:
    std::string m_name;
    bool m_active = true;
    Cues m_cues;
};

} // namespace tessarine
