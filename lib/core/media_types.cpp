/*
 * Maps stream, byte order and interlacing enum values to short lowercase names by handing
 * indexedName a fixed table together with the value. Only a string's position ties it to its
 * enumerator, so the tables and the enums have to be reordered together.
 */
#include "glimvane/core/media_types.h"

#include "util/indexed_names.h"

namespace tessarine {

const char* toStr(StreamType type) {
    static const char* const names[] = {"video", "audio", "other"};
    return indexedName(names, type);
}

const char* toStr(StreamKind kind) {
    static const char* const names[] = {"file", "realtime"};
    return indexedName(names, kind);
}

const char* toStr(ByteOrder order) {
    static const char* const names[] = {"little-endian", "big-endian"};
    return indexedName(names, order);
}

const char* toStr(InterlacingType type) {
    static const char* const names[] = {"progressive", "line", "field"};
    return indexedName(names, type);
}

const char* toStr(InterlacingOrder order) {
    static const char* const names[] = {"odd-first", "even-first"};
    return indexedName(names, order);
}

} // namespace tessarine
