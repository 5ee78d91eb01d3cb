/*
 * Exercises MediaLibraryPersistence on real files in temporary directories: migration of older
 * versions, backups of unreadable files, rate-limited autosave, retries, and refusals to
 * overwrite. Most tests build a Keeper, which joins a library, a file system and the persistence
 * object, then call loadFile(), pass made-up times to update(), and call wait() before they look
 * at the file, because a save runs on another thread. Two file system subclasses make writes fail
 * or hold a save at a known point, which lets the tests choose how threads interleave.
 */
#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/filesystem/local_filesystem.h"
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_persistence.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "media/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>


using namespace tessarine;
using tessarine::test::LogCapture;
using tessarine::testing::readFile;
using tessarine::testing::TempDir;

namespace {

std::string fixture(const std::string& name) {
    // The directory macro is a string literal, which the compiler joins to the one after it before
    // the name is appended.
    return readFile(GLIM_TEST_SOURCE_DIR "/data/library_file/" + name);
}

// Each replacement of the file (a temporary file renamed over it) gives it a new one.
ino_t inodeOf(const std::string& path) {
    struct stat status {};
    // A failed stat gives 0, so equal results prove an untouched file only where the file is known
    // to exist; the test that compares them also reads its content.
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

using tessarine::test::writeText;

// A local file system whose writes can be made to fail.
class FailingFilesystem : public LocalFilesystem {
public:
    bool writeAtomically(const std::string& path, const std::string& data) override {
        // Decided before the attempt is counted: a test that sees the count and then stops the
        // failures has not changed this attempt's outcome.
        const bool fail = failWrites.load();
        ++attempts;
        // A forced failure returns before the disk is touched, so the previous file keeps its
        // content.
        return fail ? false : LocalFilesystem::writeAtomically(path, data);
    }
    // Both members are atomic because the test thread sets and polls them while a save uses them
    // on its own thread.
    std::atomic<bool> failWrites = false;
    std::atomic<int> attempts = 0;
};

// A local file system that counts the atomic writes, and whose exists() can be made to wait,
// on the saving thread, until the test lets it go on: the save asks it right after printing.
class GatedFilesystem : public LocalFilesystem {
public:
    bool writeAtomically(const std::string& path, const std::string& data) override {
        ++writes;
        return LocalFilesystem::writeAtomically(path, data);
    }
    bool exists(const std::string& path) override {
        // This first look needs no lock. If release() runs between it and the wait below, the
        // predicate is already true and the wait returns at once.
        if (gated.load()) {
            std::unique_lock lock(mutex);
            waiting = true;
            changed.notify_all();
            // Waiting gives up the mutex, which is what lets the test thread enter waitUntilHeld()
            // and release() while the save is held here.
            changed.wait(lock, [this] { return !gated.load(); });
        }
        return LocalFilesystem::exists(path);
    }
    void waitUntilHeld() {
        std::unique_lock lock(mutex);
        // The predicate covers both orders: if the save was held before this call, waiting is
        // already true and no notification is needed.
        changed.wait(lock, [this] { return waiting; });
    }
    void release() {
        // The flag changes under the mutex so that the change cannot fall between the held
        // thread's check of its predicate and its going to sleep, which would lose the
        // notification.
        std::lock_guard lock(mutex);
        gated = false;
        changed.notify_all();
    }
    std::atomic<int> writes = 0;
    std::atomic<bool> gated = false;
    std::mutex mutex;
    // Serves both directions, the save reporting that it is held and the test letting it go; each
    // side waits with its own predicate.
    std::condition_variable changed;
    // Guarded by the mutex and never set back, so waitUntilHeld() can recognise only the first
    // hold of an object. The tests create a new file system for each round.
    bool waiting = false;
};

// The common setup of the tests. A test that has to steer or count writes passes its own file
// system and keeps the raw pointer to it for as long as the Keeper lives.
struct Keeper {
    Keeper(const std::string& path, Filesystem* filesystem = new LocalFilesystem) {
        keeper.setFilesystem(filesystem);
        keeper.setMediaLibrary(library.get());
        keeper.setFilePath(path);
    }
    // A change made the way every writer makes one: under the mutex, then told.
    void renameCollection(int index, const std::string& name) {
        Patch patch;
        {
            // Both snapshots and the edit happen under one lock, so the patch holds this change
            // and nothing another thread did in between.
            std::lock_guard lock(library->getMutex());
            const Json before = library->toJson();
            library->collections.findOrCreate(index)->setName(name);
            Patch::diff(before, library->toJson(), patch);
        }
        // Told after the inner block has ended, so the listeners run with the mutex free. This
        // call is also how the persistence object learns that there is something to save.
        library->notifyListeners(patch);
    }
    // Declared before the keeper and therefore destroyed after it: the keeper takes its listener
    // off the library when it is destroyed.
    Ref<MediaLibrary> library{new MediaLibrary};
    MediaLibraryPersistence keeper;
};

} // namespace

TEST(MediaLibraryFile, EveryVersionLoadsAndAutosavesAsTheCurrentOneByteExact) {
    const std::string current = fixture("v4.json");
    // The current version takes part too. Its round shows that a load followed by a save
    // reproduces the file byte for byte.
    for (const char* name : {"v1.json", "v2.json", "v3.json", "v4.json"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        const std::string path = dir.file("media.json");
        writeText(path, fixture(name));
        Keeper k(path);
        k.keeper.setAutosaveRateLimit(100);
        k.keeper.enableAutosave();
        ASSERT_TRUE(k.keeper.loadFile());
        // With a limit of 100, time 50 is too early for the write-back, so the old text must still
        // be there; time 100 just reaches the limit and saves.
        k.keeper.update(50);
        ASSERT_TRUE(k.keeper.wait());
        EXPECT_EQ(readFile(path), fixture(name)) << "saved before the rate limit allowed it";
        k.keeper.update(100);
        ASSERT_TRUE(k.keeper.wait());
        EXPECT_EQ(readFile(path), current);
        // Saved once: nothing changed since.
        std::filesystem::remove(path);
        k.keeper.update(1000);
        EXPECT_TRUE(k.keeper.wait());
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST(MediaLibraryFile, MigrationEdgeCases) {
    MediaLibraryPersistence keeper;
    LogCapture log;
    const auto migrated = [&](const std::string& text) { return nlohmann::json::parse(keeper.migrateToCurrent(text)); };

    // Without a version member the text gets the oldest treatment: the singular "collection/2/7"
    // becomes "collections/2/slots/7" under the core scheme.
    const auto v1 = migrated(R"({"playlists": {"1": {"entries": {"1.0": {"mediaUrl": "medialibrary://collection/2/7"}}}},
                                "collections": {}})");
    EXPECT_EQ(v1["playlists"]["1"]["entries"]["1.0"]["mediaUrl"], "core://collections/2/slots/7");

    const auto v2 = migrated(R"({"version": "2", "playlists": {}, "collections": {"1": {"slots": {"1":
        {"name": "clip.mov", "url": "/clip.mov", "duration": 12.5, "scaleMode": "bottomleft"}}}}})");
    const auto& clip = v2["collections"]["1"]["slots"]["1"];
    EXPECT_EQ(clip["contentUrl"], "file:///clip.mov");
    EXPECT_FALSE(clip.contains("url"));
    EXPECT_EQ(clip["playbackDuration"], 12.5);
    EXPECT_EQ(clip["scaleMode"], "bottomLeft");
    EXPECT_EQ(clip["mediaDuration"], 12.5);
    EXPECT_TRUE(clip["customDuration"].is_null());

    // A still image has no duration of its own, so its playback duration becomes the custom one.
    // An image is known by its extension, with case mattering (STILL.PNG counts as other media),
    // or by its metadata type, which wins over the .mov name in slot 4. In slot 3 a playback
    // duration of 0 gives way to the duration member, 9.
    const auto v3 = migrated(R"({"version": "3", "collections": {"1": {"slots": {
        "1": {"name": "still.png", "playbackDuration": 4},
        "2": {"name": "STILL.PNG", "playbackDuration": 4},
        "3": {"name": "clip.mov", "playbackDuration": 0, "duration": 9},
        "4": {"name": "x.mov", "playbackDuration": 3, "metadata": {"type": "imageFile"}}}}}})");
    const auto& slots = v3["collections"]["1"]["slots"];
    EXPECT_EQ(slots["1"]["customDuration"], 4);
    EXPECT_TRUE(slots["1"]["mediaDuration"].is_null());
    EXPECT_EQ(slots["2"]["mediaDuration"], 4);
    EXPECT_EQ(slots["3"]["mediaDuration"], 9);
    EXPECT_EQ(slots["4"]["customDuration"], 3);

    // Text of the current version comes back character for character: even a url member, which the
    // version 2 step would rename, stays.
    const std::string v4 = R"({"version": "4", "collections": {"1": {"slots": {"1": {"url": "x"}}}}})";
    EXPECT_EQ(keeper.migrateToCurrent(v4), v4);

    // An unreadable version is logged and then treated as version 1, so the address is rewritten,
    // even in a member with an arbitrary name.
    const auto invalid = migrated(R"({"version": "abc", "collections": {}, "playlists": {},
        "x": "medialibrary://collection/3/4"})");
    EXPECT_TRUE(log.contains(LogLevel::ERROR, "Invalid show version: abc"));
    EXPECT_EQ(invalid["x"], "core://collections/3/slots/4");
}

