#pragma once
// The library's cue groups by number, 1 and above, and the timecode triggering of all of them.
#include "glimvane/media/cue_group.h"
#include "glimvane/util/export.h"

#include <map>
#include <optional>
#include <vector>

namespace tessarine {

class Json;
class Scene;
struct Timecode;

class GLIM_EXPORT CueLibrary {
public:
    using CueGroups = std::map<int, CueGroup>;

    // Numbers below 1 are refused with a WARNING.
    CueGroup* findOrCreate(int number);
    CueGroup* find(int number);
    const CueGroup* find(int number) const;
    // A missing group or cue is logged.
    const Cue* find(int number, int cueId) const;
    bool contains(int number, int cueId) const;
    // Performs the cue when found (a missing one is logged).
    void triggerCue(Scene* scene, int number, int cueId) const;
    // A taken number keeps its group and gives false.
    bool insert(int number, CueGroup group);
    bool remove(int number);
    void clear() { m_groups.clear(); }
    const CueGroups& getCueGroups() const { return m_groups; }

    // The changes of every group, in group order.
    std::vector<CueStateChange> getAllTriggeredCues(const Timecode& previous, const Timecode& current) const;
    void updateTriggeredStates(const std::vector<CueStateChange>& changes);
    // The nearest over the active groups.
    std::optional<double> nextTriggerTime(const Timecode& now) const;

    Json toJson() const;
    // All or nothing; a value that is not an object is refused silently.
    bool parseJson(const Json& json);

private:
    Cue* findCue(int number, int cueId);

    CueGroups m_groups;
};

} // namespace tessarine
