#pragma once
// One HTTP answer as handlers prepare it; the connection writes it (see HttpConnection).
#include "glimvane/http/http_status.h"
#include "glimvane/util/export.h"

#include <memory>
#include <string>

namespace tessarine {

class Json;

struct GLIM_EXPORT HttpResponse {
    HttpResponse() = default;
    // A 204 answer must keep its body empty.
    explicit HttpResponse(HttpStatus status) : status(status) {}

    void setKeepAlive(bool on) { keepAlive = on; }
    // "application/json" and the compact JSON text; the status stays.
    void setJson(const Json& value);
    // "application/octet-stream"; the file's content becomes the body.
    void setFile(const std::string& path);

    HttpStatus status = HttpStatus::INTERNAL_SERVER_ERROR;
    std::string contentType = "text/html";
    std::string contentDisposition; // header written only when not empty
    std::string body;
    // A body kept by its owner and sent as it is, not copied, by every answer that shares it
    // (a large text printed once); when set it is the body, and body is ignored.
    std::shared_ptr<const std::string> sharedBody;
    bool keepAlive = false;
    std::string file; // when not empty the answer streams this file and body is ignored
};

} // namespace tessarine
