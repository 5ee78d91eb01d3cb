// The loopback server's media library over HTTP: read whole, kept equal by the change stream
// while other clients edit it, its events on the websocket and the event stream, and its REST
// answers as curl sees them.
#include "loopback_fixture.h"

#include "glimvane/network/websocket_sync_client.h"

#include <thread>

namespace tessarine::test {
namespace {

const std::string kRenameCollection = R"([{"op":"replace","path":"/collections/1/name","value":"Renamed"}])";

TEST_F(LoopbackServerTest, LibraryReadOverHttpHoldsTheDemoContent) {
    Ref<MediaLibrary> library(new MediaLibrary);
    Json json;
    ASSERT_TRUE(Json::parseString(curlRequest(libraryUrl()).body, json));
    ASSERT_TRUE(library->parseJson(json));
    EXPECT_FALSE(library->collections.getCollections().empty());
    EXPECT_FALSE(library->playlists.getPlaylists().empty());
    EXPECT_FALSE(library->cueGroups.getCueGroups().empty());
    // The parts read alone are the members of the whole.
    const struct {
        const char* path;
        const char* member;
    } parts[] = {{"/api/core/v1/collections", "collections"},
                 {"/api/core/v1/playlists", "playlists"},
                 {"/api/core/dev/cuegroups", "cuegroups"}};
    for (const auto& part : parts) {
        Json read;
        ASSERT_TRUE(Json::parseString(curlRequest(server->url(part.path)).body, read)) << part.path;
        EXPECT_EQ(read, json[part.member]) << part.path;
    }
}

// The read routes answer with texts kept between changes: every kind of change shows in the
// next read of each route, and the parts always read as the members of the whole.
TEST_F(LoopbackServerTest, EveryReadRouteShowsEachChangeAtOnce) {
    const char* const members[] = {"collections", "playlists", "cuegroups"};
    const std::string memberPaths[] = {"/api/core/v1/collections", "/api/core/v1/playlists",
                                       "/api/core/dev/cuegroups"};
    // The whole library, checked against the parts read after it.
    auto readAll = [&] {
        Json whole;
        EXPECT_TRUE(Json::parseString(
            rawRequest(server->httpPort(), "GET", "/api/core/v1/medialibrary").body, whole));
        for (size_t part = 0; part < std::size(members); ++part) {
            Json read;
            EXPECT_TRUE(Json::parseString(
                rawRequest(server->httpPort(), "GET", memberPaths[part]).body, read));
            EXPECT_EQ(read, whole[members[part]]) << memberPaths[part];
        }
        return whole;
    };
    const struct {
        const char* method;
        const char* target;
        std::string body;
        const char* member;
        const char* key;
        const char* name;
    } changes[] = {
        {"PATCH", "/api/core/v1/medialibrary", kRenameCollection, "collections", "1", "Renamed"},
        {"PATCH", "/api/core/v1/medialibrary",
         R"([{"op":"replace","path":"/cuegroups/1/name","value":"Late"}])", "cuegroups", "1",
         "Late"},
        {"POST", "/api/core/v1/playlists", R"([{"name":"First","entries":{}}])", "playlists", "1",
         "First"},
        {"POST", "/api/core/v1/medialibrary",
         R"({"collections":{"4":{"name":"Only","slots":{}}},"playlists":{}})", "collections", "4",
         "Only"},
    };
    for (const auto& change : changes) {
        const Json before = readAll();
        ASSERT_EQ(rawRequest(server->httpPort(), change.method, change.target, change.body).status,
                  204)
            << change.body;
        const Json after = readAll();
        EXPECT_NE(after, before) << change.body;
        EXPECT_EQ(after[change.member][change.key]["name"].asString(), change.name) << change.body;
    }
}

// Another client's changes, heard on the change stream: a read made on hearing one already
// holds it (or a later one), never the library from before it.
TEST_F(LoopbackServerTest, AReadMadeOnHearingAChangeHoldsIt) {
    EventStreamReader stream(server->httpPort(), "/api/core/dev/sse?topic=collections");
    constexpr int kChanges = 40;
    std::thread editor([&] {
        for (int n = 0; n < kChanges; ++n)
            rawRequest(server->httpPort(), "PATCH", "/api/core/v1/medialibrary",
                       R"([{"op":"replace","path":"/collections/1/name","value":"n)" +
                           std::to_string(n) + "\"}]");
    });
    int heard = -1;
    int stale = 0;
    EXPECT_TRUE(stream.waitFor([&](const Json& event) {
        for (const Json& op : event.asArray())
            if (op["path"].asString() == "/collections/1/name")
                heard = std::stoi(op["value"].asString().substr(1));
        if (heard < 0)
            return false;
        Json read;
        EXPECT_TRUE(Json::parseString(
            rawRequest(server->httpPort(), "GET", "/api/core/v1/collections").body, read));
        const std::string name = read["1"]["name"].asString();
        if (name.empty() || name[0] != 'n' || std::stoi(name.substr(1)) < heard)
            ++stale;
        return heard == kChanges - 1;
    }));
    editor.join();
    EXPECT_EQ(stale, 0);
}

TEST_F(LoopbackServerTest, ChangeStreamKeepsAReplicaEqualThroughEditsOfOtherClients) {
    LibraryReplica replica(server->httpPort(), libraryUrl());
    ASSERT_TRUE(replica.load());
    const std::string edits[] = {
        kRenameCollection,
        R"([{"op":"add","path":"/collections/1/slots/9","value":{"name":"Nine","contentUrl":"file:///media/nine.y4m"}}])",
        R"([{"op":"remove","path":"/collections/2/slots/2"}])",
        R"([{"op":"add","path":"/collections/7","value":{"name":"Seventh","slots":{}}}])",
        R"([{"op":"add","path":"/playlists/3","value":{"name":"Encore","entries":{}}}])",
        R"([{"op":"move","path":"/playlists/1/entries/4.0","from":"/playlists/1/entries/1.0"}])",
        R"([{"op":"replace","path":"/cuegroups/1/name","value":"Late"}])",
    };
    for (const std::string& edit : edits)
        ASSERT_EQ(patchLibrary(edit).status, 204) << edit;
    EXPECT_TRUE(replica.followUntilEqual());

    // Many editors at once: each change reaches the replica in the order the server made it.
    std::vector<std::thread> editors;
    for (int editor = 0; editor < 6; ++editor) {
        editors.emplace_back([&, editor] {
            for (int n = 0; n < 10; ++n) {
                const std::string slot = std::to_string(10 + editor);
                const std::string name = "\"e" + std::to_string(editor) + "n" + std::to_string(n) + "\"";
                patchLibrary(R"([{"op":"add","path":"/collections/1/slots/)" + slot +
                             R"(","value":{"name":)" + name + R"(,"contentUrl":"file:///m.y4m"}},)"
                             R"({"op":"replace","path":"/collections/1/name","value":)" + name + "}]");
            }
        });
    }
    for (auto& editor : editors)
        editor.join();
    EXPECT_TRUE(replica.followUntilEqual());

    // A whole library posted is told as removals and adds, which the replica follows too.
    const HttpAnswer posted = curlRequest(libraryUrl(), "POST",
                                          R"({"collections":{"4":{"name":"Only","slots":{}}},"playlists":{}})");
    EXPECT_EQ(posted.status, 204);
    EXPECT_TRUE(replica.followUntilEqual());
}

