#pragma once
// Maps a method and a path to a handler. Patterns are slash-separated literal pieces (letters,
// digits, hyphens) and placeholders in angle brackets ("/library/collections/<id>"); a path
// matches with or without a trailing slash and with runs of slashes, a placeholder never takes
// a slash, and the route added first wins. Routes are added before serving; match may then run
// on several threads at once.
#include "glimvane/http/http_method.h"
#include "glimvane/http/http_route_match.h"
#include "glimvane/util/export.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessarine {

struct HttpRequest;
struct RouteExpression;

struct GLIM_EXPORT HttpRoute {
    HttpMethod method = HttpMethod::GET;
    std::string pattern;
    std::string regexText;
    std::shared_ptr<const RouteExpression> regex; // matches what regexText matches (ECMAScript)
    std::vector<std::string> variableNames;       // the n-th belongs to capture group n
    HttpHandler handler;
    std::string label; // the caller's; unused here
};

class GLIM_EXPORT HttpRouter {
public:
    // A malformed pattern is logged and adds nothing; a pattern ending in a lone backslash
    // throws std::runtime_error "Invalid terminal escape".
    void addPath(HttpMethod method, std::string_view pattern, const HttpHandler& handler,
                 std::string label);
    void addPath(std::string_view pattern, const HttpHandler& handler, const std::string& label);

    bool match(const HttpRequest& request, HttpRouteMatch& match) const;
    // target may carry a query; only its path takes part.
    bool match(HttpMethod method, const std::string& target, HttpRouteMatch& match) const;

    const std::vector<HttpRoute>& getRoutes() const { return routes_; }

private:
    std::vector<HttpRoute> routes_;
};

} // namespace tessarine
