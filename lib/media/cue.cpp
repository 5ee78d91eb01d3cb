/*
 * Holds one cue's fields, converts them to and from JSON and applies patches by way of that JSON
 * form. Reads go into a copy that replaces the cue at the end, so a refused read or patch changes
 * nothing. Fields whose keys are absent keep their present values.
 */
#include "glimvane/media/cue.h"

#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/util/log.h"

namespace tessarine {

Cue::Cue(std::optional<double> timecode, std::string label, CueAction action, std::string mediaUrl)
    : m_timecode(timecode), m_label(std::move(label)), m_action(action), m_mediaUrl(std::move(mediaUrl)) {}

void Cue::setTransitionDuration(double seconds) {
    // Written as a test for greater than zero so that NaN also becomes 0.0, as -2.5 does.
    m_transitionDuration = seconds > 0.0 ? seconds : 0.0;
}

Json Cue::toJson() const {
    Json json;
    json["action"] = toStr(m_action);
    json["active"] = m_active;
    json["label"] = m_label;
    json["mediaUrl"] = m_mediaUrl;
    json["state"] = toStr(m_state);
    json["timecode"] = m_timecode ? Json(*m_timecode) : Json();
    json["transitionDuration"] = m_transitionDuration;
    json["transitionType"] = toStr(m_transitionType);
    return json;
}

bool Cue::parseJson(const Json& json) {
    if (json.type() != JSON_OBJECT) {
        TLOG_WARNING("Invalid source JSON type, must be an object");
        return false;
    }
    Cue read = *this;
    // Unlike state and transitionType below, action text that cannot be read refuses the whole
    // object.
    if (json.hasKey("action") && !fromStr(json["action"].asString(), read.m_action))
        return false;
    if (json.hasKey("active"))
        read.m_active = json["active"].asBool();
    if (json.hasKey("label"))
        read.m_label = json["label"].asString();
    if (json.hasKey("mediaUrl"))
        read.m_mediaUrl = json["mediaUrl"].asString();
    if (json.hasKey("state"))
        read.m_state = fromStr(json["state"].asString(), CueTriggerState::unknown, "");
    if (json.hasKey("timecode")) {
        const Json& seconds = json["timecode"];
        // toJson writes a missing timecode as null, so null has to clear it here.
        read.m_timecode = seconds.type() == JSON_NULL ? std::nullopt : std::optional(seconds.asNumber());
    }
    if (json.hasKey("transitionDuration"))
        read.m_transitionDuration = json["transitionDuration"].asNumber();
    if (json.hasKey("transitionType"))
        read.m_transitionType = fromStr(json["transitionType"].asString(), TransitionType::directCut, "");
    *this = std::move(read);
    return true;
}

bool Cue::patch(const Patch& patch) {
    // m_playerNumber is not among the keys toJson writes; it survives a patch because parseJson
    // starts from a copy of this cue.
    Json json = toJson();
    return patch.apply(json) && parseJson(json);
}

} // namespace tessarine
