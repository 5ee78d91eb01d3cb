#include "glimvane/util/log.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <ios>
#include <map>
#include <regex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <unistd.h>

namespace tessarine {
namespace {

using testing::TempDir;
using testing::readFile;

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

void captureEntry(const LogEntry& entry, void* user) {
    static_cast<std::vector<LogEntry>*>(user)->push_back(entry);
}

// Every test starts and ends with an empty logger: no files, no callbacks, no history.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        Log::remove_callbacks();
        Log::close_files();
        Log::clear();
        Log::_logLevel = LogLevel::DEBUG;
    }

    std::vector<LogEntry> captured;
    void capture() { Log::add_callback(captureEntry, &captured); }

    TempDir dir;
};

LogEntry makeEntry(int64_t time, int64_t delta, LogLevel level, const char* function,
                   const char* file, int32_t line, std::string object, std::string message) {
    return LogEntry{time, delta, level, LogLoc{file, line, function}, std::move(message),
                    std::move(object)};
}

// Expected lines come from C printf semantics (the patterns' own conventions), worked out
// independently of the library.
TEST(LogFormat, PlainTextLine) {
    const std::string longFile(200, 'F');
    const std::string longObject(200, 'o');
    struct Case {
        LogEntry entry;
        const char* expected;
    } cases[] = {
        {makeEntry(12345678901, 1000000, LogLevel::INFO, "openFile", "reader.cpp", 42, "",
                   "Opened x"),
         "12.346 (+0.001)    INFO                       openFile()                reader.cpp:42  "
         "                 : Opened x\n"},
        // Odd spare columns: the extra blank goes before the object.
        {makeEntry(1000500000, -2000000, LogLevel::WARNING, "run", "pipeline.cpp", 7, "abc",
                   "late frame"),
         "1.000 (-0.002) WARNING                            run()              pipeline.cpp:7   "
         "       [abc]     : late frame\n"},
        // Over-wide fields are written whole and shift the rest of the line.
        {makeEntry(999999, -1, LogLevel::ERROR, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "f.cpp",
                   12345, "PipelinePool", "x"),
         "0.001 (-0.000)   ERROR aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa()                    "
         "f.cpp:12345  [PipelinePool] : x\n"},
        {makeEntry(0, 0, LogLevel(7), "f", "g.cpp", 1, "ObjectNameIs15c", "m"),
         "0.000 (+0.000) unknown                              f()                     g.cpp:1    "
         "[ObjectNameIs15c]: m\n"},
        {makeEntry(1500, 1500, LogLevel::FATAL, "f", "g.cpp", 1, "Fourteen_chars", "m"),
         "0.000 (+0.000)   FATAL                              f()                     g.cpp:1    "
         "[Fourteen_chars]: m\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Log::format_msg(c.entry), c.expected) << c.entry.message;

    // File-and-line and the bracketed object went through 128-byte buffers: 127 characters
    // survive (here the line number and the closing bracket are cut off).
    LogEntry cut = makeEntry(1, 1, LogLevel::INFO, "f", longFile.c_str(), 3, longObject, "m");
    EXPECT_EQ(Log::format_msg(cut), "0.000 (+0.000)    INFO                              f() " +
                                        std::string(127, 'F') + " [" + std::string(126, 'o') +
                                        ": m\n");
}

// The time and delta columns are printf's "%.3f" and "%+.3f" of the nanoseconds / 1e9, also at
// half-way points, for negative values that print as zero and far beyond any uptime.
TEST(LogFormat, TimeAndDeltaColumnsMatchPrintf) {
    std::vector<int64_t> values = {0, 1, -1, 499'999, 500'000, 500'001, 999'999, 1'000'000,
                                   1'500'000, 2'500'000, 62'500'000, -62'500'000, 187'500'000,
                                   12'345'678'901, -2'000'000, (int64_t(1) << 52) - 1,
                                   int64_t(1) << 52, (int64_t(1) << 53) + 1,
                                   std::numeric_limits<int64_t>::max(),
                                   std::numeric_limits<int64_t>::min()};
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        // Mostly near half-way points, at every scale.
        int64_t scale = int64_t(1) << (random() % 62);
        int64_t near = int64_t(random() % uint64_t(scale)) / 1'000'000 * 1'000'000 + 500'000;
        values.push_back(near + int64_t(random() % 5) - 2);
        values.push_back(-(near + int64_t(random() % 5) - 2));
    }
    for (int64_t value : values) {
        char expected[128];
        std::snprintf(expected, sizeof expected, "%.3f (%+.3f) ", double(value) / 1e9,
                      double(value) / 1e9);
        std::string line = Log::format_msg(makeEntry(value, value, LogLevel::INFO, "f", "a.cpp", 1, "", "m"));
        ASSERT_EQ(line.substr(0, std::strlen(expected)), expected) << value;
    }
}

TEST(LogFormat, EmptyAndThreeLetterObjectsAreCentred) {
    std::string empty = Log::format_msg(makeEntry(0, 0, LogLevel::INFO, "f", "a.cpp", 1, "", "m"));
    EXPECT_NE(empty.find(" " + std::string(16, ' ') + ": m\n"), std::string::npos) << empty;
    std::string abc = Log::format_msg(makeEntry(0, 0, LogLevel::INFO, "f", "a.cpp", 1, "abc", "m"));
    EXPECT_NE(abc.find(" " + std::string(6, ' ') + "[abc]" + std::string(5, ' ') + ": m\n"),
              std::string::npos)
        << abc;
}

TEST(LogFormat, CsvLine) {
    struct Case {
        LogEntry entry;
        const char* expected;
    } cases[] = {
        // The message is quoted with inner quotes doubled; the object is written as it is.
        {makeEntry(12345678901, 5, LogLevel::INFO, "f", "reader.cpp", 42, "a,b", "say \"hi\""),
         "12.34568,INFO,reader.cpp:42,a,b,\"say \"\"hi\"\"\"\n"},
        {makeEntry(5, 5, LogLevel(7), "f", "x.cpp", 0, "", ""), "0.00000,unknown,x.cpp:0,,\"\"\n"},
        {makeEntry(-1500000000, 0, LogLevel::TRACE, "f", "n.cpp", -3, "o", "multi\nline"),
         "-1.50000,TRACE,n.cpp:-3,o,\"multi\nline\"\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Log::format_msg_csv(c.entry), c.expected);
}

TEST(LogFormat, LevelNames) {
    const std::pair<int, const char*> names[] = {{0, "TRACE"}, {1, "DEBUG"},   {2, "INFO"},
                                                 {3, "WARNING"}, {4, "ERROR"}, {5, "FATAL"},
                                                 {6, "unknown"}, {7, "unknown"}, {-1, "unknown"}};
    for (const auto& [value, name] : names)
        EXPECT_STREQ(toStr(LogLevel(value)), name) << value;
}

// The terminal printer writes through C stdio; a temporary FILE* captures it.
std::string printToTerminal(const LogEntry& entry) {
    FILE* stream = std::tmpfile();
    EXPECT_NE(stream, nullptr);
    Log::terminal_logger(entry, stream);
    std::fflush(stream);
    long size = std::ftell(stream);
    std::string text(size_t(size), '\0');
    std::rewind(stream);
    size_t got = std::fread(text.data(), 1, text.size(), stream);
    text.resize(got);
    std::fclose(stream);
    return text;
}

TEST_F(LogTest, TerminalLineLayoutAndColours) {
    struct Case {
        LogLevel level;
        const char* expected;
    } cases[] = {
        {LogLevel::INFO, "  12.346 \033[0m    INFO \033[96m          reader.cpp:42   \033[94m"
                         "             \033[0mhello\033[0m\n"},
        {LogLevel::WARNING, "  12.346 \033[93m WARNING \033[96m          reader.cpp:42   \033[94m"
                            "             \033[93mhello\033[0m\n"},
        {LogLevel::ERROR, "  12.346 \033[91m   ERROR \033[96m          reader.cpp:42   \033[94m"
                          "             \033[91mhello\033[0m\n"},
        {LogLevel::FATAL, "  12.346 \033[91m   FATAL \033[96m          reader.cpp:42   \033[94m"
                          "             \033[91mhello\033[0m\n"},
        {LogLevel(7), "  12.346 \033[0m unknown \033[96m          reader.cpp:42   \033[94m"
                      "             \033[0mhello\033[0m\n"},
        // Compared unsigned, a negative level passes both filters.
        {LogLevel(-1), "  12.346 \033[0m unknown \033[96m          reader.cpp:42   \033[94m"
                       "             \033[0mhello\033[0m\n"},
        {LogLevel::DEBUG, ""},
        {LogLevel::TRACE, ""},
    };
    for (const Case& c : cases) {
        LogEntry entry = makeEntry(12345678901, 0, c.level, "f", "reader.cpp", 42, "obj", "hello");
        EXPECT_EQ(printToTerminal(entry), c.expected) << int(c.level);
    }

    LogEntry wide = makeEntry(1000500000, 0, LogLevel(7), "f", "a_rather_long_file_name_here.cpp",
                              12345, "", "m");
    EXPECT_EQ(printToTerminal(wide), "   1.000 \033[0m unknown \033[96ma_rather_long_file_name_here"
                                     ".cpp:12345 \033[94m             \033[0mm\033[0m\n");
}

TEST_F(LogTest, SetLogLevelFiltersTheTerminal) {
    struct Case {
        const char* name;
        LogLevel stored;
        bool infoShown;
        bool warningShown;
    } cases[] = {
        {"TRACE", LogLevel::TRACE, true, true},     {"DEBUG", LogLevel::DEBUG, true, true},
        {"INFO", LogLevel::INFO, true, true},       {"WARNING", LogLevel::WARNING, false, true},
        {"ERROR", LogLevel::ERROR, false, false},   {"FATAL", LogLevel::FATAL, false, false},
        {"info", LogLevel::DEBUG, true, true},      {"", LogLevel::DEBUG, true, true},
        {"WARNING ", LogLevel::DEBUG, true, true},
    };
    for (const Case& c : cases) {
        Log::_logLevel = LogLevel::FATAL;
        Log::set_log_level(c.name);
        EXPECT_EQ(Log::_logLevel, c.stored) << c.name;
        auto shown = [](LogLevel level) {
            return !printToTerminal(makeEntry(0, 0, level, "f", "a.cpp", 1, "", "m")).empty();
        };
        EXPECT_EQ(shown(LogLevel::INFO), c.infoShown) << c.name;
        EXPECT_EQ(shown(LogLevel::WARNING), c.warningShown) << c.name;
        EXPECT_FALSE(shown(LogLevel::DEBUG)) << c.name;
    }
}

TEST_F(LogTest, EntriesCarryTimeDeltaLocationAndObject) {
    capture();
    Log::write_line(LogLevel::INFO, LogLoc{"first.cpp", 10, "first"}, "", "one");
    TLOG_OBJ(LogLevel::WARNING, std::string("Player 1"), "two {} {}", 2, "and more");
    Log::writeFormatted(LogLevel::ERROR, LogLoc{"third.cpp", 30, "third"}, "",
                        fmt::runtime("three {}"), 3);
    ASSERT_EQ(captured.size(), 3u);

    EXPECT_EQ(captured[0].message, "one");
    EXPECT_STREQ(captured[0].location.file, "first.cpp");
    EXPECT_EQ(captured[0].location.line, 10);
    EXPECT_STREQ(captured[0].location.function, "first");
    EXPECT_EQ(captured[0].object, "");

    EXPECT_EQ(captured[1].message, "two 2 and more");
    EXPECT_EQ(captured[1].level, LogLevel::WARNING);
    EXPECT_EQ(captured[1].object, "Player 1");
    EXPECT_STREQ(captured[1].location.file, "test_log.cpp");
    EXPECT_STREQ(captured[1].location.function, "TestBody");

    EXPECT_EQ(captured[2].message, "three 3");
    for (size_t i = 1; i < captured.size(); ++i) {
        EXPECT_GT(captured[i].time, captured[i - 1].time);
        EXPECT_EQ(captured[i].delta, captured[i].time - captured[i - 1].time);
    }
}

TEST_F(LogTest, CallbacksRunInOrderOfAdditionWithDuplicates) {
    static std::vector<std::string> calls;
    calls.clear();
    auto a = [](const LogEntry& e, void* user) { calls.push_back(*static_cast<std::string*>(user) + e.message); };
    std::string first = "A:", second = "B:";
    Log::add_callback(a, &first);
    Log::add_callback(a, &second);
    Log::add_callback(a, &first);
    TLOG_TRACE("x");
    EXPECT_EQ(calls, (std::vector<std::string>{"A:x", "B:x", "A:x"}));

    Log::remove_callbacks();
    TLOG_FATAL("y");
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(LogTest, LogFileGetsPlainLinesAtOrAboveItsLevel) {
    capture();
    const std::string all = dir.file("all.log");
    const std::string warnings = dir.file("warnings.log");
    ASSERT_TRUE(Log::add_file(all, LogLevel::TRACE, true));
    ASSERT_TRUE(Log::add_file(warnings, LogLevel::WARNING, true));
    TLOG_TRACE("trace {}", 1);
    TLOG_INFO("info");
    TLOG_WARNING("warning");
    TLOG_OBJ(LogLevel::ERROR, "obj", "error");
    Log::write_line(LogLevel(7), TLOG_LOC, "", "seven");
    Log::write_line(LogLevel(-2), TLOG_LOC, "", "below everything");
    Log::flush();

    // Both "Opened log file" lines, then the six entries: every one reaches the callback.
    ASSERT_EQ(captured.size(), 8u);
    EXPECT_EQ(captured[0].message, "Opened log file " + all + " for writing");
    EXPECT_EQ(captured[1].message, "Opened log file " + warnings + " for writing");

    // The first file received both "Opened" lines (its level admits INFO), the second neither.
    std::string expectAll, expectWarnings;
    for (const LogEntry& entry : captured) {
        if (int(entry.level) >= int(LogLevel::TRACE))
            expectAll += Log::format_msg(entry);
        if (int(entry.level) >= int(LogLevel::WARNING))
            expectWarnings += Log::format_msg(entry);
    }
    EXPECT_EQ(readFile(all), expectAll);
    EXPECT_EQ(readFile(warnings), expectWarnings);
    EXPECT_EQ(splitLines(readFile(warnings)).size(), 3u);

    // The history holds the INFO entry the WARNING file refused.
    const std::string dump = dir.file("dump.txt");
    Log::dump_plaintext(dump);
    EXPECT_NE(readFile(dump).find(": info\n"), std::string::npos);

    Log::close_files();
    TLOG_ERROR("after close");
    EXPECT_EQ(readFile(all), expectAll);
}

TEST_F(LogTest, AddFileAppendsOrTruncates) {
    const std::string path = dir.file("kept.log");
    { std::ofstream(path) << "earlier line\n"; }
    ASSERT_TRUE(Log::add_file(path, LogLevel::ERROR, false));
    TLOG_ERROR("appended");
    Log::close_files();
    std::vector<std::string> lines = splitLines(readFile(path));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "earlier line");
    EXPECT_NE(lines[1].find(": appended"), std::string::npos);

    ASSERT_TRUE(Log::add_file(path, LogLevel::ERROR, true));
    Log::close_files();
    EXPECT_EQ(readFile(path), "");
}

TEST_F(LogTest, AddFileFailureIsLoggedAndReturnsFalse) {
    capture();
    const std::string path = dir.file("missing/dir/x.log");
    EXPECT_FALSE(Log::add_file(path, LogLevel::TRACE, true));
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].level, LogLevel::ERROR);
    EXPECT_EQ(captured[0].message, "Failed to open " + path + " for writing");
}

TEST_F(LogTest, HistoryKeepsTheNewest20000Entries) {
    const int line = __LINE__ + 2;
    for (int i = 0; i < 20001; ++i)
        Log::writeFormatted(LogLevel::DEBUG, TLOG_LOC, "", "entry {}", i);

    const std::string plain = dir.file("history.txt");
    Log::dump_plaintext(plain);
    std::vector<std::string> lines = splitLines(readFile(plain));
    ASSERT_EQ(lines.size(), 20000u);
    EXPECT_TRUE(lines.front().ends_with(": entry 1")) << lines.front();
    EXPECT_TRUE(lines.back().ends_with(": entry 20000")) << lines.back();

    const std::string csv = dir.file("history.csv");
    Log::dump_csv(csv);
    lines = splitLines(readFile(csv));
    ASSERT_EQ(lines.size(), 20001u);
    EXPECT_EQ(lines[0], "time,level,location,object,message");
    EXPECT_TRUE(lines[1].ends_with(",DEBUG,test_log.cpp:" + std::to_string(line) +
                                   ",,\"entry 1\""))
        << lines[1];
    EXPECT_TRUE(lines.back().ends_with(",\"entry 20000\"")) << lines.back();
}

TEST_F(LogTest, DumpsOfAnEmptyHistory) {
    const std::string plain = dir.file("empty.txt");
    const std::string csv = dir.file("empty.csv");
    { std::ofstream(plain) << "old contents\n"; }
    Log::dump_plaintext(plain);
    Log::dump_csv(csv);
    EXPECT_EQ(readFile(plain), "");
    EXPECT_EQ(readFile(csv), "time,level,location,object,message\n");
}

TEST_F(LogTest, DumpsWriteTheSameLinesAsTheFormatters) {
    capture();
    TLOG_INFO("one");
    TLOG_OBJ(LogLevel::WARNING, "a,b", "two \"quoted\"");
    const std::string plain = dir.file("h.txt");
    const std::string csv = dir.file("h.csv");
    Log::dump_plaintext(plain);
    Log::dump_csv(csv);
    ASSERT_EQ(captured.size(), 2u);
    EXPECT_EQ(readFile(plain), Log::format_msg(captured[0]) + Log::format_msg(captured[1]));
    EXPECT_EQ(readFile(csv), "time,level,location,object,message\n" +
                                 Log::format_msg_csv(captured[0]) +
                                 Log::format_msg_csv(captured[1]));
}

TEST_F(LogTest, DumpFailureThrowsAndLeavesTheLoggerUsable) {
    TLOG_INFO("kept");
    EXPECT_THROW(Log::dump_plaintext(dir.file("no/such/dir.txt")), std::ios_base::failure);
    EXPECT_THROW(Log::dump_csv(dir.file("no/such/dir.csv")), std::ios_base::failure);
    // The lock was released on the way out, and the history is unchanged.
    TLOG_INFO("after");
    const std::string plain = dir.file("ok.txt");
    Log::dump_plaintext(plain);
    std::vector<std::string> lines = splitLines(readFile(plain));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].ends_with(": kept"));
    EXPECT_TRUE(lines[1].ends_with(": after"));
}

