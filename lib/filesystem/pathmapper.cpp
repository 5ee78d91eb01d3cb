#include "glimvane/filesystem/pathmapper.h"

#include "glimvane/util/log.h"
#include "util/nul_byte.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace tessarine {

namespace {

// A path reduced to its segments: no empty or "." segments, and ".." only at the start of
// a relative path. Each segment views the text it was made from.
struct LexicalPath {
    bool absolute = false;
    std::vector<std::string_view> segments;
};

void appendSegments(LexicalPath& path, std::string_view text) {
    std::size_t begin = 0;
    while (begin <= text.size()) {
        std::size_t end = text.find('/', begin);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view segment = text.substr(begin, end - begin);
        begin = end + 1;
        if (segment.empty() || segment == ".")
            continue;
        if (segment == "..") {
            if (!path.segments.empty() && path.segments.back() != "..")
                path.segments.pop_back();
            else if (!path.absolute)
                path.segments.push_back(segment);
            // The parent of "/" is "/" itself.
            continue;
        }
        path.segments.push_back(segment);
    }
}

LexicalPath normalise(std::string_view text) {
    LexicalPath path;
    path.absolute = !text.empty() && text.front() == '/';
    appendSegments(path, text);
    return path;
}

// The stored root; an empty one stands for "/".
LexicalPath normaliseRoot(const std::string& root) {
    if (root.empty())
        return LexicalPath{true, {}};
    return normalise(root);
}

// The segments of path after those of root, joined by "/"; false when path is not root or
// below it. Whole segments are compared, so "/database" is not below "/data".
bool remainderBelow(const LexicalPath& root, const LexicalPath& path, std::string* remainder) {
    if (root.absolute != path.absolute || path.segments.size() < root.segments.size())
        return false;
    for (std::size_t i = 0; i < root.segments.size(); ++i)
        if (path.segments[i] != root.segments[i])
            return false;
    remainder->clear();
    for (std::size_t i = root.segments.size(); i < path.segments.size(); ++i) {
        if (!remainder->empty())
            remainder->push_back('/');
        remainder->append(path.segments[i]);
    }
    return true;
}

bool endsWithSeparator(const std::string& text) { return !text.empty() && text.back() == '/'; }

} // namespace

PathMapper::PathMapper(const std::string& root) : m_root(root) {
    while (!m_root.empty() && (m_root.back() == '/' || m_root.back() == '\\'))
        m_root.pop_back();
}

std::string PathMapper::map(const std::string& relative) const {
    if (relative.empty())
        return m_root;
    if (holdsNulByte(relative)) {
        TLOG_WARNING("Refused path {:?}: it holds a NUL byte", relative);
        return {};
    }
    // The relative path is resolved after the root, so "../media/a" under "/media" stays
    // inside while "../etc" does not.
    const LexicalPath root = normaliseRoot(m_root);
    LexicalPath joined = root;
    appendSegments(joined, relative);
    std::string below;
    if (!remainderBelow(root, joined, &below)) {
        TLOG_WARNING("Refused path '{}': it leads out of '{}'", relative, m_root);
        return {};
    }
    if (below.empty())
        return m_root;
    std::string result = m_root + "/" + below;
    if (endsWithSeparator(relative))
        result.push_back('/');
    return result;
}

std::string PathMapper::unmap(const std::string& absolute) const {
    std::string below;
    if (holdsNulByte(absolute))
        return {};
    if (!remainderBelow(normaliseRoot(m_root), normalise(absolute), &below) || below.empty())
        return {};
    if (endsWithSeparator(absolute))
        below.push_back('/');
    return below;
}

} // namespace tessarine
