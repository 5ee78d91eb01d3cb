#include "glimvane/util/process.h"

#include "child_checks.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tessarine {
namespace {

using testing::inheritableDescriptors;
using testing::noChildLeft;
using testing::openDescriptors;
using Line = std::pair<communicate_stream, std::string>;

struct Collected {
    CommunicateResult result;
    std::vector<Line> lines;
};

Collected runCollecting(const std::string& command) {
    Collected collected;
    collected.result = run_communicate(
        command, [&collected](communicate_stream stream, const std::string& line) {
            collected.lines.emplace_back(stream, line);
        });
    return collected;
}

struct CommandCase {
    const char* command;
    std::string stdoutText;
    std::string stderrText;
    int exitStatus;
    std::vector<Line> lines;
};

TEST(RunCommunicate, CollectsOutputsLinesAndExitStatus) {
    const CommandCase cases[] = {
        // An unfinished last line arrives too, at the end.
        {"printf 'a\\nb'", "a\nb", "", 0, {{COMMUNICATE_STDOUT, "a\n"}, {COMMUNICATE_STDOUT, "b"}}},
        {"printf 'e\\n' >&2; exit 2", "", "e\n", 2, {{COMMUNICATE_STDERR, "e\n"}}},
        {"printf 'x\\n\\ny\\n'; printf 'z' >&2",
         "x\n\ny\n",
         "z",
         0,
         {{COMMUNICATE_STDOUT, "x\n"},
          {COMMUNICATE_STDOUT, "\n"},
          {COMMUNICATE_STDOUT, "y\n"},
          {COMMUNICATE_STDERR, "z"}}},
        {"printf o; printf e >&2", "o", "e", 0, {{COMMUNICATE_STDERR, "e"}, {COMMUNICATE_STDOUT, "o"}}},
        {"true", "", "", 0, {}},
        // A child ended by a signal: its lines so far arrive, and it does not read as a success.
        {"echo before; kill -9 $$; echo after", "before\n", "", 128 + SIGKILL,
         {{COMMUNICATE_STDOUT, "before\n"}}},
        {"kill -TERM $$", "", "", 128 + SIGTERM, {}},
    };
    const auto fdsBefore = openDescriptors();
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.command);
        const Collected got = runCollecting(c.command);
        EXPECT_TRUE(got.result.success);
        EXPECT_EQ(got.result.errorNumber, 0);
        EXPECT_EQ(got.result.stdoutText, c.stdoutText);
        EXPECT_EQ(got.result.stderrText, c.stderrText);
        EXPECT_EQ(got.result.exitStatus, c.exitStatus);
        EXPECT_EQ(got.lines, c.lines);

        const CommunicateResult plain = run_communicate(c.command);
        EXPECT_TRUE(plain.success);
        EXPECT_EQ(plain.stdoutText, c.stdoutText);
        EXPECT_EQ(plain.stderrText, c.stderrText);
        EXPECT_EQ(plain.exitStatus, c.exitStatus);

        EXPECT_TRUE(noChildLeft());
        EXPECT_EQ(openDescriptors(), fdsBefore);
    }
}

TEST(RunCommunicate, StandardInputIsClosed) {
    const Collected got = runCollecting("if read line; then echo got; else echo none; fi");
    EXPECT_EQ(got.result.stdoutText, "none\n");
    EXPECT_EQ(got.result.exitStatus, 0);
}

