// The 65,025-slot library, byte for byte: the whole answers of the library's read routes
// (status line and header included) and the library file the server leaves when it stops are
// those the server gave when it printed the library afresh for every request, also once a
// second start has read the library from that file. The digests were taken from that server's
// answers and file with sha256sum.
#include "loopback_clients.h"
#include "sha256_text.h"

#include "support/loopback_server_process.h"
#include "support/temp_dir.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tessarine::test {
namespace {

using namespace std::chrono_literals;

// A slow machine takes tens of seconds to load this library, and as long to print it.
constexpr auto kStartPatience = 300s;
constexpr int kAnswerPatienceMs = 300000;

// The whole answer, as it came over the socket.
std::string rawAnswer(uint16_t port, const std::string& target) {
    auto socket = testing::LoopbackSocket::connectTo(port);
    socket.sendAll("GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    return socket.receive({}, kAnswerPatienceMs);
}

struct Expected {
    const char* target;
    size_t bytes;
    const char* sha256;
};

const Expected kMediaLibrary{"/api/core/v1/medialibrary", 59918015,
                             "0eb6c7349964b1fa95b85fca8e640400562e01cff85db2c8d6ffaf52acc7e4f8"};
const Expected kCueGroups{"/api/core/dev/cuegroups", 531,
                          "e77f01563ed4d5ffbfa323e244e0075e5b989e8fbed361cee2d73aaf100b2a9a"};
const Expected kAnswers[] = {
    kMediaLibrary,
    {"/api/core/v1/collections", 59917035,
     "b8c0ffe5cbfeb61ab84d46f686031743fb5ac7f4f6f8428bff56626ee3714513"},
    {"/api/core/v1/playlists", 707,
     "4e48df826e8e45c70d0cb5e0d459501b0be4a6dab6ab4e2cfd56cb5f03386f79"},
    kCueGroups,
};
const Expected kLibraryFile{"shows/default/medialibrary.json", 141858679,
                            "c72ad0fedd084f7dad21437b8626471d8e7848b9603b3b2eb251f3873ea95013"};

std::string readWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void expectBytes(const std::string& bytes, const Expected& expected) {
    EXPECT_EQ(bytes.size(), expected.bytes) << expected.target;
    EXPECT_EQ(sha256(bytes), expected.sha256) << expected.target;
}

TEST(LoopbackLargeLibraryTest, AnswersAndLibraryFileAreThoseOfTheLibraryPrintedForEachRequest) {
    testing::TempDir data;
    const std::string folder = data.file("server");
    testing::LoopbackServerProcess server(folder, {"--any-ports", "--extra-slots", "65025"},
                                          kStartPatience);
    ASSERT_TRUE(server.ready()) << "the loopback server did not start";
    const uint16_t port = server.httpPort();

    // Printed by the first request, then as the later ones are answered.
    for (int round = 0; round < 2; ++round)
        for (const Expected& answer : kAnswers)
            expectBytes(rawAnswer(port, answer.target), answer);

    // A change shows at once, and once undone the answers are the same bytes again.
    const std::string cueGroupName = R"([{"op":"replace","path":"/cuegroups/1/name","value":")";
    ASSERT_EQ(rawRequest(port, "PATCH", kMediaLibrary.target, cueGroupName + R"(Late"}])").status,
              204);
    const std::string changed = rawAnswer(port, kCueGroups.target);
    EXPECT_NE(changed.find(R"("name":"Late")"), std::string::npos) << changed;
    ASSERT_EQ(
        rawRequest(port, "PATCH", kMediaLibrary.target, cueGroupName + R"(Evening"}])").status,
        204);
    expectBytes(rawAnswer(port, kCueGroups.target), kCueGroups);
    expectBytes(rawAnswer(port, kMediaLibrary.target), kMediaLibrary);

    // Stopping saves the library; the file is whole once the server has ended.
    ASSERT_EQ(server.stop(), 0);
    expectBytes(readWhole(folder + "/" + kLibraryFile.target), kLibraryFile);

    // Started again, the server reads the library from that file: the same answers, and the
    // same file when it stops.
    testing::LoopbackServerProcess again(folder, {"--any-ports", "--extra-slots", "65025"},
                                         kStartPatience);
    ASSERT_TRUE(again.ready()) << "the loopback server did not start again";
    for (const Expected& answer : kAnswers)
        expectBytes(rawAnswer(again.httpPort(), answer.target), answer);
    ASSERT_EQ(again.stop(), 0);
    expectBytes(readWhole(folder + "/" + kLibraryFile.target), kLibraryFile);
}

ino_t inodeOf(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// Stopped right after its ready line, while the start's write-back of the loaded library may
// still run, a server on a kept data folder leaves the library file as it was: the same file
// (no rewrite: it already held those bytes), whole, and no temporary file beside it.
TEST(LoopbackLargeLibraryTest, AStopRightAfterTheStartLeavesTheLibraryFileAsItWas) {
    testing::TempDir data;
    const std::string folder = data.file("server");
    const std::vector<std::string> arguments{"--any-ports", "--extra-slots", "65025"};
    const std::string file = folder + "/" + kLibraryFile.target;
    {
        testing::LoopbackServerProcess first(folder, arguments, kStartPatience);
        ASSERT_TRUE(first.ready()) << "the loopback server did not start";
        ASSERT_EQ(first.stop(), 0);
    }
    const ino_t written = inodeOf(file);
    ASSERT_NE(written, 0u);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        testing::LoopbackServerProcess again(folder, arguments, kStartPatience);
        ASSERT_TRUE(again.ready()) << "the loopback server did not start again";
        ASSERT_EQ(again.stop(), 0);
        EXPECT_EQ(inodeOf(file), written) << "the library file was written again";
        EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
        expectBytes(readWhole(file), kLibraryFile);
    }
}

} // namespace
} // namespace tessarine::test
