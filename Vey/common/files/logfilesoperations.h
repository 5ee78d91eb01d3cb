#pragma once
// The logging category "files.operations" of the file-operation engine.
#include "common/vey_export.h"

#include <QtCore/QLoggingCategory>

namespace tessarine {
VEY_EXPORT const QLoggingCategory& LogFilesOperations();
}
