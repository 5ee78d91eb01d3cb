// The local file system's copy, rename, remove and directory creation against what cp, mv,
// rm and mkdir do to a copy of the same tree: same success, same resulting tree.
#include "glimvane/filesystem/local_filesystem.h"
#include "support/log_capture.h"
#include "tree_peers.h"

namespace tessarine::testing {
namespace {

// Selects the call that runOurs makes. Copy and rename use both paths of a case, the others use
// just the first.
enum class Op { copy, rename, remove, makeDirectory, makeDirectories };

// One operation to run on our tree, and the command that should do the same to the other tree. A
// new case needs paths that exist, or are missing, in the tree that TreePair sets up.
struct PeerCase {
    const char* label;
    Op op;
    std::string from;
    std::string to;
    // "@" stands for the tree's root and a slash. Empty: no peer does the same, and the tree
    // must stay as it was.
    std::vector<std::string> peer;
    // Expected of our return value and, where there is a peer, of its exit code too, so a wrong
    // expectation shows up even when our code agrees with it.
    bool succeeds;
};

// With root "/t", "@src/a.txt" becomes "/t/src/a.txt". Options such as "-T" and the empty second
// path of a remove come back unchanged, so whole command lines can be passed through word by word.
std::string rooted(const std::string& root, const std::string& word) {
    return !word.empty() && word[0] == '@' ? root + "/" + word.substr(1) : word;
}

bool runOurs(LocalFilesystem& fs, const PeerCase& c, const std::string& root) {
    const std::string from = rooted(root, c.from), to = rooted(root, c.to);
    switch (c.op) {
    case Op::copy:
        return fs.copy(from, to);
    case Op::rename:
        return fs.rename(from, to);
    case Op::remove:
        return fs.remove(from);
    case Op::makeDirectory:
        return fs.makeDirectory(from);
    case Op::makeDirectories:
        return fs.makeDirectories(from);
    }
    // Reached just for a value outside the enumerators; without it such a value would run off the
    // end of a function that returns bool.
    return false;
}

// Runs each case on both trees and compares the outcome and then the trees. Failing cases are
// compared as well, so an operation that returns false but leaves a half-made file or folder
// behind is caught.
void checkAgainstPeers(const std::vector<PeerCase>& cases) {
    LocalFilesystem fs;
    for (const PeerCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A new pair for each case keeps the changes of one case from reaching the next, so cases
        // can be added or reordered freely.
        TreePair trees;
        // Taken from the other tree, which our operation does not touch; it can stand for our own
        // starting state because both trees begin equal.
        const std::string before = snapshot(trees.theirs);
        EXPECT_EQ(runOurs(fs, c, trees.ours), c.succeeds);
        if (c.peer.empty()) {
            EXPECT_EQ(snapshot(trees.ours), before);
            continue;
        }
        std::vector<std::string> command;
        for (const std::string& word : c.peer)
            command.push_back(rooted(trees.theirs, word));
        // A peer reports success with exit code 0; every other code counts as failure, whatever
        // its number.
        EXPECT_EQ(runPeer(command) == 0, c.succeeds);
        EXPECT_EQ(snapshot(trees.ours), snapshot(trees.theirs));
    }
}

// Plain cp follows a link given as its source and fails on a dangling one, which makes it a
// fitting peer for both link cases.
TEST(FilesystemPeers, CopyMatchesCp) {
    checkAgainstPeers({
        {"file to a new name", Op::copy, "@src/a.txt", "@src/a2.txt",
         {"cp", "@src/a.txt", "@src/a2.txt"}, true},
        {"executable keeps its mode", Op::copy, "@src/run.sh", "@run.sh",
         {"cp", "@src/run.sh", "@run.sh"}, true},
        {"empty file", Op::copy, "@src/empty.txt", "@outside/empty.txt",
         {"cp", "@src/empty.txt", "@outside/empty.txt"}, true},
        {"link copies its target's content", Op::copy, "@src/link_a", "@src/a3.txt",
         {"cp", "@src/link_a", "@src/a3.txt"}, true},
        {"missing source", Op::copy, "@src/missing", "@x", {"cp", "@src/missing", "@x"}, false},
        {"dangling link", Op::copy, "@src/dangling", "@x", {"cp", "@src/dangling", "@x"}, false},
        {"into a missing folder", Op::copy, "@src/a.txt", "@nowhere/a.txt",
         {"cp", "@src/a.txt", "@nowhere/a.txt"}, false},
        // cp would overwrite; an existing target is refused and left alone.
        {"onto an existing file", Op::copy, "@src/a.txt", "@src/sub/b.txt", {}, false},
    });
}

// Unlike cp -r, a folder copy takes one level: the files, and the subfolders empty.
TEST(FilesystemPeers, FolderCopyTakesOneLevel) {
    TreePair trees;
    LocalFilesystem fs;
    EXPECT_TRUE(fs.copy(trees.ours + "/src/sub", trees.ours + "/sub2"));
    ASSERT_EQ(runPeer({"cp", "-r", trees.theirs + "/src/sub", trees.theirs + "/sub2"}), 0);
    // cp -r has also copied the file inside deeper. Removing it leaves deeper as an empty folder,
    // which is just what a copy of one level has to produce. Another file added below deeper in
    // the tree would have to be removed here too.
    ASSERT_EQ(runPeer({"rm", trees.theirs + "/sub2/deeper/c.txt"}), 0);
    EXPECT_EQ(snapshot(trees.ours), snapshot(trees.theirs));
}

// With -T, mv takes the target as the new name itself. Without it, moving emptydir onto the full
// folder sub would put it inside sub and succeed, and the failing folder cases would no longer
// match a rename. The -f keeps mv from asking before it replaces a file.
TEST(FilesystemPeers, RenameMatchesMvWithoutTargetFolder) {
    checkAgainstPeers({
        {"file to a new name", Op::rename, "@src/a.txt", "@src/z.txt",
         {"mv", "-T", "@src/a.txt", "@src/z.txt"}, true},
        {"file replaces a file", Op::rename, "@src/a.txt", "@src/sub/b.txt",
         {"mv", "-T", "-f", "@src/a.txt", "@src/sub/b.txt"}, true},
        {"folder to another place", Op::rename, "@src/sub", "@outside/moved",
         {"mv", "-T", "@src/sub", "@outside/moved"}, true},
        {"folder replaces an empty folder", Op::rename, "@src/sub", "@src/emptydir",
         {"mv", "-T", "@src/sub", "@src/emptydir"}, true},
        {"link moves itself", Op::rename, "@src/link_sub", "@src/link_moved",
         {"mv", "-T", "@src/link_sub", "@src/link_moved"}, true},
        {"folder onto a full folder", Op::rename, "@src/emptydir", "@src/sub",
         {"mv", "-T", "@src/emptydir", "@src/sub"}, false},
        {"file onto a folder", Op::rename, "@src/a.txt", "@src/emptydir",
         {"mv", "-T", "@src/a.txt", "@src/emptydir"}, false},
        {"missing source", Op::rename, "@src/missing", "@src/x",
         {"mv", "-T", "@src/missing", "@src/x"}, false},
        {"into a missing folder", Op::rename, "@src/a.txt", "@nowhere/a.txt",
         {"mv", "-T", "@src/a.txt", "@nowhere/a.txt"}, false},
    });
}

// For rm, -d allows empty folders and -f makes a missing path a success, so remove must return
// true when there is nothing to remove. Neither option descends into folders, hence the full
// folder fails. A link is removed itself and the folder it points to stays.
TEST(FilesystemPeers, RemoveMatchesRmOfFilesAndEmptyFolders) {
    checkAgainstPeers({
        {"file", Op::remove, "@src/a.txt", "", {"rm", "-d", "-f", "@src/a.txt"}, true},
        {"nothing there", Op::remove, "@src/missing", "", {"rm", "-d", "-f", "@src/missing"},
         true},
        {"empty folder", Op::remove, "@src/emptydir", "", {"rm", "-d", "-f", "@src/emptydir"},
         true},
        {"link, not its folder", Op::remove, "@src/link_sub", "",
         {"rm", "-d", "-f", "@src/link_sub"}, true},
        {"dangling link", Op::remove, "@src/dangling", "", {"rm", "-d", "-f", "@src/dangling"},
         true},
        {"full folder", Op::remove, "@src/sub", "", {"rm", "-d", "-f", "@src/sub"}, false},
    });
}

// One level is made at most: "@src/x/y" has to fail because x is missing, while makeDirectories
// creates such a path in the next test.
TEST(FilesystemPeers, MakeDirectoryMatchesMkdir) {
    checkAgainstPeers({
        {"new", Op::makeDirectory, "@src/new", "", {"mkdir", "@src/new"}, true},
        {"trailing slash", Op::makeDirectory, "@src/new/", "", {"mkdir", "@src/new/"}, true},
        // Already there is no error, as with -p.
        {"existing folder", Op::makeDirectory, "@src/sub", "", {"mkdir", "-p", "@src/sub"},
         true},
        {"through a folder link", Op::makeDirectory, "@src/link_sub/new", "",
         {"mkdir", "@src/link_sub/new"}, true},
        {"a file has the name", Op::makeDirectory, "@src/a.txt", "", {"mkdir", "@src/a.txt"},
         false},
        {"missing parent", Op::makeDirectory, "@src/x/y", "", {"mkdir", "@src/x/y"}, false},
        {"below a file", Op::makeDirectory, "@src/a.txt/x", "", {"mkdir", "@src/a.txt/x"},
         false},
    });
}

// Each missing level is created, and existing folders or links to folders on the way are passed
// through. A file or a dangling link on the way stops it, since neither can be entered as a
// folder.
TEST(FilesystemPeers, MakeDirectoriesMatchesMkdirP) {
    checkAgainstPeers({
        {"several levels", Op::makeDirectories, "@src/x/y/z", "", {"mkdir", "-p", "@src/x/y/z"},
         true},
        {"trailing slash", Op::makeDirectories, "@src/x/y/", "", {"mkdir", "-p", "@src/x/y/"},
         true},
        {"doubled slashes", Op::makeDirectories, "@src//x//y", "", {"mkdir", "-p", "@src//x//y"},
         true},
        {"existing folder", Op::makeDirectories, "@src/sub/deeper", "",
         {"mkdir", "-p", "@src/sub/deeper"}, true},
        {"through a folder link", Op::makeDirectories, "@src/link_sub/x/y", "",
         {"mkdir", "-p", "@src/link_sub/x/y"}, true},
        {"a file has the name", Op::makeDirectories, "@src/a.txt", "",
         {"mkdir", "-p", "@src/a.txt"}, false},
        {"below a file", Op::makeDirectories, "@src/a.txt/x/y", "",
         {"mkdir", "-p", "@src/a.txt/x/y"}, false},
        {"below a dangling link", Op::makeDirectories, "@src/dangling/x", "",
         {"mkdir", "-p", "@src/dangling/x"}, false},
    });
}

TEST(FilesystemPeers, FailuresAreLoggedAsWarnings) {
    TreePair trees;
    LocalFilesystem fs;
    test::LogCapture log(LogLevel::WARNING);
    const std::string root = trees.ours;
    EXPECT_FALSE(fs.remove(root + "/src/sub"));
    EXPECT_FALSE(fs.rename(root + "/src/missing", root + "/x"));
    EXPECT_FALSE(fs.makeDirectory(root + "/src/a.txt"));
    EXPECT_FALSE(fs.makeDirectories(root + "/src/a.txt/x"));
    EXPECT_FALSE(fs.copy(root + "/src/missing", root + "/x"));
    const auto entries = log.entriesAt(LogLevel::WARNING);
    // Must stop the test on a mismatch: the loop below indexes prefixes by entry, and a sixth
    // warning would read past the array.
    ASSERT_EQ(entries.size(), 5u);
    // In the order of the calls above, one warning for each. Both directory calls share one
    // wording.
    const std::string prefixes[] = {
        "Could not remove '" + root + "/src/sub': ",
        "Could not rename '" + root + "/src/missing' => '" + root + "/x': ",
        "Failed to create directory: ",
        "Failed to create directory: ",
        "Failed to copy: ",
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        // rfind with position 0 can match just at the start, so this is a prefix check; the error
        // text that follows is left open.
        EXPECT_EQ(entries[i].message.rfind(prefixes[i], 0), 0u) << entries[i].message;
        EXPECT_EQ(entries[i].object, "");
    }
    // The error text names the path.
    EXPECT_NE(entries[2].message.find(root + "/src/a.txt"), std::string::npos);
}

} // namespace
} // namespace tessarine::testing
