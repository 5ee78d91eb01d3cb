/*
 * Holds cue groups under numbers from 1 up and passes clock updates and cue lookups on to them.
 * For a clock step getAllTriggeredCues collects the state changes of the groups and
 * updateTriggeredStates writes them into the cues; the next comparison relies on those stored
 * states. Lookups return null for a bad or unused number, and the pointers they return go into
 * m_groups, which a successful parseJson replaces.
 */
#include "glimvane/media/cue_library.h"

#include "glimvane/core/json.h"
#include "glimvane/util/log.h"
#include "media/key_number.h"

#include <string>
#include <utility>

namespace tessarine {

namespace {

bool checkNumber(int number) {
    if (number >= 1)
        return true;
    TLOG_WARNING("Invalid cuegroup index");
    return false;
}

} // namespace

CueGroup* CueLibrary::findOrCreate(int number) {
    if (!checkNumber(number))
        return nullptr;
    // An unused number gets a default group; an existing one is returned unchanged.
    return &m_groups.try_emplace(number).first->second;
}

CueGroup* CueLibrary::find(int number) {
    return const_cast<CueGroup*>(std::as_const(*this).find(number));
}

const CueGroup* CueLibrary::find(int number) const {
    if (!checkNumber(number))
        return nullptr;
    const auto found = m_groups.find(number);
    return found == m_groups.end() ? nullptr : &found->second;
}

const Cue* CueLibrary::find(int number, int cueId) const {
    const auto group = m_groups.find(number);
    if (number < 1 || group == m_groups.end()) {
        TLOG_WARNING("Invalid cuegroup index");
        return nullptr;
    }
    if (!group->second.hasCue(cueId)) {
        TLOG_WARNING("Invalid cue index");
        return nullptr;
    }
    // hasCue has just confirmed the id, so at() does not throw.
    return &group->second.getCues().at(cueId);
}

Cue* CueLibrary::findCue(int number, int cueId) {
    // The const find checks both numbers and logs a miss, so at() is reached only for an existing
    // group.
    return find(number, cueId) ? m_groups.at(number).findCue(cueId) : nullptr;
}

bool CueLibrary::contains(int number, int cueId) const {
    const auto group = m_groups.find(number);
    if (number < 1 || group == m_groups.end()) {
        TLOG_WARNING("Invalid cuegroup index");
        return false;
    }
    return group->second.hasCue(cueId);
}

bool CueLibrary::insert(int number, CueGroup group) {
    // Unlike CollectionLibrary::insert, a taken number makes this return false and keeps the
    // stored group.
    return checkNumber(number) && m_groups.try_emplace(number, std::move(group)).second;
}

bool CueLibrary::remove(int number) {
    return checkNumber(number) && m_groups.erase(number) > 0;
}

std::vector<CueStateChange> CueLibrary::getAllTriggeredCues(const Timecode& previous,
                                                           const Timecode& current) const {
    std::vector<CueStateChange> changes;
    for (const auto& [number, group] : m_groups) {
        const auto more = group.getTriggeredCues(number, previous, current);
        changes.insert(changes.end(), more.begin(), more.end());
    }
    return changes;
}

void CueLibrary::updateTriggeredStates(const std::vector<CueStateChange>& changes) {
    for (const auto& [number, cueId, state] : changes) {
        // A cue removed since the changes were collected is skipped, with the warning that find
        // logs.
        if (Cue* cue = findCue(number, cueId))
            cue->setState(state);
    }
}

std::optional<double> CueLibrary::nextTriggerTime(const Timecode& now) const {
    std::optional<double> nearest;
    for (const auto& [number, group] : m_groups) {
        // CueGroup::nextTriggerTime does not look at the group's active flag, so the test has to
        // be made here.
        if (!group.isActive())
            continue;
        const auto next = group.nextTriggerTime(now);
        if (next && (!nearest || *next < *nearest))
            nearest = next;
    }
    return nearest;
}

Json CueLibrary::toJson() const {
    JsonObject members;
    for (const auto& [number, group] : m_groups)
        members.emplace(std::to_string(number), group.toJson());
    return Json(std::move(members));
}

bool CueLibrary::parseJson(const Json& json) {
    if (json.type() != JSON_OBJECT)
        return false;
    // Groups gather here first; a failure at a later key leaves m_groups as it was.
    CueGroups read;
    for (const auto& [key, value] : json.asObject()) {
        const auto number = readKeyPrefix(key);
        if (!number) {
            TLOG_WARNING("Invalid cueGroup index {}", 0);
            return false;
        }
        if (!checkNumber(*number))
            return false;
        CueGroup group;
        if (!group.parseJson(value)) {
            TLOG_ERROR("Failed to parse CueGroup from JSON");
            return false;
        }
        // A second key with the same number is dropped, whereas CueGroup::parseJson lets the later
        // cue replace the earlier.
        read.try_emplace(*number, std::move(group));
    }
    m_groups = std::move(read);
    return true;
}

} // namespace tessarine
