/*
 * Keeps a path as a list of element texts and converts, joins, matches and hashes it. Parsing
 * splits text at slashes and drops empty parts, so printing gives a normal form: "/a//b/" comes
 * back as "/a/b". Both forms of matches compare a pattern with the path element by element and
 * leave differing lengths to a shared helper, where a closing "**" gets its meaning. The text form
 * splits its pattern itself, so a change to the splitting in parseString must be made there too.
 */
#include "glimvane/core/path.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <iterator>
#include <system_error>
#include <utility>

#include "glimvane/util/log.h"

namespace tessarine {

namespace {

// Takes a bare element range so that Path and PathView print alike. An empty range gives "/",
// which parseString reads back as an empty path.
std::string elementsToString(const PathElement* begin, const PathElement* end) {
    if (begin == end)
        return "/";
    std::size_t length = 0;
    for (const PathElement* element = begin; element != end; ++element)
        length += 1 + element->text.size();
    std::string text;
    text.reserve(length);
    for (const PathElement* element = begin; element != end; ++element) {
        text += '/';
        text += element->text;
    }
    return text;
}

// Only a whole element is a wildcard: "a*" is plain text. Before the end of a pattern "**" stands
// for exactly one element, like "*".
bool isWildcard(std::string_view text) {
    return text == "*" || text == "**";
}

} // namespace

PathElement::PathElement(int index) : text(std::to_string(index)) {}

// Accepts digits with an optional leading minus, so "-7" and "007" pass while "", "-" and "+7" do
// not. With a null out only the form is checked: a number too large for long long then gives true,
// but false when out is given.
bool PathElement::parseIndex(long long* out) const {
    std::size_t digitsStart = (!text.empty() && text[0] == '-') ? 1 : 0;
    if (digitsStart == text.size())
        return false;
    for (std::size_t i = digitsStart; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    if (!out)
        return true;
    long long value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The form was checked above, so range is the one error left; out keeps its old value.
    if (result.ec == std::errc::result_out_of_range) {
        TLOG_ERROR("String conversion failed, out of range");
        return false;
    }
    *out = value;
    return true;
}

// A text that parseString refuses gives an empty path, since its result is not passed on.
Path::Path(std::string_view text) {
    parseString(text);
}

Path::Path(const PathView& view) : elements(view.begin(), view.end()) {}

bool Path::parseString(std::string_view text) {
    if (text.empty()) {
        elements.clear();
        return true;
    }
    if (text.front() != '/')
        return false;
    std::vector<PathElement> parsed;
    // The number of slashes is an upper bound, as empty parts add no element: "/a//b/" reserves 4
    // and fills 2.
    parsed.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '/')));
    std::size_t position = 1;
    while (position <= text.size()) {
        std::size_t slash = text.find('/', position);
        if (slash == std::string_view::npos)
            slash = text.size();
        if (slash > position)
            parsed.emplace_back(text.substr(position, slash - position));
        position = slash + 1;
    }
    elements.swap(parsed);
    return true;
}

std::string Path::toString() const {
    return elementsToString(begin(), end());
}

Path Path::operator+(const Path& other) const {
    Path joined;
    joined.elements.reserve(elements.size() + other.elements.size());
    joined.elements.insert(joined.elements.end(), elements.begin(), elements.end());
    joined.elements.insert(joined.elements.end(), other.elements.begin(), other.elements.end());
    return joined;
}

Path Path::operator+(const PathElement& element) const {
    Path joined;
    joined.elements.reserve(elements.size() + 1);
    joined.elements.insert(joined.elements.end(), elements.begin(), elements.end());
    joined.elements.push_back(element);
    return joined;
}

Path& Path::operator/=(const Path& other) {
    // Copy first: other may be this very path.
    std::vector<PathElement> tail = other.elements;
    elements.insert(elements.end(), std::make_move_iterator(tail.begin()),
                    std::make_move_iterator(tail.end()));
    return *this;
}

Path& Path::operator/=(const PathElement& element) {
    elements.push_back(element);
    return *this;
}

void Path::prepend(const PathElement& element) {
    elements.insert(elements.begin(), element);
}

// Shared by both forms of matches: the first min(n, m) elements have already compared equal.
static bool tailMatches(std::size_t patternSize, std::size_t pathSize, std::string_view lastPattern) {
    if (patternSize == pathSize)
        return true;
    // A trailing "**" takes whatever the path has left, or stands for nothing at all.
    if (patternSize < pathSize || patternSize == pathSize + 1)
        return lastPattern == "**";
    return false;
}

bool Path::matches(const Path& pattern) const {
    const std::size_t patternSize = pattern.elements.size();
    const std::size_t pathSize = elements.size();
    // Returning here also keeps back() below from being called on an empty list.
    if (patternSize == 0)
        return pathSize == 0;
    const std::size_t common = std::min(patternSize, pathSize);
    for (std::size_t i = 0; i < common; ++i) {
        const std::string& wanted = pattern.elements[i].text;
        if (!isWildcard(wanted) && wanted != elements[i].text)
            return false;
    }
    return tailMatches(patternSize, pathSize, pattern.elements.back().text);
}

bool Path::matches(std::string_view pattern) const {
    // Walks the pattern text as parseString would split it, without building a Path.
    if (!pattern.empty() && pattern.front() != '/')
        return false;
    const std::size_t pathSize = elements.size();
    std::size_t patternSize = 0;
    std::string_view lastPattern;
    // Steps over the leading slash. With an empty pattern the loop does not run, so it matches
    // just the empty path, as in the other form.
    std::size_t position = 1;
    while (position < pattern.size()) {
        std::size_t slash = pattern.find('/', position);
        if (slash == std::string_view::npos)
            slash = pattern.size();
        if (slash > position) {
            const std::string_view wanted = pattern.substr(position, slash - position);
            if (patternSize < pathSize && !isWildcard(wanted) && wanted != elements[patternSize].text)
                return false;
            // Past one element beyond the path nothing can match any more.
            if (++patternSize > pathSize + 1)
                return false;
            lastPattern = wanted;
        }
        position = slash + 1;
    }
    if (patternSize == 0)
        return pathSize == 0;
    return tailMatches(patternSize, pathSize, lastPattern);
}

bool Path::parseIndexAt(int index, long long* out) const {
    // Callers read fixed positions of paths that come from peers and may be shorter.
    if (index < 0 || static_cast<std::size_t>(index) >= elements.size())
        return false;
    return elements[static_cast<std::size_t>(index)].parseIndex(out);
}

// The text becomes one element and is not split at slashes. The path is extended in place and
// moved out, so a chain of these reuses one list.
Path operator/(Path&& path, std::string_view text) {
    path /= PathElement(text);
    return std::move(path);
}

std::string PathView::toString() const {
    return elementsToString(first, last);
}

// The seed so far is mixed in at each step, so the order of elements counts; an empty path gives
// 0. std::hash is only sure to repeat its values within one run of a program, so the result must
// not be stored or sent.
std::size_t PathHash::operator()(const Path& path) const {
    uint64_t seed = 0;
    std::hash<std::string> hashText;
    for (const PathElement& element : path) {
        const uint64_t h = hashText(element.text);
        seed ^= h + 0x9e3779b9ULL + (seed << 6) + (seed >> 2);
    }
    return static_cast<std::size_t>(seed);
}

} // namespace tessarine
