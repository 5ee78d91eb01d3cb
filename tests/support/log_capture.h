#pragma once
// Test helper: collects the log entries written while it lives, from any thread, at or above
// a level; tests read them back or wait for them.
#include "glimvane/util/log.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace tessarine::test {

class LogCapture {
public:
    explicit LogCapture(LogLevel minimum = LogLevel::TRACE) : m_minimum(minimum) {
        ::tessarine::Log::add_callback(&LogCapture::record, this);
    }
    // Removes every callback, not only this one: the logger has no finer removal.
    ~LogCapture() { ::tessarine::Log::remove_callbacks(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> entries() const {
        std::lock_guard guard(m_lock);
        return m_entries;
    }

    std::vector<LogEntry> entriesAt(LogLevel level) const {
        std::vector<LogEntry> matching;
        for (const LogEntry& entry : entries())
            if (entry.level == level)
                matching.push_back(entry);
        return matching;
    }

    std::vector<std::string> messages() const {
        std::vector<std::string> result;
        for (const LogEntry& entry : entries())
            result.push_back(entry.message);
        return result;
    }

    std::vector<std::string> messagesAt(LogLevel level) const {
        std::vector<std::string> result;
        for (const LogEntry& entry : entriesAt(level))
            result.push_back(entry.message);
        return result;
    }

    bool contains(const std::string& message) const {
        auto all = messages();
        return std::find(all.begin(), all.end(), message) != all.end();
    }

    bool contains(LogLevel level, const std::string& message) const {
        auto atLevel = messagesAt(level);
        return std::find(atLevel.begin(), atLevel.end(), message) != atLevel.end();
    }

    // False if fewer than count entries arrived in time.
    bool waitFor(size_t count,
                 std::chrono::milliseconds patience = std::chrono::seconds(10)) const {
        std::unique_lock lock(m_lock);
        return m_arrived.wait_for(lock, patience, [&] { return m_entries.size() >= count; });
    }

private:
    static void record(const LogEntry& entry, void* user) {
        auto* self = static_cast<LogCapture*>(user);
        if (entry.level < self->m_minimum)
            return;
        std::lock_guard guard(self->m_lock);
        self->m_entries.push_back(entry);
        self->m_arrived.notify_all();
    }

    LogLevel m_minimum;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_arrived;
    std::vector<LogEntry> m_entries;
};

} // namespace tessarine::test