TEST_F(LogTest, ClearEmptiesTheHistoryButKeepsTheLastTime) {
    capture();
    TLOG_INFO("before");
    Log::clear();
    TLOG_INFO("after");
    ASSERT_EQ(captured.size(), 2u);
    EXPECT_EQ(captured[1].delta, captured[1].time - captured[0].time);
    const std::string plain = dir.file("h.txt");
    Log::dump_plaintext(plain);
    EXPECT_EQ(splitLines(readFile(plain)).size(), 1u);
}

void countEntry(const LogEntry&, void* user) { ++*static_cast<int*>(user); }

// Eight threads log at once: the file, the history and the callbacks each get every entry
// exactly once, as whole lines, in each thread's own order.
TEST_F(LogTest, ConcurrentWritersLoseAndInterleaveNothing) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 2000;
    int delivered = 0;
    Log::add_callback(countEntry, &delivered);
    const std::string path = dir.file("threads.log");
    ASSERT_TRUE(Log::add_file(path, LogLevel::TRACE, true));
    Log::clear();
    delivered = 0;

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            const std::string object = "writer" + std::to_string(t);
            for (int i = 0; i < kPerThread; ++i)
                TLOG_OBJ(LogLevel(i % 6), object, "thread {} entry {} {}", t, i,
                         std::string(size_t(i % 97), 'x'));
        });
    for (auto& thread : threads)
        thread.join();
    Log::flush();
    EXPECT_EQ(delivered, kThreads * kPerThread);

    const std::regex plainLine(R"(\d+\.\d{3} \([+-]\d+\.\d{3}\) +[A-Z]+ +\S+\(\) +test_log\.cpp:\d+ +)"
                               R"( \[writer(\d)\] +: thread (\d) entry (\d+) (x*))");
    auto checkLines = [&](const std::vector<std::string>& lines, const std::regex& pattern) {
        ASSERT_EQ(lines.size(), size_t(kThreads * kPerThread));
        std::vector<int> next(kThreads, 0);
        for (const std::string& line : lines) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(line, m, pattern)) << line;
            int t = std::stoi(m[2]);
            int i = std::stoi(m[3]);
            ASSERT_EQ(std::stoi(m[1]), t);
            ASSERT_EQ(i, next[t]) << line;
            ASSERT_EQ(int(m[4].length()), i % 97);
            ++next[t];
        }
    };
    // The file holds the "Opened" line first.
    std::vector<std::string> fileLines = splitLines(readFile(path));
    ASSERT_FALSE(fileLines.empty());
    fileLines.erase(fileLines.begin());
    checkLines(fileLines, plainLine);

    const std::string csv = dir.file("threads.csv");
    Log::dump_csv(csv);
    std::vector<std::string> csvLines = splitLines(readFile(csv));
    csvLines.erase(csvLines.begin());
    checkLines(csvLines, std::regex(R"(\d+\.\d{5},[A-Z]+,test_log\.cpp:\d+,writer(\d),)"
                                    R"re("thread (\d) entry (\d+) (x*)")re"));
}

