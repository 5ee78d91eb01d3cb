// HTTP request commands against a test HTTP server: what each reply gives in the log (for a
// command that runs once as well), the body as posted, and the undo request.
#include "command_fixture.h"

#include <QtCore/QUrl>

#include "framework/http_test_server.h"

#include "common/commands/abstractrestapicommand.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

namespace tessarine::test {
namespace {

// Gives each test its own session and HTTP server. Replies come later than the calls, so a test
// can't tell directly that nothing was logged. It posts to /fence instead, whose reply gives a
// known warning: once that is logged, the lines before it belong to the requests sent earlier.
// This relies on replies being logged in the order of the requests.
class RestCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        session = new Session();
        Session::initializeWith(session);
        // Status 200 with success false is a reply that gets logged, and code 99 is used by no
        // other reply here, so its line can't be mistaken for a case's own.
        server.on("/fence", [](int) {
            return HttpTestServer::Response{
                200, R"({"result":{"success":false,"error":{"code":99,"text":"fence"}}})"};
        });
    }
    // Runs before the members are destroyed, so the session goes while the server and the warning
    // log still exist.
    void TearDown() override { delete session; }

    // Posts body to path with a command that runs once (no undo), as the stack runs it.
    void postOnce(const QByteArray& path, const VariantMap& body = {}) {
        auto* command = new AbstractRestApiCommand();
        command->initVarMap(base(), "request", QString::fromLatin1(path), body);
        session->executeCommand(command);
    }
    // The warnings up to the fence's, once the fence's reply is logged.
    QStringList warningsBeforeFence() {
        postOnce("/fence");
        const QString fence = "Redo request failed! 99: fence";
        EXPECT_TRUE(waitFor([&] { return warnings.lines.contains(fence); }));
        // The fence's line is taken out of the copy and the log is then emptied, so the next call
        // starts afresh. For the refused case this leaves one line, "Redo request failed! 4: No
        // such show".
        QStringList lines = warnings.lines;
        lines.removeAll(fence);
        warnings.lines.clear();
        return lines;
    }
    // Has no path; the paths given to the commands bring their own leading slash.
    QString base() const { return server.url("").toString(); }

    Session* session = nullptr;
    HttpTestServer server;
    QtWarnings warnings;
};

TEST_F(RestCommandTest, EachReplyGivesItsLogLine) {
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        QString warning; // empty: nothing logged
    };
    // A refusal is logged only with an error object to quote; success false alone and a body that
    // isn't JSON stay silent. For 400 the network error is logged and the body's code 7 is not.
    // Status 201 passes quietly here, unlike in the library requests.
    const std::vector<Case> cases = {
        {"success", 200, R"({"result":{"success":true}})", {}},
        {"no content", 204, "", {}},
        {"created", 201, R"({"result":{"success":true}})", {}},
        {"refused", 200, R"({"result":{"success":false,"error":{"code":4,"text":"No such show"}}})",
         "Redo request failed! 4: No such show"},
        {"refused without error", 200, R"({"result":{"success":false}})", {}},
        {"not json", 200, "hello", {}},
        {"client error", 400, R"({"result":{"success":false,"error":{"code":7,"text":"bad"}}})",
         "Redo failed due network error: QNetworkReply::ProtocolInvalidOperationError"},
        {"server error", 503, "", "Redo failed due network error: QNetworkReply::ServiceUnavailableError"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // "refused without error" becomes /case/refused-without-error, so each case has a path and
        // a request count of its own.
        const QByteArray path = "/case/" + QByteArray(c.name).replace(' ', '-');
        // The case is captured by copy, as the handler stays with the server beyond this turn of
        // the loop.
        server.on(path, [c](int) { return HttpTestServer::Response{c.status, c.body}; });
        postOnce(path);
        const QStringList lines = warningsBeforeFence();
        EXPECT_EQ(server.count(path), 1);
        if (c.warning.isEmpty()) {
            EXPECT_TRUE(lines.isEmpty()) << lines.join("\n").toStdString();
        } else {
            // Must be fatal: the next line reads the first element.
            ASSERT_EQ(lines.size(), 1);
            EXPECT_TRUE(lines[0].startsWith(c.warning)) << lines[0].toStdString();
        }
    }
    // Commands without an undo leave no step, whatever the reply was.
    EXPECT_EQ(session->getQUndoStack()->count(), 0);
}

TEST_F(RestCommandTest, ValuesArePostedAsTheJsonTheyAre) {
    server.on("/values", [](int) { return HttpTestServer::Response{204, {}}; });
    postOnce("/values", {{"count", Variant(3)},
                         {"enabled", Variant(true)},
                         {"name", Variant("Schau")},
                         {"ratio", Variant(0.5)},
                         {"list", Variant(std::vector<long long>{1, 2})}});
    // Called for the wait alone; the lines it returns are not needed.
    warningsBeforeFence();
    // The values request and the fence. The values came first, so they are at index 0.
    ASSERT_EQ(server.requests().size(), 2);
    const HttpTestServer::Request request = server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/values");
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    // Compared as parsed JSON, so key order and spacing don't matter but types do: 3 posted as the
    // text "3" would fail.
    EXPECT_EQ(body, (QJsonObject{{"count", 3},
                                 {"enabled", true},
                                 {"name", "Schau"},
                                 {"ratio", 0.5},
                                 {"list", QJsonArray{1, 2}}}))
        << request.body.toStdString();
}

TEST_F(RestCommandTest, AnUndoableRequestStaysAndUndoPostsItsUndoBody) {
    server.on("/api/do", [](int) { return HttpTestServer::Response{204, {}}; });
    server.on("/api/undo", [](int) { return HttpTestServer::Response{204, {}}; });
    auto* command = new AbstractRestApiCommand();
    // The address is the base followed directly by the path.
    command->init(base() + "/api", "do", "/do", QJsonObject{{"a", 1}});
    // Giving the command an undo request is what makes it stay on the stack as a step.
    command->setUndo("undo", "/undo", QJsonObject{{"b", 2}});
    EXPECT_EQ(command->requestUrl(), server.url("/api/do"));
    session->executeCommand(command);
    QUndoStack* stack = session->getQUndoStack();
    EXPECT_EQ(stack->count(), 1);
    stack->undo();
    stack->redo();
    stack->undo();
    // Do, undo, redo and undo make four requests, two to each path. No reply is awaited between
    // them, so this waits for the total.
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 4; }));
    EXPECT_EQ(server.count("/api/do"), 2);
    EXPECT_EQ(server.count("/api/undo"), 2);
    // The body is checked against the path it was posted to, whatever the order of arrival.
    for (const HttpTestServer::Request& request : server.requests())
        EXPECT_EQ(QJsonDocument::fromJson(request.body).object(),
                  (request.path == "/api/do" ? QJsonObject{{"a", 1}} : QJsonObject{{"b", 2}}));
}

} // namespace
} // namespace tessarine::test
