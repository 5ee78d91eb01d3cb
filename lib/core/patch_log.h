#pragma once
// Patch messages name the source "patch" whichever file of the patch code writes them, so that
// log readers find them under one name.
#include <string_view>

#include "glimvane/util/log.h"

#define PATCH_LOG(level, function, ...)                                                            \
    ::tessarine::Log::writeFormatted(::tessarine::LogLevel::level,                                 \
                                     ::tessarine::LogLoc{"patch", __LINE__, function},             \
                                     std::string_view{}, __VA_ARGS__)
