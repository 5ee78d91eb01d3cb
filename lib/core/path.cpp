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

bool isWildcard(const std::string& text) {
    return text == "*" || text == "**";
}

} // namespace

PathElement::PathElement(int index) : text(std::to_string(index)) {}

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
    if (result.ec == std::errc::result_out_of_range) {
        TLOG_ERROR("String conversion failed, out of range");
        return false;
    }
    *out = value;
    return true;
}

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

bool Path::matches(const Path& pattern) const {
    const std::size_t patternSize = pattern.elements.size();
    const std::size_t pathSize = elements.size();
    if (patternSize == 0)
        return pathSize == 0;
    const std::size_t common = std::min(patternSize, pathSize);
    for (std::size_t i = 0; i < common; ++i) {
        const std::string& wanted = pattern.elements[i].text;
        if (!isWildcard(wanted) && wanted != elements[i].text)
            return false;
    }
    if (patternSize == pathSize)
        return true;
    // A trailing "**" takes whatever the path has left, or stands for nothing at all.
    if (patternSize < pathSize || patternSize == pathSize + 1)
        return pattern.elements.back().text == "**";
    return false;
}

bool Path::matches(std::string_view pattern) const {
    Path parsed;
    if (!parsed.parseString(pattern))
        return false;
    return matches(parsed);
}

bool Path::parseIndexAt(int index, long long* out) const {
    return elements[static_cast<std::size_t>(index)].parseIndex(out);
}

Path operator/(Path&& path, std::string_view text) {
    path /= PathElement(text);
    return std::move(path);
}

std::string PathView::toString() const {
    return elementsToString(first, last);
}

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
