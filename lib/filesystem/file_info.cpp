/*
 * Names file types through a lookup table, with "unknown" for values it lacks, and splits a file's
 * path into name and directory: "/a/b.txt" gives "b.txt" and "/a".
 */
#include "glimvane/filesystem/file_info.h"

#include <boost/filesystem/path.hpp>

namespace tessarine {

const char* toStr(FileType type) {
    for (const EnumName<FileType>& row : EnumNames<FileType>::table) {
        if (row.value == type)
            return row.name;
    }
    return "unknown";
}

std::string FileInfo::getName() const { return boost::filesystem::path(path).filename().string(); }

std::string FileInfo::getDirectory() const {
    return boost::filesystem::path(path).parent_path().string();
}

} // namespace tessarine
