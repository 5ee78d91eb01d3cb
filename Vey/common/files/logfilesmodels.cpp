/*
 * Defines the "files.models" logging category, enabled from debug level up.
 */
#include "common/files/logfilesmodels.h"

namespace tessarine {
Q_LOGGING_CATEGORY(LogFilesModels, "files.models", QtDebugMsg)
}
