#include "server_log.h"

#include "glimvane/time/ustclock.h"

#include <fmt/format.h>

#include <algorithm>

#include <cstdio>
#include <utility>

namespace tessarine {

ServerLog::ServerLog(std::string path, int64_t cap) : path_(std::move(path)), cap_(cap) {
    // The previous run's lines stay beside the new ones.
    std::rename(path_.c_str(), (path_ + ".1").c_str());
    reopen("w");
}

ServerLog::~ServerLog() { close(ustclock_get()); }

bool ServerLog::isOpen() const { return file_ != nullptr; }

bool ServerLog::reopen(const char* mode) {
    file_ = std::fopen(path_.c_str(), mode);
    size_ = 0;
    return file_ != nullptr;
}

void ServerLog::attach() {
    if (attached_ || !file_)
        return;
    attached_ = true;
    Log::add_callback(&ServerLog::received, this);
}

void ServerLog::received(const LogEntry& entry, void* self) {
    static_cast<ServerLog*>(self)->write(entry);
}

void ServerLog::write(const LogEntry& entry) {
    // The terminal printer's rule: debug and trace lines stay in the history.
    if (entry.level < LogLevel::INFO)
        return;
    std::lock_guard lock(mutex_);
    if (!file_)
        return;
    tellEnded(entry.time);
    Site& site = sites_[SiteKey{entry.location.file, entry.location.line}];
    if (site.written == 0 && site.held == 0)
        site.windowStart = entry.time;
    if (site.written < kLinesPerWindow) {
        ++site.written;
        writeLine(Log::format_msg(entry));
        return;
    }
    ++site.held;
    site.last = entry;
}

void ServerLog::tick(int64_t now) {
    std::lock_guard lock(mutex_);
    if (file_)
        tellEnded(now);
}

void ServerLog::close(int64_t now) {
    if (attached_) {
        // The server's process has no other receiver of the log; once this returns, no entry
        // is on its way to this one.
        Log::remove_callbacks();
        attached_ = false;
    }
    std::lock_guard lock(mutex_);
    if (!file_)
        return;
    for (auto& [key, site] : sites_)
        tellHeld(site, now);
    sites_.clear();
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
}

void ServerLog::tellEnded(int64_t now) {
    for (auto it = sites_.begin(); it != sites_.end();) {
        if (now - it->second.windowStart < kWindow) {
            ++it;
            continue;
        }
        tellHeld(it->second, now);
        it = sites_.erase(it);
    }
}

void ServerLog::tellHeld(Site& site, int64_t now) {
    if (site.held == 0)
        return;
    LogEntry told = site.last;
    const int64_t span = std::max<int64_t>(0, std::min(now, site.last.time) - site.windowStart);
    told.message = fmt::format("repeated {} more times in {:.0f} s, the last: {}", site.held,
                               double(span) / 1e9, site.last.message);
    told.delta = 0;
    writeLine(Log::format_msg(told));
    site.held = 0;
}

void ServerLog::writeLine(const std::string& line) {
    if (!file_)
        return;
    if (size_ > 0 && size_ + int64_t(line.size()) > cap_) {
        std::fclose(file_);
        std::rename(path_.c_str(), (path_ + ".1").c_str());
        if (!reopen("w"))
            return;
    }
    std::fwrite(line.data(), 1, line.size(), file_);
    // Read while the server runs (the demo's, a failed test's): whole lines, at once.
    std::fflush(file_);
    size_ += int64_t(line.size());
}

} // namespace tessarine