// A refused PATCH changes nothing, whichever of its operations failed: the library reads as
// before, and a replica that follows the change stream never hears of its valid first part.
TEST_F(LoopbackServerTest, PatchRefusedPartWayChangesNothing) {
    LibraryReplica replica(server->httpPort(), libraryUrl());
    ASSERT_TRUE(replica.load());
    const std::string before = curlRequest(libraryUrl()).body;
    const std::string rename = R"({"op":"replace","path":"/collections/1/name","value":"Partly"},)";
    const std::string refused[] = {
        // A missing collection after a rename and a new slot.
        "[" + rename +
            R"({"op":"add","path":"/collections/1/slots/21","value":{"name":"Kept","contentUrl":"file:///countdown.y4m"}},)"
            R"({"op":"remove","path":"/collections/99"},)"
            R"({"op":"replace","path":"/playlists/1/name","value":"Never"}])",
        // A path under no item of a member.
        "[" + rename + R"({"op":"replace","path":"/collections/1/slots/1/nothing","value":1}])",
        // An operation the library does not take.
        "[" + rename + R"({"op":"get","path":"/collections/1"}])",
        // Changes of every member, then a value that does not read.
        "[" + rename +
            R"({"op":"replace","path":"/playlists/1/name","value":"Never"},)"
            R"({"op":"replace","path":"/cuegroups/1/name","value":"Never"},)"
            R"({"op":"add","path":"/playlists/7","value":"not a playlist"}])",
        // Refused at its first operation.
        R"([{"op":"remove","path":"/collections/99"},)" + rename.substr(0, rename.size() - 1) + "]",
    };
    for (const std::string& patch : refused) {
        SCOPED_TRACE(patch);
        const HttpAnswer answer = patchLibrary(patch);
        EXPECT_EQ(answer.status, 400);
        EXPECT_NE(answer.body.find("Patch operation(s) failed."), std::string::npos) << answer.body;
        EXPECT_EQ(firstDifference(curlRequest(libraryUrl()).body, before), "");
    }

    // The first change told after them is the marker's: the replica applies it to the
    // library it loaded, and reads as the server's library.
    ASSERT_EQ(
        patchLibrary(R"([{"op":"replace","path":"/cuegroups/1/name","value":"Marker"}])").status,
        204);
    ASSERT_TRUE(replica.followThrough("/cuegroups/1/name"));
    EXPECT_EQ(firstDifference(replica.text(), curlRequest(libraryUrl()).body), "");
    EXPECT_NE(replica.text(), before);
    Json library;
    ASSERT_TRUE(Json::parseString(curlRequest(libraryUrl()).body, library));
    EXPECT_NE(library["collections"]["1"]["name"].asString(), "Partly");
}

