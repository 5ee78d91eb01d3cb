/*
 * Carries a thumbnail's URL and size to and from JSON. Reading writes straight into the members
 * and leaves those without a key as they were, so {"width": 320} changes the width alone; a source
 * that is not an object changes nothing.
 */
#include "glimvane/media/thumbnail.h"

#include "glimvane/core/json.h"
#include "glimvane/util/log.h"
#include "media/json_integers.h"

namespace tessarine {

Json MediaThumbnail::toJson() const {
    Json json;
    json["url"] = m_url;
    json["width"] = m_width;
    json["height"] = m_height;
    return json;
}

bool MediaThumbnail::parseJson(const Json& json) {
    if (json.type() != JSON_OBJECT) {
        TLOG_WARNING("Invalid source JSON type, must be an object");
        return false;
    }
    if (json.hasKey("height"))
        m_height = truncateToUint32Bits(json["height"].asNumber());
    if (json.hasKey("url"))
        m_url = json["url"].asString();
    if (json.hasKey("width"))
        m_width = truncateToUint32Bits(json["width"].asNumber());
    return true;
}

} // namespace tessarine