TEST(RunCommunicate, LargeOutputOnBothStreams) {
    // Both outputs at once, far beyond a pipe's capacity: neither may stall the other.
    const char* command =
        "yes out | head -n 100000 & yes err | head -n 100000 >&2; wait; printf tail";
    const auto fdsBefore = openDescriptors();
    size_t outLines = 0, errLines = 0;
    bool allWhole = true;
    std::string last;
    const CommunicateResult result =
        run_communicate(command, [&](communicate_stream stream, const std::string& line) {
            if (!last.empty())
                ADD_FAILURE() << "a line after the unfinished one: " << line;
            if (line == "tail") {
                last = line;
                return;
            }
            ++(stream == COMMUNICATE_STDOUT ? outLines : errLines);
            allWhole = allWhole && line == (stream == COMMUNICATE_STDOUT ? "out\n" : "err\n");
        });
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.stdoutText.size(), 100000u * 4 + 4);
    EXPECT_EQ(result.stderrText.size(), 100000u * 4);
    EXPECT_EQ(result.stdoutText.substr(result.stdoutText.size() - 8), "out\ntail");
    EXPECT_EQ(outLines, 100000u);
    EXPECT_EQ(errLines, 100000u);
    EXPECT_TRUE(allWhole);
    EXPECT_EQ(last, "tail");

    const CommunicateResult plain = run_communicate(command);
    EXPECT_EQ(plain.stdoutText, result.stdoutText);
    EXPECT_EQ(plain.stderrText, result.stderrText);

    EXPECT_TRUE(noChildLeft());
    EXPECT_EQ(openDescriptors(), fdsBefore);
}

