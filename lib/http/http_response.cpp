/*
 * Fills a response with JSON text or a file path, and lets a const context overwrite the response
 * it points to.
 */
#include "glimvane/http/http_context.h"
#include "glimvane/http/http_response.h"

#include "glimvane/core/json.h"

namespace tessarine {

HttpBodySource::~HttpBodySource() = default;

void HttpResponse::setJson(const Json& value) {
    contentType = "application/json";
    body = value.toString(false);
    // A body set earlier as shared or still being made must not outlive the new text.
    sharedBody.reset();
    bodySource.reset();
}

void HttpResponse::setFile(const std::string& path) {
    contentType = "application/octet-stream";
    file = path;
}

void HttpContext::setResponse(const HttpResponse& response) const { *response_ = response; }

} // namespace tessarine
