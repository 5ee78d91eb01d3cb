#pragma once
// Private to the library: the status table behind HttpStatus.
#include "glimvane/http/http_status.h"

namespace tessarine {

struct HttpStatusRow {
    int code;
    const char* reason;
};

// The row of a status; the row of 500 for a value outside the table.
const HttpStatusRow& httpStatusRow(HttpStatus status);

} // namespace tessarine
