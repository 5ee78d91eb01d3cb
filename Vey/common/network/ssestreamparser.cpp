/*
 * Cuts a byte stream that arrives in chunks of any size into lines and gathers these into events.
 * feed finds the line ends and keeps a cut line in line_; handleLine takes each whole line,
 * collects data in data_ and moves finished events into the Result. Because this state lives on
 * between chunks, one parser serves one stream at a time, with reset between streams.
 */
#include "common/network/ssestreamparser.h"

#include <cstring>

namespace tessarine {

SseStreamParser::SseStreamParser(qsizetype maxHeldBytes) : maxHeldBytes_(maxHeldBytes) {}

void SseStreamParser::reset() {
    line_.clear();
    data_.clear();
    hasData_ = false;
    afterCarriageReturn_ = false;
    atStreamStart_ = true;
}

SseStreamParser::Result SseStreamParser::feed(const QByteArray& chunk) {
    Result result;
    const char* const bytes = chunk.constData();
    const qsizetype size = chunk.size();
    // An empty chunk says nothing, not even that the line feed of a cut CRLF pair is missing.
    if (size == 0)
        return result;
    qsizetype at = 0;
    // The CR that ended the last chunk has already closed the line. Taking this LF as a line end
    // too would add an empty line and dispatch the event too early.
    if (afterCarriageReturn_ && bytes[0] == '\n')
        at = 1;
    afterCarriageReturn_ = false;
    while (at < size) {
        qsizetype end = at;
        while (end < size && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        if (end == size) {
            line_.append(bytes + at, size - at);
            break;
        }
        if (line_.isEmpty()) {
            handleLine(bytes + at, end - at, result);
        } else {
            line_.append(bytes + at, end - at);
            const QByteArray line = std::move(line_);
            line_.clear();
            handleLine(line.constData(), line.size(), result);
        }
        // The rest of the chunk is dropped, but events completed before the overflow are still in
        // result.
        if (result.overflowed)
            return result;
        if (bytes[end] == '\r') {
            if (end + 1 == size)
                afterCarriageReturn_ = true;
            else if (bytes[end + 1] == '\n')
                ++end;
        }
        at = end + 1;
    }
    if (heldBytes() > maxHeldBytes_) {
        reset();
        result.overflowed = true;
    }
    return result;
}

void SseStreamParser::handleLine(const char* begin, qsizetype length, Result& result) {
    // Only whole lines get here, so a byte order mark cut between two chunks is recognised too.
    if (atStreamStart_) {
        atStreamStart_ = false;
        if (length >= 3 && std::memcmp(begin, "\xEF\xBB\xBF", 3) == 0) {
            begin += 3;
            length -= 3;
        }
    }
    if (length == 0) {
        // A lone "data" line still gives an event, an empty one; without any data line nothing is
        // dispatched.
        if (hasData_) {
            // The line feed after the last data line is no part of the data.
            data_.chop(1);
            result.events.append(std::move(data_));
            data_.clear();
            hasData_ = false;
        }
        return;
    }
    if (begin[0] == ':')
        return;
    const char* colon =
        static_cast<const char*>(std::memchr(begin, ':', static_cast<size_t>(length)));
    const qsizetype nameLength = colon ? colon - begin : length;
    if (nameLength != 4 || std::memcmp(begin, "data", 4) != 0) {
        result.otherFields.append(QByteArray(begin, length));
        return;
    }
    const char* value = colon ? colon + 1 : begin + length;
    if (value < begin + length && *value == ' ')
        ++value;
    // The lines "data: a" and "data: b" leave "a\nb\n" here, which the empty line turns into the
    // event "a\nb".
    data_.append(value, begin + length - value);
    data_.append('\n');
    hasData_ = true;
    if (heldBytes() > maxHeldBytes_) {
        reset();
        result.overflowed = true;
    }
}

} // namespace tessarine