// Many threads without callbacks, two files of different levels, lines long and short (so
// that blocks fill mid-stream) and flushes in between: every file line is whole, none is
// lost, each thread's lines keep their order, and the history holds the newest entries.
TEST_F(LogTest, ManyWritersAndFlushesTearAndLoseNoLine) {
    constexpr int kThreads = 16;
    constexpr int kPerThread = 3000;
    const std::string all = dir.file("all.log");
    const std::string warnings = dir.file("warnings.log");
    ASSERT_TRUE(Log::add_file(all, LogLevel::TRACE, true));
    ASSERT_TRUE(Log::add_file(warnings, LogLevel::WARNING, true));
    Log::clear();

    std::atomic<bool> writing{true};
    std::thread flusher([&] {
        while (writing)
            Log::flush();
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            const std::string object = "w" + std::to_string(t);
            for (int i = 0; i < kPerThread; ++i)
                TLOG_OBJ(LogLevel(i % 6), object, "thread {} entry {} {}", t, i,
                         std::string(size_t(i * 37 % 400), 'y'));
        });
    for (auto& thread : threads)
        thread.join();
    writing = false;
    flusher.join();
    Log::flush();

    const std::regex line(R"(\d+\.\d{3} \([+-]\d+\.\d{3}\) +([A-Z]+) +\S+\(\) +test_log\.cpp:\d+ +)"
                          R"(\[w(\d+)\] +: thread (\d+) entry (\d+) (y*))");
    // Each thread's entries in order, up to its last one: all of them, those from WARNING up,
    // or (in the history, which keeps the newest) those from its first one there.
    auto check = [&](const std::vector<std::string>& lines, bool warningsOnly, bool suffixOnly) {
        std::vector<int> next(kThreads, -1);
        for (const std::string& text : lines) {
            std::smatch m;
            EXPECT_TRUE(std::regex_match(text, m, line)) << text;
            if (m.empty())
                return;
            int t = std::stoi(m[3]);
            int i = std::stoi(m[4]);
            EXPECT_EQ(std::stoi(m[2]), t);
            EXPECT_EQ(m[1].str(), toStr(LogLevel(i % 6)));
            EXPECT_EQ(int(m[5].length()), i * 37 % 400) << text;
            if (next[t] < 0 && suffixOnly)
                next[t] = i;
            while (warningsOnly && next[t] >= 0 && next[t] % 6 < int(LogLevel::WARNING))
                ++next[t];
            if (next[t] < 0)
                next[t] = warningsOnly ? int(LogLevel::WARNING) : 0;
            ASSERT_EQ(i, next[t]) << "thread " << t;
            ++next[t];
        }
        for (int t = 0; t < kThreads; ++t)
            if (!suffixOnly || next[t] >= 0)
                EXPECT_EQ(next[t], kPerThread) << "thread " << t;
    };
    std::vector<std::string> allLines = splitLines(readFile(all));
    ASSERT_FALSE(allLines.empty());
    allLines.erase(allLines.begin(), allLines.begin() + 2); // the two "Opened" lines
    ASSERT_EQ(allLines.size(), size_t(kThreads * kPerThread));
    check(allLines, false, false);

    std::vector<std::string> warningLines = splitLines(readFile(warnings));
    ASSERT_EQ(warningLines.size(), size_t(kThreads * kPerThread / 2));
    check(warningLines, true, false);

    const std::string history = dir.file("history.txt");
    Log::dump_plaintext(history);
    std::vector<std::string> historyLines = splitLines(readFile(history));
    ASSERT_EQ(historyLines.size(), 20000u);
    check(historyLines, false, true);
}

