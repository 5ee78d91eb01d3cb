// The loopback server's USB storages: folders of its data folder plugged in at start and at run
// time, their ingestion into the media folder and their ejection as jobs that clients follow on
// the patch link, and the ways such a job fails. Driven through the link, the test route and the
// event channels; the files are looked at on disk.
#include "loopback_fixture.h"

#include "glimvane/network/websocket_sync_client.h"
#include "glimvane/object/object_map.h"
#include "glimvane/util/uriutils.h"

#include "support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <set>

namespace tessarine::test {
namespace {

namespace fs = std::filesystem;

const std::string kStorages = "/device/system/storages";
const std::string kJobs = "/device/system/jobs";

// An item of the storages or jobs map; null when there is none.
Object* item(Scene& scene, const std::string& map, const std::string& key) {
    const ObjectMap* items = Scene::asObjectMap(scene.findObject(map));
    return items ? items->at(key) : nullptr;
}

// A property of such an item as text; "<none>" when the item is not there.
std::string value(Scene& scene, const std::string& map, const std::string& key,
                  const std::string& property) {
    Variant read;
    if (!item(scene, map, key) ||
        !scene.getProperty(map + "/" + key + "/properties/" + property, read))
        return "<none>";
    if (read.type() == VariantType::String)
        return read.asString();
    Json json;
    return Json::fromVariant(read, json) ? json.toString(false) : "<no JSON>";
}

std::set<std::string> keys(Scene& scene, const std::string& map) {
    std::set<std::string> found;
    if (const ObjectMap* items = Scene::asObjectMap(scene.findObject(map)))
        for (const auto& [key, object] : items->items())
            found.insert(key);
    return found;
}

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ingestArguments(const std::string& destination, const std::string& overwrite) {
    // As the desktop program sends them: the filters as an empty text.
    return R"({"destinationDirectory":")" + destination + R"(","overwrite":")" + overwrite +
           R"(","filters":""})";
}

class LoopbackUsbTest : public LoopbackServerTest {
protected:
    // 64 KiB a second: "slow" takes some seconds, "huge" (a sparse GiB) never ends by itself.
    static constexpr uint64_t kReadRate = 65536;

    void SetUp() override {
        registerPlaceholderTypes();
        writeFile(usb("stick") / "old.bin", "stick old");
        writeFile(usb("stick") / "new.bin", "stick new");
        writeFile(usb("stick") / "fresh.bin", "stick fresh");
        writeFile(usb("stick") / "deep/er/file.bin", "stick deep");
        // Links on the stick lead nowhere the server copies from.
        writeFile(data.file("secret/passwd"), "secret");
        fs::create_directory_symlink(data.file("secret"), usb("stick") / "linked folder");
        fs::create_symlink(data.file("secret/passwd"), usb("stick") / "linked.bin");
        writeFile(usb("slow") / "a.bin", std::string(96 * 1024, 'a'));
        writeFile(usb("slow") / "b/c.bin", std::string(64 * 1024, 'c'));
        writeFile(usb("huge") / "huge.bin", "");
        fs::resize_file(usb("huge") / "huge.bin", uintmax_t{1} << 30);
        start({"--any-ports", "--usb", "stick", "--usb", "slow", "--usb", "huge", "--usb", "ghost",
               "--usb-read-rate", std::to_string(kReadRate)});
        ASSERT_TRUE(replica.connect(server->linkPort()));
    }

    fs::path usb(const std::string& name) const { return fs::path(dataFolder()) / "usb" / name; }
    fs::path media() const { return fs::path(dataFolder()) / "media"; }
    std::string usbUrl(const std::string& name) const {
        return server->url("/api/loopback/v1/usb/" + name);
    }

