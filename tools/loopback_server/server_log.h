#pragma once
// The server's log file in its data folder, bounded: a server left running (the demo's, for
// days) must not fill the disk. Lines of one call site that come faster than a person reads
// (a player dropping frames on a busy machine writes one a frame) are counted rather than
// written: past kLinesPerWindow lines in kWindow, the rest of the window comes as one line that
// says how many more there were and what the last said. The file is moved aside to
// "<path>.1" when it reaches its cap, and at the start (so the previous run is kept): it never
// holds more than twice the cap.
#include "glimvane/util/log.h"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tessarine {

class ServerLog {
public:
    static constexpr int64_t kWindow = 60'000'000'000; // SDK clock, nanoseconds
    static constexpr int kLinesPerWindow = 30;
    static constexpr int64_t kDefaultCap = 4 * 1024 * 1024;

    // Opens the file (INFO and above go there); false when it cannot be opened.
    explicit ServerLog(std::string path, int64_t cap = kDefaultCap);
    ~ServerLog();
    ServerLog(const ServerLog&) = delete;
    ServerLog& operator=(const ServerLog&) = delete;

    bool isOpen() const;
    // Receives the SDK log's entries from now on, until close().
    void attach();
    // One entry, at the entry's own time.
    void write(const LogEntry& entry);
    // Writes the counts of the windows that ended by `now` (SDK clock): called from the
    // server's tick, so a burst that stopped is told without waiting for a later line.
    void tick(int64_t now);
    // Stops receiving, tells the counts still open and closes the file.
    void close(int64_t now);

private:
    struct Site {
        int64_t windowStart = 0;
        int written = 0;
        int64_t held = 0;
        LogEntry last;
    };
    struct SiteKey {
        const char* file;
        int32_t line;
        bool operator==(const SiteKey& other) const {
            return file == other.file && line == other.line;
        }
    };
    struct SiteHash {
        size_t operator()(const SiteKey& key) const {
            return std::hash<const void*>()(key.file) ^ (size_t(key.line) * 0x9e3779b97f4a7c15ULL);
        }
    };

    static void received(const LogEntry& entry, void* self);
    // Under mutex_.
    void writeLine(const std::string& line);
    void tellHeld(Site& site, int64_t now);
    void tellEnded(int64_t now);
    bool reopen(const char* mode);

    std::string path_;
    int64_t cap_;
    std::mutex mutex_;
    std::FILE* file_ = nullptr;
    int64_t size_ = 0;
    bool attached_ = false;
    std::unordered_map<SiteKey, Site, SiteHash> sites_;
};

} // namespace tessarine
