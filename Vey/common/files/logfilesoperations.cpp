/*
 * Defines the "files.operations" logging category, enabled from debug level up.
 */
#include "common/files/logfilesoperations.h"

namespace tessarine {
Q_LOGGING_CATEGORY(LogFilesOperations, "files.operations", QtDebugMsg)
}
