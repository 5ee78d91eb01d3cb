#pragma once
// The text that names a media URL in the server's per-media routes and in the media library's
// identifiers.
#include "common/vey_export.h"

#include <QtCore/QString>

class QUrl;

namespace tessarine {

// The URL fully encoded, with "[" and "]" written %5B and %5D and every "%3D" given back as "=".
VEY_EXPORT QString encodeMediaUrl(const QUrl& url);

} // namespace tessarine
