// A server killed while it saves must find every file loadable at the next start, holding
// either the content before the save or after it. A child process saves all the files over and
// over and is killed at random moments; after each kill every file must load.
#include "glimvane/core/json.h"
#include "glimvane/serialize/audio_persistence.h"
#include "glimvane/serialize/configuration_persistence.h"
#include "glimvane/serialize/discovery_persistence.h"
#include "glimvane/serialize/output_persistence.h"
#include "glimvane/serialize/player_persistence.h"
#include "glimvane/serialize/timecode_persistence.h"
#include "persistence_test_support.h"
#include "support/log_capture.h"

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this. The parent copies its entries into the child's
// environment.
extern char** environ;

namespace tessarine::test {
namespace {

// These two variables carry the folder and the pipe's descriptor from parent to child. Unless both
// are set, the child's test skips itself, which is what happens in an ordinary run.
constexpr const char* CHILD_FOLDER = "GLIM_PERSISTENCE_CHILD_FOLDER";
constexpr const char* CHILD_SIGNAL_FD = "GLIM_PERSISTENCE_CHILD_FD";

// Every persistence file of the server, bound to one folder.
struct AllFiles {
    ConfigurationPersistence configuration;
    DiscoveryPersistence discovery;
    TimecodePersistence timecode;
    PlayerPersistence player;
    OutputPersistence output;
    AudioPersistence audio;

    // The pointers lead into this object, so it has to stay in place while the list is in use.
    std::vector<std::pair<ScenePersistence*, const char*>> each() {
        return {{&configuration, "configuration.json"}, {&discovery, "discovery.json"},
                {&timecode, "timecode.json"},           {&player, "player.json"},
                {&output, "output.json"},               {&audio, "audio.json"}};
    }
    void bind(Filesystem* filesystem, Scene& scene, const std::string& folder) {
        for (auto [file, name] : each()) {
            file->setFilesystem(filesystem);
            file->setScene(&scene);
            file->setFilePath(folder + "/" + name);
        }
    }
    // Called by the child only. The parent saves once directly and afterwards just loads.
    void listen() {
        configuration.listenToChanges();
        discovery.listenToChanges();
        timecode.listenToChanges();
        player.listenToChanges();
        output.listenToChanges();
        audio.listenToChanges();
    }
};

// One round of changes that makes every file save.
void changeEverything(Scene& scene, int round) {
    // Each value differs from the one of the round before, so there is always a real change. Ports
    // run from 20000 to 39999, which the parent relies on to recognise them. The volume for round
    // 250 is 50 / 100.0, that is 0.5.
    scene.replaceProperty("/device/showConfiguration/properties/timecodeSource",
                          Variant("source" + std::to_string(round)));
    scene.replaceProperty("/device/system/discovery/properties/portNumber", Variant(20000 + round % 20000));
    scene.replaceProperty("/device/timecodes/sources/internal0/properties/offset", Variant(round * 0.5));
    scene.replaceProperty("/device/players/0/program/properties/volume", Variant(round % 100 / 100.0));
    scene.replaceProperty("/device/players/0/mappings/0/properties/backgroundColor",
                          Variant(Color(round % 256 / 255.0f, 0.0f, 0.0f, 1.0f)));
    scene.replaceProperty("/device/players/0/program/properties/audioDevice",
                          Variant(round % 2 ? "xlr" : "dante"));
}

// The server's scene with two outputs, each the target of one mapping.
Ref<Scene> makeServerScene() {
    Ref<Scene> scene = makePersistenceScene();
    EXPECT_TRUE(scene->addObject("/device/system/gpus/0"));
    EXPECT_TRUE(scene->addObject("/device/system/gpus/0/outputs/0", {{"name", Variant("HDMI-1")}}));
    EXPECT_TRUE(scene->addObject("/device/system/gpus/0/outputs/1", {{"name", Variant("DP-1")}}));
    // The targets must differ, as two mappings on one output would be logged as an error on
    // loading and the parent expects an empty log.
    playerOf(*scene)->mappings[0]->setTarget("HDMI-1");
    playerOf(*scene)->mappings[1]->setTarget("DP-1");
    return scene;
}

// The child's part: runs only when the test below starts this program as its child.
TEST_F(PersistenceTest, ChildSavingUntilKilled) {
    const char* target = std::getenv(CHILD_FOLDER);
    const char* signalFd = std::getenv(CHILD_SIGNAL_FD);
    if (!target || !signalFd)
        GTEST_SKIP() << "runs as the child of SavesKilledAtRandomMomentsLeaveLoadableFiles";
    Ref<Scene> server = makeServerScene();
    AllFiles files;
    files.bind(filesystem.get(), *server, target);
    files.listen();
    // Has no exit of its own; the parent's SIGKILL ends it.
    for (int round = 1;; ++round) {
        changeEverything(*server, round);
        // The byte tells the parent that one full round of changes is done, so the random delay
        // starts with the child already at work and not while it is still starting up.
        if (round == 1) {
            const char started = 1;
            [[maybe_unused]] const ssize_t ignored = ::write(std::atoi(signalFd), &started, 1);
        }
    }
}

TEST_F(PersistenceTest, SavesKilledAtRandomMomentsLeaveLoadableFiles) {
    const std::string target = folder.file("server");
    std::filesystem::create_directories(target);
    {
        // Saves every file once, so that a complete earlier version exists before the first kill.
        Ref<Scene> server = makeServerScene();
        AllFiles files;
        files.bind(filesystem.get(), *server, target);
        for (auto [file, name] : files.each())
            ASSERT_TRUE(file->saveFile()) << name;
    }
    // readlink doesn't end the text with a 0 byte. The zeroed buffer and the one byte held back do
    // that.
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof(self) - 1), 0);

