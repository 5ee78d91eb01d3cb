#pragma once
// What kind of media a file is, and the caveats on its playability; both cross the system as
// their names (metadata sidecars, slot JSON, the framework's models).
#include "glimvane/core/enum.h"
#include "glimvane/core/enumtraits.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace tessarine {

class Json;

enum class MediaType : int32_t {
    unknown = 0,
    videoFile = 1,
    audioFile = 2,
    imageFile = 3,
    imageSequence = 4,
};

enum class MediaCaveat : int32_t {
    unknown = 0,
    unsupportedVideo = 1,
    unsupportedAudio = 2,
    performance = 3,
};

using MediaCaveats = std::unordered_set<MediaCaveat>;

template <>
struct EnumNames<MediaType> {
    static constexpr EnumName<MediaType> table[] = {
        {MediaType::unknown, "unknown"},
        {MediaType::videoFile, "videoFile"},
        {MediaType::audioFile, "audioFile"},
        {MediaType::imageFile, "imageFile"},
        {MediaType::imageSequence, "imageSequence"},
    };
};
template <>
struct EnumNames<MediaCaveat> {
    static constexpr EnumName<MediaCaveat> table[] = {
        {MediaCaveat::unknown, "unknown"},
        {MediaCaveat::unsupportedVideo, "unsupportedVideo"},
        {MediaCaveat::unsupportedAudio, "unsupportedAudio"},
        {MediaCaveat::performance, "performance"},
    };
};
template <>
struct VariantEnumTraits<MediaType> {
    static constexpr MediaType fallback = MediaType::unknown;
    static constexpr const char* message = "Unknown media type";
};

// One JSON string per caveat, in the set's (meaningless) order; never null.
GLIM_EXPORT std::vector<Json> enumSetToJson(const MediaCaveats& caveats);
// The caveats named by the elements of a JSON array; other elements are skipped with the
// WARNING "Invalid caveat: <text>" (a non-string element counts as the empty text).
GLIM_EXPORT MediaCaveats jsonToEnumSet(const std::vector<Json>& elements);

} // namespace tessarine
