// The HTTP server against real peers on 127.0.0.1: curl for ordinary requests and event
// streams, Python for pipelined, malformed and oversized requests, and plain sockets for
// clients that send garbage or half a request and vanish.
#include "glimvane/core/json.h"

#include "http/routed_server.h"
#include "support/log_capture.h"
#include "support/loopback.h"
#include "http/curl.h"
#include "support/peer_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <mutex>

namespace tessarine {
namespace {

using namespace std::chrono_literals;
using test::LogCapture;
using testing::eventually;
using testing::LoopbackSocket;
using testing::curl;
using testing::PeerProcess;

// Input is closed first, so a program that reads its standard input sees the end at once and does
// not hold up readAll().
std::string run(std::vector<std::string> argv) {
    PeerProcess peer(std::move(argv));
    peer.closeInput();
    return peer.readAll();
}

std::string python(const std::string& script) { return run({"/usr/bin/python3", "-c", script}); }

class HttpServerTest : public ::testing::Test {
protected:
    // Routes and file are in place before listen(), so no request can meet a half-filled router.
    // Tests that add routes of their own do so before they send their first request.
    void SetUp() override {
        auto& router = server->state->router;
        testing::addHelloRoute(router);
        router.addPath(HttpMethod::POST, "/echo", [](const HttpContext& c) {
            Json body;
            body["received"] = c.getRequest()->body;
            body["type"] = c.getRequest()->contentType;
            CoreApiResponses::setOkResponse(c, body);
        }, "");
        router.addPath(HttpMethod::DELETE, "/items/<id>", [](const HttpContext& c) {
            CoreApiResponses::setNoContentResponse(c);
        }, "");
        router.addPath(HttpMethod::PATCH, "/items/<id>", [](const HttpContext& c) {
            CoreApiResponses::setErrorResponse(c, CoreApiResponses::MethodNotAllowed);
        }, "");
        // The handler just names the file, which is opened when the answer is sent; a test can
        // therefore remove it after SetUp and still get this far.
        router.addPath("/download", [this](const HttpContext& c) {
            c.getResponse()->status = HttpStatus::OK;
            c.getResponse()->setFile(file);
            c.getResponse()->contentDisposition = "attachment; filename=\"ten.bin\"";
        }, "");
        // Overrides the keepAlive that handleRequest copied from the request, so the connection
        // closes even if the client asked to keep it.
        router.addPath("/closing", [](const HttpContext& c) {
            c.getResponse()->status = HttpStatus::OK;
            c.getResponse()->keepAlive = false;
        }, "");
        // The temporary stream is destroyed at the end of the statement, which writes the ten
        // bytes out before any request can ask for them.
        std::ofstream(file) << "0123456789";
        ASSERT_TRUE(server->listen("127.0.0.1", 0));
        port = server->port();
    }

