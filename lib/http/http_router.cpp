#include "glimvane/http/http_router.h"

#include "glimvane/http/http_request.h"
#include "glimvane/util/log.h"
#include "glimvane/util/split_escaped.h"
#include "glimvane/util/uri.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

namespace tessarine {

// The compiled form of a route's pattern. It matches exactly the paths that regexText matches
// as an ECMAScript expression, with the same captures, but in time and stack that do not grow
// with the path beyond one pass over it: std::regex recurses once per character, so a long
// request path overflowed the stack of the thread that matched it.
//
// The expression is "^\/" then, for each piece, the piece (a literal or "([^\/]*)") followed
// by "(?:\/+)", the last of these optional. Each piece therefore takes a whole run of
// characters between slashes, or nothing where a placeholder stands between slashes; a path
// with more runs than the route has pieces cannot match. Where slashes can be shared out among
// empty placeholders in several ways, the expression's greedy separators put as few empty
// placeholders as possible before each run, which is what the walk below does.
struct RouteExpression {
    struct Piece {
        bool placeholder = false;
        std::string literal;
    };
    std::vector<Piece> pieces;

    // values receives each piece's text (empty for literals) when the path matches.
    bool matches(std::string_view path, std::vector<std::string_view>& values) const;

private:
    struct Run {
        std::string_view text;
        size_t slashesBefore = 0;
    };
    bool takes(size_t piece, const Run& run) const {
        return pieces[piece].placeholder || pieces[piece].literal == run.text;
    }
    // Pieces first..last - 1 are all placeholders.
    bool placeholdersOnly(size_t first, size_t last) const {
        for (size_t piece = first; piece < last; ++piece)
            if (!pieces[piece].placeholder)
                return false;
        return true;
    }
};

bool RouteExpression::matches(std::string_view path, std::vector<std::string_view>& values) const {
    const size_t count = pieces.size();
    values.assign(count, {});
    if (count == 0)
        return path.empty() || path == "/";
    if (path.empty() || path.front() != '/')
        return false;
    path.remove_prefix(1);

    std::vector<Run> runs;
    size_t trailing = 0; // slashes after the last run
    for (size_t at = 0;;) {
        const size_t start = at;
        while (at < path.size() && path[at] == '/')
            ++at;
        if (at == path.size()) {
            trailing = at - start;
            break;
        }
        if (runs.size() == count)
            return false;
        const size_t end = std::min(path.find('/', at), path.size());
        runs.push_back({path.substr(at, end - at), at - start});
        at = end;
    }
    // Only slashes: every piece is an empty placeholder, each but the last followed by a slash.
    if (runs.empty())
        return placeholdersOnly(0, count) && trailing + 1 >= count;

    // Before run r stand between these many empty placeholders: before the first run, one per
    // slash at most and at least one if there is a slash; before the others, one fewer than the
    // slashes, since the previous piece needs one after it.
    const auto fewestEmpty = [&](size_t r) -> size_t { return r == 0 && runs[0].slashesBefore > 0; };
    const auto mostEmpty = [&](size_t r) -> size_t {
        return r == 0 ? runs[0].slashesBefore : runs[r].slashesBefore - 1;
    };
    // Once piece p took the last run, the pieces after it are empty placeholders that need one
    // slash each before them.
    const auto endsAfter = [&](size_t piece) {
        return placeholdersOnly(piece + 1, count) && trailing >= count - 1 - piece;
    };
    // feasible(r, p): the pieces from p on can take the runs from r on, starting before run
    // r's slashes. Each run is taken by one piece, so p lies between r and count - (runs - r).
    const size_t spare = count - runs.size();
    std::vector<char> feasibleTable(runs.size() * (spare + 1), 0);
    const auto feasible = [&](size_t r, size_t piece) -> char& {
        return feasibleTable[r * (spare + 1) + (piece - r)];
    };
    // The piece that takes run r when the walk arrives there at piece first: the fewest empty
    // placeholders before it that leave the rest a way to match; count when there is none.
    const auto takerOf = [&](size_t r, size_t first) {
        for (size_t empty = fewestEmpty(r); empty <= mostEmpty(r); ++empty) {
            const size_t piece = first + empty;
            // More empty pieces only keep a literal among them or leave too few for the rest.
            if (piece >= count || (empty > 0 && !pieces[piece - 1].placeholder) || piece - r > spare)
                return count;
            if (!takes(piece, runs[r]))
                continue;
            if (r + 1 == runs.size() ? endsAfter(piece) : feasible(r + 1, piece + 1))
                return piece;
        }
        return count;
    };
    for (size_t r = runs.size(); r-- > 0;)
        for (size_t piece = r; piece <= r + spare; ++piece)
            feasible(r, piece) = takerOf(r, piece) < count;

    if (!feasible(0, 0))
        return false;
    for (size_t r = 0, first = 0; r < runs.size(); ++r) {
        const size_t piece = takerOf(r, first);
        if (pieces[piece].placeholder)
            values[piece] = runs[r].text;
        first = piece + 1;
    }
    return true;
}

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
    const auto allowed = [](unsigned char c) { return std::isalnum(c) || c == '-'; };
    return !piece.empty() && std::all_of(piece.begin(), piece.end(), allowed);
}

} // namespace

void HttpRouter::addPath(HttpMethod method, std::string_view pattern, const HttpHandler& handler,
                         std::string label) {
    HttpRoute route;
    auto expression = std::make_shared<RouteExpression>();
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
    match = HttpRouteMatch();
    std::vector<std::string_view> values;
    for (const HttpRoute& route : routes_) {
        if (route.method != request.method || !route.regex->matches(request.path, values))
            continue;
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
