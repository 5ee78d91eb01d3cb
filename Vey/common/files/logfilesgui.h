#pragma once
// The logging category "files.gui" of the files view and its drop handler.
#include "common/vey_export.h"

#include <QtCore/QLoggingCategory>

namespace tessarine {
VEY_EXPORT const QLoggingCategory& LogFilesGui();
}