TEST(RunCommunicate, ThrowingCallbackLeavesNothingBehind) {
    // The child keeps writing after the callback gave up: it must not block the clean-up.
    const auto fdsBefore = openDescriptors();
    EXPECT_THROW(run_communicate("yes", [](communicate_stream, const std::string&) {
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_TRUE(noChildLeft());
    EXPECT_EQ(openDescriptors(), fdsBefore);
}

// The state letter of a process in /proc, or 0 when it is gone.
char processState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() ? 0 : text[close + 2];
}

// A callback that gives up while the command is silent: the command, and what it started,
// are ended instead of being waited for (a silent child would otherwise hold the caller
// until it ends by itself).
TEST(RunCommunicate, ThrowingCallbackEndsASilentCommand) {
    const auto fdsBefore = openDescriptors();
    pid_t sleeper = 0;
    EXPECT_THROW(run_communicate("sleep 100000 & echo $!; wait",
                                 [&](communicate_stream, const std::string& line) {
                                     sleeper = std::stoi(line);
                                     throw std::runtime_error("stop");
                                 }),
                 std::runtime_error);
    EXPECT_TRUE(noChildLeft());
    EXPECT_EQ(openDescriptors(), fdsBefore);
    ASSERT_GT(sleeper, 0);
    // The background sleep was no child of ours: it ends on its own schedule once killed.
    while (processState(sleeper) != 0 && processState(sleeper) != 'Z')
        std::this_thread::yield();
}

TEST(RunCommunicate, WaitsWithoutSpinning) {
    // A quiet child costs the waiting thread next to no processor time.
    rusage before{}, after{};
    getrusage(RUSAGE_THREAD, &before);
    const CommunicateResult result = run_communicate("sleep 0.5");
    getrusage(RUSAGE_THREAD, &after);
    EXPECT_EQ(result.exitStatus, 0);
    const auto micros = [](const rusage& usage) {
        return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000L +
               usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
    };
    EXPECT_LT(micros(after) - micros(before), 100000L);
}

// Lists the descriptors of the started shell (or of ls, when the shell hands over to it).
const char* kListDescriptors = "ls -l /proc/$$/fd";

// The descriptor numbers of an ls -l listing, without the one ls reads /proc with.
std::set<int> parseListing(const std::string& listing) {
    std::set<int> numbers;
    std::istringstream in(listing);
    std::string line;
    while (std::getline(in, line)) {
        const size_t arrow = line.find(" -> ");
        if (arrow == std::string::npos || line.compare(arrow + 4, 6, "/proc/") == 0) {
            continue;
        }
        const size_t start = line.rfind(' ', arrow - 1) + 1;
        numbers.insert(std::stoi(line.substr(start, arrow - start)));
    }
    return numbers;
}

TEST(RunCommunicate, ChildGetsOnlyItsOutputsAndInheritableDescriptors) {
    std::set<int> expected = {STDOUT_FILENO, STDERR_FILENO};
    for (int fd : inheritableDescriptors()) {
        if (fd > STDERR_FILENO) {
            expected.insert(fd);
        }
    }
    EXPECT_EQ(parseListing(run_communicate(kListDescriptors).stdoutText), expected);

    // A command started while another call's pipes are open (as from another thread) does
    // not inherit them, or it would keep that call waiting for its end.
    std::set<int> nested;
    run_communicate("echo go", [&](communicate_stream, const std::string&) {
        nested = parseListing(run_communicate(kListDescriptors).stdoutText);
    });
    EXPECT_EQ(nested, expected);
}

// Runs with SIGCHLD ignored, so that the child is reaped by the system and waitpid fails.
class IgnoredChildSignal : public ::testing::Test {
protected:
    void SetUp() override { previous = std::signal(SIGCHLD, SIG_IGN); }
    void TearDown() override { std::signal(SIGCHLD, previous); }
    void (*previous)(int) = nullptr;
};

TEST_F(IgnoredChildSignal, FailedWaitReportsAndPassesUnfinishedLines) {
    const auto fdsBefore = openDescriptors();
    const Collected got = runCollecting("printf 'o1\\no2'; printf 'e1\\ne2' >&2; exit 4");
    EXPECT_FALSE(got.result.success);
    EXPECT_EQ(got.result.errorNumber, ECHILD);
    EXPECT_EQ(got.result.errorText, std::strerror(ECHILD));
    EXPECT_EQ(got.result.exitStatus, -1);
    EXPECT_EQ(got.result.stdoutText, "o1\no2");
    EXPECT_EQ(got.result.stderrText, "e1\ne2");
    ASSERT_EQ(got.lines.size(), 4u);
    // The complete lines arrive as read, the unfinished ones last, standard error first.
    const std::set<Line> complete(got.lines.begin(), got.lines.begin() + 2);
    EXPECT_EQ(complete,
              (std::set<Line>{{COMMUNICATE_STDOUT, "o1\n"}, {COMMUNICATE_STDERR, "e1\n"}}));
    EXPECT_EQ(got.lines[2], Line(COMMUNICATE_STDERR, "e2"));
    EXPECT_EQ(got.lines[3], Line(COMMUNICATE_STDOUT, "o2"));
    EXPECT_EQ(openDescriptors(), fdsBefore);
}

// Lowers the descriptor limit so that only `spare` more descriptors can be opened.
class DescriptorShortage : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0); }
    void TearDown() override { setrlimit(RLIMIT_NOFILE, &saved); }

    void allowOnly(int spare) {
        // dup gives the lowest free descriptor: after `spare` of them, everything below the
        // new limit is taken.
        std::vector<int> taken;
        for (int i = 0; i < spare; ++i) {
            taken.push_back(dup(STDERR_FILENO));
        }
        const int next = dup(STDERR_FILENO);
        for (int fd : taken) {
            close(fd);
        }
        close(next);
        rlimit lowered = saved;
        lowered.rlim_cur = static_cast<rlim_t>(next);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    }
    rlimit saved{};
};

TEST_F(DescriptorShortage, FailedPipeReportsAndClosesWhatItOpened) {
    // No room for the first pipe, then room for the first but not the second.
    for (int spare : {0, 2}) {
        SCOPED_TRACE(spare);
        const auto fdsBefore = openDescriptors();
        allowOnly(spare);
        const CommunicateResult result = run_communicate("echo never");
        TearDown();
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.errorNumber, EMFILE);
        EXPECT_EQ(result.errorText, std::strerror(EMFILE));
        EXPECT_EQ(result.exitStatus, -1);
        EXPECT_EQ(result.stdoutText, "");
        EXPECT_TRUE(noChildLeft());
        EXPECT_EQ(openDescriptors(), fdsBefore);
    }
}

} // namespace
} // namespace tessarine
