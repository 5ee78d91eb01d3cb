#pragma once
// Object paths: a place in a tree (scene object, property, JSON member, library entry) held as a
// sequence of text elements and written as "/a/b/c". What an element means is up to the walker.
#include "glimvane/util/export.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tessarine {

class GLIM_EXPORT PathElement {
public:
    PathElement() = default;
    PathElement(std::string text) : text(std::move(text)) {}
    PathElement(std::string_view text) : text(text) {}
    PathElement(const char* text) : text(text) {}
    // Decimal text of the number, e.g. -5 gives "-5".
    PathElement(int index);

    // True when the text is an optional '-' followed by one or more ASCII digits and nothing
    // else. With a non-null out the value is stored there; a value beyond signed 64 bits is
    // logged and answered false (with a null out only the form is checked).
    bool parseIndex(long long* out) const;

    bool operator==(const PathElement&) const = default;

    // Any bytes; elements made in code may be empty or hold '/', parsed ones never do.
    std::string text;
};

class PathView;

class GLIM_EXPORT Path {
public:
    Path() = default;
    // Parses the text; a text that does not parse leaves the root path.
    explicit Path(std::string_view text);
    explicit Path(const PathView& view);
    explicit Path(std::vector<PathElement> elements) : elements(std::move(elements)) {}
    // Note: Path{"/a/b"} is a one-element path (the brace list wins); use Path("/a/b") to parse.
    Path(std::initializer_list<PathElement> elements) : elements(elements) {}

    // "" is the root; anything else must start with '/'. Empty elements ("//", a trailing '/')
    // are dropped and nothing is escaped. On failure the path is left unchanged.
    bool parseString(std::string_view text);
    // "/" for the root, else '/' before each element text, written unchanged.
    std::string toString() const;

    // Plain pointers, so a view can be taken over any stretch: PathView(p.begin() + 1, p.end()).
    const PathElement* begin() const { return elements.data(); }
    const PathElement* end() const { return elements.data() + elements.size(); }

    // Joining never re-parses: an element holding '/' stays one element.
    Path operator+(const Path& other) const;
    Path operator+(const PathElement& element) const;
    Path& operator/=(const Path& other);
    Path& operator/=(const PathElement& element);
    void prepend(const PathElement& element);
    void swap(Path& other) noexcept { elements.swap(other.elements); }

    // Pattern elements "*" and "**" match any one element; a last "**" also matches zero or
    // more trailing elements. A text pattern that does not parse matches nothing.
    bool matches(const Path& pattern) const;
    bool matches(std::string_view pattern) const;

    // parseIndex of the element at index, which must be below the element count.
    bool parseIndexAt(int index, long long* out) const;
    bool parseIndexAt(int index, long long& out) const { return parseIndexAt(index, &out); }

    bool operator==(const Path&) const = default;

private:
    std::vector<PathElement> elements;
};

// Appends one element holding text unchanged: Path("/collections/3") / "slots".
GLIM_EXPORT Path operator/(Path&& path, std::string_view text);

// Non-owning view over a stretch of a Path's elements; valid while that Path is unchanged.
class GLIM_EXPORT PathView {
public:
    PathView() = default;
    PathView(const Path& path) : first(path.begin()), last(path.end()) {}
    PathView(const PathElement* begin, const PathElement* end) : first(begin), last(end) {}

    bool empty() const { return first == last; }
    uint32_t size() const { return static_cast<uint32_t>(last - first); }
    const PathElement* begin() const { return first; }
    const PathElement* end() const { return last; }
    // Null when index is not below size().
    const PathElement* at(unsigned index) const { return index < size() ? first + index : nullptr; }
    std::string toString() const;

private:
    const PathElement* first = nullptr;
    const PathElement* last = nullptr;
};

// Combines the element hashes in order (boost-style mixing); the root hashes to 0.
struct GLIM_EXPORT PathHash {
    std::size_t operator()(const Path& path) const;
};

} // namespace tessarine