// Writers without callbacks take their places in one order: the file and the history hold
// the same lines in the same order (each line's delta is against the line before it in
// both), also with lines far longer than a file's block among short ones.
TEST_F(LogTest, FileAndHistoryAgreeOnOneOrderUnderConcurrentWriters) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 1500;
    const std::string path = dir.file("order.log");
    ASSERT_TRUE(Log::add_file(path, LogLevel::TRACE, true));
    Log::clear();

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kPerThread; ++i) {
                const size_t length = (i % 500 == 7) ? 200'000 : size_t(i % 50);
                TLOG_INFO("t{} i{} {}", t, i, std::string(length, 'z'));
            }
        });
    for (auto& thread : threads)
        thread.join();
    Log::flush();

    std::vector<std::string> fileLines = splitLines(readFile(path));
    ASSERT_EQ(fileLines.size(), size_t(kThreads * kPerThread + 1));
    fileLines.erase(fileLines.begin()); // "Opened ..."
    const std::string history = dir.file("history.txt");
    Log::dump_plaintext(history);
    const std::vector<std::string> historyLines = splitLines(readFile(history));
    ASSERT_EQ(historyLines.size(), 12000u);
    const size_t skipped = fileLines.size() - historyLines.size();
    for (size_t i = 0; i < historyLines.size(); ++i)
        ASSERT_EQ(historyLines[i], fileLines[skipped + i]) << "line " << i;
    size_t longLines = 0;
    for (const std::string& line : fileLines)
        longLines += line.size() > 200'000 ? 1 : 0;
    EXPECT_EQ(longLines, size_t(kThreads * 3));
}

