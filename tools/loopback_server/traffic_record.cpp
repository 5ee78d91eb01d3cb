/*
 * Turns received link lines and HTTP requests into escaped text lines and appends them to a file.
 * The two record methods build a complete record, newline included, and hand it to append(), which
 * writes it under the mutex so that records from different threads do not mix. Until open() has
 * succeeded, records are dropped silently.
 */
#include "traffic_record.h"

#include "glimvane/util/log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tessarine {

TrafficRecord::~TrafficRecord() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool TrafficRecord::open(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (fd_ >= 0)
        ::close(fd_);
    // A failed open leaves fd_ at -1, which turns recording off, even if another file was open
    // before.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        TLOG_ERROR("Cannot open the record file {}: {}", path, std::strerror(errno));
        return false;
    }
    return true;
}

std::string TrafficRecord::escape(std::string_view text, bool escapeSpaces) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size() + 8);
    for (const char character : text) {
        // Compared as unsigned: where char is signed, a UTF-8 byte such as 0xC3 would be negative
        // and fall below 0x20.
        const auto byte = static_cast<unsigned char>(character);
        switch (character) {
        case '\\':
            escaped += "\\\\";
            continue;
        case '\n':
            escaped += "\\n";
            continue;
        case '\r':
            escaped += "\\r";
            continue;
        case '\t':
            escaped += "\\t";
            continue;
        default:
            break;
        }
        if (byte < 0x20 || byte == 0x7F || (escapeSpaces && byte == ' ')) {
            escaped += "\\x";
            // High half first: 0x1F gives 1 and 15, written as "\x1F".
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0xF];
        } else {
            escaped += character;
        }
    }
    return escaped;
}

void TrafficRecord::recordLinkLine(std::string_view line) { append("link " + escape(line) + "\n"); }

void TrafficRecord::recordHttpRequest(std::string_view method, std::string_view target,
                                      std::string_view body, std::string_view contentType) {
    std::string record =
        "http " + std::string(method) + " " + escape(target, true) + " " + escape(body) + "\n";
    // One append: the type line always follows its request.
    if (recordContentTypes_ && !contentType.empty())
        record += "type " + escape(contentType) + "\n";
    append(record);
}

void TrafficRecord::append(const std::string& record) {
    std::lock_guard lock(mutex_);
    if (fd_ < 0)
        return;
    // One write per record: a reader never sees half of one unless the disk is full.
    size_t written = 0;
    // write may take just part of the data, so the loop goes on from the first unwritten byte; a
    // signal before any byte was written means a plain retry.
    while (written < record.size()) {
        const ssize_t n = ::write(fd_, record.data() + written, record.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            TLOG_ERROR("Cannot write the record file: {}", std::strerror(errno));
            return;
        }
        written += static_cast<size_t>(n);
    }
}

} // namespace tessarine
