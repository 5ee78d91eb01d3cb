#pragma once
// Reads a server-sent event stream as the event-stream format defines it: lines end at CR, LF
// or CRLF (also when the pair is cut between two chunks), an empty line dispatches the event,
// its data lines are joined with a line feed, one blank after the colon is dropped, comment
// lines (a colon first) are dropped. The bytes it holds between chunks are bounded, so that a
// peer that never ends a line or an event cannot grow them without end.
#include "common/vey_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

namespace tessarine {

class VEY_EXPORT SseStreamParser {
public:
    struct Result {
        // The data of every event completed by the chunk, in order.
        QList<QByteArray> events;
        // Field lines other than data (event, id, retry, unknown names), whole, in order.
        QList<QByteArray> otherFields;
        // The bound was passed: the parser has dropped what it held, and the stream should be
        // dropped too (its next bytes start in the middle of something).
        bool overflowed = false;
    };

    explicit SseStreamParser(qsizetype maxHeldBytes);

    Result feed(const QByteArray& chunk);
    // Forgets a cut line and an event being assembled: for a stream that has ended, so that
    // its bytes never join those of the next.
    void reset();
    // An unfinished line plus the data of the event being assembled.
    qsizetype heldBytes() const { return line_.size() + data_.size(); }

private:
    void handleLine(const char* begin, qsizetype length, Result& result);

    qsizetype maxHeldBytes_;
    QByteArray line_;
    QByteArray data_;
    bool hasData_ = false;
    // The last chunk ended with CR: an LF starting the next one ends no second line.
    bool afterCarriageReturn_ = false;
    bool atStreamStart_ = true;
};

} // namespace tessarine
