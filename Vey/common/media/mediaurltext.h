#pragma once
// The text form of a media URL that the media library keys on: fully encoded, with "[" and "]"
// encoded too and "=" left as it is.
#include "common/vey_export.h"

#include <QtCore/QString>

class QUrl;

namespace tessarine {

VEY_EXPORT QString encodeMediaUrl(const QUrl& url);

} // namespace tessarine
