#pragma once
// How the router matches a path against one route, without regular expressions.
#include <string>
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
// placeholders as possible before each run, and so does matches().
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

} // namespace tessarine
