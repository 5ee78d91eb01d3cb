#pragma once
// The logging category "files.models" of the item models behind the file browsers.
#include "common/vey_export.h"

#include <QtCore/QLoggingCategory>

namespace tessarine {
VEY_EXPORT const QLoggingCategory& LogFilesModels();
}
