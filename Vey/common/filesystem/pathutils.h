#pragma once
// Slash-separated path texts as file systems and operations build them; pure text work, the
// disk is never asked.
#include "common/vey_export.h"

#include <QtCore/QString>

namespace tessarine {

// path + "/" + name ("/" + name for the root), with a final "/" when asked. The name is used
// as it is.
VEY_EXPORT QString joinPath(const QString& path, const QString& name, bool withSeparator = false);
// The lexical normal form: "//a/./b/../c" gives "/a/c"; a final "/" stays ("/media/"), "/.."
// gives "/", "a/.." gives "." and the empty path stays empty.
VEY_EXPORT QString normalizedPath(const QString& path);
// The folder that holds path, up to and including its last "/" that is not its final one
// ("/a/b/" and "/a/b" give "/a/"); a path without such a "/" is given back as it is.
VEY_EXPORT QString parentFolderPath(const QString& path);
// True when path names folder itself or lies below it, by whole components: "/a/bc" is not
// below "/a/b".
VEY_EXPORT bool isSameOrBelowPath(const QString& path, const QString& folder);
// A hidden name beside destination, in its folder, under which a transfer is written until it
// has arrived whole (".clip.mov.1a2b3c4d.part"): a fresh one at each call. Listings leave dot
// names out, and a long name is cut so that the partial one stays within a name's bounds.
VEY_EXPORT QString partialTransferPath(const QString& destination);

} // namespace tessarine
