// The server's record of what it received (--record): every patch-link line and every HTTP
// request with its body, one escaped record per line, written before the server acts on it.
#include "loopback_fixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace tessarine::test {
namespace {

// The record's escapes undone: "\\", "\n", "\r", "\t" and "\xHH".
std::string unescape(const std::string& text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            plain += text[i];
            continue;
        }
        const char next = text[++i];
        if (next == 'n')
            plain += '\n';
        else if (next == 'r')
            plain += '\r';
        else if (next == 't')
            plain += '\t';
        else if (next == 'x' && i + 2 < text.size()) {
            plain += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else
            plain += next;
    }
    return plain;
}

class LoopbackRecordTest : public LoopbackServerTest {
protected:
    void SetUp() override {
        registerPlaceholderTypes();
        start({"--any-ports", "--record", recordFile()});
    }
    std::string recordFile() const { return data.file("record.txt"); }
    std::vector<std::string> records() const {
        std::ifstream in(recordFile(), std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

TEST_F(LoopbackRecordTest, HoldsEveryLinkLineAndRequestExactlyAsSent) {
    auto link = testing::LoopbackSocket::connectTo(server->linkPort());
    ASSERT_GE(link.fd(), 0);
    // A line cut across two sends, one that is no patch at all (recorded all the same), one
    // with a carriage return before its line feed, one ended by the link's other terminator
    // (EOT), and a get whose answer shows the server has read everything before it.
    ASSERT_TRUE(link.sendAll(R"({"op":"replace","path":"/device/players/1/properties/name",)"));
    ASSERT_TRUE(link.sendAll(R"("value":"Back \\ up \u00e9 é"})" "\n"));
    ASSERT_TRUE(link.sendAll("not a patch\twith a tab\n"));
    ASSERT_TRUE(link.sendAll("{\"op\":\"get\",\"path\":\"/schema\"}\r\n"));
    ASSERT_TRUE(link.sendAll("{\"op\":\"get\",\"path\":\"/device/system/properties/name\"}\x04"));
    ASSERT_TRUE(link.sendAll(R"({"op":"get","path":"/device/players/1/properties/name"})" "\n"));
    EXPECT_NE(link.receive("Back \\\\ up").find("Back \\\\ up"), std::string::npos);

    EXPECT_EQ(rawRequest(server->httpPort(), "PATCH", "/api/core/v1/medialibrary",
                         R"([{"op":"add","path":"/collections/1/slots/50","value":{"name":"Two\nlines"}}])")
                  .status,
              204);
    EXPECT_EQ(curlRequest(server->url("/api/core/v1/system?a=1&b=%20")).status, 200);
    EXPECT_EQ(rawRequest(server->httpPort(), "POST", "/nowhere", "").status, 404);

    const std::vector<std::string> expected{
        R"(link {"op":"replace","path":"/device/players/1/properties/name","value":"Back \\\\ up \\u00e9 é"})",
        R"(link not a patch\twith a tab)",
        R"(link {"op":"get","path":"/schema"}\r)",
        R"(link {"op":"get","path":"/device/system/properties/name"})",
        R"(link {"op":"get","path":"/device/players/1/properties/name"})",
        R"(http PATCH /api/core/v1/medialibrary [{"op":"add","path":"/collections/1/slots/50","value":{"name":"Two\\nlines"}}])",
        "http GET /api/core/v1/system?a=1&b=%20 ",
        "http POST /nowhere ",
    };
    EXPECT_EQ(records(), expected);
}

TEST_F(LoopbackRecordTest, EveryByteOfABodyReadsBackFromItsRecord) {
    std::string body;
    for (int byte = 0; byte < 256; ++byte)
        body += char(byte);
    body += "\\n";
    EXPECT_EQ(rawRequest(server->httpPort(), "POST", "/bytes", body).status, 404);
    const std::vector<std::string> lines = records();
    ASSERT_EQ(lines.size(), 1u) << "the record stays on one line";
    const std::string prefix = "http POST /bytes ";
    ASSERT_EQ(lines[0].rfind(prefix, 0), 0u) << lines[0];
    EXPECT_EQ(unescape(lines[0].substr(prefix.size())), body);
    for (const char byte : lines[0])
        EXPECT_FALSE(static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F) << "a control byte stayed raw";
}

// Asked for, each request that names a content type is followed by it; one without names none.
TEST_F(LoopbackRecordTest, ContentTypesFollowTheirRequestsWhenAskedFor) {
    ASSERT_EQ(server->stop(), 0);
    std::filesystem::remove(recordFile());
    ASSERT_NO_FATAL_FAILURE(
        start({"--any-ports", "--record", recordFile(), "--record-content-types"}));
    EXPECT_EQ(
        curlRequest(server->url("/nowhere"), "POST", "a=1", "application/x-www-form-urlencoded")
            .status,
        404);
    EXPECT_EQ(curlRequest(server->url("/api/core/v1/system")).status, 200);
    EXPECT_EQ(curlRequest(server->url("/nowhere"), "POST", "{}", "text/plain;\tx").status, 404);
    const std::vector<std::string> expected{
        "http POST /nowhere a=1",        "type application/x-www-form-urlencoded",
        "http GET /api/core/v1/system ", "http POST /nowhere {}",
        "type text/plain;\\tx",
    };
    EXPECT_EQ(records(), expected);
}

TEST(LoopbackRecord, IsOffByDefaultAndAFileThatCannotBeOpenedStopsTheStart) {
    registerPlaceholderTypes();
    testing::TempDir data;
    // Nothing is written beside the data folder without the option.
    {
        testing::LoopbackServerProcess server(data.file("server"), {"--any-ports"});
        ASSERT_TRUE(server.ready());
        EXPECT_EQ(curlRequest(server.url("/api/core/v1/system")).status, 200);
        EXPECT_EQ(server.stop(), 0);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data.file("")), std::filesystem::directory_iterator()),
              1);
    testing::LoopbackServerProcess refused(data.file("server"),
                                           {"--any-ports", "--record", data.file("no/such/folder/record.txt")});
    EXPECT_FALSE(refused.ready());
}

} // namespace
} // namespace tessarine::test
