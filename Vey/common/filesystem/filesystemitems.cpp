/*
 * Joins folder and name without doubling the slash: "/a" or "/a/" with "b" gives "/a/b".
 */
#include "common/filesystem/filesystemitems.h"

namespace tessarine {

QString FileSystemFile::fullPath() const {
    if (directory.fullPath.endsWith(QLatin1Char('/')))
        return directory.fullPath + name;
    return directory.fullPath + QLatin1Char('/') + name;
}

} // namespace tessarine
