#pragma once
// Shared handles of the per-media data: a media file's metadata record and its thumbnail.
#include <QtCore/QMetaType>

#include <memory>

class QPixmap;

namespace tessarine {

struct MediaMetadata;

using MediaMetadataPtr = std::shared_ptr<MediaMetadata>;
using ThumbnailPtr = std::shared_ptr<const QPixmap>;

} // namespace tessarine

Q_DECLARE_METATYPE(tessarine::MediaMetadataPtr)
Q_DECLARE_METATYPE(tessarine::ThumbnailPtr)
