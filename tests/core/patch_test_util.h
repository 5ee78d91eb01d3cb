#pragma once
// Shared by the patch tests: documents from literal text and a log capture.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glimvane/core/json.h"
#include "glimvane/util/log.h"

namespace tessarine::patchtest {

inline Json parsed(const std::string& text) {
    Json value;
    EXPECT_TRUE(Json::parseString(text, value)) << text;
    return value;
}

struct Logged {
    LogLevel level;
    std::string file;
    std::string function;
    std::string message;
    bool operator==(const Logged&) const = default;
};

inline void PrintTo(const Logged& entry, std::ostream* out) {
    *out << toStr(entry.level) << ' ' << entry.file << ':' << entry.function << " \""
         << entry.message << '"';
}

// Collects WARNING and above while it lives.
class LogCapture {
public:
    LogCapture() { Log::add_callback(&LogCapture::collect, this); }
    ~LogCapture() { Log::remove_callbacks(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Logged> entries;
    std::vector<std::string> messages() const {
        std::vector<std::string> result;
        for (const Logged& entry : entries)
            result.push_back(entry.message);
        return result;
    }

private:
    static void collect(const LogEntry& entry, void* user) {
        if (entry.level >= LogLevel::WARNING)
            static_cast<LogCapture*>(user)->entries.push_back(
                {entry.level, entry.location.file ? entry.location.file : "",
                 entry.location.function ? entry.location.function : "", entry.message});
    }
};

} // namespace tessarine::patchtest
