/*
 * Stores a URI as plain text and parses it again with Boost.URL in each getter, so nothing parsed
 * is cached. The string_view constructor checks nothing: a getter on text that does not parse
 * returns an empty value, or 0 for the port. The from-text functions differ in how they report bad
 * input: an empty URI, an exception, or false. The query field methods share queryPairs, which
 * splits first and decodes afterwards.
 */
#include "glimvane/util/uri.h"
#include "glimvane/util/uriutils.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <stdexcept>

#include <boost/url.hpp>

#include "glimvane/util/log.h"

namespace tessarine {

namespace {

// The view returned points into text and owns nothing, so text must outlive it.
std::optional<boost::urls::url_view> parse(std::string const& text) {
    auto result = boost::urls::parse_uri_reference(text);
    if (result.has_error()) {
        return std::nullopt;
    }
    return result.value();
}

// The query's fields, split here rather than by Boost.URL's params view: in Boost 1.81 that
// view reads beyond the text when an empty query is followed by a fragment ("x?#f"). A parsed
// URL holds only valid escapes; "+" stands for a space.
std::vector<std::pair<std::string, std::string>> queryPairs(std::string const& text) {
    std::vector<std::pair<std::string, std::string>> pairs;
    auto url = parse(text);
    if (!url || !url->has_query()) {
        return pairs;
    }
    std::string_view const query = url->encoded_query();
    std::size_t start = 0;
    // The bound includes the size, so a trailing "&" still yields a field: "a=1&" gives ("a", "1")
    // and then an empty pair. An empty query gives one empty pair.
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string_view::npos) {
            end = query.size();
        }
        std::string_view const field = query.substr(start, end - start);
        std::size_t const equals = field.find('=');
        // Only the first "=" separates: "a=b=c" gives "a" and "b=c". Without one, equals is npos
        // and the whole field becomes the key.
        std::string_view const key = field.substr(0, equals);
        std::string_view const value =
            equals == std::string_view::npos ? std::string_view() : field.substr(equals + 1);
        // Decoding comes after the split, so an escaped "&" or "=" stays part of its key or value.
        pairs.emplace_back(URIUtils::uriDecode(key), URIUtils::uriDecode(value));
        start = end + 1;
    }
    return pairs;
}

} // namespace

URI::URI(std::string_view text) : text_(text) {}

URI::URI(std::string const& scheme, std::string const& host, std::string const& path,
         std::string const& query) {
    boost::urls::url url;
    if (!scheme.empty()) {
        url.set_scheme(scheme);
    }
    url.set_host(host);
    // Boost.URL 1.81 writes a lone "/" path as "/./"; that path is added by hand below.
    bool const rootPath = path == "/";
    // set_path and set_query take plain text and escape what a URL cannot hold there.
    if (!path.empty() && !rootPath) {
        url.set_path(path);
    }
    if (!query.empty()) {
        url.set_query(query);
    }
    text_ = std::string(url.buffer());
    if (rootPath) {
        std::size_t const queryLength = url.has_query() ? url.encoded_query().size() + 1 : 0;
        text_.insert(text_.size() - queryLength, 1, '/');
    }
}

URI URI::fromString(std::string const& text) {
    try {
        if (parse(text)) {
            return URI(text);
        }
    } catch (std::length_error const&) {
    }
    // Reached both when the parser rejects the text and when it throws std::length_error.
    return URI();
}

URI URI::fromStringEx(std::string const& text) {
    auto result = boost::urls::parse_uri_reference(text);
    if (result.has_error()) {
        throw std::runtime_error(result.error().message());
    }
    return URI(text);
}

bool URI::parseString(std::string const& text) {
    // If fromStringEx throws, the assignment never happens and this URI keeps its former text.
    try {
        *this = fromStringEx(text);
        return true;
    } catch (std::exception const& error) {
        TLOG_WARNING("Could not parse url: {}", error.what());
        return false;
    }
}

std::string URI::toString(bool validate) const {
    if (!validate) {
        return text_;
    }
    // Validation only decides between returning and throwing; the text is not normalized.
    auto result = boost::urls::parse_uri_reference(text_);
    if (result.has_error()) {
        throw std::runtime_error(result.error().message());
    }
    return std::string(result.value().buffer());
}

bool URI::operator==(URI const& other) const {
    return text_ == other.text_;
}

bool URI::operator!=(URI const& other) const {
    return text_ != other.text_;
}

std::string URI::getScheme() const {
    auto url = parse(text_);
    return url ? std::string(url->scheme()) : std::string();
}

std::string URI::getHost() const {
    auto url = parse(text_);
    return url ? url->host() : std::string();
}

int URI::getPort() const {
    // A missing, empty or impossible port is routine input: it reads as no port (0).
    auto url = parse(text_);
    if (!url || !url->has_port()) {
        return 0;
    }
    std::string_view const digits = url->port();
    int port = 0;
    auto const [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // Empty digits and values too large for int set error, while "70000" fits an int and is caught
    // by the range test.
    if (error != std::errc() || end != digits.data() + digits.size() || port > 65535) {
        return 0;
    }
    return port;
}

std::string URI::getPath() const {
    auto url = parse(text_);
    return url ? url->path() : std::string();
}

// The path is split before its segments are decoded, so an escaped "/" stays inside its segment,
// whereas getPath decodes it into a plain slash.
std::vector<std::string> URI::getPathSegments() const {
    std::vector<std::string> segments;
    if (auto url = parse(text_)) {
        for (auto const& segment : url->segments()) {
            segments.push_back(segment);
        }
    }
    return segments;
}

std::string URI::getPathExtension() const {
    // Only the last segment can carry an extension: dots in directory or host names do not.
    std::string const path = getPath();
    // Without a "/" rfind returns npos, and npos + 1 wraps to 0, which takes the whole path.
    std::string_view const last = std::string_view(path).substr(path.rfind('/') + 1);
    std::size_t const dot = last.rfind('.');
    if (dot == std::string_view::npos) {
        return {};
    }
    // "a.tar.GZ" gives "gz", and a name that ends in a dot gives an empty extension.
    std::string extension(last.substr(dot + 1));
    for (char& c : extension) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension;
}

// The query is decoded as a whole, so an escaped "&" can no longer be told from a separator; the
// field methods avoid this.
std::string URI::getQuery() const {
    auto url = parse(text_);
    return url ? url->query() : std::string();
}

std::map<std::string, std::string> URI::splitQuery() const {
    std::map<std::string, std::string> fields;
    for (auto& [key, value] : queryPairs(text_)) {
        // emplace leaves an existing key alone, so "a=1&a=2" keeps "1", the value getQueryField
        // finds too. The vector forms return both pairs.
        fields.emplace(std::move(key), std::move(value));
    }
    return fields;
}

std::vector<std::pair<std::string, std::string>> URI::splitQueryVector() const {
    return queryPairs(text_);
}

std::vector<std::pair<std::string, std::string>> URI::getQueryPairs() const {
    return queryPairs(text_);
}

std::string URI::getQueryField(std::string const& name) const {
    for (auto& [key, value] : queryPairs(text_)) {
        if (key == name) {
            return std::move(value);
        }
    }
    // A missing field and a field with an empty value look the same to the caller.
    return {};
}

} // namespace tessarine
