#pragma once
// The SDK's transition kinds, shared by takes, playlist entries and cues; the names are the
// JSON values.
#include <cstdint>
#include <string_view>

namespace tessarine {

enum class TransitionType : int32_t { crossfade = 0, dipToColor = 1, directCut = 2 };

// The value's name; a value without one logs "Missing enum mapping" and gives "crossfade".
const char* toStr(TransitionType value);

// Exact, case-sensitive name lookup; an unknown name gives fallback and, when message is not
// empty, the warning "<message>: <text>".
TransitionType fromStr(std::string_view text, TransitionType fallback, std::string_view message);

// The same lookup without a message: false, and out unchanged, for an unknown name.
bool fromStr(std::string_view text, TransitionType& out);

} // namespace tessarine
