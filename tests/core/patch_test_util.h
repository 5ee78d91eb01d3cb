#pragma once
// Shared by the patch tests: documents from literal text and logged entries as comparable rows.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glimvane/core/json.h"
#include "glimvane/util/log.h"
#include "support/json_text.h"
#include "support/log_capture.h"

namespace tessarine::patchtest {

using test::parsed;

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

// What a capture collected, as rows that compare and print whole.
inline std::vector<Logged> logged(const test::LogCapture& capture) {
    std::vector<Logged> rows;
    for (const LogEntry& entry : capture.entries())
        rows.push_back({entry.level, entry.location.file ? entry.location.file : "",
                        entry.location.function ? entry.location.function : "", entry.message});
    return rows;
}

} // namespace tessarine::patchtest