// More threads log at once than have places of their own: the rest go through the lock, and
// every entry still arrives once.
TEST_F(LogTest, MoreThreadsThanWriterSlotsLoseNothing) {
    constexpr int kThreads = 300;
    constexpr int kPerThread = 20;
    const std::string path = dir.file("crowd.log");
    ASSERT_TRUE(Log::add_file(path, LogLevel::TRACE, true));
    std::atomic<int> started{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &started] {
            ++started;
            while (started.load() < kThreads) // all alive at once, each holding what it took
                std::this_thread::yield();
            for (int i = 0; i < kPerThread; ++i)
                TLOG_INFO("crowd {} {}", t, i);
        });
    for (auto& thread : threads)
        thread.join();
    Log::flush();
    std::map<std::string, int> seen;
    for (const std::string& line : splitLines(readFile(path))) {
        const size_t at = line.find(": crowd ");
        if (at != std::string::npos)
            ++seen[line.substr(at)];
    }
    ASSERT_EQ(seen.size(), size_t(kThreads * kPerThread));
    for (const auto& [text, count] : seen)
        EXPECT_EQ(count, 1) << text;
}

// A callback that throws: the log call does not throw, the entry still reaches the callbacks
// after it and the history, and the logger stays usable.
TEST_F(LogTest, ACallbackThatThrowsStaysInsideTheLogger) {
    auto throwing = [](const LogEntry& entry, void*) {
        if (entry.message == "int")
            throw 7;
        throw std::runtime_error("callback failed");
    };
    Log::add_callback(throwing, nullptr);
    capture();
    EXPECT_NO_THROW(TLOG_INFO("first"));
    EXPECT_NO_THROW(TLOG_ERROR("int"));
    EXPECT_NO_THROW(TLOG_INFO("third"));
    ASSERT_EQ(captured.size(), 3u);
    EXPECT_EQ(captured[0].message, "first");
    EXPECT_EQ(captured[1].message, "int");
    EXPECT_EQ(captured[2].message, "third");
    const std::string plain = dir.file("h.txt");
    Log::dump_plaintext(plain);
    EXPECT_EQ(splitLines(readFile(plain)).size(), 3u);
}

