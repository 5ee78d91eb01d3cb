#pragma once
// A change to a file, as queued by Filewatch.
#include "glimvane/util/export.h"

#include <cstdint>
#include <string>

namespace tessarine {

enum class FilewatchEventType : int32_t {
    FILE_CREATED = 0,
    FILE_MOVED_FROM = 1,
    FILE_MOVED_TO = 2,
    FILE_REMOVED = 3,
    FILE_MODIFIED = 4,
};

// The enumerator's name as written ("FILE_CREATED", ...); any other value "<unknown>".
GLIM_EXPORT const char* toStr(FilewatchEventType type);

struct GLIM_EXPORT FilewatchEvent {
    FilewatchEventType type = FilewatchEventType::FILE_CREATED;
    std::string path;
};

} // namespace tessarine
