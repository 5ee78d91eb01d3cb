#pragma once
// Test helper: collects the log entries written while it lives, at or above a level.
#include "glimvane/util/log.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tessarine::test {

class LogCapture {
public:
    explicit LogCapture(LogLevel minimum = LogLevel::TRACE) : minimum_(minimum) {
        Log::add_callback(&LogCapture::collect, this);
    }
    ~LogCapture() { Log::remove_callbacks(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> entries;

    std::vector<std::string> messages() const {
        std::vector<std::string> result;
        for (const LogEntry& entry : entries)
            result.push_back(entry.message);
        return result;
    }
    bool contains(const std::string& message) const {
        return std::any_of(entries.begin(), entries.end(),
                           [&](const LogEntry& entry) { return entry.message == message; });
    }

private:
    static void collect(const LogEntry& entry, void* user) {
        auto* self = static_cast<LogCapture*>(user);
        if (entry.level >= self->minimum_)
            self->entries.push_back(entry);
    }
    LogLevel minimum_;
};

} // namespace tessarine::test