TEST_F(LoopbackServerTest, SlotChangesArriveAsEventsOnTheWebsocketAndTheEventStream) {
    EventStreamReader stream(server->httpPort(), "/api/core/dev/events");
    WebSocketSyncClient websocket;
    ASSERT_TRUE(websocket.connect("127.0.0.1", server->httpPort(), kEventsPath));
    ASSERT_EQ(patchLibrary(R"([{"op":"add","path":"/collections/1/slots/20","value":{"name":"Twenty"}}])").status,
              204);
    ASSERT_EQ(patchLibrary(R"([{"op":"remove","path":"/collections/1/slots/20"}])").status, 204);

    // The library service brings the populated slot up to date with its (missing) media at once.
    std::vector<std::string> streamed;
    EXPECT_TRUE(stream.waitFor([&](const Json& event) {
        streamed.push_back(event["type"].asString() + " " + event["body"]["address"].asString());
        return streamed.size() == 3;
    }));
    EXPECT_EQ(streamed,
              (std::vector<std::string>{"slot-populated 1/20", "slot-changed 1/20", "slot-cleared 1/20"}));

    std::vector<std::string> received;
    while (received.size() < streamed.size()) {
        const auto message = websocket.receive();
        ASSERT_TRUE(message.has_value());
        Json event;
        ASSERT_TRUE(Json::parseString(std::get<std::string>(*message), event));
        received.push_back(event["type"].asString() + " " + event["body"]["address"].asString());
    }
    EXPECT_EQ(received, streamed);
}

TEST_F(LoopbackServerTest, CurlDrivesTheRestApi) {
    const struct {
        const char* method;
        const char* path;
        std::string body;
        int status;
        const char* answerHolds;
    } requests[] = {
        {"GET", "/api/core/v1/system", "", 200, "\"firmwareVersion\""},
        {"PATCH", "/api/core/v1/medialibrary", kRenameCollection, 204, ""},
        {"GET", "/api/core/v1/collections", "", 200, "\"Renamed\""},
        {"PATCH", "/api/core/v1/medialibrary", "[]", 204, ""},
        {"PATCH", "/api/core/v1/medialibrary", "not json", 400, "Failed to parse received data."},
        {"PATCH", "/api/core/v1/medialibrary", R"([{"op":"remove","path":"/collections/99"}])", 400,
         "Patch operation(s) failed."},
        {"POST", "/api/core/v1/medialibrary", R"({"cuegroups":{}})", 400, "Missing 'collections'"},
        {"POST", "/api/core/v1/playlists", R"([{"name":"First","entries":{}}])", 204, ""},
        {"GET", "/api/core/v1/playlists", "", 200, R"({"1":{"entries":{},"name":"First"}})"},
        {"DELETE", "/api/core/v1/medialibrary", "", 405, "Requested method not allowed."},
        {"GET", "/api/core/v1/nothing", "", 404, "Requested resource not found."},
    };
    for (const auto& request : requests) {
        const HttpAnswer answer = curlRequest(server->url(request.path), request.method, request.body);
        EXPECT_EQ(answer.status, request.status) << request.method << " " << request.path << " " << request.body;
        EXPECT_NE(answer.body.find(request.answerHolds), std::string::npos)
            << request.method << " " << request.path << ": " << answer.body;
    }
    // The system information the desktop program reads.
    Json system;
    ASSERT_TRUE(Json::parseString(curlRequest(server->url("/api/core/v1/system")).body, system));
    EXPECT_EQ(system["name"].asString(), "loopback");
    EXPECT_EQ(system["firmwareVersion"]["isPublicRelease"].type(), JSON_BOOL);
}

} // namespace
} // namespace tessarine::test
