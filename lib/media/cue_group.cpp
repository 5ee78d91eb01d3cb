/*
 * Decides which cues of a group the clock has just passed and how long it is until the next one,
 * and stores the group as JSON. getTriggeredCues returns only state changes and leaves the cues
 * alone. The caller has to write the changes back, as CueLibrary::updateTriggeredStates does, or
 * later calls compare against stale states. Frame distances wrap at midnight, so a cue just after
 * it is still found when the clock runs over.
 */
#include "glimvane/media/cue_group.h"

#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/timecode/timecode.h"
#include "glimvane/util/log.h"
#include "media/key_number.h"
#include "media/timecode_day.h"


namespace tessarine {

namespace {

bool validCueId(int id) {
    if (id >= 1)
        return true;
    TLOG_WARNING("Invalid cue index");
    return false;
}

// a - b within a day; both are brought into the day first, so no difference overflows.
int64_t dayDifference(int64_t a, int64_t b, int64_t day) {
    // In a day of 100 frames, 1 - 98 gives -97, which wraps to 3, the distance forward across
    // midnight.
    return wrapIntoDay(wrapIntoDay(a, day) - wrapIntoDay(b, day), day);
}

// a before b: by frame count at equal rates, else by each count times the other's rate.
bool earlier(const Timecode& a, const Timecode& b) {
    if (a.frameRate == b.frameRate)
        return a.frameCount < b.frameCount;
    return double(a.frameCount) * b.frameRate < double(b.frameCount) * a.frameRate;
}

// Whether the update from previous to current passes the cue at x (x at current's rate).
bool inWindow(const Timecode& x, const Timecode& previous, const Timecode& current) {
    if (!previous.isValid())
        return x == current;
    const int64_t day = framesPerDay(current);
    const double rate = current.frameRate;
    const int64_t previousAtRate = convertFrames(previous.frameCount, previous.frameRate, rate);
    const double elapsed = double(dayDifference(current.frameCount, previousAtRate, day)) / rate;
    // How long ago the clock was at x. If that is longer than elapsed, x lies before previous and
    // was not passed in this update.
    const double distance = double(dayDifference(current.frameCount, x.frameCount, day)) / rate;
    // A jump of the clock, or a gap of a second or more between updates, passes no cue.
    if (elapsed >= 1.0 || elapsed < distance)
        return false;
    // The window leaves out previous and includes current: at rate 25, from 100 to 103, x = 102
    // and x = 103 pass, while x = 100 does not.
    if (earlier(previous, x))
        return true;
    const bool wrapped = earlier(current, previous);
    // Over midnight x lies after the wrap: from 98 to 1 in a day of 100 frames, x = 0 passes here
    // and x = 98 does not.
    return wrapped && !earlier(current, x);
}

} // namespace

CueGroup::CueGroup(std::string name, Cues cues) : m_name(std::move(name)), m_cues(std::move(cues)) {}

Cue* CueGroup::findCue(int id) {
    const auto found = m_cues.find(id);
    return found == m_cues.end() ? nullptr : &found->second;
}

bool CueGroup::hasCue(int id) const {
    return validCueId(id) && m_cues.contains(id);
}

bool CueGroup::addCue(int id, const Cue& cue) {
    if (!validCueId(id))
        return false;
    if (!m_cues.try_emplace(id, cue).second) {
        TLOG_WARNING("Cue with id {} already exists", id);
        return false;
    }
    return true;
}

bool CueGroup::removeCue(int id) {
    return validCueId(id) && m_cues.erase(id) > 0;
}

std::vector<CueStateChange> CueGroup::getTriggeredCues(int32_t groupNumber, const Timecode& previous,
                                                       const Timecode& current) const {
    // Tested before the timecode, so an inactive group reports nothing even when the clock is
    // invalid, and its cues keep their states.
    if (!m_active)
        return {};
    if (!current.isValid())
        return handleCurrentTimecodeInvalid(groupNumber);
    std::vector<CueStateChange> changes;
    for (const auto& [id, cue] : m_cues) {
        if (!cue.isActive() || !cue.getTimecode())
            continue;
        const Timecode x{roundToFrames(*cue.getTimecode() * current.frameRate), current.frameRate,
                         current.dropFrame};
        // The equality also catches a clock that jumped onto the cue or stands on it, both refused
        // by inWindow. Example at rate 25 with a cue at 10 s, x = 250: an update from 250 to 250
        // stays triggered, the next one to 251 sets it back to waiting.
        const bool passed = inWindow(x, previous, current) || x == current;
        if (passed && cue.getState() != CueTriggerState::triggered)
            changes.emplace_back(groupNumber, id, CueTriggerState::triggered);
        else if (!passed && cue.getState() != CueTriggerState::waiting)
            changes.emplace_back(groupNumber, id, CueTriggerState::waiting);
    }
    return changes;
}

std::vector<CueStateChange> CueGroup::handleCurrentTimecodeInvalid(int32_t groupNumber) const {
    std::vector<CueStateChange> changes;
    for (const auto& [id, cue] : m_cues) {
        // Inactive cues and cues without a timecode are included here, unlike in getTriggeredCues.
        if (cue.getState() != CueTriggerState::unknown)
            changes.emplace_back(groupNumber, id, CueTriggerState::unknown);
    }
    return changes;
}

std::optional<double> CueGroup::nextTriggerTime(const Timecode& now) const {
    if (m_cues.empty() || !now.isValid())
        return std::nullopt;
    const int64_t day = framesPerDay(now);
    std::optional<double> nearest;
    for (const auto& [id, cue] : m_cues) {
        if (!cue.isActive() || !cue.getTimecode())
            continue;
        const int64_t at = roundToFrames(*cue.getTimecode() * now.frameRate);
        const double distance = double(dayDifference(at, now.frameCount, day)) / now.frameRate;
        // A cue at the present frame has distance 0 and is left out. One already passed counts for
        // the next day: at 5 s, a cue at 3 s is a day less 2 s away.
        if (distance > 0.0 && (!nearest || distance < *nearest))
            nearest = distance;
    }
    return nearest;
}

Json CueGroup::toJson() const {
    JsonObject cues;
    for (const auto& [id, cue] : m_cues)
        cues.emplace(std::to_string(id), cue.toJson());
    Json json;
    json["active"] = m_active;
    json["cues"] = Json(std::move(cues));
    json["name"] = m_name;
    return json;
}

bool CueGroup::parseJson(const Json& json) {
    if (json.type() != JSON_OBJECT) {
        TLOG_WARNING("Invalid source JSON type, must be an object");
        return false;
    }
    if (json.hasKey("active"))
        m_active = json["active"].asBool();
    Cues cues;
    for (const auto& [key, value] : json["cues"].asObject()) {
        std::string reason;
        const auto id = readKeyNumber(key, reason);
        if (!id) {
            TLOG_ERROR("Failed to parse Cue ID '{}' from JSON: {}", key, reason);
            return false;
        }
        if (!validCueId(*id))
            return false;
        // Starts from a fresh Cue, so absent keys leave the defaults rather than the values of the
        // cue now stored under this id.
        Cue cue;
        if (!cue.parseJson(value)) {
            TLOG_ERROR("Failed to parse Cue from JSON");
            return false;
        }
        // Of two keys that read as the same id, the one visited last stays.
        cues.insert_or_assign(*id, std::move(cue));
    }
    m_name = json["name"].asString();
    m_cues = std::move(cues);
    return true;
}

bool CueGroup::patch(const Patch& patch) {
    Json json = toJson();
    // Read into a copy: parseJson applies "active" even when a cue then fails to read.
    CueGroup read = *this;
    if (!patch.apply(json) || !read.parseJson(json))
        return false;
    *this = std::move(read);
    return true;
}

} // namespace tessarine
