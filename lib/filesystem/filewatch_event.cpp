/*
 * Maps file watch event types to their names for display.
 */
#include "glimvane/filesystem/filewatch_event.h"

namespace tessarine {

const char* toStr(FilewatchEventType type) {
    switch (type) {
    case FilewatchEventType::FILE_CREATED: return "FILE_CREATED";
    case FilewatchEventType::FILE_MOVED_FROM: return "FILE_MOVED_FROM";
    case FilewatchEventType::FILE_MOVED_TO: return "FILE_MOVED_TO";
    case FilewatchEventType::FILE_REMOVED: return "FILE_REMOVED";
    case FilewatchEventType::FILE_MODIFIED: return "FILE_MODIFIED";
    }
    // Reached only by values outside the listed enumerators, for instance from a cast integer.
    return "<unknown>";
}

} // namespace tessarine
