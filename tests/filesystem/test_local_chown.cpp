// Ownership changes against the system's chown on a copy of the same tree, and owners and
// paths that a shell would have read as commands.
#include "glimvane/filesystem/local_filesystem.h"
#include "support/log_capture.h"
#include "tree_peers.h"

#include <pwd.h>

namespace tessarine::testing {
namespace {

// The short-circuit order matters little here, but all three must hold: an effective root user and
// both accounts in the user database.
bool canChangeOwners() { return geteuid() == 0 && getpwnam("nobody") && getpwnam("daemon"); }

// One call, made through LocalFilesystem on one tree and through the command on the other;
// succeeds is the outcome expected of both.
struct ChownCase {
    const char* label;
    std::string owner;
    std::string path; // under the tree's root
    bool recursive;
    bool succeeds;
};

TEST(LocalChown, MatchesTheChownCommand) {
    if (!canChangeOwners())
        GTEST_SKIP() << "changing owners needs root and the users nobody and daemon";
    const ChownCase cases[] = {
        {"a file", "daemon", "src/a.txt", false, true},
        {"a folder alone", "nobody", "src", false, true},
        {"a whole tree, links themselves, outside/ untouched", "nobody", "src", true, true},
        {"user and group", "nobody:nogroup", "src", true, true},
        {"a link is followed", "daemon", "src/link_a", false, true},
        {"recursive on a link changes the link only", "daemon", "src/link_out", true, true},
        {"recursive on a file", "daemon", "src/sub/b.txt", true, true},
        {"name with shell characters", "nobody", "src/x; touch pwned $(touch pwned2)", true,
         true},
        {"unknown user", "no_such_user_here", "src", true, false},
        {"unknown group", "nobody:no_such_group_here", "src", false, false},
        {"missing path", "nobody", "src/missing", false, false},
        {"missing path, recursive", "nobody", "src/missing", true, false},
        {"dangling link", "nobody", "src/dangling", false, false},
    };
    LocalFilesystem fs;
    for (const ChownCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Fresh trees for each case, so owners set by one case cannot hide a missing change in the
        // next.
        TreePair trees;
        // A shell would split this name at the semicolon and run the rest; here it must stay one
        // file name, present in both trees.
        writeText(trees.ours + "/src/x; touch pwned $(touch pwned2)", "x");
        writeText(trees.theirs + "/src/x; touch pwned $(touch pwned2)", "x");
        EXPECT_EQ(fs.chown(c.owner, trees.ours + "/" + c.path, c.recursive), c.succeeds);
        // The command line the shell form used to run, as an argument list.
        std::vector<std::string> command{"chown", c.owner};
        if (c.recursive)
            command.push_back("-R");
        command.push_back(trees.theirs + "/" + c.path);
        // The peer confirms the table: an exit status of 0 must coincide with the expected
        // success.
        EXPECT_EQ(runPeer(command) == 0, c.succeeds);
        // Compared after failures too, so a refused or failed call must leave the same state as
        // the command does.
        EXPECT_EQ(snapshot(trees.ours), snapshot(trees.theirs));
    }
}

TEST(LocalChown, OwnersThatAreNotNamesAreRefused) {
    TempDir dir;
    const std::string target = dir.file("target");
    const std::string marker = dir.file("marker");
    writeText(target, "x");
    // Covers shell syntax, text that chown would take as an option, empty user or group halves, a
    // second colon, a slash and a newline.
    const std::string owners[] = {
        "",
        "root; touch " + marker,
        "$(touch " + marker + ")",
        "`touch " + marker + "`",
        "root " + target,
        "-R",
        "--reference=/",
        ":root",
        "root:",
        "root:root:root",
        "root/..",
        "root\n",
    };
    LocalFilesystem fs;
    test::LogCapture log(LogLevel::WARNING);
    for (const std::string& owner : owners) {
        SCOPED_TRACE(owner);
        EXPECT_FALSE(fs.chown(owner, target, true));
        // The message quotes the owner unchanged and shows that the name check refused it, not a
        // chown that was tried and failed.
        EXPECT_TRUE(log.contains("Refusing to change owner to '" + owner + "': not a user name"));
    }
    // One check after the loop is enough, because the owners that embed a touch command all name
    // this same marker.
    EXPECT_FALSE(stdfs::exists(marker));
}

TEST(LocalChown, SucceedsAsTrue) {
    // Handing a file to its own owner needs no privilege.
    TempDir dir;
    const std::string target = dir.file("target");
    writeText(target, "x");
    const passwd* self = getpwuid(geteuid());
    // Stops the test here, since the account's name is read through this pointer below.
    ASSERT_NE(self, nullptr);
    LocalFilesystem fs;
    EXPECT_TRUE(fs.chown(self->pw_name, target, false));
    // An empty name stands for the temporary folder itself, so the recursion also covers target.
    EXPECT_TRUE(fs.chown(self->pw_name, dir.file(""), true));
    EXPECT_FALSE(fs.chown(self->pw_name, dir.file("missing"), false));
}

} // namespace
} // namespace tessarine::testing