TEST(MediaLibraryFile, VersionTexts) {
    MediaLibraryPersistence keeper;
    LogCapture log;
    // Parsing skips leading spaces, takes a sign and stops at the first character that is no
    // digit, so "12abc" is 12. Text without a number, or one above 2147483647, gives version 1 and
    // its own error message. A null error means that the row checks the number alone.
    const struct {
        const char* text;
        int version;
        const char* error;
    } cases[] = {
        {"4", 4, nullptr},        {"  +3", 3, nullptr},
        {"-2", -2, nullptr},      {"12abc", 12, nullptr},
        {"abc", 1, "Invalid show version: abc"},
        {"", 1, "Invalid show version: "},
        {"2147483647", 2147483647, nullptr},
        {"2147483648", 1, "show version out of range: 2147483648"},
        {"99999999999999999999999", 1, "show version out of range: 99999999999999999999999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(keeper.getVersion(c.text), c.version);
        if (c.error)
            EXPECT_TRUE(log.contains(LogLevel::ERROR, c.error));
    }
}

TEST(MediaLibraryFile, UnexpectedTypesEndTheLoadWithABackupAndLeaveTheLibraryAlone) {
    // The rows fail at different stages: a version that is a number instead of text, members of
    // the wrong type in files that need migrating, a bad transition type in a current file, and
    // text that does not parse.
    const char* files[] = {
        R"({"version": 4, "collections": {}})",
        R"({"version": "2", "collections": {"1": {"slots": {"1": {"url": 5}}}}})",
        R"({"version": "3", "collections": {"1": {"slots": {"1": {"playbackDuration": "long"}}}}})",
        R"({"version": "3", "collections": 7})",
        R"({"version": "4", "playlists": {"1": {"entries": {"1.0": {"transitionType": "wipe"}}}}})",
        "not json at all",
        // Numbers beyond a double, which the migration's parser refuses where the library's
        // own reads them as infinities.
        R"({"version": "2", "collections": {"1": {"slots": {"1": {"duration": 1e400}}}}})",
        "7777e7777",
    };
    for (const char* text : files) {
        SCOPED_TRACE(text);
        TempDir dir;
        const std::string path = dir.file("media.json");
        writeText(path, text);
        Keeper k(path);
        // Put in before the load, so that a load which cleared or half filled the library before
        // it failed would be noticed.
        k.renameCollection(9, "kept");
        EXPECT_FALSE(k.keeper.loadFile());
        EXPECT_FALSE(std::filesystem::exists(path));
        // The backup must hold the very bytes of the refused file, and the original name must be
        // free again.
        EXPECT_EQ(readFile(path + ".0"), text);
        ASSERT_NE(k.library->collections.find(9), nullptr);
        EXPECT_EQ(k.library->collections.find(9)->getName(), "kept");
    }
}

TEST(MediaLibraryFile, ACorruptFileIsMovedAsideAndTheEmptyLibraryNeverWrittenOverIt) {
    TempDir dir;
    const std::string path = dir.file("media.json");
    // The first backup name is taken, so the corrupt file has to go to ".1" and leave the older
    // backup untouched.
    writeText(path + ".0", "older backup");
    writeText(path, R"({"version": "4", "playlists": {"1": {"entries": {"1.0": {"transitionType": "wipe"}}}}})");
    const std::string corrupt = readFile(path);
    Keeper k(path);
    k.keeper.setAutosaveRateLimit(1);
    k.keeper.enableAutosave();
    LogCapture log;
    EXPECT_FALSE(k.keeper.loadFile());
    EXPECT_TRUE(log.contains(LogLevel::ERROR, "Could not parse Medialibrary from json"));
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Backup of the library file saved to: " + path + ".1"));
    EXPECT_EQ(readFile(path + ".0"), "older backup");
    EXPECT_EQ(readFile(path + ".1"), corrupt);
    EXPECT_TRUE(k.library->toJson() == MediaLibrary().toJson());

    // The library service publishes an empty patch after each pass: no reason to write.
    k.library->notifyListeners(Patch());
    // With a rate limit of 1 each round is allowed to save, so the only thing that keeps the file
    // from being created is that nothing has changed.
    for (int64_t now = 1; now < 10; ++now) {
        k.keeper.update(now);
        k.keeper.scheduledSave();
        EXPECT_TRUE(k.keeper.wait());
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(readFile(path + ".1"), corrupt);
}

TEST(MediaLibraryFile, AFileThatCannotBeMovedAsideIsNeverOverwritten) {
    TempDir dir;
    const std::string path = dir.file("media.json");
    writeText(path, "{ broken");
    // The single permitted backup already exists, so the broken file has nowhere to go. It stays
    // in place, and its path is closed to writing.
    writeText(path + ".0", "backup");
    Keeper k(path);
    k.keeper.setMaximumBackups(1);
    k.keeper.setAutosaveRateLimit(1);
    k.keeper.enableAutosave();
    LogCapture log;
    EXPECT_FALSE(k.keeper.loadFile());
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Maximum number of library backup's reached"));
    EXPECT_TRUE(k.keeper.isOverwriteRefused());

    // This time there is a real change to save. The autosave passes it over without counting as a
    // failure, so wait() gives true, while the explicit saveFile() reports the refusal as false.
    k.renameCollection(1, "new work");
    k.keeper.update(5);
    EXPECT_TRUE(k.keeper.wait());
    EXPECT_FALSE(k.keeper.saveFile().get());
    EXPECT_EQ(readFile(path), "{ broken");

    // Another path may be written.
    k.keeper.setFilePath(dir.file("other.json"));
    EXPECT_TRUE(k.keeper.saveFile().get());
    EXPECT_TRUE(std::filesystem::exists(dir.file("other.json")));
}

TEST(MediaLibraryFile, ANewerVersionIsLoadedButNeverOverwritten) {
    TempDir dir;
    const std::string path = dir.file("media.json");
    const std::string newer = R"({"version": "5", "collections": {"1": {"name": "Future", "slots": {}}}})";
    writeText(path, newer);
    Keeper k(path);
    k.keeper.setAutosaveRateLimit(1);
    k.keeper.enableAutosave();
    LogCapture log;
    ASSERT_TRUE(k.keeper.loadFile());
    EXPECT_EQ(k.library->collections.find(1)->getName(), "Future");
    // The message comes from the load itself, before a save has been tried.
    EXPECT_TRUE(log.contains(LogLevel::ERROR, "Medialibrary file " + path +
                                                  " will not be overwritten: it is of version 5, "
                                                  "newer than this program's 4"));
    // The change makes a save due, so all three ways to save, update(), scheduledSave() and
    // saveFile(), are put to the test against the newer file.
    k.renameCollection(1, "Changed");
    k.keeper.update(10);
    k.keeper.scheduledSave();
    EXPECT_TRUE(k.keeper.wait());
    EXPECT_FALSE(k.keeper.saveFile().get());
    EXPECT_EQ(readFile(path), newer);
}

TEST(MediaLibraryFile, AFailedAutosaveIsRetried) {
    TempDir dir;
    const std::string path = dir.file("media.json");
    // The raw pointer stays here so that the test can switch failures on and off while the Keeper
    // uses the same object.
    auto* filesystem = new FailingFilesystem;
    Keeper k(path, filesystem);
    k.keeper.setAutosaveRateLimit(10);
    k.keeper.enableAutosave();
    k.renameCollection(1, "work");
    filesystem->failWrites = true;
    LogCapture log;
    k.keeper.update(10);
    EXPECT_FALSE(k.keeper.wait());
    EXPECT_TRUE(log.contains(LogLevel::ERROR, "Couldn't save Medialibrary"));
    filesystem->failWrites = false;
    // A failed attempt counts for the rate limit like a successful one: 15 is only 5 after the
    // attempt at 10, so no write is tried and wait() has no failure to report. Time 20 is the
    // first at which the retry may run.
    k.keeper.update(15);
    EXPECT_TRUE(k.keeper.wait());
    EXPECT_EQ(filesystem->attempts, 1) << "the rate limit still holds";
    k.keeper.update(20);
    EXPECT_TRUE(k.keeper.wait());
    EXPECT_EQ(filesystem->attempts, 2);
    Json saved;
    ASSERT_TRUE(Json::parseFile(path, saved));
    EXPECT_EQ(saved["collections"]["1"]["name"].asString(), "work");

    // A failure collected by the next update, without wait(), is retried too.
    k.renameCollection(1, "more work");
    filesystem->failWrites = true;
    k.keeper.update(30);
    // Spinning until the third attempt is counted makes sure that it has already read failWrites,
    // so switching the failures off below cannot turn it into a success.
    while (filesystem->attempts < 3)
        std::this_thread::yield();
    filesystem->failWrites = false;
    // The failed save finishes at a moment of its own; updates go on until it is retried.
    for (int64_t now = 40; filesystem->attempts < 4 && now < 100000; now += 10) {
        k.keeper.update(now);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(k.keeper.wait());
    // Exactly four: the retry succeeded, so the later updates had no reason to write again.
    EXPECT_EQ(filesystem->attempts, 4);
    ASSERT_TRUE(Json::parseFile(path, saved));
    EXPECT_EQ(saved["collections"]["1"]["name"].asString(), "more work");
}

TEST(MediaLibraryFile, ClearingEmptiesTheLibraryAndLeavesTheFileToTheNextSave) {
    TempDir dir;
    const std::string path = dir.file("media.json");
    writeText(path, fixture("v4.json"));
    Keeper k(path);
    ASSERT_TRUE(k.keeper.loadFile());
    std::vector<Patch> told;
    int key = 0;
    // The address of key only identifies the listener, so that the same one can be removed at the
    // end.
    k.library->addListener(&key, [&](const Patch& patch) { told.push_back(patch); });
    EXPECT_TRUE(k.keeper.clearFile());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_FALSE(told[0].empty());
    EXPECT_TRUE(k.library->toJson() == MediaLibrary().toJson());
    // Clearing touches the library in memory alone; the old file stays readable until a save
    // replaces it.
    EXPECT_EQ(readFile(path), fixture("v4.json"));
    k.keeper.saveFile();
    EXPECT_TRUE(k.keeper.wait());
    Json saved;
    ASSERT_TRUE(Json::parseFile(path, saved));
    EXPECT_TRUE(saved["collections"].asObject().empty());
    // The listener refers to told, which is destroyed before the Keeper and its library, so it is
    // removed first.
    k.library->removeListener(&key);
}

TEST(MediaLibraryFile, SavingKeepsTheFileModeAndLeavesNoTemporaryFile) {
    TempDir dir;
    const std::string path = dir.file("media.json");
    writeText(path, "{}");
    // Mode 0640. A temporary file renamed over the target brings its own mode along, so the save
    // has to carry the old one over.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    const auto mode = std::filesystem::status(path).permissions();
    Keeper k(path);
    EXPECT_TRUE(k.keeper.saveFile().get());
    EXPECT_EQ(std::filesystem::status(path).permissions(), mode);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    // The empty braces are the end iterator. Counting the directory's entries finds a leftover
    // under whatever name, not just ".tmp".
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("")), {}), 1);
}

