/*
 * Holds one playlist item, a media URL with its end action and transition, and carries it to and
 * from JSON. Reading fills a copy that replaces the entry only at the end, so a refused document
 * changes nothing. Patching takes the same road: print the entry, patch the JSON, read it back.
 */
#include "glimvane/media/playlist_entry.h"

#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/util/log.h"

#include <cmath>

namespace tessarine {

// An end action that matches nothing does not make parseJson() return false, as an unknown
// transition type does: EndAction::next is the fallback.
EndAction endActionFromString(std::string_view text) {
    return fromStr(text, EndAction::next, "Invalid end action");
}

PlaylistEntry::PlaylistEntry(std::string mediaUrl, EndAction endAction,
                             TransitionType transitionType, double transitionDuration)
    : m_mediaUrl(std::move(mediaUrl)),
      m_endAction(endAction),
      m_transitionType(transitionType),
      m_transitionDuration(transitionDuration) {}

// Negative values become 0, and so does NaN, because NaN > 0.0 is false.
void PlaylistEntry::setTransitionDuration(double seconds) {
    m_transitionDuration = seconds > 0.0 ? seconds : 0.0;
}

Json PlaylistEntry::toJson() const {
    return Json(JsonObject{
        {"mediaUrl", m_mediaUrl},
        {"endAction", toStr(m_endAction)},
        {"transitionDuration", m_transitionDuration},
        {"transitionType", toStr(m_transitionType)},
    });
}

bool PlaylistEntry::parseJson(const Json& json) {
    if (json.type() != JSON_OBJECT) {
        TLOG_WARNING("Invalid source JSON type, must be an object");
        return false;
    }
    PlaylistEntry read = *this;
    if (json.hasKey("endAction"))
        read.m_endAction = endActionFromString(json["endAction"].asString());
    // With both keys present "media" wins and "mediaUrl" is not read.
    if (json.hasKey("media"))
        read.m_mediaUrl = json["media"].asString();
    else if (json.hasKey("mediaUrl"))
        read.m_mediaUrl = json["mediaUrl"].asString();
    if (json.hasKey("transitionDuration"))
        read.m_transitionDuration = json["transitionDuration"].asNumber();
    if (json.hasKey("transitionType")) {
        const std::string& name = json["transitionType"].asString();
        if (!fromStr(name, read.m_transitionType)) {
            TLOG_ERROR("Invalid value for transition type: '{}'", name);
            return false;
        }
    }
    *this = std::move(read);
    return true;
}

bool PlaylistEntry::patch(const Patch& patch) {
    // The printed entry carries "mediaUrl", so a patch that adds "media" overrides it on reading.
    // A patch that removes "endAction" leaves the present one, since parseJson() keeps whatever
    // has no key.
    Json json = toJson();
    return patch.apply(json) && parseJson(json);
}

} // namespace tessarine
