/*
 * Converts a set of media caveats to a list of JSON names and back, one element per caveat.
 */
#include "glimvane/media/media_type.h"

#include "glimvane/core/json.h"
#include "glimvane/util/log.h"

namespace tessarine {

std::vector<Json> enumSetToJson(const MediaCaveats& caveats) {
    std::vector<Json> names;
    names.reserve(caveats.size());
    for (const MediaCaveat caveat : caveats)
        names.emplace_back(toStr(caveat));
    return names;
}

MediaCaveats jsonToEnumSet(const std::vector<Json>& elements) {
    MediaCaveats caveats;
    for (const Json& element : elements) {
        const std::string& text = element.asString();
        MediaCaveat caveat{};
        // An unknown name costs only itself: it is logged, and the remaining elements are still
        // read.
        if (fromStr(text, caveat))
            caveats.insert(caveat);
        else
            TLOG_WARNING("Invalid caveat: {}", text);
    }
    return caveats;
}

} // namespace tessarine