TEST(MediaLibraryFile, NotInitialized) {
    // Set up without a library or a path. Each of the three calls must fail with one error, and
    // saveFile() must still return a future that can be waited for.
    MediaLibraryPersistence keeper;
    LogCapture log;
    EXPECT_FALSE(keeper.loadFile());
    EXPECT_FALSE(keeper.saveFile().get());
    EXPECT_FALSE(keeper.clearFile());
    EXPECT_EQ(log.messagesAt(LogLevel::ERROR).size(), 3u);
    EXPECT_TRUE(log.contains(LogLevel::ERROR, "Not initialized"));
}

TEST(MediaLibraryFile, TheKeeperLeavesTheLibraryWhenDestroyed) {
    Ref<MediaLibrary> library(new MediaLibrary);
    void* key = nullptr;
    {
        MediaLibraryPersistence keeper;
        keeper.setMediaLibrary(library.get());
        key = &keeper;
        // A key can be registered once, so the refusal shows that the keeper already listens under
        // its own address.
        EXPECT_FALSE(library->addListener(key, [](const Patch&) {})) << "registered under its address";
    }
    // The keeper is gone here and its address serves as a mere key. False means that no listener
    // is left under it.
    EXPECT_FALSE(library->removeListener(key));
}

// The load tells the listeners the diff of the library's JSON before and after, whatever the
// library held: collections removed, added and changed, a thumbnail key that no path can
// carry, members the file does not hold.
TEST(MediaLibraryFile, TheLoadTellsTheDiffOfTheWholeLibrary) {
    const std::string file =
        R"({"collections":{"1":{"name":"A","slots":{"1":{"contentUrl":"file:///a.mov","inpoint":2}}},)"
        R"("10":{"name":"Ten","slots":{}},"3":{"name":"Three","slots":{"2":{"contentUrl":"file:///c.mov"}}}},)"
        R"("cuegroups":{},"version":"4"})";
    // The three starting states are an empty library; one where collection 1 changes, 2 goes and
    // 10 arrives, with a cue group and a playlist besides; and one whose thumbnail key "a/b"
    // contains the path separator.
    const std::vector<std::string> held = {
        R"({"collections":{},"cuegroups":{},"playlists":{}})",
        R"({"collections":{"1":{"name":"A","slots":{"1":{"contentUrl":"file:///a.mov"}}},"2":{"name":"Two"},)"
        R"("3":{"name":"Three","slots":{"2":{"contentUrl":"file:///c.mov"}}}},)"
        R"("cuegroups":{"1":{"name":"Cues"}},"playlists":{"4":{"entries":{},"name":"Kept"}}})",
        R"({"collections":{"1":{"name":"A","slots":{"1":{"contentUrl":"file:///a.mov",)"
        R"("thumbnails":{"a/b":{"url":"u"}}}}}},"cuegroups":{},"playlists":{}})",
    };
    for (const std::string& before : held) {
        SCOPED_TRACE(before);
        TempDir dir;
        const std::string path = dir.file("media.json");
        writeText(path, file);
        Keeper k(path);
        ASSERT_TRUE(k.library->parseJsonText(before));
        const Json then = k.library->toJson();
        Patch told;
        int owner = 0;
        k.library->addListener(&owner, [&told](const Patch& patch) { told = patch; });
        LogCapture capture(LogLevel::ERROR);
        ASSERT_TRUE(k.keeper.loadFile());
        // Copied before the second capture starts. The load must log the same errors as a plain
        // diff of the two states, no more and no fewer.
        const std::vector<std::string> lines = capture.messages();
        Patch expected;
        {
            LogCapture diffCapture(LogLevel::ERROR);
            Patch::diff(then, k.library->toJson(), expected);
            EXPECT_EQ(lines, diffCapture.messages());
        }
        EXPECT_EQ(told.toString(), expected.toString());
        // The file has no playlists member, so the playlist named "Kept" must survive the load.
        // For the other two states the second operand is false and the check passes.
        EXPECT_FALSE(k.library->playlists.toJson().empty() && before.find("Kept") != std::string::npos);
    }
}