    // The seed fixes the delays of up to 20 milliseconds, but where in a save the kill lands still
    // varies with scheduling.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delayMicroseconds(0, 20000);
    constexpr int KILLS = 40;
    for (int kill = 0; kill < KILLS; ++kill) {
        int pipeFds[2];
        // These descriptors stay open across the spawn, so the child can use the write end under
        // the same number, passed to it as text.
        ASSERT_EQ(::pipe(pipeFds), 0);
        const std::string folderVariable = std::string(CHILD_FOLDER) + "=" + target;
        const std::string fdVariable = std::string(CHILD_SIGNAL_FD) + "=" + std::to_string(pipeFds[1]);
        // Holds bare pointers, so both strings above must live until the spawn has returned. The
        // list has to end with a null pointer.
        std::vector<char*> environment;
        for (char** entry = environ; *entry; ++entry)
            environment.push_back(*entry);
        environment.push_back(const_cast<char*>(folderVariable.c_str()));
        environment.push_back(const_cast<char*>(fdVariable.c_str()));
        environment.push_back(nullptr);
        std::string filter = "--gtest_filter=PersistenceTest.ChildSavingUntilKilled";
        char* arguments[] = {self, filter.data(), nullptr};
        // The child's own test report would only clutter this one's.
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        const int spawned =
            ::posix_spawn(&child, self, &quiet, nullptr, arguments, environment.data());
        posix_spawn_file_actions_destroy(&quiet);
        ASSERT_EQ(spawned, 0);
        ::close(pipeFds[1]);
        char started = 0;
        // Blocks until the first round is done. The parent has closed its own write end, so if the
        // child exits early the read returns 0 instead of waiting forever.
        const ssize_t got = ::read(pipeFds[0], &started, 1);
        ::close(pipeFds[0]);
        ASSERT_EQ(got, 1) << "the child saved nothing";
        ::usleep(static_cast<useconds_t>(delayMicroseconds(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        // Waiting collects the child and also guarantees that it has stopped writing before the
        // files are examined.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Fails if the child ended by itself, in which case no save would have been interrupted.
        ASSERT_TRUE(WIFSIGNALED(status));

        Ref<Scene> restarted = makeServerScene();
        AllFiles files;
        files.bind(filesystem.get(), *restarted, target);
        // Loading may succeed and still log errors, for example about refused targets, so the log
        // must be empty too.
        LogCapture log(LogLevel::ERROR);
        for (auto [file, name] : files.each()) {
            // The raw text is parsed before loading, so that a torn file is printed in full when
            // the check fails.
            const std::string text = testing::readFile(target + "/" + name);
            Json parsed;
            EXPECT_TRUE(Json::parseString(text, parsed)) << name << " after kill " << kill << ":\n" << text;
            EXPECT_TRUE(file->loadFile()) << name << " after kill " << kill;
        }
        EXPECT_TRUE(log.messages().empty()) << ::testing::PrintToString(log.messages());
        Variant port;
        ASSERT_TRUE(restarted->getProperty("/device/system/discovery/properties/portNumber", port));
        // 11050 is the port before any change and 20000 or more comes from a child's round.
        // Anything else would be a mixture of the two.
        EXPECT_TRUE(port.asString() == "11050" || std::stoi(port.asString()) >= 20000) << port.asString();
    }
}

} // namespace
} // namespace tessarine::test