void echoEntry(const LogEntry& entry, void*) { TLOG_WARNING("echo: {}", entry.message); }

// A callback that logs. Its entry is recorded after the one it was handed, everywhere; an
// entry that a callback writes while handling an entry that itself came from a callback is
// recorded but not handed to the callbacks again, so a callback that logs everything it gets
// stops. Run in a child process that an alarm ends, as it used to hang.
TEST(LogCallbacks, ACallbackThatLogsIsRecordedAfterTheEntry) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    const std::string path = dir.file("nested.log");
    EXPECT_EXIT(
        {
            alarm(20);
            static std::vector<LogEntry> seen;
            Log::add_callback(echoEntry, nullptr);
            Log::add_callback(captureEntry, &seen);
            Log::add_file(path, LogLevel::WARNING, true);
            TLOG_WARNING("outer");
            TLOG_WARNING("second");
            Log::flush();
            std::string delivered;
            for (const LogEntry& entry : seen)
                delivered += entry.message + "|";
            std::string lines;
            for (const std::string& line : splitLines(readFile(path)))
                lines += line.substr(line.find(": ") + 2) + "|";
            std::fprintf(stderr, "delivered %s\nfile %s\n", delivered.c_str(), lines.c_str());
            std::filesystem::remove_all(std::filesystem::path(path).parent_path());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "delivered Opened log file .* for writing\\|echo: Opened log file .* for writing\\|"
        "outer\\|echo: outer\\|second\\|echo: second\\|\n"
        "file echo: Opened log file .* for writing\\|echo: echo: Opened log file .* for writing\\|"
        "outer\\|echo: outer\\|echo: echo: outer\\|second\\|echo: second\\|echo: echo: second\\|\n");
}

