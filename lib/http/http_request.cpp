/*
 * Turns the query part of a request target into key and value maps. One walker cuts the text after
 * the first "?" at each "&", and the two getters differ only in how they store a repeated key and
 * a piece without "=".
 */
#include "glimvane/http/http_request.h"

#include <string_view>

namespace tessarine {

namespace {

// Calls piece(key, value, hasEquals) for every non-empty "&"-separated piece of the query.
template <typename Piece>
void forEachQueryPiece(const std::string& target, Piece piece) {
    const auto question = target.find('?');
    if (question == std::string::npos)
        return;
    std::string_view query = std::string_view(target).substr(question + 1);
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view item = query.substr(0, amp);
        // Without the npos test, npos + 1 would wrap to 0 and the loop would never end.
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (item.empty())
            continue;
        // Cut at the first "=", so "a=b=c" has the value "b=c".
        const auto equals = item.find('=');
        if (equals == std::string_view::npos)
            piece(item, std::string_view(), false);
        else
            piece(item.substr(0, equals), item.substr(equals + 1), true);
    }
}

} // namespace

std::map<std::string, std::string> HttpRequest::getQueryParams() const {
    std::map<std::string, std::string> params;
    forEachQueryPiece(target, [&](std::string_view key, std::string_view value, bool hasEquals) {
        // A later duplicate overwrites an earlier one: "?a=1&b&a=2" gives a "2" and b "true".
        params[std::string(key)] = hasEquals ? std::string(value) : std::string("true");
    });
    return params;
}

std::map<std::string, std::vector<std::string>> HttpRequest::getQueryParamsMulti() const {
    std::map<std::string, std::vector<std::string>> params;
    forEachQueryPiece(target, [&](std::string_view key, std::string_view value, bool hasEquals) {
        // Keeps repeated values in order and drops bare keys: "?a=1&b&a=2" gives just a, with "1"
        // and "2".
        if (hasEquals)
            params[std::string(key)].emplace_back(value);
    });
    return params;
}

} // namespace tessarine
