#pragma once
// Statuses of the SDK's HTTP answers: each value indexes a fixed table of codes and reason
// phrases; a value outside it is written as 500.
#include "glimvane/util/export.h"

#include <cstdint>

namespace tessarine {

enum class HttpStatus : int32_t {
    OK = 0,                    // 200
    NO_CONTENT = 1,            // 204
    BAD_REQUEST = 2,           // 400
    FORBIDDEN = 3,             // 403
    NOT_FOUND = 4,             // 404
    METHOD_NOT_ALLOWED = 5,    // 405
    CONFLICT = 6,              // 409
    UNPROCESSABLE_ENTITY = 7,  // 422
    INTERNAL_SERVER_ERROR = 8, // 500
    NOT_IMPLEMENTED = 9,       // 501
    PAYLOAD_TOO_LARGE = 10,    // 413: a request body over the server's limit
};

// The numeric code of the status line.
GLIM_EXPORT int httpStatusCode(HttpStatus status);

} // namespace tessarine
