// The loopback server's shows: the working show exported and imported over HTTP as the desktop
// program does it, and the show configuration's save, revert and clear acting on the shows.
#include "loopback_fixture.h"

#include <filesystem>

namespace tessarine::test {
namespace {

const std::string kShow = "/api/core/v1/show/current";
const std::string kAllSections = "?include=output,audio,playback,medialibrary,timecode,discovery";
const std::string kTake = "/device/players/0/take/properties/transitionDuration";

std::string replaceValue(const std::string& path, const std::string& jsonValue) {
    return R"({"op":"replace","path":")" + path + R"(","value":)" + jsonValue + "}";
}

std::string showCommand(const std::string& method, const std::string& name) {
    return R"({"op":"invoke","path":"/device/showConfiguration/methods/)" + method + R"(","value":{"showName":")" +
           name + R"("}})";
}

class LoopbackShowTest : public LoopbackServerTest {
protected:
    void SetUp() override {
        LoopbackServerTest::SetUp();
        ASSERT_TRUE(replica.connect(server->linkPort()));
    }
    // The working show as the desktop program downloads it, and its content.
    std::string exportShow(Json& show) {
        const HttpAnswer exported = curlRequest(server->url(kShow));
        EXPECT_EQ(exported.status, 200);
        EXPECT_TRUE(Json::parseString(exported.body, show)) << exported.body;
        return exported.body;
    }
    // The upload as the desktop program sends it: the file's bytes as a form body.
    HttpAnswer importShow(const std::string& query, const std::string& bytes) {
        return curlRequest(server->url(kShow + query), "POST", bytes, "application/x-www-form-urlencoded");
    }
    std::string library() { return curlRequest(libraryUrl()).body; }
    double takeDuration() {
        Variant value;
        return replica.scene().getProperty(kTake, value) ? value.as<double>() : -1.0;
    }
    // A library and a take change after the save, then the saved show taken back.
    void changeThenRevertTo(const std::string& name) {
        ASSERT_EQ(patchLibrary(slotPatch(41, "Unsaved")).status, 204);
        ASSERT_TRUE(replica.send(replaceValue(kTake, "3.5")));
        ASSERT_TRUE(replica.send(showCommand("revertShow", name)));
        ASSERT_TRUE(replica.sync());
    }

    SceneReplica replica;
};

TEST_F(LoopbackShowTest, ExportedShowImportsBackSectionBySection) {
    Json show;
    const std::string exported = exportShow(show);
    for (const char* member : {"show", "output", "audio", "playback", "medialibrary", "timecode", "discovery"})
        EXPECT_TRUE(show.hasKey(member)) << member;
    const std::string libraryAtExport = library();
    const double takeAtExport = takeDuration();

    ASSERT_EQ(patchLibrary(slotPatch(40, "After the export")).status, 204);
    ASSERT_TRUE(replica.send(replaceValue(kTake, "2.5")));
    ASSERT_TRUE(replica.sync());
    ASSERT_EQ(takeDuration(), 2.5);

    // Only the chosen sections are taken.
    EXPECT_EQ(importShow("?include=output,discovery", exported).status, 204);
    EXPECT_NE(library(), libraryAtExport);
    ASSERT_TRUE(replica.sync());
    EXPECT_EQ(takeDuration(), 2.5);

    EXPECT_EQ(importShow("?include=playback,medialibrary", exported).status, 204);
    EXPECT_EQ(firstDifference(library(), libraryAtExport), "");
    EXPECT_EQ(replica.differenceFromServer(), "");
    EXPECT_EQ(takeDuration(), takeAtExport);
}

TEST_F(LoopbackShowTest, IncompatibleOrBrokenShowsAreRefusedUnlessForced) {
    Json show;
    const std::string exported = exportShow(show);
    // A show from a newer server, with a take setting of its own.
    Json descriptor = show["show"];
    descriptor["showVersion"] = Json(9);
    Json playback = show["playback"];
    playback["/device/players/0/take"]["transitionDuration"] = Json(4.0);
    JsonObject newer;
    for (const char* member : {"output", "audio", "medialibrary", "timecode", "discovery"})
        newer.emplace(member, show[member]);
    newer.emplace("show", descriptor);
    newer.emplace("playback", playback);
    const std::string newerShow = Json(std::move(newer)).toString(true);
    const std::string libraryBefore = library();

    struct Case {
        const char* what;
        std::string query;
        std::string body;
        int status;
    };
    const Case cases[] = {
        {"a newer show", kAllSections, newerShow, 409},
        {"no show file", kAllSections, "no show at all", 400},
        {"a show without its descriptor", kAllSections, R"({"playback":{}})", 400},
        {"an unknown section", "?include=output,video", exported, 400},
    };
    for (const Case& refused : cases) {
        SCOPED_TRACE(refused.what);
        const HttpAnswer answer = importShow(refused.query, refused.body);
        EXPECT_EQ(answer.status, refused.status) << answer.body;
        EXPECT_NE(answer.body.find("\"error\""), std::string::npos) << answer.body;
    }
    // Nothing of the refused shows was taken.
    ASSERT_TRUE(replica.sync());
    EXPECT_NE(takeDuration(), 4.0);
    EXPECT_EQ(firstDifference(library(), libraryBefore), "");

    // Forced, as the desktop program repeats the request: "force" with an empty value.
    EXPECT_EQ(importShow(kAllSections + "&force=", newerShow).status, 204);
    EXPECT_EQ(replica.differenceFromServer(), "");
    EXPECT_EQ(takeDuration(), 4.0);
}

