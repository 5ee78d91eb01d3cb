/*
 * Keeps a list of routes and finds the one that answers a request. Adding a path compiles its
 * pattern twice in step, into the text of a regular expression and into the pieces that do the
 * matching. A match walks the routes in the order they were added, and the first with the right
 * method and path wins, so a specific route has to be added before a placeholder route that would
 * also take its paths.
 */
#include "glimvane/http/http_router.h"

#include "route_expression.h"

#include "glimvane/http/http_request.h"
#include "glimvane/util/log.h"
#include "glimvane/util/split_escaped.h"
#include "glimvane/util/uri.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace tessarine {

const std::string HttpRouteMatch::nullString;

// Returns a reference, so an unknown name gets the static empty string. A placeholder may also
// have captured nothing; hasVariable tells the two apart.
const std::string& HttpRouteMatch::getVariable(const std::string& name) const {
    const auto found = variables.find(name);
    if (found == variables.end()) {
        TLOG_WARNING("<{}> was not defined in the route", name);
        return nullString;
    }
    return found->second;
}

bool HttpRouteMatch::hasVariable(const std::string& name) const { return variables.count(name) != 0; }

namespace {

bool isLiteralPiece(const std::string& piece) {
    // ASCII only, whatever the locale.
    const auto allowed = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-';
    };
    return !piece.empty() && std::all_of(piece.begin(), piece.end(), allowed);
}

} // namespace

void HttpRouter::addPath(HttpMethod method, std::string_view pattern, const HttpHandler& handler,
                         std::string label) {
    HttpRoute route;
    auto expression = std::make_shared<RouteExpression>();
    // Pattern "/a/<id>" ends up as "^\/a(?:\/+)([^\/]*)(?:\/+)?". With no pieces the final "?"
    // falls on the first slash and makes that optional.
    route.regexText = "^\\/";
    for (const std::string& piece : splitEscaped(pattern, "/")) {
        if (piece.empty())
            continue;
        if (piece.front() == '<') {
            // A lone "<" is refused here too, so the substr below has at least two characters to
            // work on. Returning early leaves the router as it was.
            if (piece.back() != '>') {
                TLOG_ERROR("Expecting matching '>' character");
                return;
            }
            route.regexText += "([^\\/]*)";
            // One name per placeholder, in pattern order: match() pairs names with captures by
            // counting.
            route.variableNames.push_back(piece.substr(1, piece.size() - 2));
            expression->pieces.push_back({true, {}});
        } else {
            if (!isLiteralPiece(piece)) {
                TLOG_ERROR("Expecting path chunks to contain only alphanumeric characters and hyphens");
                return;
            }
            route.regexText += piece;
            expression->pieces.push_back({false, piece});
        }
        route.regexText += "(?:\\/+)";
    }
    route.regexText += "?";
    route.regex = std::move(expression);
    route.method = method;
    route.pattern = std::string(pattern);
    route.handler = handler;
    route.label = std::move(label);
    routes_.push_back(std::move(route));
}

void HttpRouter::addPath(std::string_view pattern, const HttpHandler& handler, const std::string& label) {
    addPath(HttpMethod::GET, pattern, handler, label);
}

bool HttpRouter::match(const HttpRequest& request, HttpRouteMatch& match) const {
    // Clears what an earlier call left, so a failed match carries no old variables or handler.
    match = HttpRouteMatch();
    std::vector<std::string_view> values;
    for (const HttpRoute& route : routes_) {
        if (route.method != request.method || !route.regex->matches(request.path, values))
            continue;
        // values has an entry for each piece, variableNames just for placeholders, hence two
        // counters. For "/a/<id>" and "/a/7", values is {"", "7"} and the name at 0 receives the
        // value at 1.
        size_t variable = 0;
        for (size_t piece = 0; piece < values.size(); ++piece)
            if (route.regex->pieces[piece].placeholder)
                match.variables[route.variableNames[variable++]] = std::string(values[piece]);
        match.method = route.method;
        match.pattern = route.pattern;
        match.handler = route.handler;
        match.matched = true;
        return true;
    }
    return false;
}

bool HttpRouter::match(HttpMethod method, const std::string& target, HttpRouteMatch& match) const {
    HttpRequest request;
    request.method = method;
    request.target = target;
    request.path = URI(target).getPath();
    return this->match(request, match);
}

} // namespace tessarine
