#pragma once
// The SDK's URL value: the text exactly as given. Every accessor parses it again as an
// RFC 3986 URI reference and answers with an empty value when it does not parse.
#include "glimvane/util/export.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessarine {

class GLIM_EXPORT URI {
public:
    URI() = default;
    // Kept as it is, without checking.
    URI(std::string_view text);
    // Percent-encodes what each component may not hold; the setters' exceptions propagate.
    URI(std::string const& scheme, std::string const& host, std::string const& path,
        std::string const& query);

    // The text when it parses, else an empty URI.
    static URI fromString(std::string const& text);
    // The text when it parses, else std::runtime_error with the parse error's message.
    static URI fromStringEx(std::string const& text);
    // Takes the text when it parses; otherwise logs a warning and keeps the old text.
    bool parseString(std::string const& text);

    // validate: throw std::runtime_error when the text does not parse.
    std::string toString(bool validate = false) const;

    bool operator==(URI const& other) const;
    bool operator!=(URI const& other) const;

    std::string getScheme() const;
    std::string getHost() const;
    // 0 when there is no port, or it is not a number from 0 to 65535.
    int getPort() const;
    std::string getPath() const;
    std::vector<std::string> getPathSegments() const;
    // Lower-case text after the last "." of the last path segment.
    std::string getPathExtension() const;
    std::string getQuery() const;
    // A repeated key keeps its first value.
    std::map<std::string, std::string> splitQuery() const;
    std::vector<std::pair<std::string, std::string>> splitQueryVector() const;
    std::vector<std::pair<std::string, std::string>> getQueryPairs() const;
    std::string getQueryField(std::string const& name) const;

private:
    std::string text_;
};

} // namespace tessarine
