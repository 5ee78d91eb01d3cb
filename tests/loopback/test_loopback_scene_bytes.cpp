// The 10,014-object scene, byte for byte: the server's answer to a get of the whole scene, as
// the patch link sends it, is the one the server gave before its feeds at rest left the scene's
// ticks. The digest was taken from that server's answer with sha256sum, its machine uptime
// (the one value that changes from run to run) written as 0, and taken again once the first
// player's two mappings had changed places (the first the preview on DP-1): the answer with
// their names, targets and views put back gives the digest before.
#include "sha256_text.h"
#include "support/loopback.h"
#include "support/loopback_server_process.h"
#include "support/temp_dir.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <string>

namespace tessarine::test {
namespace {

// The line that begins with start, once it has come whole; empty when the peer closed first.
std::string lineStartingWith(const testing::LoopbackSocket& socket, const std::string& start) {
    std::string received;
    char chunk[1 << 16];
    for (;;) {
        const size_t begin = received.find(start);
        if (begin != std::string::npos) {
            const size_t end = received.find('\n', begin);
            if (end != std::string::npos)
                return received.substr(begin, end - begin);
        }
        const ssize_t n = ::recv(socket.fd(), chunk, sizeof chunk, 0);
        if (n <= 0)
            return {};
        received.append(chunk, size_t(n));
    }
}

TEST(LoopbackLargeSceneTest, TheWholeSceneIsSentAsBefore) {
    testing::TempDir data;
    testing::LoopbackServerProcess server(data.file("server"), {"--any-ports"});
    ASSERT_TRUE(server.ready()) << "the loopback server did not start";
    auto link = testing::LoopbackSocket::connectTo(server.linkPort());
    ASSERT_NE(link.fd(), -1);

    // 2,498 players beside the demo scene's two, each with its feeds and take.
    std::string adds = "[";
    for (int i = 2; i < 2500; ++i)
        adds += std::string(i > 2 ? "," : "") + R"({"op":"add","path":"/device/players/-","value":{"name":"P)" +
                std::to_string(i) + R"("}})";
    ASSERT_TRUE(link.sendAll(adds + "]\n"));
    ASSERT_TRUE(link.sendAll("{\"op\":\"get\",\"path\":\"/\"}\n"));
    std::string scene = lineStartingWith(link, R"([{"op":"add","path":"/","value")");
    ASSERT_FALSE(scene.empty());

    size_t objects = 0;
    for (size_t at = scene.find(R"("op":"add")"); at != std::string::npos; at = scene.find(R"("op":"add")", at + 1))
        ++objects;
    EXPECT_EQ(objects, 10015u); // the root and 10,014 objects
    const std::string uptime = R"("path":"/device/system/properties/uptime","value":)";
    const size_t value = scene.find(uptime);
    ASSERT_NE(value, std::string::npos);
    const size_t digits = value + uptime.size();
    scene.replace(digits, scene.find_first_not_of("0123456789", digits) - digits, "0");
    EXPECT_EQ(scene.size(), 9420000u);
    EXPECT_EQ(sha256(scene), "f8b3653b35220a9a780712eab4afd03992b7b0acab16a98b5005838c7aa10ea1");
}

} // namespace
} // namespace tessarine::test
