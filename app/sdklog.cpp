#include "sdklog.h"

#include "glimvane/util/log.h"

#include <QtCore/QLoggingCategory>

namespace tessarine {

namespace {

Q_LOGGING_CATEGORY(LogSdk, "sdk")

void toQt(const LogEntry& entry, void*) {
    // Debug and trace entries stay in the SDK's own history, as on the terminal before.
    if (entry.level < LogLevel::INFO)
        return;
    const QMessageLogger logger(entry.location.file, entry.location.line, entry.location.function,
                                LogSdk().categoryName());
    const char* text = entry.message.c_str();
    switch (entry.level) {
    case LogLevel::INFO: logger.info("%s", text); break;
    case LogLevel::WARNING: logger.warning("%s", text); break;
    default: logger.critical("%s", text); break;
    }
}

} // namespace

void forwardSdkLogToQt() { Log::add_callback(&toQt, nullptr); }

} // namespace tessarine