// A library saved as the file already holds it leaves the file alone: the same file, no
// temporary file. A change is written.
TEST(MediaLibraryFile, AFileThatAlreadyHoldsTheLibraryIsNotWrittenAgain) {
    TempDir dir;
    const std::string path = dir.file("media.json");
    writeText(path, fixture("v4.json"));
    // The gate stays open in this test; the class serves only as a counter of writes.
    auto* filesystem = new GatedFilesystem;
    Keeper k(path, filesystem);
    k.keeper.enableAutosave();
    ASSERT_TRUE(k.keeper.loadFile());
    const ino_t written = inodeOf(path);
    k.keeper.update(1);
    ASSERT_TRUE(k.keeper.wait());
    EXPECT_EQ(filesystem->writes, 0);
    EXPECT_EQ(inodeOf(path), written);
    EXPECT_EQ(readFile(path), fixture("v4.json"));
    // An explicit save of unchanged content reports success although it writes nothing: the file
    // already holds what was asked for.
    EXPECT_TRUE(k.keeper.saveFile().get());
    EXPECT_EQ(filesystem->writes, 0);

    k.renameCollection(1, "Renamed");
    k.keeper.update(2);
    ASSERT_TRUE(k.keeper.wait());
    EXPECT_EQ(filesystem->writes, 1);
    Json saved;
    ASSERT_TRUE(Json::parseFile(path, saved));
    EXPECT_EQ(saved["collections"]["1"]["name"].asString(), "Renamed");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

// A stop gives up the write-back of the library as loaded (here a file of an older version,
// which the write-back would bring to the current one): a save of it that runs ends before it
// writes, no save is due for it any more, and the file stays as it was.
TEST(MediaLibraryFile, AStopGivesUpTheWriteBackOfTheLoadedLibrary) {
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "while it runs" : "before it starts");
        TempDir dir;
        const std::string path = dir.file("media.json");
        writeText(path, fixture("v3.json"));
        auto* filesystem = new GatedFilesystem;
        Keeper k(path, filesystem);
        k.keeper.enableAutosave();
        ASSERT_TRUE(k.keeper.loadFile());
        if (running) {
            // The gate closes only after the load, so that it holds the save and not a call made
            // while loading. Once waitUntilHeld() returns, the save has printed the library but
            // not yet written it.
            filesystem->gated = true;
            k.keeper.update(1);
            filesystem->waitUntilHeld();
        }
        k.keeper.abandonWriteBack();
        // In the round without a running save the gate is already open, and this changes nothing.
        filesystem->release();
        k.keeper.update(2);
        EXPECT_TRUE(k.keeper.wait());
        // A second update shows that the save given up was not taken for a failed one, which would
        // be tried again.
        k.keeper.update(3);
        EXPECT_TRUE(k.keeper.wait());
        EXPECT_EQ(filesystem->writes, 0);
        EXPECT_EQ(readFile(path), fixture("v3.json"));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("")), {}), 1)
            << "a temporary file was left";

        // A later change is saved as usual.
        k.renameCollection(1, "Later");
        k.keeper.update(4);
        EXPECT_TRUE(k.keeper.wait());
        EXPECT_EQ(filesystem->writes, 1);
        Json saved;
        ASSERT_TRUE(Json::parseFile(path, saved));
        EXPECT_EQ(saved["collections"]["1"]["name"].asString(), "Later");
    }
}

