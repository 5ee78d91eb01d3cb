// The scene over HTTP, with curl and Python's http.client as clients on 127.0.0.1.
#include "glimvane/network/rest_connection.h"
#include "glimvane/network/rest_server.h"

#include "object/scene_test_types.h"
#include "support/log_capture.h"
#include "support/loopback.h"
#include "http/curl.h"
#include "support/peer_process.h"

#include <gtest/gtest.h>

namespace tessarine {
namespace {

using test::LogCapture;
using testing::curl;
using testing::PeerProcess;

// Runs a REST server on the loopback address and checks both sides of each exchange. The fixture
// puts one player in a scene, hands the scene to the server and starts listening; the tests then
// send requests from outside, compare what comes back, and look into the same scene for what
// changed. The helper here builds the expected answer in full, header order included, so a
// comparison covers every byte. Its Content-Length follows from the body, and the Connection field
// appears only when close is set.
std::string jsonAnswer(const std::string& status, const std::string& body, bool close) {
    return "HTTP/1.1 " + status + "\r\nServer: Glimvane\r\nContent-Type: application/json\r\n" +
           (close ? "Connection: close\r\n" : "") + "Access-Control-Allow-Origin: *\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

class RestServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RestServer::registerType();
        RestConnection::registerType();
        // The tests build on exactly this state: index 0 exists with the name "A", and index 1 is
        // the next free place.
        ASSERT_TRUE(scene->addObject("/device/players/0", VariantMap{{"name", Variant("A")}}));
        server->setScene(scene.get());
        ASSERT_TRUE(server->listen("127.0.0.1", 0));
        // Listening on port 0 lets the system pick a free port, so the number is known only after
        // listen has succeeded.
        port = server->getTcpServer()->getPort();
    }
    // Looks the player up in the scene at each call, so it shows the object now at index 0. The
    // cast is unchecked and relies on that object being a TestPlayer.
    test::TestPlayer* player() {
        return static_cast<test::TestPlayer*>(Scene::asObjectArray(scene->findObject("/device/players"))->at(0));
    }

