#pragma once
// The SDK's transition kinds, shared by takes, playlist entries and cues; the names are the
// JSON values.
#include "glimvane/core/enum.h"

#include <cstdint>

namespace tessarine {

enum class TransitionType : int32_t { crossfade = 0, dipToColor = 1, directCut = 2 };

// toStr of a value without a name logs "Missing enum mapping" and gives "crossfade".
template <>
struct EnumNames<TransitionType> {
    static constexpr EnumName<TransitionType> table[] = {
        {TransitionType::crossfade, "crossfade"},
        {TransitionType::dipToColor, "dipToColor"},
        {TransitionType::directCut, "directCut"},
    };
};

} // namespace tessarine