    bool invoke(const std::string& path, const std::string& method,
                const std::string& arguments = "{}") {
        return replica.send(R"({"op":"invoke","path":")" + path + "/methods/" + method +
                            R"(","value":)" + arguments + "}");
    }
    std::string storageValue(const std::string& stick, const std::string& property) {
        return value(replica.scene(), kStorages, "usb-" + stick, property);
    }
    std::string jobValue(const std::string& id, const std::string& property) {
        return value(replica.scene(), kJobs, id, property);
    }
    // Starts an ingestion of the stick; the id of its job once the storage tells it and the job
    // is there, or "" when that does not come.
    std::string ingest(const std::string& stick, const std::string& destination,
                       const std::string& overwrite) {
        const std::string before = storageValue(stick, "ingestionJob");
        if (!invoke(kStorages + "/usb-" + stick, "ingest", ingestArguments(destination, overwrite)))
            return {};
        std::string id;
        const bool told = replica.waitUntil([&](Scene& scene) {
            id = value(scene, kStorages, "usb-" + stick, "ingestionJob");
            return id != before && !id.empty() && item(scene, kJobs, id);
        });
        return told ? id : std::string();
    }
    // Waits until the job has ended and gives its result; each progress value it had on the
    // way goes to progress.
    std::string waitForEnd(const std::string& id, std::vector<double>* progress = nullptr) {
        std::string result;
        replica.waitUntil([&](Scene& scene) {
            if (progress) {
                Variant read;
                if (item(scene, kJobs, id) &&
                    scene.getProperty(kJobs + "/" + id + "/properties/progress", read) &&
                    (progress->empty() || progress->back() != read.as<double>()))
                    progress->push_back(read.as<double>());
            }
            result = value(scene, kJobs, id, "result");
            return result != "inProgress" && result != "cancelling";
        });
        return result;
    }
    // Waits until the job has copied something.
    bool waitForProgress(const std::string& id) {
        return replica.waitUntil([&](Scene& scene) {
            Variant read;
            return item(scene, kJobs, id) &&
                   scene.getProperty(kJobs + "/" + id + "/properties/progress", read) &&
                   read.as<double>() > 0.0;
        });
    }
    bool waitUntilGone(const std::string& stick) {
        return replica.waitUntil(
            [&](Scene& scene) { return !item(scene, kStorages, "usb-" + stick); });
    }
    // Nothing left aside once a job has ended.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(fs::path(dataFolder()) / "cache/scratch"))
            if (entry.path().filename().string().rfind("ingest-", 0) == 0)
                found.push_back(entry.path().filename().string());
        return found;
    }

    SceneReplica replica;
};

TEST_F(LoopbackUsbTest, StoragesComeWithTheOptionAndTheRouteAndGoWhenPulledOut) {
    // Plugged by the option: a removable storage each, beside the internal one.
    EXPECT_EQ(
        keys(replica.scene(), kStorages),
        (std::set<std::string>{"internal", "usb-ghost", "usb-huge", "usb-slow", "usb-stick"}));
    EXPECT_EQ(storageValue("slow", "deviceType"), "usb");
    EXPECT_EQ(storageValue("slow", "name"), "slow");
    EXPECT_EQ(storageValue("slow", "supported"), "true");
    EXPECT_EQ(storageValue("slow", "totalSize"), std::to_string(160 * 1024));
    EXPECT_EQ(storageValue("slow", "ingestionJob"), "");
    EXPECT_EQ(storageValue("stick", "totalSize"), std::to_string(9 + 9 + 11 + 10))
        << "links are not counted";
    EXPECT_EQ(storageValue("ghost", "totalSize"), "0");
    EXPECT_EQ(value(replica.scene(), kStorages, "internal", "deviceType"), "internal");

    // Plugged at run time.
    writeFile(usb("late") / "clip.bin", "late");
    const HttpAnswer plugged = curlRequest(usbUrl("late"), "POST");
    EXPECT_EQ(plugged.status, 200) << plugged.body;
    EXPECT_NE(plugged.body.find("/device/system/storages/usb-late"), std::string::npos)
        << plugged.body;
    ASSERT_TRUE(replica.waitUntil([](Scene& scene) {
        return value(scene, kStorages, "usb-late", "deviceType") == "usb" &&
               value(scene, kStorages, "usb-late", "totalSize") == "4";
    }));

    const struct {
        const char* method;
        std::string target;
        int status;
    } answers[] = {
        {"POST", "late", 409},
        {"POST", "..", 400},
        {"POST", ".hidden", 400},
        {"POST", "a%2F..%2F..%2Fmedia", 404},
        {"POST", std::string(65, 'x'), 400},
        {"DELETE", "nothing", 404},
        {"GET", "late", 405},
    };
    for (const auto& answer : answers) {
        SCOPED_TRACE(std::string(answer.method) + " " + answer.target);
        EXPECT_EQ(
            rawRequest(server->httpPort(), answer.method, "/api/loopback/v1/usb/" + answer.target)
                .status,
            answer.status);
    }
    EXPECT_FALSE(fs::exists(fs::path(dataFolder()) / "media" / ".." / "usb" / ".hidden"));

    // Pulled out: gone from the scene, and plugged in again.
    EXPECT_EQ(curlRequest(usbUrl("late"), "DELETE").status, 204);
    ASSERT_TRUE(waitUntilGone("late"));
    EXPECT_EQ(curlRequest(usbUrl("late"), "DELETE").status, 404);
    EXPECT_EQ(curlRequest(usbUrl("stick"), "DELETE").status, 204);
    ASSERT_TRUE(waitUntilGone("stick"));
    EXPECT_EQ(curlRequest(usbUrl("stick"), "POST").status, 200);
    ASSERT_TRUE(replica.waitUntil(
        [](Scene& scene) { return value(scene, kStorages, "usb-stick", "name") == "stick"; }));
    EXPECT_TRUE(fs::exists(usb("late") / "clip.bin")) << "pulling a stick out leaves its files";
    EXPECT_EQ(replica.differenceFromServer(), "");
}