TEST_F(LoopbackShowTest, ShowConfigurationSavesRevertsAndClearsTheServersShows) {
    ASSERT_TRUE(replica.send(replaceValue(kTake, "2.5")));
    ASSERT_TRUE(replica.send(showCommand("saveShow", "evening")));
    ASSERT_TRUE(replica.sync());
    const std::string evening = dataFolder() + "/shows/evening/";
    for (const char* file : {"show.json", "player.json", "output.json", "medialibrary.json", "discovery.json"})
        EXPECT_TRUE(std::filesystem::exists(evening + file)) << file;
    const std::string savedLibrary = library();

    // Changes after the save go when the saved show is taken back.
    ASSERT_NO_FATAL_FAILURE(changeThenRevertTo("evening"));
    EXPECT_EQ(takeDuration(), 2.5);
    EXPECT_EQ(firstDifference(library(), savedLibrary), "");

    // Without auto-save the working show's player file keeps the last save: reverting the
    // working show drops what came since.
    ASSERT_TRUE(replica.send(replaceValue("/device/showConfiguration/properties/autoSave", "false")));
    ASSERT_TRUE(replica.send(replaceValue(kTake, "3.5")));
    ASSERT_TRUE(replica.send(showCommand("revertShow", "default")));
    ASSERT_TRUE(replica.sync());
    EXPECT_EQ(takeDuration(), 2.5);

    // Clearing empties the library and sets the show's settings back; discovery stays.
    ASSERT_TRUE(replica.send(replaceValue("/device/system/discovery/properties/heartbeatInterval", "5")));
    ASSERT_TRUE(replica.send(showCommand("clearShow", "default")));
    ASSERT_TRUE(replica.sync());
    Json cleared;
    ASSERT_TRUE(Json::parseString(library(), cleared));
    EXPECT_EQ(cleared["collections"].size(), 0u) << library();
    EXPECT_NE(takeDuration(), 2.5);
    Variant interval;
    ASSERT_TRUE(replica.scene().getProperty("/device/system/discovery/properties/heartbeatInterval", interval));
    EXPECT_EQ(interval.as<int>(), 5);
    EXPECT_EQ(replica.differenceFromServer(), "");

    // Names that would leave the show folder make nothing anywhere.
    for (const char* name : {"../escape", "a/b", "..", ""})
        ASSERT_TRUE(replica.send(showCommand("saveShow", name)));
    ASSERT_TRUE(replica.sync());
    std::vector<std::string> shows;
    for (const auto& entry : std::filesystem::directory_iterator(dataFolder() + "/shows"))
        shows.push_back(entry.path().filename().string());
    std::sort(shows.begin(), shows.end());
    EXPECT_EQ(shows, (std::vector<std::string>{"default", "evening"}));
    EXPECT_FALSE(std::filesystem::exists(dataFolder() + "/escape"));
    EXPECT_FALSE(std::filesystem::exists(data.file("escape")));
}

TEST_F(LoopbackShowTest, ARevertLeavesTheWorkingLibraryFileToItsKeeper) {
    ASSERT_TRUE(replica.send(replaceValue(kTake, "2.5")));
    ASSERT_TRUE(replica.send(showCommand("saveShow", "evening")));
    ASSERT_TRUE(replica.sync());
    const std::string savedLibrary = library();
    // The library keeper writes the working library file from its own thread at any time; a
    // write of that file that fails stands for one that ran into the keeper's.
    const std::string blocker = dataFolder() + "/shows/default/medialibrary.json.tmp";
    ASSERT_TRUE(std::filesystem::create_directory(blocker));
    ASSERT_NO_FATAL_FAILURE(changeThenRevertTo("evening"));
    EXPECT_EQ(takeDuration(), 2.5);
    EXPECT_EQ(firstDifference(library(), savedLibrary), "");
    std::filesystem::remove(blocker);
}

TEST_F(LoopbackShowTest, TheShowNamedToStartWithIsTheWorkingShowAfterARestart) {
    ASSERT_TRUE(replica.send(replaceValue(kTake, "2.5")));
    ASSERT_TRUE(replica.send(showCommand("saveShow", "evening")));
    ASSERT_TRUE(replica.send(replaceValue(kTake, "3.5")));
    ASSERT_TRUE(replica.sync());
    restart();
    ASSERT_TRUE(replica.connect(server->linkPort()));
    EXPECT_EQ(takeDuration(), 3.5) << "without a start show the working show stays";

    ASSERT_TRUE(replica.send(replaceValue("/device/showConfiguration/properties/autoStartShow", R"("evening")")));
    ASSERT_TRUE(replica.sync());
    restart();
    ASSERT_TRUE(replica.connect(server->linkPort()));
    EXPECT_EQ(takeDuration(), 2.5);
    EXPECT_EQ(replica.differenceFromServer(), "");
}

} // namespace
} // namespace tessarine::test
