#pragma once
// The description of one directory entry, as the file system operations report it.
#include "glimvane/core/enum.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <string>

namespace tessarine {

enum class FileType : int32_t {
    missing = 0,
    file = 1,
    directory = 2,
    symlink = 3,
    pipe = 4,
    socket = 5,
    blockspecial = 6,
    charspecial = 7,
};

template <>
struct EnumNames<FileType> {
    static constexpr EnumName<FileType> table[] = {
        {FileType::missing, "missing"},         {FileType::file, "file"},
        {FileType::directory, "directory"},     {FileType::symlink, "symlink"},
        {FileType::pipe, "pipe"},               {FileType::socket, "socket"},
        {FileType::blockspecial, "blockspecial"}, {FileType::charspecial, "charspecial"},
    };
};

// The type's name; any other value gives "unknown", silently.
GLIM_EXPORT const char* toStr(FileType type);

struct GLIM_EXPORT FileInfo {
    FileType type = FileType::missing;
    std::string path;
    // POSIX mode bits, at most 07777.
    int32_t permissions = 0;
    // Regular files only; 0 for everything else.
    uint64_t size = 0;
    // Seconds since 1970-01-01 UTC.
    int64_t modifiedTime = 0;

    FileType getType() const { return type; }
    bool exists() const { return type != FileType::missing; }
    bool isRegular() const { return type == FileType::file; }
    bool isDirectory() const { return type == FileType::directory; }
    bool isSymlink() const { return type == FileType::symlink; }
    bool isPipe() const { return type == FileType::pipe; }
    bool isSocket() const { return type == FileType::socket; }
    bool isBlockSpecial() const { return type == FileType::blockspecial; }
    bool isCharSpecial() const { return type == FileType::charspecial; }

    std::string getPath() const { return path; }
    // The last component: "/a/b.txt" gives "b.txt", "/a/b/" gives ".", "/" gives "/".
    std::string getName() const;
    // Everything before the last component: "/a/b.txt" gives "/a", "/a/b/" gives "/a/b",
    // "/a" gives "/", "b.txt" gives "".
    std::string getDirectory() const;
};

} // namespace tessarine
