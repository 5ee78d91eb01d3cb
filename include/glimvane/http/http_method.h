#pragma once
// The request methods the SDK's HTTP server tells apart; any other method arrives as GET.
#include "glimvane/util/export.h"

#include <cstdint>

namespace tessarine {

enum class HttpMethod : int32_t { GET = 0, POST = 1, PUT = 2, PATCH = 3, DELETE = 4 };

// "GET" ... "DELETE"; "<invalid>" for any other value.
GLIM_EXPORT const char* toStr(HttpMethod method);

} // namespace tessarine
