/*
 * Accepts a log file name without slash, backslash, ".." or null character; even "a..b" is
 * refused, while an empty name passes.
 */
#include "common/logging/logcategory.h"

namespace tessarine {

bool isSafeLogFileName(const QString& fileName) {
    return !fileName.contains(QLatin1Char('/')) && !fileName.contains(QLatin1Char('\\')) &&
           !fileName.contains(QLatin1String("..")) && !fileName.contains(QChar(0));
}

} // namespace tessarine
