#pragma once
// Converts between paths relative to a root directory and the paths under it. Both ways
// resolve "." and ".." lexically (the file system is not consulted) and refuse a result
// outside the root, so outside input cannot reach beyond it.
#include "glimvane/util/export.h"

#include <string>

namespace tessarine {

class GLIM_EXPORT PathMapper {
public:
    // Trailing "/" and "\" are dropped: "/media//" is kept as "/media", "/" as "".
    explicit PathMapper(const std::string& root);

    // The root joined with the relative path, or the root for an empty one; empty, with a
    // warning, when the relative path climbs out of the root.
    std::string map(const std::string& relative) const;
    // The path below the root; empty for the root itself and for anything outside it.
    std::string unmap(const std::string& absolute) const;

private:
    std::string m_root;
};

} // namespace tessarine
