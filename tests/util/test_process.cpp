/*
 * Runs real commands through the two ways of starting a child: run(), which takes shell text, and
 * Process, which takes a program and an argument list. The Process tests follow start, wait and
 * getExitCode, and the fixture's log capture shows which warnings came out on the way. Several
 * tests end by checking that no child is left, so a child that nobody waited for fails the test
 * that started it.
 */
#include "glimvane/util/log.h"
#include "glimvane/util/process.h"

#include "child_checks.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace tessarine {
namespace {

using testing::noChildLeft;

// Collects log entries for the length of a test.
class ProcessTest : public ::testing::Test {
protected:
    test::LogCapture capture;
};

// A fresh folder for files the commands make.
std::filesystem::path freshFolder(const std::string& name) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("glim_process_" + name + "_" + std::to_string(getpid()));
    // The pid keeps test processes running at the same time apart; leftovers of an earlier run
    // with the same pid are removed here.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// The expected code follows the shell's convention: a command killed by signal 9 reads as 128 + 9
// = 137.
struct RunCase {
    const char* command;
    bool showOutput;
    int exitCode;
};

TEST(Run, ReturnsExitCode) {
    const RunCase cases[] = {
        {"true", true, 0},
        {"exit 3", true, 3},
        {"exit 3", false, 3},
        {"kill -9 $$", true, 128 + SIGKILL},
    };
    for (const RunCase& c : cases) {
        EXPECT_EQ(run(c.command, c.showOutput), c.exitCode) << c.command;
    }
    EXPECT_TRUE(noChildLeft());
}

// What the command writes to this process's standard output and error.
std::string capturedOutput(const std::string& command, bool showOutput) {
    const auto path = freshFolder("run") / "out";
    // Text still buffered in stdio would otherwise land in the file once the descriptors point
    // there.
    std::fflush(stdout);
    std::fflush(stderr);
    // dup2 closes the descriptor it replaces, so these copies are what keeps the original outputs
    // reachable for the restore below.
    const int savedOut = dup(STDOUT_FILENO);
    const int savedErr = dup(STDERR_FILENO);
    FILE* file = std::fopen(path.c_str(), "w");
    dup2(fileno(file), STDOUT_FILENO);
    // Both descriptors share one open file and so one write position: "y" on standard error lands
    // after "x" instead of over it.
    dup2(fileno(file), STDERR_FILENO);
    run(command, showOutput);
    dup2(savedOut, STDOUT_FILENO);
    dup2(savedErr, STDERR_FILENO);
    close(savedOut);
    close(savedErr);
    std::fclose(file);
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Run, HiddenOutputRedirectsTheWholeCommandText) {
    EXPECT_EQ(capturedOutput("echo x; echo y >&2", true), "x\ny\n");
    EXPECT_EQ(capturedOutput("echo x >&2", false), "");
    // The redirection is appended to the text, so it applies to its last command only.
    EXPECT_EQ(capturedOutput("echo x; echo y", false), "x\n");
}

TEST_F(ProcessTest, ProcessPassesArgumentsUnchanged) {
    // Texts that a shell would split, expand or run as commands reach the program as they are.
    const auto folder = freshFolder("args");
    // The name holds no slash, so it stays a single file name inside the folder.
    const std::string name = "a b; touch pwned $(touch pwned2) `x` 'q' \"d\" *";
    Process process;
    ASSERT_TRUE(process.start("touch", {(folder / name).string()}));
    process.wait();
    EXPECT_EQ(process.getExitCode(), 0);
    std::vector<std::string> made;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        made.push_back(entry.path().filename().string());
    }
    // Splitting at the spaces would give several entries, and expanding the quotes or the star a
    // different name.
    EXPECT_EQ(made, std::vector<std::string>{name});
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    std::filesystem::remove_all(folder);
    EXPECT_TRUE(capture.entries().empty());
}

struct ExitCase {
    const char* program;
    std::vector<std::string> arguments;
    int exitCode;
};

TEST_F(ProcessTest, ProcessExitCodes) {
    // In the third case sh takes the argument after the script as $0, so "x  y" becomes $1, and
    // the test succeeds only if both spaces survive.
    const ExitCase cases[] = {
        {"true", {}, 0},
        {"/bin/sh", {"-c", "exit 7"}, 7},
        {"sh", {"-c", "test \"$1\" = 'x  y'", "sh", "x  y"}, 0},
        {"sh", {"-c", "kill -9 $$"}, 128 + SIGKILL},
    };
    for (const ExitCase& c : cases) {
        Process process;
        EXPECT_EQ(process.getID(), 0);
        ASSERT_TRUE(process.start(c.program, c.arguments)) << c.program;
        EXPECT_GT(process.getID(), 0);
        // Until wait() has collected the child the code reads 255, even if the child has already
        // ended.
        EXPECT_EQ(process.getExitCode(), 255);
        process.wait();
        EXPECT_EQ(process.getExitCode(), c.exitCode) << c.program;
        EXPECT_TRUE(noChildLeft());
    }
    EXPECT_TRUE(capture.entries().empty());
}

TEST_F(ProcessTest, ProcessThatCannotStart) {
    Process process;
    // A program that cannot be executed has to show in the result of start itself, with no id and
    // no child left over.
    EXPECT_FALSE(process.start("/nonexistent/program", {"x"}));
    EXPECT_FALSE(process.start("no-such-program-in-path", {}));
    EXPECT_EQ(process.getID(), 0);
    EXPECT_TRUE(noChildLeft());
    EXPECT_TRUE(capture.contains(LogLevel::WARNING,
                                 "Cannot start /nonexistent/program: No such file or directory"));
}

TEST_F(ProcessTest, WaitOnUnstartedProcess) {
    Process process;
    process.wait();
    EXPECT_EQ(process.getExitCode(), 255);
    EXPECT_TRUE(capture.contains(LogLevel::WARNING, "Wait on unstarted process"));
}

// The second start is refused although "exit 0" may have finished by then, because nothing has
// waited for it yet. The inner block ends without a wait, which leaves the reaping to the
// destructor.
TEST_F(ProcessTest, ProcessIsStartedOnceAndReapedOnDestruction) {
    {
        Process process;
        ASSERT_TRUE(process.start("sh", {"-c", "exit 0"}));
        EXPECT_FALSE(process.start("true", {}));
        const std::string running =
            "Process " + std::to_string(process.getID()) + " is already running";
        EXPECT_TRUE(capture.contains(LogLevel::WARNING, running));
    }
    EXPECT_TRUE(noChildLeft());
}

} // namespace
} // namespace tessarine
