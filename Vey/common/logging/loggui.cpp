/*
 * Defines the "gui" logging category, with debug and higher levels enabled by default.
 */
#include "common/logging/loggui.h"

namespace tessarine {
Q_LOGGING_CATEGORY(LogGui, "gui", QtDebugMsg)
}
