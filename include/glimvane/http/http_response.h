#pragma once
// One HTTP answer as handlers prepare it; the connection writes it (see HttpConnection).
#include "glimvane/http/http_status.h"
#include "glimvane/util/export.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessarine {

class Json;

// A body that is still being made when its answer starts: the connection writes each piece as
// it comes, in chunked transfer coding.
class GLIM_EXPORT HttpBodySource {
public:
    struct Pieces {
        std::vector<std::shared_ptr<const std::string>> pieces;
        // No piece follows these.
        bool ended = false;
        // The body cannot be made whole: the connection closes without ending the answer, so
        // that the client sees it cut short.
        bool failed = false;
    };
    virtual ~HttpBodySource();
    // Calls take once, on any thread, with the pieces that follow those handed out so far, as
    // soon as there is one or the body has ended.
    virtual void next(std::function<void(Pieces)> take) = 0;
};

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
    // A body still being made: when set it is the body, and sharedBody and body are ignored.
    std::shared_ptr<HttpBodySource> bodySource;
    bool keepAlive = false;
    std::string file; // when not empty the answer streams this file and body is ignored
};

} // namespace tessarine
