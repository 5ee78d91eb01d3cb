/*
 * Builds piecewise reading and write-then-rename on the basic file operations, and registers the
 * type.
 */
#include "glimvane/filesystem/filesystem.h"

#include "glimvane/core/typeinfo.h"

namespace tessarine {

bool Filesystem::readPieces(const std::string& path, const std::function<bool(std::string_view)>& piece) {
    std::string data;
    // The whole content arrives as one piece, valid only during the call; a failed read never
    // calls piece.
    return read(path, data) && piece(data);
}

bool Filesystem::writeAtomically(const std::string& path, const std::string& data) {
    const std::string temporary = path + ".tmp";
    if (!write(temporary, data))
        return false;
    if (rename(temporary, path))
        return true;
    // The rename failed, so the temporary file is cleaned up.
    remove(temporary);
    return false;
}

// Abstract: registered without a factory.
void Filesystem::registerType() {
    TypeInfo::add("Filesystem", typeid(Filesystem), TypeInfo::get(typeid(Object)));
}

} // namespace tessarine
