#pragma once
// The file name extensions of media files and of image-sequence frames, each behind a prefix
// (".mov" for the prefix ".").
#include "common/vey_export.h"

#include <QtCore/QStringList>

namespace tessarine {

VEY_EXPORT QStringList mediaFileExtensions(QString prefix);
// The image extensions the SDK accepts as image-sequence frames.
VEY_EXPORT QStringList imageSequenceFileExtensions(QString prefix);

} // namespace tessarine
