#pragma once
// Enumerations of the timecode sources and of the show's timecode. They cross the object model
// as their names.
#include "glimvane/core/enum.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <utility>

namespace tessarine {

// Frame rate and counting of a timecode.
enum class TimecodeFormat : int32_t {
    Unknown = 0,
    Realtime = 1,
    Fps23_976 = 2,
    Fps24 = 3,
    Fps25 = 4,
    Fps29_97NDF = 5,
    Fps29_97DF = 6,
    Fps30 = 7,
};

enum class TimecodeSourceType : int32_t { unknown = 0, internal = 1, ltc = 2 };

enum class TimecodeSourceStatus : int32_t { ok = 0, noSignal = 1, intermittentSignal = 2, error = 3 };

// Why a source reports the error status.
enum class TimecodeSourceError : int32_t { none = 0, unknownError = 1, audioDeviceError = 2 };

// The audio channel from which LTC is decoded.
enum class LTCDecodingMode : int32_t { unknown = 0, leftOnly = 1, rightOnly = 2, differential = 3 };

template <>
struct EnumNames<TimecodeFormat> {
    static constexpr EnumName<TimecodeFormat> table[] = {
        {TimecodeFormat::Unknown, "Unknown"},     {TimecodeFormat::Realtime, "Realtime"},
        {TimecodeFormat::Fps23_976, "23.976"},    {TimecodeFormat::Fps24, "24"},
        {TimecodeFormat::Fps25, "25"},            {TimecodeFormat::Fps29_97NDF, "29.97 NDF"},
        {TimecodeFormat::Fps29_97DF, "29.97 DF"}, {TimecodeFormat::Fps30, "30"},
    };
};
template <>
struct EnumNames<TimecodeSourceType> {
    static constexpr EnumName<TimecodeSourceType> table[] = {
        {TimecodeSourceType::unknown, "unknown"},
        {TimecodeSourceType::internal, "internal"},
        {TimecodeSourceType::ltc, "ltc"},
    };
};
template <>
struct EnumNames<TimecodeSourceStatus> {
    static constexpr EnumName<TimecodeSourceStatus> table[] = {
        {TimecodeSourceStatus::ok, "ok"},
        {TimecodeSourceStatus::noSignal, "noSignal"},
        {TimecodeSourceStatus::intermittentSignal, "intermittentSignal"},
        {TimecodeSourceStatus::error, "error"},
    };
};
template <>
struct EnumNames<TimecodeSourceError> {
    static constexpr EnumName<TimecodeSourceError> table[] = {
        {TimecodeSourceError::none, "none"},
        {TimecodeSourceError::unknownError, "unknownError"},
        {TimecodeSourceError::audioDeviceError, "audioDeviceError"},
    };
};
template <>
struct EnumNames<LTCDecodingMode> {
    static constexpr EnumName<LTCDecodingMode> table[] = {
        {LTCDecodingMode::unknown, "unknown"},
        {LTCDecodingMode::leftOnly, "leftOnly"},
        {LTCDecodingMode::rightOnly, "rightOnly"},
        {LTCDecodingMode::differential, "differential"},
    };
};

template <>
struct VariantEnumTraits<TimecodeFormat> {
    static constexpr TimecodeFormat fallback = TimecodeFormat::Unknown;
    static constexpr const char* message = "Invalid timecode format";
};
template <>
struct VariantEnumTraits<TimecodeSourceStatus> {
    static constexpr TimecodeSourceStatus fallback = TimecodeSourceStatus::noSignal;
    static constexpr const char* message = "No timecode signal";
};
template <>
struct VariantEnumTraits<TimecodeSourceType> {
    static constexpr TimecodeSourceType fallback = TimecodeSourceType::unknown;
    static constexpr const char* message = "Unknown timecode source";
};
template <>
struct VariantEnumTraits<TimecodeSourceError> {
    static constexpr TimecodeSourceError fallback = TimecodeSourceError::none;
    static constexpr const char* message = "";
};
template <>
struct VariantEnumTraits<LTCDecodingMode> {
    static constexpr LTCDecodingMode fallback = LTCDecodingMode::unknown;
    static constexpr const char* message = "";
};

// Frames per second and drop-frame flag of a format. Unknown and values without a name log
// "Unsupported timecode format", leave out as it was and give false. The decimal rates are
// the values written (23.976, 29.97), not the exact NTSC fractions.
GLIM_EXPORT bool toPair(TimecodeFormat format, std::pair<double, bool>& out);

} // namespace tessarine
