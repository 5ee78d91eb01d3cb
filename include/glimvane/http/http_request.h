#pragma once
// One received HTTP request as handlers see it.
#include "glimvane/http/http_method.h"
#include "glimvane/util/export.h"

#include <map>
#include <string>
#include <vector>

namespace tessarine {

struct GLIM_EXPORT HttpRequest {
    HttpMethod method = HttpMethod::GET;
    std::string target;      // as received, query part included
    std::string path;        // path component of target, percent-decoded
    std::string body;
    std::string contentType; // empty without a "Content-Type" header
    bool keepAlive = false;
    // The request line's HTTP version: 10 for HTTP/1.0, 11 for HTTP/1.1.
    unsigned version = 11;

    // Query parameters of target, taken as they stand (no decoding). A key without "=" has the
    // value "true"; a repeated key keeps its last value.
    std::map<std::string, std::string> getQueryParams() const;
    // Every value of every key in order; pieces without "=" are skipped.
    std::map<std::string, std::vector<std::string>> getQueryParamsMulti() const;
};

} // namespace tessarine
