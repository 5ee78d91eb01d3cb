#pragma once
// Collects log entries from any thread while it lives; tests read them back or wait for them.
#include "glimvane/util/log.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace tessarine::testing {

class LogCapture {
public:
    LogCapture() { Log::add_callback(&LogCapture::record, this); }
    // Removes every callback, not only this one: the logger has no finer removal.
    ~LogCapture() { Log::remove_callbacks(); }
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

    // False if fewer than count entries arrived in time.
    bool waitFor(size_t count, std::chrono::milliseconds patience = std::chrono::seconds(10)) const {
        std::unique_lock lock(m_lock);
        return m_arrived.wait_for(lock, patience, [&] { return m_entries.size() >= count; });
    }

private:
    static void record(const LogEntry& entry, void* user) {
        auto* self = static_cast<LogCapture*>(user);
        std::lock_guard guard(self->m_lock);
        self->m_entries.push_back(entry);
        self->m_arrived.notify_all();
    }

    mutable std::mutex m_lock;
    mutable std::condition_variable m_arrived;
    std::vector<LogEntry> m_entries;
};

} // namespace tessarine::testing
