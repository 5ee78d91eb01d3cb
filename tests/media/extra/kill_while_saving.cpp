// A child process saves a full library over the file and is killed at random moments, again and
// again. A program of its own: with 65,025 slots every save writes about 140 MB, so a run takes
// minutes on a loaded machine, beyond the time allowed to the other media tests.
#include "glimvane/core/json.h"
#include "glimvane/filesystem/local_filesystem.h"
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_persistence.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <random>
#include <thread>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tessarine;
using tessarine::testing::TempDir;

namespace {

// 255 collections of 255 slots; the mark in every name tells the contents apart.
Ref<MediaLibrary> fullLibrary(const std::string& mark) {
    Ref<MediaLibrary> library(new MediaLibrary);
    for (int c = 1; c <= 255; ++c) {
        MediaCollection* collection = library->collections.findOrCreate(c);
        collection->setName(mark);
        for (int s = 1; s <= 255; ++s)
            collection->findOrCreateMediaSlot(s)->setName(mark).setUrl(
                "file:///media/" + std::to_string(c) + "_" + std::to_string(s) + ".mov");
    }
    return library;
}

// The one mark of every collection and slot name in a library's JSON form, or "" when they
// differ or collections or slots are missing.
std::string markOf(const Json& library) {
    const JsonObject& collections = library["collections"].asObject();
    if (collections.size() != 255)
        return "";
    const std::string mark = collections.begin()->second["name"].asString();
    for (const auto& [index, collection] : collections) {
        const JsonObject& slots = collection["slots"].asObject();
        if (collection["name"].asString() != mark || slots.size() != 255)
            return "";
        for (const auto& [slotIndex, slot] : slots)
            if (slot["name"].asString() != mark)
                return "";
    }
    return mark;
}

} // namespace

namespace {

using Clock = std::chrono::steady_clock;

long microsSince(Clock::time_point start) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
}

// What the folder holds: each entry's name, size and change time.
std::string folderState(const std::string& folder) {
    std::string state;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        struct stat info {};
        if (::stat(entry.path().c_str(), &info) == 0)
            state += entry.path().filename().string() + " " + std::to_string(info.st_size) + " " +
                     std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + "\n";
    }
    return state;
}

// Waits until the child touches the folder (true), or has ended (false, the child reaped).
bool waitForFileWork(const std::string& folder, const std::string& before, pid_t child, int& status) {
    for (;;) {
        if (folderState(folder) != before)
            return true;
        if (waitpid(child, &status, WNOHANG) == child)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

} // namespace

// A child process saves a full library over the file and is killed at a random moment, again
// and again: the file always loads, holding either the content before or the content after.
// Every other kill lands while the child writes to the folder, the moments that matter most,
// which are short beside the building of the text.
TEST(MediaLibraryFile, KillingTheSaverAtAnyMomentLeavesAFileThatLoads) {
    TempDir dir;
    const std::string path = dir.file("media.json");
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const Ref<MediaLibrary> contents[2] = {fullLibrary("a"), fullLibrary("b")};

    // The first save gives the length of a save and of its part that writes to the folder.
    MediaLibraryPersistence first;
    first.setFilesystem(new LocalFilesystem);
    first.setMediaLibrary(contents[0].get());
    first.setFilePath(path);
    const std::string empty = folderState(folder);
    const auto started = Clock::now();
    std::future<bool>& firstSave = first.saveFile();
    while (folderState(folder) == empty &&
           firstSave.wait_for(std::chrono::microseconds(200)) != std::future_status::ready) {
    }
    const auto writeStarted = Clock::now();
    ASSERT_TRUE(first.wait());
    const long saveMicros = microsSince(started);
    const long writeMicros = microsSince(writeStarted);

    // Rounds go on for a while, at least four and at most sixteen, however fast the machine.
    std::mt19937 random(20261214);
    int rounds = 0;
    int killedMidway = 0;
    int killedWhileWriting = 0;
    for (const auto begun = Clock::now();
         rounds < 16 && (rounds < 4 || Clock::now() - begun < std::chrono::seconds(20)); ++rounds) {
        SCOPED_TRACE(rounds);
        // Always the content the file does not hold: a save of the bytes already there writes
        // nothing, and a kill could then never land while writing.
        Json current;
        ASSERT_TRUE(Json::parseFile(path, current));
        const int next = markOf(current) == "a" ? 1 : 0;
        const std::string before = folderState(folder);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            MediaLibraryPersistence saver;
            saver.setFilesystem(new LocalFilesystem);
            saver.setMediaLibrary(contents[next].get());
            saver.setFilePath(path);
            saver.saveFile();
            _exit(saver.wait() ? 0 : 1);
        }
        int status = 0;
        bool writing = false;
        bool ended = false;
        if (rounds % 2 == 0) {
            // Anywhere in the whole save.
            std::this_thread::sleep_for(std::chrono::microseconds(
                std::uniform_int_distribution<long>(0, saveMicros)(random)));
        } else {
            writing = waitForFileWork(folder, before, child, status);
            ended = !writing;
            if (writing)
                std::this_thread::sleep_for(std::chrono::microseconds(
                    std::uniform_int_distribution<long>(0, writeMicros)(random)));
        }
        if (!ended) {
            kill(child, SIGKILL);
            ASSERT_EQ(waitpid(child, &status, 0), child);
        }
        if (WIFSIGNALED(status)) {
            ++killedMidway;
            killedWhileWriting += writing ? 1 : 0;
        }
        // What loading reads first: the whole file as one JSON document of one content.
        Json saved;
        ASSERT_TRUE(Json::parseFile(path, saved)) << "the file is no longer whole";
        const std::string mark = markOf(saved);
        EXPECT_TRUE(mark == "a" || mark == "b") << "mixed or partial content";
    }
    RecordProperty("rounds", rounds);
    RecordProperty("killedMidway", killedMidway);
    RecordProperty("killedWhileWriting", killedWhileWriting);
    // The kills must have landed while saves ran, or the test shows nothing.
    EXPECT_GT(killedWhileWriting, 0);

    // And the file of the last kill loads as a library.
    Ref<MediaLibrary> loaded(new MediaLibrary);
    MediaLibraryPersistence loader;
    loader.setFilesystem(new LocalFilesystem);
    loader.setMediaLibrary(loaded.get());
    loader.setFilePath(path);
    ASSERT_TRUE(loader.loadFile());
    const auto& collections = loaded->collections.getCollections();
    ASSERT_EQ(collections.size(), 255u);
    const std::string mark = collections.begin()->second.getName();
    EXPECT_TRUE(mark == "a" || mark == "b");
}
