// The server's log file stays bounded while the server runs for days: a call site that writes
// faster than anyone reads (a player dropping frames on a busy machine) is counted rather than
// written, and the file is moved aside at its cap and at every start.
#include "loopback_fixture.h"
#include "server_log.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

namespace tessarine::test {
namespace {

std::string contentOf(const std::string& path) {
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::vector<std::string> linesOf(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(contentOf(path));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

size_t countOf(const std::vector<std::string>& lines, const std::string& text) {
    return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    }));
}

// What the lines that count held ones say, added up.
int64_t heldIn(const std::vector<std::string>& lines, const std::string& text) {
    static const std::regex counted("repeated ([0-9]+) more times in [0-9]+ s, the last: ");
    int64_t held = 0;
    for (const std::string& line : lines) {
        std::smatch match;
        if (line.find(text) != std::string::npos && std::regex_search(line, match, counted))
            held += std::stoll(match[1]);
    }
    return held;
}

constexpr int64_t kSecond = 1'000'000'000;

// Two call sites of the pipeline's and one of the link's.
const LogLoc kDropped{"pipeline_output.cpp", 179, "onFrameDropped"};
const LogLoc kUpload{"pipeline_output.cpp", 201, "outputVideo"};
const LogLoc kLink{"json_client.cpp", 150, "parseLine"};

LogEntry entryAt(int64_t time, const LogLoc& location, std::string message,
                 LogLevel level = LogLevel::WARNING) {
    return LogEntry{time, 0, level, location, std::move(message), {}};
}

TEST(ServerLog, AFloodOfOneCallSiteIsCountedAndTheOthersAreWrittenWhole) {
    testing::TempDir folder;
    const std::string path = folder.file("server.log");
    ServerLog log(path);
    ASSERT_TRUE(log.isOpen());
    // A player dropping a frame every 10 ms for ten seconds, a link's line among them now and
    // then, and a debug line, which the file never holds.
    constexpr int kDrops = 1000;
    int links = 0;
    for (int i = 0; i < kDrops; ++i) {
        const int64_t time = kSecond + int64_t(i) * 10'000'000;
        log.write(entryAt(time, kDropped,
                          "[player 1] Frame dropped, diff: " + std::to_string(i) + " ms"));
        if (i % 20 == 0) {
            log.write(entryAt(time, kLink, "Could not parse patch '" + std::to_string(i) + "'"));
            ++links;
        }
        log.write(entryAt(time, kUpload, "a debug line", LogLevel::DEBUG));
    }
    std::vector<std::string> lines = linesOf(path);
    EXPECT_EQ(countOf(lines, "Frame dropped"), size_t(ServerLog::kLinesPerWindow));
    EXPECT_EQ(countOf(lines, "Could not parse patch"), size_t(ServerLog::kLinesPerWindow))
        << "the later ones are held";
    EXPECT_EQ(countOf(lines, "a debug line"), 0u);
    // Nothing is told while the window runs; at its end the held lines are counted, with
    // the last one's text.
    log.tick(kSecond + ServerLog::kWindow - 1);
    EXPECT_EQ(linesOf(path).size(), lines.size());
    log.tick(kSecond + ServerLog::kWindow);
    lines = linesOf(path);
    ASSERT_GT(links, ServerLog::kLinesPerWindow);
    EXPECT_EQ(heldIn(lines, "Frame dropped"), kDrops - ServerLog::kLinesPerWindow);
    EXPECT_EQ(heldIn(lines, "Could not parse patch"), links - ServerLog::kLinesPerWindow);
    EXPECT_NE(lines.back().find("the last: "), std::string::npos);
    EXPECT_EQ(countOf(lines, "diff: 999 ms"), 1u) << "the last drop is named";
    EXPECT_EQ(countOf(lines, " WARNING "), lines.size()) << "counted at the level they had";

    // A new window writes its first lines again; a stop counts what it held.
    const int64_t later = kSecond + 2 * ServerLog::kWindow;
    const int more = ServerLog::kLinesPerWindow + 20;
    for (int i = 0; i < more; ++i)
        log.write(entryAt(later + i, kDropped, "[player 2] Frame dropped, diff: 40.000 ms"));
    log.close(later + more);
    lines = linesOf(path);
    EXPECT_EQ(countOf(lines, "[player 2] Frame dropped"), size_t(ServerLog::kLinesPerWindow + 1));
    EXPECT_EQ(heldIn(lines, "[player 2] Frame dropped"), 20);
}

TEST(ServerLog, TheFileIsMovedAsideAtItsCapAndAtEveryStart) {
    testing::TempDir folder;
    const std::string path = folder.file("server.log");
    {
        std::ofstream previous(path);
        previous << "the previous run\n";
    }
    constexpr int64_t kCap = 4096;
    ServerLog log(path, kCap);
    ASSERT_TRUE(log.isOpen());
    EXPECT_EQ(contentOf(path + ".1"), "the previous run\n");
    // Lines of as many call sites as there are lines: none of them is held.
    std::vector<LogLoc> sites;
    for (int i = 0; i < 400; ++i)
        sites.push_back(LogLoc{"show_files.cpp", i, "saveAll"});
    for (int i = 0; i < 400; ++i) {
        log.write(
            entryAt(kSecond + i, sites[size_t(i)], "line " + std::to_string(i), LogLevel::INFO));
        EXPECT_LE(std::filesystem::file_size(path), uintmax_t(kCap));
        if (std::filesystem::exists(path + ".1"))
            EXPECT_LE(std::filesystem::file_size(path + ".1"), uintmax_t(kCap));
    }
    const std::vector<std::string> newest = linesOf(path);
    const std::vector<std::string> before = linesOf(path + ".1");
    ASSERT_FALSE(newest.empty());
    ASSERT_FALSE(before.empty());
    EXPECT_NE(newest.back().find(": line 399"), std::string::npos) << newest.back();
    // The two files hold the newest lines, one after the other, none missing between them.
    const std::string& lastBefore = before.back();
    const std::string& firstNewest = newest.front();
    const int lastNumber = std::stoi(lastBefore.substr(lastBefore.rfind(' ') + 1));
    const int firstNumber = std::stoi(firstNewest.substr(firstNewest.rfind(' ') + 1));
    EXPECT_EQ(firstNumber, lastNumber + 1);
}

// The server itself: a link peer sending thousands of lines that do not parse leaves a few of
// the warnings and their count in the log, not thousands of lines; the previous run's log
// stays beside it.
TEST_F(LoopbackServerTest, AFloodOfWarningsIsCountedInItsLog) {
    const std::string log = dataFolder() + "/server.log";
    restart();
    ASSERT_TRUE(std::filesystem::exists(log + ".1")) << "the first run's log";
    testing::LoopbackSocket link = testing::LoopbackSocket::connectTo(server->linkPort());
    ASSERT_GE(link.fd(), 0);
    constexpr int kBadLines = 3000;
    std::string flood;
    for (int i = 0; i < kBadLines; ++i)
        flood += std::to_string(i) + "\n";
    // Answered once the server has read every line before it.
    ASSERT_TRUE(
        link.sendAll(flood + R"({"op":"get","path":"/device/system/properties/name"})" + "\n"));
    ASSERT_NE(link.receive("/device/system/properties/name").find("properties/name"),
              std::string::npos);
    ASSERT_EQ(server->stop(), 0);

    // Every warning is either written or counted. A machine slow enough to take more than a
    // window for the flood writes a few lines more.
    const std::vector<std::string> lines = linesOf(log);
    const auto written = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("Could not parse patch") != std::string::npos &&
               line.find("repeated ") == std::string::npos;
    });
    EXPECT_LT(written, 100) << contentOf(log);
    EXPECT_EQ(countOf(lines, "Could not parse patch '0'"), 1u) << "the first are written";
    EXPECT_EQ(written + heldIn(lines, "Could not parse patch"), kBadLines) << contentOf(log);
}

} // namespace
} // namespace tessarine::test
