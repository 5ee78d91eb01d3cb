#pragma once
// Small enumerations of stream descriptions, with the names logs and descriptions print.
#include "glimvane/util/export.h"

#include <cstdint>

namespace tessarine {

enum class StreamType : int32_t { video = 0, audio = 1, other = 2 };
enum class StreamKind : int32_t { file = 0, realtime = 1 };
enum class ByteOrder : int32_t { littleEndian = 0, bigEndian = 1 };
enum class InterlacingType : int32_t { progressive = 0, line = 1, field = 2 };
enum class InterlacingOrder : int32_t { oddFirst = 0, evenFirst = 1 };

// The value's name; "<invalid>" for a value outside the enumeration.
GLIM_EXPORT const char* toStr(StreamType type);
GLIM_EXPORT const char* toStr(StreamKind kind);
GLIM_EXPORT const char* toStr(ByteOrder order);
GLIM_EXPORT const char* toStr(InterlacingType type);
GLIM_EXPORT const char* toStr(InterlacingOrder order);

} // namespace tessarine