TEST_F(LoopbackUsbTest, AnIngestionCopiesTheStickWithProgressAndAsksForANotification) {
    const std::string id = ingest("slow", "/imported/", "overwrite");
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(jobValue(id, "type"), "ingestion");
    std::vector<double> progress;
    EXPECT_EQ(waitForEnd(id, &progress), "succeeded");
    // Told as it went: rising, with values between nothing and everything.
    ASSERT_GE(progress.size(), 3u) << ::testing::PrintToString(progress);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()))
        << ::testing::PrintToString(progress);
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](double p) {
        return p > 0.0 && p < 1.0;
    })) << ::testing::PrintToString(progress);
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_EQ(jobValue(id, "error"), "none");
    EXPECT_EQ(jobValue(id, "itemsTotal"), "2");
    EXPECT_EQ(jobValue(id, "itemsFinished"), "2");
    EXPECT_EQ(jobValue(id, "notificationRequired"), "true");
    EXPECT_NE(jobValue(id, "timeElapsed"), "-1");

    EXPECT_EQ(testing::readFile((media() / "imported/a.bin").string()),
              std::string(96 * 1024, 'a'));
    EXPECT_EQ(testing::readFile((media() / "imported/b/c.bin").string()),
              std::string(64 * 1024, 'c'));
    EXPECT_TRUE(leftovers().empty()) << ::testing::PrintToString(leftovers());

    // The operator has seen it.
    ASSERT_TRUE(invoke(kJobs + "/" + id, "ackNotificationRequest"));
    ASSERT_TRUE(replica.waitUntil(
        [&](Scene& scene) { return value(scene, kJobs, id, "notificationRequired") == "false"; }));
    EXPECT_EQ(replica.differenceFromServer(), "");
}

TEST_F(LoopbackUsbTest, OverwriteRulesDecideWhatHappensToFilesThatAreThere) {
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
    const auto later = fs::file_time_type::clock::now() + std::chrono::hours(24);
    fs::last_write_time(usb("stick") / "old.bin", longAgo + std::chrono::hours(1));
    fs::last_write_time(usb("stick") / "new.bin", longAgo + std::chrono::hours(1));
    const struct {
        const char* overwrite;
        const char* result;
        const char* old;   // what a file older than the stick's holds afterwards
        const char* newer; // what a file newer than the stick's holds afterwards
        const char* itemsFinished;
    } rules[] = {
        {"overwrite", "succeeded", "stick old", "stick new", "4"},
        {"overwriteOld", "succeeded", "stick old", "kept new", "4"},
        {"skip", "succeeded", "kept old", "kept new", "4"},
        // Files go in name order: the first one that is there already ends the job.
        {"cancel", "cancelled", "kept old", "kept new", "2"},
    };
    for (const auto& rule : rules) {
        SCOPED_TRACE(rule.overwrite);
        // Named as the program's folder list names them: without a leading slash.
        const std::string folder = std::string("rule-") + rule.overwrite;
        writeFile(media() / folder / "old.bin", "kept old");
        fs::last_write_time(media() / folder / "old.bin", longAgo);
        writeFile(media() / folder / "new.bin", "kept new");
        fs::last_write_time(media() / folder / "new.bin", later);
        const std::string id = ingest("stick", folder, rule.overwrite);
        ASSERT_FALSE(id.empty());
        EXPECT_EQ(waitForEnd(id), rule.result);
        EXPECT_EQ(jobValue(id, "itemsFinished"), rule.itemsFinished);
        EXPECT_EQ(testing::readFile((media() / folder / "old.bin").string()), rule.old);
        EXPECT_EQ(testing::readFile((media() / folder / "new.bin").string()), rule.newer);
        EXPECT_EQ(testing::readFile((media() / folder / "fresh.bin").string()), "stick fresh");
        EXPECT_EQ(testing::readFile((media() / folder / "deep/er/file.bin").string()),
                  "stick deep");
        // Links on the stick are not followed.
        EXPECT_FALSE(fs::exists(media() / folder / "linked.bin"));
        EXPECT_FALSE(fs::exists(media() / folder / "linked folder"));
    }
    // A copy keeps the stick's time, so that "overwrite if older" leaves it next time.
    EXPECT_EQ(fs::last_write_time(media() / "rule-overwrite/fresh.bin"),
              fs::last_write_time(usb("stick") / "fresh.bin"));
    EXPECT_EQ(testing::readFile(data.file("secret/passwd")), "secret");
}

