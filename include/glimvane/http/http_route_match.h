#pragma once
// What HttpRouter::match found for a request: the route, its handler and its placeholders.
#include "glimvane/http/http_method.h"
#include "glimvane/util/export.h"

#include <functional>
#include <string>
#include <unordered_map>

namespace tessarine {

class HttpContext;

using HttpHandler = std::function<void(const HttpContext&)>;

struct GLIM_EXPORT HttpRouteMatch {
    std::string pattern;
    HttpMethod method = HttpMethod::GET;
    bool matched = false;
    std::unordered_map<std::string, std::string> variables;
    HttpHandler handler;

    // The placeholder's value; nullString, with a WARNING, when the route has no such one.
    const std::string& getVariable(const std::string& name) const;
    bool hasVariable(const std::string& name) const;

    static const std::string nullString;
};

} // namespace tessarine
