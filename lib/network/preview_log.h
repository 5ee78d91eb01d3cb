#pragma once
// The preview stream's log lines carry one source name on both ends of the stream.
#include "glimvane/util/log.h"

#include <string_view>

#define PREVIEW_LOG(level, ...)                                                                    \
    ::tessarine::Log::writeFormatted(::tessarine::LogLevel::level,                                 \
                                     ::tessarine::LogLoc{"preview.cc", __LINE__, __func__},        \
                                     std::string_view{}, __VA_ARGS__)
