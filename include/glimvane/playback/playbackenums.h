#pragma once
// Enumerations of the playback layer. They cross the object model and the patch link as
// their names.
#include "glimvane/core/enumtraits.h"

#include <cstdint>
#include <string_view>

namespace tessarine {

// What a playback source plays: a media slot of a collection, or a playlist's entries.
enum class SourceMode : int32_t { invalid = 0, media = 1, playlist = 2 };

// The role of a feed; invalid marks a feed without one.
enum class FeedType : int32_t { invalid = -1, preview = 0, program = 1 };

// The audio output a feed renders to.
enum class AudioPlaybackDevice : int32_t { off = 0, embedded = 1, xlr = 2, dante = 3 };

// Transport state of a playing source; stop is the resting state of a new source.
enum class SourcePlayState : int32_t { play = 0, pause = 1, stop = 2 };

// Each toStr gives the value's name; a value without one logs "Missing enum mapping" and
// gives the first name ("invalid", "invalid", "off", "play").
const char* toStr(SourceMode value);
const char* toStr(FeedType value);
const char* toStr(AudioPlaybackDevice value);
const char* toStr(SourcePlayState value);

// Exact, case-sensitive name lookup; an unknown name gives fallback and, when message is not
// empty, the warning "<message>: <text>".
SourceMode fromStr(std::string_view text, SourceMode fallback, std::string_view message);
FeedType fromStr(std::string_view text, FeedType fallback, std::string_view message);
AudioPlaybackDevice fromStr(std::string_view text, AudioPlaybackDevice fallback,
                            std::string_view message);
SourcePlayState fromStr(std::string_view text, SourcePlayState fallback, std::string_view message);

// The same lookup without a message: false, and out unchanged, for an unknown name.
bool fromStr(std::string_view text, SourceMode& out);
bool fromStr(std::string_view text, FeedType& out);
bool fromStr(std::string_view text, AudioPlaybackDevice& out);
bool fromStr(std::string_view text, SourcePlayState& out);

template <>
struct VariantEnumTraits<SourceMode> {
    static constexpr SourceMode fallback = SourceMode::invalid;
    static constexpr const char* message = "Invalid source mode";
};
template <>
struct VariantEnumTraits<FeedType> {
    static constexpr FeedType fallback = FeedType::invalid;
    static constexpr const char* message = "Invalid feed type";
};
// An unknown name gives -1, a value that names no device.
template <>
struct VariantEnumTraits<AudioPlaybackDevice> {
    static constexpr AudioPlaybackDevice fallback = AudioPlaybackDevice(-1);
    static constexpr const char* message = "Invalid audio playback device";
};
template <>
struct VariantEnumTraits<SourcePlayState> {
    static constexpr SourcePlayState fallback = SourcePlayState::stop;
    static constexpr const char* message = "Invalid play state";
};

} // namespace tessarine
