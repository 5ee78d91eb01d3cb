#include "glimvane/http/http_router.h"

#include "glimvane/http/http_request.h"
#include "glimvane/util/log.h"
#include "glimvane/util/split_escaped.h"
#include "glimvane/util/uri.h"

#include <regex>

namespace tessarine {

struct RouteExpression {
    std::regex regex;
};

const std::string HttpRouteMatch::nullString;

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
    static const std::regex literal("^[a-zA-Z0-9-]+$");
    return std::regex_match(piece, literal);
}

} // namespace

void HttpRouter::addPath(HttpMethod method, std::string_view pattern, const HttpHandler& handler,
                         std::string label) {
    HttpRoute route;
    route.regexText = "^\\/";
    for (const std::string& piece : splitEscaped(pattern, "/")) {
        if (piece.empty())
            continue;
        if (piece.front() == '<') {
            if (piece.back() != '>') {
                TLOG_ERROR("Expecting matching '>' character");
                return;
            }
            route.regexText += "([^\\/]*)";
            route.variableNames.push_back(piece.substr(1, piece.size() - 2));
        } else {
            if (!isLiteralPiece(piece)) {
                TLOG_ERROR("Expecting path chunks to contain only alphanumeric characters and hyphens");
                return;
            }
            route.regexText += piece;
        }
        route.regexText += "(?:\\/+)";
    }
    route.regexText += "?";
    route.regex = std::make_shared<RouteExpression>(
        RouteExpression{std::regex(route.regexText, std::regex::ECMAScript)});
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
    match = HttpRouteMatch();
    std::smatch groups;
    for (const HttpRoute& route : routes_) {
        if (route.method != request.method || !std::regex_match(request.path, groups, route.regex->regex))
            continue;
        for (std::size_t i = 0; i < route.variableNames.size(); ++i)
            match.variables[route.variableNames[i]] = groups[i + 1].matched ? groups[i + 1].str() : std::string();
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