    // The order matters: file is built from dir, and members are destroyed in reverse, so the
    // fixture lets go of the server, whose handlers use file, before file and dir go.
    testing::TempDir dir;
    std::string file = dir.file("ten.bin");
    Ref<testing::RoutedServer> server{new testing::RoutedServer};
    uint16_t port = 0;
};

TEST_F(HttpServerTest, AnswersCarryTheirFieldsInOrder) {
    // The path is not "/hello" but a longer one, so no route fits. The length counts the JSON
    // text: 10 characters up to the message, 29 of message and 2 to close it make 41.
    EXPECT_EQ(curl(port, "/hello%20there?x=1"), "HTTP/1.1 404 Not Found\r\n"
                                               "Server: Glimvane\r\n"
                                               "Content-Type: application/json\r\n"
                                               "Access-Control-Allow-Origin: *\r\n"
                                               "Content-Length: 41\r\n\r\n"
                                               R"({"error":"Requested resource not found."})");
    // The route accepts the trailing slash, and the handler sees the path with that slash but
    // without the query: 6 + 7 = 13 bytes.
    EXPECT_EQ(curl(port, "/hello/?x=1"), "HTTP/1.1 200 OK\r\n"
                                        "Server: Glimvane\r\n"
                                        "Content-Type: text/plain\r\n"
                                        "Access-Control-Allow-Origin: *\r\n"
                                        "Content-Length: 13\r\n\r\n"
                                        "hello /hello/");
    // The handler sets no type, so the default "text/html" goes out, and "Connection: close"
    // appears because keepAlive is false.
    EXPECT_EQ(curl(port, "/closing"), "HTTP/1.1 200 OK\r\n"
                                      "Server: Glimvane\r\n"
                                      "Content-Type: text/html\r\n"
                                      "Connection: close\r\n"
                                      "Access-Control-Allow-Origin: *\r\n"
                                      "Content-Length: 0\r\n\r\n");
    EXPECT_EQ(curl(port, "/echo", {"-X", "POST", "-H", "Content-Type: text/x-test", "--data-binary", "a b"}),
              "HTTP/1.1 200 OK\r\n"
              "Server: Glimvane\r\n"
              "Content-Type: application/json\r\n"
              "Access-Control-Allow-Origin: *\r\n"
              "Content-Length: 39\r\n\r\n"
              R"({"received":"a b","type":"text/x-test"})");
    // A 204 answer has no body, and its header carries no Content-Length, not even 0.
    EXPECT_EQ(curl(port, "/items/4", {"-X", "DELETE"}), "HTTP/1.1 204 No Content\r\n"
                                                        "Server: Glimvane\r\n"
                                                        "Content-Type: text/html\r\n"
                                                        "Access-Control-Allow-Origin: *\r\n\r\n");
    EXPECT_EQ(curl(port, "/items/4", {"-X", "PATCH", "--data-binary", "{}"}),
              "HTTP/1.1 405 Method Not Allowed\r\n"
              "Server: Glimvane\r\n"
              "Content-Type: application/json\r\n"
              "Access-Control-Allow-Origin: *\r\n"
              "Content-Length: 41\r\n\r\n"
              R"({"error":"Requested method not allowed."})");
}

TEST_F(HttpServerTest, FileAnswersStreamTheFileWithoutTheCorsField) {
    EXPECT_EQ(curl(port, "/download"), "HTTP/1.1 200 OK\r\n"
                                       "Server: Glimvane\r\n"
                                       "Content-Type: application/octet-stream\r\n"
                                       "Content-Disposition: attachment; filename=\"ten.bin\"\r\n"
                                       "Content-Length: 10\r\n\r\n"
                                       "0123456789");
}

TEST_F(HttpServerTest, AFileThatCannotBeOpenedClosesTheConnectionWithoutAnAnswer) {
    // The name stays in the handler's response, but opening it fails once the answer is to be
    // sent. No header may go out before that point, so curl prints nothing at all.
    std::remove(file.c_str());
    LogCapture log(LogLevel::ERROR);
    EXPECT_EQ(curl(port, "/download"), "");
    ASSERT_EQ(log.messages().size(), 1u);
    // rfind with position 0 tests for a prefix; the system's reason follows it and is left
    // unchecked.
    EXPECT_EQ(log.messages()[0].rfind("Failed to open '" + file + "' for reading: ", 0), 0u);
}

// A text shared by many answers goes out as the same bytes as a copied body. Each answer keeps
// the text until its write ends: the owner lets go of it as soon as the handler has run, and a
// text this long is still being written long after that.
TEST_F(HttpServerTest, SharedBodiesGoOutAsCopiedBodiesDoAndOutliveTheirOwner) {
    // 24 MiB, far more than socket buffers usually take at once, so the write is still going on
    // after the handler has returned.
    std::string text(24u << 20, '\0');
    // The letters advance by 7 places per byte: a, h, o, v. Position 4096 holds 'v' where position
    // 0 holds 'a', so a 4096-byte block sent twice or left out shows up in the comparison.
    for (size_t at = 0; at < text.size(); ++at)
        text[at] = static_cast<char>('a' + (at * 7 + at / 4093) % 26);
    auto& router = server->state->router;
    router.addPath(
        "/copied",
        [&text](const HttpContext& c) {
            c.getResponse()->status = HttpStatus::OK;
            c.getResponse()->contentType = "text/plain";
            c.getResponse()->body = text;
        },
        "");
    router.addPath(
        "/shared",
        [&text](const HttpContext& c) {
            c.getResponse()->status = HttpStatus::OK;
            c.getResponse()->contentType = "text/plain";
            // Must not appear in the answer: sharedBody takes precedence over body when both are
            // set.
            c.getResponse()->body = "ignored";
            // Its bytes are spoilt when the last holder lets go, so that an answer which did not
            // keep it sends them spoilt.
            c.getResponse()->sharedBody = std::shared_ptr<const std::string>(
                new std::string(text), [](const std::string* gone) {
                    // The cast is allowed because the string was created non-const; it is const
                    // just through the pointer. The bytes must be overwritten before the delete,
                    // while they still exist.
                    std::fill(const_cast<std::string*>(gone)->begin(),
                              const_cast<std::string*>(gone)->end(), '#');
                    delete gone;
                });
        },
        "");
    // JSON set afterwards is the body.
    router.addPath(
        "/replaced",
        [&text](const HttpContext& c) {
            // Setting JSON has to drop the shared text as well; if it stayed, it would win over
            // the new body and 24 MiB would go out in place of "1".
            c.getResponse()->sharedBody = std::make_shared<const std::string>(text);
            CoreApiResponses::setOkResponse(c, Json(1));
        },
        "");

    // The request asks for the connection to be closed, since receive() without an end marker
    // reads until the peer closes.
    const auto fetch = [this](const std::string& path) {
        auto socket = LoopbackSocket::connectTo(port);
        socket.sendAll("GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        return socket.receive();
    };
    const std::string copied = fetch("/copied");
    // The expected size is the header, the 4 bytes of the blank line that ends it, and the text.
    ASSERT_EQ(copied.size(), text.size() + copied.find("\r\n\r\n") + 4);
    EXPECT_EQ(copied.compare(copied.size() - text.size(), text.size(), text), 0);
    const std::string shared = fetch("/shared");
    EXPECT_EQ(shared.size(), copied.size());
    // Compared inside EXPECT_TRUE because a failing EXPECT_EQ would print both 24 MiB strings.
    EXPECT_TRUE(shared == copied);
    EXPECT_EQ(curl(port, "/replaced"), "HTTP/1.1 200 OK\r\n"
                                       "Server: Glimvane\r\n"
                                       "Content-Type: application/json\r\n"
                                       "Access-Control-Allow-Origin: *\r\n"
                                       "Content-Length: 1\r\n\r\n"
                                       "1");
}

// A body the test hands over piece by piece, as a text still being printed is.
class HandFedBody final : public HttpBodySource {
public:
    // The server asks here for the next pieces. If some are queued, or the body has ended or
    // failed, take is called before this returns; otherwise it is kept until feed(), end() or
    // fail() supplies something. There is room for one waiting callback, so a second call would
    // replace the first.
    void next(std::function<void(Pieces)> take) override {
        std::unique_lock lock(mutex_);
        waiting_ = std::move(take);
        handOut(lock);
    }
    // May be called before the server has asked for anything: the piece then waits in queued_, and
    // the order of the calls is the order of the body.
    void feed(std::string piece) {
        give([&] { queued_.push_back(std::make_shared<const std::string>(std::move(piece))); });
    }
    // Pieces still queued are not lost: they go out in the same Pieces as the ended flag.
    void end() {
        give([&] { ended_ = true; });
    }
    void fail() {
        give([&] { failed_ = true; });
    }

private:
    // Makes one change under the lock and then delivers if the server is waiting. The lock is
    // handed on, not taken again, so nothing can come between the change and the delivery.
    template <typename Change>
    void give(Change change) {
        std::unique_lock lock(mutex_);
        change();
        handOut(lock);
    }
    // Must be called with the lock held. It comes back still held if there is nothing to deliver
    // or nobody to take it, and released once a delivery has been made; the caller's unique_lock
    // copes with both.
    void handOut(std::unique_lock<std::mutex>& lock) {
        // Both sides are needed. With "[1," and "2]" fed and end() called before next(), nothing
        // is handed out until next() comes, which then gets two pieces with ended set. With next()
        // first, the first feed() delivers one piece, and the rest wait for the following next().
        if (!waiting_ || (queued_.empty() && !ended_ && !failed_))
            return;
        Pieces pieces;
        // The local vector starts empty, so the swap also empties the queue and no piece is handed
        // out twice.
        pieces.pieces.swap(queued_);
        pieces.ended = ended_;
        pieces.failed = failed_;
        auto take = std::move(waiting_);
        // A moved-from std::function may still hold something, so it is cleared explicitly; the
        // test at the top relies on it being empty.
        waiting_ = nullptr;
        // The callback may ask for the next pieces straight away, on this same thread. next()
        // locks the mutex again, and std::mutex is not recursive, so the lock must be gone before
        // the call.
        lock.unlock();
        take(std::move(pieces));
    }
    std::mutex mutex_;
    std::vector<std::shared_ptr<const std::string>> queued_;
    // Neither flag is ever reset, so a next() after the end is answered at once, with no pieces
    // and the flag set.
    bool ended_ = false;
    bool failed_ = false;
    std::function<void(Pieces)> waiting_;
};

// GET "/made" answers with the body that body holds at the request.
void addMadeRoute(testing::RoutedServer& server, std::shared_ptr<HandFedBody>& body) {
    // The handler keeps a reference to the caller's variable, not a copy of the pointer. A test
    // can thus put in a new body between requests, and the variable has to outlive the requests
    // that use it.
    server.state->router.addPath(
        "/made",
        [&body](const HttpContext& c) {
            c.getResponse()->status = HttpStatus::OK;
            c.getResponse()->contentType = "application/json";
            c.getResponse()->bodySource = body;
        },
        "");
}

// A body still being made goes out as it comes: the client has each piece before the next is
// made, in chunked transfer coding, and the answer ends with the body (or, when the body
// cannot be made whole, the connection closes without the last chunk).
TEST_F(HttpServerTest, ABodyStillBeingMadeGoesOutAsItComes) {
    auto body = std::make_shared<HandFedBody>();
    addMadeRoute(*server, body);
    {
        LoopbackSocket client = LoopbackSocket::connectTo(port);
        ASSERT_TRUE(client.sendAll("GET /made HTTP/1.1\r\nHost: x\r\n\r\n"));
        // This may run before or after the request has reached the handler; the body's queue makes
        // both orders come out alike.
        body->feed("{\"first\":");
        // Waiting for the first chunk before feeding more is the point of the test: a server that
        // held the body back until its end would never send these bytes. The chunk size is
        // hexadecimal, 9 for the nine characters of {"first":.
        std::string received = client.receive("{\"first\":\r\n");
        EXPECT_EQ(received, "HTTP/1.1 200 OK\r\n"
                            "Server: Glimvane\r\n"
                            "Content-Type: application/json\r\n"
                            "Access-Control-Allow-Origin: *\r\n"
                            "Transfer-Encoding: chunked\r\n\r\n"
                            "9\r\n{\"first\":\r\n");
        // Two pieces made before the last write ended may go as one chunk; an empty piece is
        // no chunk (it would end the answer).
        body->feed("");
        body->feed(std::string(70000, 'x'));
        body->feed("}");
        body->end();
        // The zero-sized chunk and the empty line after it end the answer, while the connection
        // stays open.
        received += client.receive("\r\n0\r\n\r\n");
        // How the pieces are grouped into chunks depends on timing, so the chunks are decoded and
        // just the joined body is compared.
        std::string decoded;
        std::size_t at = received.find("\r\n\r\n") + 4;
        for (;;) {
            const std::size_t lineEnd = received.find("\r\n", at);
            ASSERT_NE(lineEnd, std::string::npos) << received.substr(at, 100);
            // Sizes are in base 16: a chunk of 70000 bytes is announced as 11170, one that also
            // holds the closing brace as 11171.
            const std::size_t size = std::stoul(received.substr(at, lineEnd - at), nullptr, 16);
            if (size == 0)
                break;
            decoded += received.substr(lineEnd + 2, size);
            // Steps over the size line's end, the data and the line end behind the data. For the
            // first chunk that is 3 + 9 + 2 = 14 bytes on from its size line.
            at = lineEnd + 2 + size + 2;
        }
        EXPECT_EQ(decoded, "{\"first\":" + std::string(70000, 'x') + "}");
        // Kept alive: the connection answers its next request.
        ASSERT_TRUE(client.sendAll("GET /hello HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
        EXPECT_NE(client.receive().find("hello /hello"), std::string::npos);
    }
    // Peers read it as the body; a body that cannot be made whole is an answer cut short.
    const std::string script = R"(
import http.client, sys
c = http.client.HTTPConnection('127.0.0.1', )" +
                               std::to_string(port) + R"()
c.request('GET', '/made')
r = c.getresponse()
try:
    print(r.status, r.getheader('Content-Length'), r.read().decode())
except http.client.IncompleteRead:
    print('cut short')
)";
    for (bool fails : {false, true}) {
        // Replaced before the peer starts, because the handler takes whatever the variable holds
        // when the request arrives.
        body = std::make_shared<HandFedBody>();
        PeerProcess peer({"/usr/bin/python3", "-c", script});
        peer.closeInput();
        body->feed("[1,");
        body->feed("2]");
        // Capturing starts before fail(), so that the message it leads to cannot slip past.
        LogCapture log(LogLevel::ERROR);
        fails ? body->fail() : body->end();
        // A chunked answer has no Content-Length, which Python prints as None. When the connection
        // closes without the last chunk, http.client raises IncompleteRead, and the script reports
        // the answer as cut short.
        EXPECT_EQ(peer.readAll(), fails ? "cut short\n" : "200 None [1,2]\n");
        const std::vector<std::string> logged = log.messages();
        EXPECT_EQ(std::count(logged.begin(), logged.end(),
                             "Answer cut short: its body could not be made"),
                  fails ? 1 : 0);
    }
}

// An HTTP/1.0 peer reads no chunks: it gets a body still being made whole, with its length,
// once the body is made; a body that cannot be made closes the connection without an answer.
TEST_F(HttpServerTest, AnHttp10PeerGetsABodyStillBeingMadeWhole) {
    // Still null here; the loop puts a body in before each request.
    std::shared_ptr<HandFedBody> body;
    addMadeRoute(*server, body);
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failed" : "made");
        body = std::make_shared<HandFedBody>();
        LoopbackSocket client = LoopbackSocket::connectTo(port);
        ASSERT_TRUE(client.sendAll("GET /made HTTP/1.0\r\nHost: x\r\n\r\n"));
        body->feed("[1,");
        body->feed("");
        // With the 3 bytes of "[1," and nothing from the empty piece, the whole is 3 + 70000 + 1 =
        // 70004 bytes, the Content-Length expected below.
        body->feed(std::string(70000, '2') + "]");
        LogCapture log(LogLevel::ERROR);
        fails ? body->fail() : body->end();
        // On failure the client gets no byte at all: the header needs the length, so nothing can
        // have been sent before the body was complete. On success the close marks the end, which
        // lets receive() return.
        EXPECT_EQ(client.receive(), fails ? std::string()
                                          : "HTTP/1.1 200 OK\r\n"
                                            "Server: Glimvane\r\n"
                                            "Content-Type: application/json\r\n"
                                            "Connection: close\r\n"
                                            "Access-Control-Allow-Origin: *\r\n"
                                            "Content-Length: 70004\r\n\r\n"
                                            "[1," +
                                                std::string(70000, '2') + "]");
        const std::vector<std::string> logged = log.messages();
        EXPECT_EQ(std::count(logged.begin(), logged.end(),
                             "Answer cut short: its body could not be made"),
                  fails ? 1 : 0);
    }
}

TEST_F(HttpServerTest, KeepAliveServesTheNextRequestOnTheSameConnection) {
    // The 404 in the middle is deliberate: an ordinary error answer must not cost the client its
    // connection.
    const std::string out = python(R"(
import http.client, sys
c = http.client.HTTPConnection('127.0.0.1', )" + std::to_string(port) + R"()
for path in ('/hello', '/nothing', '/hello'):
    c.request('GET', path)
    r = c.getresponse()
    print(r.status, r.read().decode())
)");
    EXPECT_EQ(out, "200 hello /hello\n404 {\"error\":\"Requested resource not found.\"}\n200 hello /hello\n");
    // The output alone would not prove reuse, since http.client quietly opens a new connection
    // when the old one has been closed.
    EXPECT_EQ(server->state->accepted, 1);
}

TEST_F(HttpServerTest, PipelinedRequestsInOnePacketAreAnsweredInOrder) {
    // Nothing separates the body "hi" from the GET behind it, so Content-Length alone tells the
    // server where the next request begins. The last request goes to "/closing", which makes the
    // server close and so ends the script's read loop.
    const std::string out = python(R"(
import socket
s = socket.create_connection(('127.0.0.1', )" + std::to_string(port) + R"())
s.sendall(b'GET /hello// HTTP/1.1\r\nHost: x\r\n\r\nPOST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\nhiGET /closing HTTP/1.1\r\nHost: x\r\n\r\n')
data = b''
while True:
    chunk = s.recv(65536)
    if not chunk:
        break
    data += chunk
print(data.count(b'HTTP/1.1 200 OK'), b'hello /hello//' in data, b'"received":"hi"' in data,
      data.index(b'hello /hello//') < data.index(b'"received"'))
)");
    // Three 200 answers, both bodies present, and the first request's body ahead of the second's.
    EXPECT_EQ(out, "3 True True True\n");
}

TEST_F(HttpServerTest, MalformedAndOversizedRequestsAreAnsweredAndClosed) {
    LogCapture log(LogLevel::ERROR);
    // raw() returns once the server has closed the connection, so a server that answered but
    // stayed open would hang the script. The three raw requests have a control byte in the method,
    // a field of 9000 bytes, above the 8 KiB header limit, and a length that is no number. The
    // last request has a body of 2 << 20 bytes, 2 MiB, which is refused with 413.
    const std::string out = python(R"(
import http.client, socket
port = )" + std::to_string(port) + R"(
def raw(data):
    s = socket.create_connection(('127.0.0.1', port))
    s.sendall(data)
    got = b''
    while True:
        chunk = s.recv(65536)
        if not chunk:
            return got.split(b'\r\n')[0].decode()
        got += chunk
print(raw(b'BLAH\x01 / HTTP/1.1\r\n\r\n'))
print(raw(b'GET / HTTP/1.1\r\nX: ' + b'y' * 9000 + b'\r\n\r\n'))
print(raw(b'GET / HTTP/1.1\r\nContent-Length: zz\r\n\r\n'))
c = http.client.HTTPConnection('127.0.0.1', port)
c.request('POST', '/echo', body=b'x' * (2 << 20))
r = c.getresponse()
print(r.status, r.getheader('Connection'), r.read().decode())
)");
    EXPECT_EQ(out, "HTTP/1.1 400 Bad Request\nHTTP/1.1 400 Bad Request\nHTTP/1.1 400 Bad Request\n"
                   "413 close Payload too large\n");
    // One error for each of the four refused requests.
    EXPECT_EQ(log.messagesAt(LogLevel::ERROR).size(), 4u);
    EXPECT_TRUE(eventually([&] { return server->state->live == 0; }));
}

// Request paths as long as the server takes (its header limit is 8 KiB): routed like short
// ones, on the server's own I/O threads, whose stacks do not grow with the path.
TEST_F(HttpServerTest, PathsAsLongAsTheHeaderLimitAreRouted) {
    // The longest request here is "GET /", 8000 characters, a slash and 100 more, which makes 8106
    // bytes. The rest of the header adds 41, giving 8147 of the 8192 allowed. Longer fields or
    // paths would be refused as malformed and never reach the router.
    const std::string id(8000, 'x');
    const std::string slashes(8000, '/');
    std::string runs;
    for (int i = 0; i < 4000; ++i)
        runs += "/x";
    // The cases cover a long placeholder, a long run of slashes before one, long trailing slashes,
    // and two paths that fit no route: 4000 short segments, and two long segments without a known
    // prefix.
    const struct {
        std::string requestLine;
        std::string answerStarts;
    } cases[] = {
        {"DELETE /items/" + id, "HTTP/1.1 204 No Content\r\n"},
        {"DELETE /items" + slashes.substr(0, 4000) + id.substr(0, 4000),
         "HTTP/1.1 204 No Content\r\n"},
        {"GET /hello" + slashes, "HTTP/1.1 200 OK\r\n"},
        {"GET " + runs, "HTTP/1.1 404 Not Found\r\n"},
        {"GET /" + id + "/" + id.substr(0, 100), "HTTP/1.1 404 Not Found\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requestLine.substr(0, 40));
        LoopbackSocket client = LoopbackSocket::connectTo(port);
        ASSERT_GE(client.fd(), 0);
        ASSERT_TRUE(
            client.sendAll(c.requestLine + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
        const std::string answer = client.receive();
        // Just the status line is compared, as the bodies differ and some repeat the long path.
        EXPECT_EQ(answer.substr(0, c.answerStarts.size()), c.answerStarts);
    }
    EXPECT_EQ(curl(port, "/hello").substr(0, 15), "HTTP/1.1 200 OK");
}

TEST_F(HttpServerTest, AThousandVanishingClientsLeaveNoConnectionBehind) {
    // Both ends of each connection live in this process, so a thousand clients take about 2000
    // descriptors; the other 200 are for everything else that is open.
    ASSERT_GE(testing::raiseDescriptorLimit(4096), 2200u);
    std::vector<LoopbackSocket> clients;
    for (int i = 0; i < 1000; ++i) {
        clients.push_back(LoopbackSocket::connectTo(port));
        ASSERT_GE(clients.back().fd(), 0);
        // A quarter of the clients each send bytes that are no HTTP, a header that breaks off
        // inside a field name, 3 of 100 promised body bytes, or nothing at all.
        switch (i % 4) {
        case 0: clients.back().sendAll("\x16\x03\x01 garbage\r\n\r\n"); break;
        case 1: clients.back().sendAll("GET /hello HTTP/1.1\r\nHost: x\r\nContent-Le"); break;
        case 2: clients.back().sendAll("POST /echo HTTP/1.1\r\nContent-Length: 100\r\n\r\nabc"); break;
        default: break;
        }
    }
    // Odd clients go through abort(), even ones through closeNow(). Together with the cases above,
    // garbage and half a body end one way, half a header and silence the other.
    for (size_t i = 0; i < clients.size(); ++i) {
        if (i % 2)
            clients[i].abort();
        else
            clients[i].closeNow();
    }
    // The longer limit allows for a thousand closings; the count of those still alive is printed
    // if it runs out.
    EXPECT_TRUE(eventually([&] { return server->state->live == 0; }, 60s)) << server->state->live;
    // The server must still answer after this, and the connection made by this very request has to
    // go away too.
    EXPECT_EQ(curl(port, "/hello").substr(0, 15), "HTTP/1.1 200 OK");
    EXPECT_TRUE(eventually([&] { return server->state->live == 0; }));
}

TEST_F(HttpServerTest, TheDefaultHandlerAnswers500AndCloses) {
    // Its connections are plain HttpConnection objects, so the base class's own handleRequest
    // answers. Like RoutedServer, it stops listening in its own destructor, while its onConnection
    // can still be called.
    struct Plain : HttpServer {
        ~Plain() override { stopListening(); }
        void onConnection(std::shared_ptr<AbstractTcpClient> client) override {
            addConnection(new HttpConnection(std::move(client)));
        }
    };
    Ref<Plain> plain(new Plain);
    // Set before listen(), so the first answer already carries the name in its Server field.
    plain->setServerName("Other");
    ASSERT_TRUE(plain->listen("127.0.0.1", 0));
    EXPECT_EQ(curl(plain->getTcpServer()->getPort(), "/"), "HTTP/1.1 500 Internal Server Error\r\n"
                                                          "Server: Other\r\n"
                                                          "Content-Type: text/plain\r\n"
                                                          "Connection: close\r\n"
                                                          "Access-Control-Allow-Origin: *\r\n"
                                                          "Content-Length: 21\r\n\r\n"
                                                          "Internal server error");
}

} // namespace
} // namespace tessarine