TEST_F(LoopbackUsbTest, IngestedMediaAreAnnouncedOnTheEventChannels) {
    EventStreamReader stream(server->httpPort(), "/api/core/dev/events");
    WebSocketSyncClient websocket;
    ASSERT_TRUE(websocket.connect("127.0.0.1", server->httpPort(), "/api/core/v1/events"));
    // A still: small enough for the stick's slow reading.
    fs::copy_file(media() / "black.png", usb("stick") / "from stick.png");
    // The media folder itself, as "/" of the program's folder list.
    const std::string id = ingest("stick", "/", "skip");
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(waitForEnd(id), "succeeded");
    const std::string url = "file:///from%20stick.png";
    EXPECT_TRUE(stream.waitFor([&](const Json& event) {
        return event["type"].asString() == "metadata-added" &&
               event["body"]["url"].asString() == url;
    }));
    bool announced = false;
    while (!announced) {
        const auto message = websocket.receive();
        ASSERT_TRUE(message && std::holds_alternative<std::string>(*message));
        Json event;
        announced = Json::parseString(std::get<std::string>(*message), event) &&
                    event["type"].asString() == "metadata-added" &&
                    event["body"]["url"].asString() == url;
    }
    EXPECT_EQ(
        curlRequest(server->url("/api/core/v1/metadata/?contentUrl=" + URIUtils::uriEncode(url)))
            .status,
        200);
}

TEST_F(LoopbackUsbTest, EjectingRunsAsAJobAndTakesTheStorageAway) {
    ASSERT_TRUE(invoke(kStorages + "/usb-stick", "eject"));
    std::string id;
    ASSERT_TRUE(replica.waitUntil([&](Scene& scene) {
        id = value(scene, kStorages, "usb-stick", "ejectionJob");
        return !id.empty() && id != "<none>" && item(scene, kJobs, id);
    }));
    EXPECT_EQ(jobValue(id, "type"), "ejection");
    EXPECT_EQ(waitForEnd(id), "succeeded");
    EXPECT_EQ(jobValue(id, "progress"), "1");
    ASSERT_TRUE(waitUntilGone("stick"));
    EXPECT_TRUE(fs::exists(usb("stick") / "fresh.bin"));

    // A stick being read is ejected safely: its ingestion stops first.
    const std::string reading = ingest("huge", "/huge", "overwrite");
    ASSERT_FALSE(reading.empty());
    ASSERT_TRUE(waitForProgress(reading));
    ASSERT_TRUE(invoke(kStorages + "/usb-huge", "eject"));
    EXPECT_EQ(waitForEnd(reading), "cancelled");
    EXPECT_EQ(jobValue(reading, "notificationRequired"), "false");
    ASSERT_TRUE(waitUntilGone("huge"));
    const std::set<std::string> jobs = keys(replica.scene(), kJobs);
    const auto ejection = std::find_if(jobs.begin(), jobs.end(), [&](const std::string& job) {
        return job != id && jobValue(job, "type") == "ejection";
    });
    ASSERT_NE(ejection, jobs.end());
    EXPECT_EQ(waitForEnd(*ejection), "succeeded");
    EXPECT_FALSE(fs::exists(media() / "huge/huge.bin"));
    EXPECT_TRUE(leftovers().empty()) << ::testing::PrintToString(leftovers());

    // The internal storage is not ejected: no job.
    const std::set<std::string> before = keys(replica.scene(), kJobs);
    ASSERT_TRUE(invoke(kStorages + "/internal", "eject"));
    ASSERT_TRUE(replica.sync());
    EXPECT_EQ(keys(replica.scene(), kJobs), before);
}

TEST_F(LoopbackUsbTest, ACancelledIngestionStopsAndLeavesNoHalfFile) {
    const std::string id = ingest("huge", "/huge", "overwrite");
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(waitForProgress(id));
    ASSERT_TRUE(invoke(kJobs + "/" + id, "cancel"));
    EXPECT_EQ(waitForEnd(id), "cancelled");
    EXPECT_EQ(jobValue(id, "error"), "none");
    EXPECT_EQ(jobValue(id, "notificationRequired"), "false");
    EXPECT_FALSE(fs::exists(media() / "huge/huge.bin"));
    EXPECT_TRUE(leftovers().empty()) << ::testing::PrintToString(leftovers());
    // The stick stays, and can be read again.
    EXPECT_EQ(storageValue("huge", "name"), "huge");
}

