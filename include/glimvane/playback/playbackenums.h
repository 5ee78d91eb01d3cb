#pragma once
// Enumerations of the playback layer. They cross the object model and the patch link as
// their names.
#include "glimvane/core/enum.h"

#include <cstdint>

namespace tessarine {

// What a playback source plays: a media slot of a collection, or a playlist's entries.
enum class SourceMode : int32_t { invalid = 0, media = 1, playlist = 2 };

// The role of a feed; invalid marks a feed without one.
enum class FeedType : int32_t { invalid = -1, preview = 0, program = 1 };

// The audio output a feed renders to.
enum class AudioPlaybackDevice : int32_t { off = 0, embedded = 1, xlr = 2, dante = 3 };

// Transport state of a playing source; stop is the resting state of a new source.
enum class SourcePlayState : int32_t { play = 0, pause = 1, stop = 2 };

// How a take exchanges the preview and program sources: swap gives the preview what program
// played before; copy has the preview reload what it handed to program.
enum class TakeMode : int32_t { swap = 0, copy = 1 };

// Where taken media starts: from its inpoint, or from the preview's current position.
enum class TakeStartPoint : int32_t { inpoint = 0, position = 1 };

// Name tables: toStr gives a value's name (a value without one logs "Missing enum mapping"
// and gives the first name); fromStr is the exact, case-sensitive lookup (enum.h).
template <>
struct EnumNames<SourceMode> {
    static constexpr EnumName<SourceMode> table[] = {
        {SourceMode::invalid, "invalid"},
        {SourceMode::media, "media"},
        {SourceMode::playlist, "playlist"},
    };
};
template <>
struct EnumNames<FeedType> {
    static constexpr EnumName<FeedType> table[] = {
        {FeedType::invalid, "invalid"},
        {FeedType::preview, "preview"},
        {FeedType::program, "program"},
    };
};
template <>
struct EnumNames<AudioPlaybackDevice> {
    static constexpr EnumName<AudioPlaybackDevice> table[] = {
        {AudioPlaybackDevice::off, "off"},
        {AudioPlaybackDevice::embedded, "embedded"},
        {AudioPlaybackDevice::xlr, "xlr"},
        {AudioPlaybackDevice::dante, "dante"},
    };
};
template <>
struct EnumNames<SourcePlayState> {
    static constexpr EnumName<SourcePlayState> table[] = {
        {SourcePlayState::play, "play"},
        {SourcePlayState::pause, "pause"},
        {SourcePlayState::stop, "stop"},
    };
};

template <>
struct EnumNames<TakeMode> {
    static constexpr EnumName<TakeMode> table[] = {
        {TakeMode::swap, "swap"},
        {TakeMode::copy, "copy"},
    };
};
template <>
struct EnumNames<TakeStartPoint> {
    static constexpr EnumName<TakeStartPoint> table[] = {
        {TakeStartPoint::inpoint, "inpoint"},
        {TakeStartPoint::position, "position"},
    };
};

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