// Static destructors of other code may log after the logger's state has gone; those calls
// must do nothing. The state is made on first use, so a handler registered with atexit before
// that runs after the state's destructor.
std::atomic<int> g_exitCallbacks{0};

void countAtExit(const LogEntry&, void*) { ++g_exitCallbacks; }

void logAfterTheLoggerIsGone() {
    int before = g_exitCallbacks;
    Log::add_callback(countAtExit, nullptr);
    TLOG_ERROR("after shut-down");
    Log::flush();
    Log::clear();
    Log::close_files();
    Log::remove_callbacks();
    Log::dump_plaintext("/nonexistent/dir/dump.txt"); // would throw if it tried
    std::fprintf(stderr, "callbacks during exit: %d\n", g_exitCallbacks - before);
    std::fflush(stderr);
}

TEST(LogShutDown, LoggingAfterShutDownDoesNothing) {
    // A fresh process: nothing may have touched the logger before the statement.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit(logAfterTheLoggerIsGone);
            Log::add_callback(countAtExit, nullptr);
            TLOG_INFO("before exit");
            std::fprintf(stderr, "callbacks before exit: %d\n", g_exitCallbacks.load());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "callbacks before exit: 1\n(.|\n)*callbacks during exit: 0\n");
}

// A thread still inside the logger when the process exits, here held in a callback: exit
// neither waits for it nor frees what it still uses, and it hands its entry to no callback
// after exit began. The handler below is registered before the logger is first used, so it
// runs after the logger's own clean-up, and lets the thread go on.
std::atomic<bool> g_heldInCallback{false};
std::atomic<bool> g_releaseHeld{false};
std::atomic<bool> g_heldReturned{false};
std::atomic<int> g_callsAfterRelease{0};