    // Members are built in this order and destroyed in reverse, so the types outlive the scene,
    // and the scene reference outlives the server.
    test::SceneTestTypes types;
    Ref<Scene> scene{new Scene(new test::TestDevice)};
    Ref<RestServer> server{new RestServer};
    uint16_t port = 0;
};

TEST_F(RestServerTest, EveryMethodAnswersWithItsStatusAndBody) {
    const struct {
        std::vector<std::string> curlArgs;
        std::string path, status, body;
        bool close;
    } cases[] = {
        {{}, "/device/players/0/properties/name", "200 OK", R"("A")", true},
        {{}, "/device/players/0/take/properties", "200 OK", R"({"duration":1})", true},
        {{}, "/device/players/9/properties/name", "404 Not Found", "{}", false},
        {{}, "/device/players/0", "400 Bad Request", "{}", false},
        {{"-X", "POST", "--data-binary", "0.5"}, "/device/players/0/properties/volume", "200 OK", "{}", true},
        {{"-X", "POST", "--data-binary", R"({"label":"x","volume":2})"}, "/device/players/0/methods/configure",
         "200 OK", "{}", true},
        {{"-X", "POST", "--data-binary", "{}"}, "/device/players/1", "200 OK", "{}", true},
        {{"-X", "PUT", "--data-binary", "{}"}, "/device/players/0", "200 OK", "{}", true},
        {{"-X", "PATCH", "--data-binary", "[]"}, "/device/players/0", "405 Method Not Allowed", "{}", false},
        {{"-X", "DELETE"}, "/device/players/7", "400 Bad Request", "{}", false},
        {{"-X", "DELETE"}, "/device/players/1", "200 OK", "{}", true},
    };
    // The order of the cases matters, since they share one scene: the POST to /device/players/1
    // creates the player that the last DELETE removes.
    for (const auto& c : cases)
        EXPECT_EQ(curl(port, c.path, c.curlArgs), jsonAnswer(c.status, c.body, c.close)) << c.path;
    EXPECT_DOUBLE_EQ(player()->volume, 0.5);
    // The volume of 2 given to configure shows up in the recorded call, while the property keeps
    // the 0.5 posted to it.
    EXPECT_EQ(player()->calls, std::vector<std::string>{"x@2.0"});
    EXPECT_EQ(Scene::asObjectArray(scene->findObject("/device/players"))->size(), 1);
}

TEST_F(RestServerTest, BadBodiesAreRefusedWithBoundedWarnings) {
    LogCapture log(LogLevel::WARNING);
    EXPECT_EQ(curl(port, "/device/players/0/properties/name", {"-X", "POST", "--data-binary", ""}),
              jsonAnswer("400 Bad Request", "{}", false));
    // This body is valid JSON but an array, so it draws a different warning from the bodies that
    // do not parse.
    EXPECT_EQ(curl(port, "/device/players/0/methods/configure", {"-X", "POST", "--data-binary", "[1]"}),
              jsonAnswer("400 Bad Request", "{}", false));
    const std::string big(100000, 'z'); // under the limit of one argument
    EXPECT_EQ(curl(port, "/device/players/0/properties/name", {"-X", "POST", "--data-binary", big}),
              jsonAnswer("400 Bad Request", "{}", false));
    // Beyond a double's range: an infinity, which no answer could carry.
    EXPECT_EQ(
        curl(port, "/device/players/0/properties/volume", {"-X", "POST", "--data-binary", "1e999"}),
        jsonAnswer("400 Bad Request", "{}", false));
    EXPECT_EQ(curl(port, "/device/players/0/methods/configure",
                   {"-X", "POST", "--data-binary", R"({"label":"x","volume":-1e999})"}),
              jsonAnswer("400 Bad Request", "{}", false));
    // None of the refused requests may leave a trace: neither the property nor the list of calls
    // has changed.
    EXPECT_DOUBLE_EQ(player()->volume, 1.0);
    EXPECT_TRUE(player()->calls.empty());
    EXPECT_TRUE(log.contains("Could not parse JSON from ''"));
    EXPECT_TRUE(log.contains("Expecting JSON_OBJECT as body"));
    // Only the first 200 characters are quoted, followed by the full size, so a huge body cannot
    // flood the log.
    EXPECT_TRUE(log.contains("Could not parse JSON from '" + std::string(200, 'z') + "... (100000 bytes)'"));
}

TEST_F(RestServerTest, NotFoundKeepsTheConnectionForTheNextRequest) {
    // The port is spliced in between two raw strings. Each response is read to its end because
    // http.client gives no further response on a connection before that.
    PeerProcess client({"/usr/bin/python3", "-c", R"(
import http.client
c = http.client.HTTPConnection('127.0.0.1', )" + std::to_string(port) + R"()
c.request('GET', '/device/nothing')
r = c.getresponse()
print(r.status, r.read().decode())
c.request('PATCH', '/device', body='{}')
r = c.getresponse()
print(r.status, r.read().decode())
c.request('GET', '/device/players/0/properties/name?x=1')
r = c.getresponse()
print(r.status, r.read().decode())
)"});
    // The last 404 comes from the query: the same path without ?x=1 answers 200 in the first test.
    EXPECT_EQ(client.readAll(), "404 {}\n405 {}\n404 {}\n");
}

TEST_F(RestServerTest, WithoutASceneEveryConnectionIsClosedAtOnce) {
    Ref<RestServer> empty(new RestServer);
    ASSERT_TRUE(empty->listen("127.0.0.1", 0));
    auto client = testing::LoopbackSocket::connectTo(empty->getTcpServer()->getPort());
    // The result of sending is not checked, as the server may have closed the connection already.
    client.sendAll("GET /device HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(client.receive(), "");
}

} // namespace
} // namespace tessarine
