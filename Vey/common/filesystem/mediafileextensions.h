#pragma once
// The file name extensions of media files and of image-sequence frames, each behind a prefix
// (".mov" for the prefix "."), and the tests built on them.
#include "common/vey_export.h"

#include <QtCore/QStringList>

namespace tessarine {

VEY_EXPORT QStringList mediaFileExtensions(QString prefix);
// The image extensions the SDK accepts as image-sequence frames.
VEY_EXPORT QStringList imageSequenceFileExtensions(QString prefix);
// The media extensions, then the image extensions.
VEY_EXPORT QStringList allFileExtensions(QString prefix);

// Judged by the end of the text alone, ignoring case: a folder named "x.mov" counts.
VEY_EXPORT bool isMediaFile(const QString& path);
VEY_EXPORT bool isImageFile(const QString& path);

} // namespace tessarine