// A change made since the load is never given up: neither the running save that holds it
// nor the mark that saves it.
TEST(MediaLibraryFile, AStopKeepsTheChangesMadeSinceTheLoad) {
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "while it runs" : "before it starts");
        TempDir dir;
        const std::string path = dir.file("media.json");
        writeText(path, fixture("v3.json"));
        auto* filesystem = new GatedFilesystem;
        Keeper k(path, filesystem);
        k.keeper.enableAutosave();
        ASSERT_TRUE(k.keeper.loadFile());
        // The one difference from the test before: the library no longer equals what was loaded
        // when the stop comes.
        k.renameCollection(1, "Changed");
        if (running) {
            filesystem->gated = true;
            k.keeper.update(1);
            filesystem->waitUntilHeld();
        }
        k.keeper.abandonWriteBack();
        filesystem->release();
        k.keeper.update(2);
        EXPECT_TRUE(k.keeper.wait());
        // One write in both rounds. A running save goes on to its end and is not repeated by
        // update(2); a save that had not started is still due and is made by that update.
        EXPECT_EQ(filesystem->writes, 1);
        Json saved;
        ASSERT_TRUE(Json::parseFile(path, saved));
        EXPECT_EQ(saved["collections"]["1"]["name"].asString(), "Changed");
        // Saving the change also brings the version 3 file to the current version.
        EXPECT_EQ(saved["version"].asString(), "4");
    }
}
