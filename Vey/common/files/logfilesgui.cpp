/*
 * Defines the "files.gui" logging category, with messages from debug level up enabled.
 */
#include "common/files/logfilesgui.h"

namespace tessarine {
Q_LOGGING_CATEGORY(LogFilesGui, "files.gui", QtDebugMsg)
}
