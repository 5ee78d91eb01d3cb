#pragma once
// The image URLs under which QML asks the "thumbnails" image provider for a media file's
// thumbnail. Each generated URL carries the time, so QML's own image cache never serves an
// older picture for a changed thumbnail. The provider that answers them joins with the media
// data aggregator that holds the pictures.
#include "common/vey_export.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

namespace tessarine {

class VEY_EXPORT QmlThumbnailProvider {
public:
    // "image://thumbnails/?file=<media URL, encoded twice>&time=<ms since the epoch>".
    static QUrl generateUniqueUrl(const QUrl& mediaUrl);
    // The media URL text of the "file" item; false, file untouched, without one.
    static bool parseIdInUrl(const QUrl& imageUrl, QString& file);
};

} // namespace tessarine
