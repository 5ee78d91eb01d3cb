// The event-stream reader shared by the media library client and the event client: a table of
// framings, each fed whole and cut at every byte, gives the events the event-stream rules give.
#include "common/network/ssestreamparser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessarine::test {
namespace {

// Checks SseStreamParser by feeding it byte streams and comparing the events it returns. Framing
// pairs a stream with its expected events; the table test sends each through feedAll, which
// gathers events over all chunks, so the result must not depend on where the stream is cut. The
// other tests call feed directly to see the rest of its result: other fields, the overflow flag,
// the bytes still held and the effect of a reset. A parser keeps state between feeds, so each run
// of a table row starts with a fresh one.
struct Framing {
    const char* name;
    std::string stream;
    std::vector<std::string> events;
};

// An empty data line still counts when lines are joined: "data" then "data: x" gives "" + line
// feed + "x". The byte order mark is a literal of its own because a hex escape takes in every hex
// digit that follows, and the "da" of "data" would be read as such digits.
std::vector<Framing> framings() {
    return {
        {"line feeds", "data: [1]\n\n", {"[1]"}},
        {"carriage returns and line feeds", "data: [1]\r\n\r\n", {"[1]"}},
        {"carriage returns alone", "data: [1]\r\r", {"[1]"}},
        {"mixed line ends", "data: [1]\r\n\ndata: [2]\r\r\n", {"[1]", "[2]"}},
        {"no blank after the colon", "data:[1]\n\n", {"[1]"}},
        {"only the first blank dropped", "data:  [1]\n\n", {" [1]"}},
        {"inner blanks kept", "data: {\"name\": \"a  b\"}\n\n", {"{\"name\": \"a  b\"}"}},
        {"data lines joined with line feeds", "data: [1,\ndata: 2]\n\n", {"[1,\n2]"}},
        {"data lines joined, carriage returns and line feeds",
         "data: [1,\r\ndata: 2]\r\n\r\n",
         {"[1,\n2]"}},
        {"an empty data line", "data\ndata: x\n\n", {"\nx"}},
        {"comments dropped", ": keep-alive\n:\ndata: [1]\n: more\n\n", {"[1]"}},
        {"a comment alone dispatches nothing", ":\n\n", {}},
        {"other fields ignored", "event: change\nid: 7\nretry: 10\ndata: [1]\n\n", {"[1]"}},
        {"blank lines alone dispatch nothing", "\n\n\r\n\r\n", {}},
        {"an event without its blank line waits", "data: [1]\n\ndata: [2]\n", {"[1]"}},
        {"a byte order mark at the start",
         "\xEF\xBB\xBF"
         "data: [1]\n\n",
         {"[1]"}},
        {"two events in one chunk", "data: [1]\n\ndata: [2]\n\n", {"[1]", "[2]"}},
    };
}

// Nothing flushes the parser after the last chunk, so an event whose blank line never came is
// missing from the result, as one table row expects.
std::vector<std::string> feedAll(SseStreamParser& parser, const std::vector<std::string>& chunks) {
    std::vector<std::string> events;
    for (const std::string& chunk : chunks) {
        const SseStreamParser::Result result = parser.feed(QByteArray::fromStdString(chunk));
        EXPECT_FALSE(result.overflowed);
        for (const QByteArray& data : result.events)
            events.push_back(data.toStdString());
    }
    return events;
}

TEST(SseStreamParser, FramingsGiveTheEventsOfTheStreamRules) {
    for (const Framing& framing : framings()) {
        SseStreamParser whole(1 << 20);
        EXPECT_EQ(feedAll(whole, {framing.stream}), framing.events) << framing.name;
        // Every cut into two chunks, and one byte at a time.
        for (size_t cut = 0; cut <= framing.stream.size(); ++cut) {
            // A cut may fall between a carriage return and its line feed, which must still count
            // as one line end. Taken as two in "data: [1,\r" + "\ndata: 2]", they would make a
            // blank line and dispatch "[1," too early.
            SseStreamParser parser(1 << 20);
            EXPECT_EQ(feedAll(parser, {framing.stream.substr(0, cut), framing.stream.substr(cut)}),
                      framing.events)
                << framing.name << ", cut at " << cut;
            // Reads of a stream may come back empty between two that are not.
            SseStreamParser withEmpty(1 << 20);
            EXPECT_EQ(
                feedAll(withEmpty, {framing.stream.substr(0, cut), "", framing.stream.substr(cut)}),
                framing.events)
                << framing.name << ", cut at " << cut << " with an empty chunk between";
        }
        std::vector<std::string> bytes;
        for (char byte : framing.stream)
            bytes.emplace_back(1, byte);
        SseStreamParser parser(1 << 20);
        EXPECT_EQ(feedAll(parser, bytes), framing.events) << framing.name << ", byte by byte";
    }
}

TEST(SseStreamParser, OtherFieldsAreReportedWhole) {
    SseStreamParser parser(1 << 20);
    // Other fields come back as whole lines without their line ends, even "id", which has no
    // colon; the data line is not among them.
    const auto result = parser.feed("event: change\nid\ndata: [1]\n\n");
    EXPECT_EQ(result.otherFields, (QList<QByteArray>{"event: change", "id"}));
    EXPECT_EQ(result.events, QList<QByteArray>{"[1]"});
}

TEST(SseStreamParser, KeepAlivesHoldNothing) {
    SseStreamParser parser(4096);
    // One feed is 16 × 10000 = 160000 bytes, far past the bound of 4096, so the bound must apply
    // to what the parser holds and not to the size of a chunk.
    const QByteArray keepAlives = QByteArray(": keep-alive\r\n\r\n").repeated(10000);
    for (int i = 0; i < 100; ++i) {
        const auto result = parser.feed(keepAlives);
        ASSERT_FALSE(result.overflowed);
        ASSERT_TRUE(result.events.isEmpty());
        ASSERT_EQ(parser.heldBytes(), 0);
    }
    EXPECT_EQ(parser.feed("data: [1]\n\n").events, QList<QByteArray>{"[1]"});
}

TEST(SseStreamParser, PastItsBoundItDropsWhatItHolds) {
    struct Case {
        const char* name;
        QByteArray stream;
    };
    // Both streams pass 4096 even if only their data is counted: 5000 bytes in the first, 400 × 10
    // plus 399 joining line feeds = 4399 in the second.
    const Case cases[] = {
        {"a line without an end", QByteArray("data: ") + QByteArray(5000, 'x')},
        {"an event without its blank line", QByteArray("data: 1234567890\n").repeated(400)},
    };
    for (const Case& item : cases) {
        SseStreamParser parser(4096);
        bool overflowed = false;
        for (qsizetype at = 0; at < item.stream.size(); at += 100) {
            // After the first overflow the short circuit skips every later feed, so the zero
            // checked below the loop is what the parser holds right after overflowing. Until then
            // it may exceed its bound by at most one chunk of 100.
            overflowed = overflowed || parser.feed(item.stream.mid(at, 100)).overflowed;
            ASSERT_LE(parser.heldBytes(), 4096 + 100) << item.name;
        }
        EXPECT_TRUE(overflowed) << item.name;
        EXPECT_EQ(parser.heldBytes(), 0) << item.name;
    }
}

TEST(SseStreamParser, ResetForgetsACutEvent) {
    SseStreamParser parser(1 << 20);
    EXPECT_TRUE(parser.feed("data: [1, 2").events.isEmpty());
    // Without the reset the next feed would continue the cut line and give the event "[1, 2data:
    // [3]".
    parser.reset();
    EXPECT_EQ(parser.feed("data: [3]\n\n").events, QList<QByteArray>{"[3]"});
}

} // namespace
} // namespace tessarine::test