void holdInCallback(const LogEntry& entry, void*) {
    if (entry.message != "held")
        return;
    g_heldInCallback = true;
    while (!g_releaseHeld)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void countAfterRelease(const LogEntry&, void*) {
    if (g_releaseHeld)
        ++g_callsAfterRelease;
}

// The child's own log file (the child runs the test body again, with a temporary folder of
// its own, which exit leaves behind: the handler removes it).
std::string g_exitLogPath;

void releaseTheHeldThread() {
    g_releaseHeld = true;
    for (int i = 0; i < 20000 && !g_heldReturned; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The file was closed whole: the line that opened it and the held entry.
    std::vector<std::string> lines = splitLines(readFile(g_exitLogPath));
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(g_exitLogPath).parent_path(), ignored);
    std::fprintf(stderr, "returned %d, callbacks after exit %d, lines %zu, last %s\n",
                 int(g_heldReturned.load()), g_callsAfterRelease.load(), lines.size(),
                 lines.empty() ? "" : lines.back().c_str());
    std::fflush(stderr);
}

TEST(LogShutDown, AThreadInsideTheLoggerAtExitTouchesNoFreedState) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    g_exitLogPath = dir.file("exit.log");
    EXPECT_EXIT(
        {
            std::atexit(releaseTheHeldThread);
            Log::add_file(g_exitLogPath, LogLevel::TRACE, true);
            Log::add_callback(holdInCallback, nullptr);
            Log::add_callback(countAfterRelease, nullptr);
            std::thread([] {
                TLOG_INFO("held");
                g_heldReturned = true;
            }).detach();
            while (!g_heldInCallback)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "returned 1, callbacks after exit 0, lines 2, last .*: held\n");
}

// Threads that keep logging while the process exits: exit is clean every time (with the
// sanitizers, nothing reads or writes freed memory).
TEST(LogShutDown, ThreadsLoggingThroughExit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    const std::string path = dir.file("busy.log");
    for (int run = 0; run < 4; ++run) {
        EXPECT_EXIT(
            {
                Log::add_file(path, LogLevel::TRACE, true);
                std::atomic<int> started{0};
                for (int t = 0; t < 6; ++t)
                    std::thread([&started, t] {
                        ++started;
                        for (int i = 0;; ++i)
                            TLOG_OBJ(LogLevel::INFO, "busy", "thread {} entry {}", t, i);
                    }).detach();
                while (started < 6)
                    std::this_thread::yield();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                std::error_code ignored;
                std::filesystem::remove_all(std::filesystem::path(path).parent_path(), ignored);
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

} // namespace
} // namespace tessarine