TEST_F(LoopbackUsbTest, FailedIngestionsEndWithTheirErrorAndAskForANotification) {
    // A stick whose file system cannot be read.
    const std::string missing = ingest("ghost", "/ghost", "overwrite");
    ASSERT_FALSE(missing.empty());
    EXPECT_EQ(waitForEnd(missing), "failed");
    EXPECT_EQ(jobValue(missing, "error"), "fileSystemError");
    EXPECT_EQ(jobValue(missing, "notificationRequired"), "true");
    EXPECT_FALSE(fs::exists(media() / "ghost"));

    // A stick that is a link to a folder elsewhere is not read through.
    fs::create_directory_symlink(data.file("secret"), usb("aliased"));
    ASSERT_EQ(curlRequest(usbUrl("aliased"), "POST").status, 200);
    ASSERT_TRUE(
        replica.waitUntil([](Scene& scene) { return item(scene, kStorages, "usb-aliased"); }));
    const std::string aliased = ingest("aliased", "/aliased", "overwrite");
    ASSERT_FALSE(aliased.empty());
    EXPECT_EQ(waitForEnd(aliased), "failed");
    EXPECT_EQ(jobValue(aliased, "error"), "fileSystemError");
    EXPECT_FALSE(fs::exists(media() / "aliased"));

    // Pulled out while it is read.
    const std::string pulled = ingest("huge", "/huge", "overwrite");
    ASSERT_FALSE(pulled.empty());
    ASSERT_TRUE(waitForProgress(pulled));
    EXPECT_EQ(curlRequest(usbUrl("huge"), "DELETE").status, 204);
    EXPECT_EQ(waitForEnd(pulled), "failed");
    EXPECT_EQ(jobValue(pulled, "error"), "ioError");
    EXPECT_EQ(jobValue(pulled, "notificationRequired"), "true");
    EXPECT_TRUE(waitUntilGone("huge"));
    EXPECT_FALSE(fs::exists(media() / "huge/huge.bin"));
    EXPECT_TRUE(leftovers().empty()) << ::testing::PrintToString(leftovers());

    // A folder of the media folder that links out of it.
    const testing::TempDir elsewhere;
    fs::create_directory_symlink(elsewhere.file(""), media() / "outside");
    const std::string linked = ingest("stick", "/outside/in", "overwrite");
    ASSERT_FALSE(linked.empty());
    EXPECT_EQ(waitForEnd(linked), "failed");
    EXPECT_EQ(jobValue(linked, "error"), "unknownError");
    EXPECT_EQ(jobValue(linked, "notificationRequired"), "true");
    EXPECT_TRUE(fs::is_empty(elsewhere.file("")));
    EXPECT_EQ(replica.differenceFromServer(), "");
}

TEST_F(LoopbackUsbTest, DestinationsOutsideTheMediaFolderAreRefused) {
    for (const char* destination :
         {"..", "../usb/slow", "/../cache", "/moravelle/media/../../etc", "a/../../x"}) {
        SCOPED_TRACE(destination);
        // A job first, so that the refusal shows as the storage's job id emptied.
        const std::string accepted = ingest("stick", "/accepted", "skip");
        ASSERT_FALSE(accepted.empty());
        ASSERT_EQ(waitForEnd(accepted), "succeeded");
        const std::set<std::string> jobs = keys(replica.scene(), kJobs);
        ASSERT_TRUE(
            invoke(kStorages + "/usb-stick", "ingest", ingestArguments(destination, "overwrite")));
        ASSERT_TRUE(replica.waitUntil([](Scene& scene) {
            return value(scene, kStorages, "usb-stick", "ingestionJob") == "";
        }));
        EXPECT_EQ(keys(replica.scene(), kJobs), jobs);
    }
    EXPECT_FALSE(fs::exists(fs::path(dataFolder()) / "fresh.bin"));
    EXPECT_FALSE(fs::exists(fs::path(dataFolder()) / "cache/fresh.bin"));
    EXPECT_FALSE(fs::exists(usb("slow") / "fresh.bin"));
    EXPECT_FALSE(fs::exists(fs::path(dataFolder()) / "x"));
}

} // namespace
} // namespace tessarine::test
