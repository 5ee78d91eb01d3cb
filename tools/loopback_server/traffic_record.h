#pragma once
// The record of what the server received, for tests that check exactly what a client sent:
// one line per received patch-link line or HTTP request, appended to a file and flushed at
// once, so that it can be read while the server runs.
//   link <line>
//   http <METHOD> <target> <body>
//   type <content type>          (when asked for: after a request with a Content-Type header)
// The separating spaces are always there (an empty body leaves the line ending in a space).
// Line, target and body are escaped so that a record stays on one line and reads back exactly:
// "\\" for a backslash, "\n", "\r" and "\t", "\xHH" (two upper-case hexadecimal digits) for
// every other byte below 0x20 and for 0x7F, and in the target also for a space. Other bytes,
// UTF-8 included, are written as they are.
#include <mutex>
#include <string>
#include <string_view>

namespace tessarine {

class TrafficRecord {
public:
    TrafficRecord() = default;
    ~TrafficRecord();
    TrafficRecord(const TrafficRecord&) = delete;
    TrafficRecord& operator=(const TrafficRecord&) = delete;

    // Opens path for appending (made when missing); false (logged) when it cannot be.
    bool open(const std::string& path);

    // Any thread; each record is one write of its own.
    void recordLinkLine(std::string_view line);
    void recordHttpRequest(std::string_view method, std::string_view target, std::string_view body,
                           std::string_view contentType = {});
    void setRecordContentTypes(bool on) { recordContentTypes_ = on; }

    // The escaped form of text; escapeSpaces also writes a space as "\x20".
    static std::string escape(std::string_view text, bool escapeSpaces = false);

private:
    void append(const std::string& record);

    std::mutex mutex_;
    int fd_ = -1;
    bool recordContentTypes_ = false;
};

} // namespace tessarine
