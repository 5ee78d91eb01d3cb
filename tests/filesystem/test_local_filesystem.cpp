// Reading, writing, existence, entry descriptions and listings of the local file system.
#include "glimvane/core/typeinfo.h"
#include "glimvane/filesystem/local_filesystem.h"
#include "support/log_capture.h"
#include "tree_peers.h"

#include <sstream>

#include <sys/socket.h>
#include <sys/un.h>
#include <utime.h>

namespace tessarine::testing {
namespace {

// Gives each test its own temporary folder, file system object and log capture, so files and
// messages do not carry over from one test to another.
class LocalFilesystemTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return dir.file(name); }

    TempDir dir;
    LocalFilesystem fs;
    test::LogCapture log;
};

// Reduces the captured entries of one level to their texts, so a test can compare the complete
// list and thereby notice extra messages as well as missing ones.
std::vector<std::string> messagesAt(const test::LogCapture& log, LogLevel level) {
    std::vector<std::string> result;
    for (const LogEntry& entry : log.entriesAt(level))
        result.push_back(entry.message);
    return result;
}

TEST_F(LocalFilesystemTest, WriteThenReadRoundTrips) {
    // The explicit length of 5 counts a, NUL, b, 0xff and newline; without it the string would end
    // at the NUL and hold only "a".
    const std::string binary("a\0b\xff\n", 5);
    const std::string large(3 << 20, 'x'); // beyond any single read chunk
    // All three go to the same file in this order, so the final 4 bytes must also replace 3 MiB
    // without leaving a tail.
    for (const std::string& content : {binary, large, std::string("text")}) {
        std::string back;
        ASSERT_TRUE(fs.write(path("f"), content));
        ASSERT_TRUE(fs.read(path("f"), back));
        EXPECT_EQ(back, content);
        // Reads the file by a second route, so an error that write and read share cannot cancel
        // itself out.
        EXPECT_EQ(readFile(path("f")), content);
    }
}

// A NUL byte ends the path for the system: "<dir>/inner/..\0/x" would list or change <dir>.
// Every operation refuses such a path and touches nothing.
TEST_F(LocalFilesystemTest, PathsWithNulBytesAreRefused) {
    using namespace std::string_literals;
    ASSERT_TRUE(fs.makeDirectory(path("inner")));
    writeText(path("kept"), "x");
    // The s suffix keeps all 6 characters of the literal; appended as a plain C string it would
    // stop at the NUL and test nothing.
    const std::string parent = path("inner") + "/..\0/x"s;
    // Cut at the NUL this names the existing file "kept", so an operation that passed it on would
    // reach a real file.
    const std::string file = path("kept") + "\0.tmp"s;
    std::vector<FileInfo> entries;
    EXPECT_FALSE(fs.listDirectory(parent, entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(fs.chown("root", parent, false));
    EXPECT_FALSE(fs.chown("root", parent, true));
    EXPECT_FALSE(fs.exists(file));
    std::string data;
    EXPECT_FALSE(fs.read(file, data));
    EXPECT_FALSE(fs.write(file, "y"));
    EXPECT_FALSE(fs.remove(file));
    EXPECT_FALSE(fs.rename(file, path("moved")));
    // The source is valid here, so the refusal has to come from checking the destination.
    EXPECT_FALSE(fs.rename(path("kept"), path("moved") + "\0"s));
    EXPECT_FALSE(fs.copy(file, path("copy")));
    EXPECT_FALSE(fs.makeDirectory(path("inner") + "/..\0/d"s));
    EXPECT_FALSE(fs.makeDirectories(path("inner") + "/..\0/d/e"s));
    EXPECT_EQ(fs.getFileInfo(file).type, FileType::missing);
    // Return values alone would not show a side effect, so the file and the possible destinations
    // are inspected as well.
    EXPECT_EQ(readFile(path("kept")), "x");
    EXPECT_FALSE(std::filesystem::exists(path("moved")));
    EXPECT_FALSE(std::filesystem::exists(path("copy")));
}

TEST_F(LocalFilesystemTest, WriteReplacesTheWholeFile) {
    writeText(path("f"), "a much longer content than the new one");
    ASSERT_TRUE(fs.write(path("f"), "short"));
    EXPECT_EQ(readFile(path("f")), "short");
}

TEST_F(LocalFilesystemTest, WriteFailuresAreReported) {
    // /dev/full refuses every byte: small writes fail when flushed, large ones at once.
    for (size_t size : {size_t(1), size_t(1) << 20}) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(fs.write("/dev/full", std::string(size, 'x')));
    }
    EXPECT_FALSE(fs.write(path("missing/f"), "x"));
    // An empty name gives the folder itself, which cannot be opened for writing.
    EXPECT_FALSE(fs.write(dir.file(""), "x"));
    // Comparing the whole list pins one message per failure, in call order, and separates failures
    // while writing from failures to open.
    EXPECT_EQ(messagesAt(log, LogLevel::ERROR),
              (std::vector<std::string>{"Could not write: /dev/full", "Could not write: /dev/full",
                                        "Failed to open file for writing: " + path("missing/f"),
                                        "Failed to open file for writing: " + dir.file("")}));
}

TEST_F(LocalFilesystemTest, WriteAtomicallyReplacesTheFileAsAWhole) {
    writeText(path("f"), "a much longer content than the new one");
    // Mode 0604 is chosen to stand out: a newly created file under the common umask 022 would get
    // 0644, so equality below means the old mode was carried over.
    stdfs::permissions(path("f"), stdfs::perms::owner_read | stdfs::perms::owner_write |
                                      stdfs::perms::others_read);
    ASSERT_TRUE(fs.writeAtomically(path("f"), "short"));
    EXPECT_EQ(readFile(path("f")), "short");
    EXPECT_EQ(stdfs::status(path("f")).permissions(),
              stdfs::perms::owner_read | stdfs::perms::owner_write | stdfs::perms::others_read);
    // The temporary file sits beside the target with ".tmp" added, and must be gone after success.
    EXPECT_FALSE(stdfs::exists(path("f.tmp")));

    // With no earlier file there is no mode to preserve, and the write simply creates it.
    ASSERT_TRUE(fs.writeAtomically(path("new"), "created"));
    EXPECT_EQ(readFile(path("new")), "created");

    // Through a link the file it names is replaced; the link stays a link.
    writeText(path("target"), "old");
    // A relative link target is resolved from the link's own folder, not from the working
    // directory.
    stdfs::create_symlink("target", path("link"));
    ASSERT_TRUE(fs.writeAtomically(path("link"), "new"));
    EXPECT_TRUE(stdfs::is_symlink(path("link")));
    EXPECT_EQ(readFile(path("target")), "new");
}

TEST_F(LocalFilesystemTest, AFailedAtomicWriteLeavesTheOldFile) {
    writeText(path("f"), "old");
    // A folder where the temporary file would go makes the write fail.
    stdfs::create_directory(path("f.tmp"));
    // The failure happens on opening the temporary file, before anything has touched "f".
    EXPECT_FALSE(fs.writeAtomically(path("f"), "new"));
    EXPECT_EQ(readFile(path("f")), "old");
    EXPECT_FALSE(fs.writeAtomically(path("missing/f"), "x"));
    // Both messages name the ".tmp" path, because that is the file opened for writing.
    EXPECT_EQ(messagesAt(log, LogLevel::ERROR),
              (std::vector<std::string>{"Failed to open file for writing: " + path("f.tmp"),
                                        "Failed to open file for writing: " + path("missing/f.tmp")}));
}

TEST_F(LocalFilesystemTest, ReadOfEmptyAndLinkedFiles) {
    writeText(path("empty"), "");
    writeText(path("target"), "through the link");
    stdfs::create_symlink("target", path("link"));
    // Starts with content so that reading the empty file must clear it, not merely leave it alone.
    std::string data = "old";
    EXPECT_TRUE(fs.read(path("empty"), data));
    EXPECT_EQ(data, "");
    EXPECT_TRUE(fs.read(path("link"), data));
    EXPECT_EQ(data, "through the link");
    // An empty file is a successful read of 0 bytes, not an error.
    EXPECT_TRUE(messagesAt(log, LogLevel::ERROR).empty());
}

TEST_F(LocalFilesystemTest, ReadFailuresLeaveDataAlone) {
    stdfs::create_symlink("nowhere", path("dangling"));
    stdfs::create_directory(path("folder"));
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {path("missing"), "File does not exist: " + path("missing")},
        {path("dangling"), "File does not exist: " + path("dangling")},
        // A folder opens but claims a length it never delivers.
        {path("folder"), "Could not read: " + path("folder")},
        // A length that cannot be told.
        {"/proc/self/status", "Could not read: /proc/self/status"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Set anew for each case, so a change made by one failure cannot pass unnoticed in the
        // next.
        std::string data = "unchanged";
        EXPECT_FALSE(fs.read(c.path, data));
        EXPECT_EQ(data, "unchanged");
        auto errors = messagesAt(log, LogLevel::ERROR);
        ASSERT_FALSE(errors.empty());
        // The capture spans the whole loop, so the current case's message is the last one.
        EXPECT_EQ(errors.back(), c.message);
    }
}

// A sysfs attribute claims 4096 bytes and delivers a line: the read comes back short.
TEST_F(LocalFilesystemTest, ShortReadIsAFailure) {
    std::string shortFile;
    for (const char* candidate :
         {"/sys/kernel/mm/transparent_hugepage/enabled", "/sys/devices/system/cpu/cpu0/uevent",
          "/sys/kernel/uevent_seqnum", "/sys/power/state"}) {
        struct stat status {};
        // A candidate serves only if it really delivers less than it claims, for example 30 bytes
        // out of 4096. The first match is used.
        if (stat(candidate, &status) == 0 && status.st_size > 0 &&
            static_cast<off_t>(readFile(candidate).size()) < status.st_size) {
            shortFile = candidate;
            break;
        }
    }
    // Which attributes exist depends on the kernel and on whether sysfs is mounted.
    if (shortFile.empty())
        GTEST_SKIP() << "no sysfs attribute to read";
    std::string data = "unchanged";
    EXPECT_FALSE(fs.read(shortFile, data));
    EXPECT_EQ(data, "unchanged");
    EXPECT_EQ(messagesAt(log, LogLevel::ERROR),
              (std::vector<std::string>{"Could not read: " + shortFile}));
}

TEST_F(LocalFilesystemTest, ExistsFollowsLinks) {
    makeSampleTree(path("t"));
    struct Case {
        std::string path;
        bool exists;
    };
    // A dangling link counts as absent because its target decides, a path below a regular file is
    // absent too, and repeated slashes make no difference.
    const Case cases[] = {
        {"t/src/a.txt", true},   {"t/src/sub", true},          {"t/src/link_a", true},
        {"t/src/link_sub", true}, {"t/src/dangling", false},   {"t/src/missing", false},
        {"t/src/a.txt/x", false}, {"t//src///a.txt", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fs.exists(path(c.path)), c.exists);
    }
    // Asking about an absent path is an ordinary question and must not warn.
    EXPECT_TRUE(log.entriesAt(LogLevel::WARNING).empty());
}

TEST_F(LocalFilesystemTest, FileInfoMatchesStat) {
    writeText(path("file"), "12345");
    chmod(path("file").c_str(), 0640);
    // The first value is the access time and the second the modification time; they differ by 123
    // seconds so that mixing them up would show.
    const utimbuf times{1500000000, 1500000123};
    utime(path("file").c_str(), &times);
    stdfs::create_directory(path("folder"));
    chmod(path("folder").c_str(), 0750);
    stdfs::create_symlink("file", path("link"));
    // Opening a FIFO for reading normally blocks until a writer appears, so describing entries
    // must not involve opening them.
    mkfifo(path("fifo").c_str(), 0600);

    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = path("sock");
    // The address holds the path in a small fixed array. Strictly less leaves room for the
    // terminating NUL, which string::copy does not write but the zeroed struct supplies.
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    socketPath.copy(address.sun_path, socketPath.size());
    // Binding is what creates the socket's entry in the folder.
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    // Type and size are stated by hand, because the size is 0 for everything but regular files,
    // while stat may report, say, 4096 for a folder. Mode and time are compared with stat instead.
    struct Case {
        std::string path;
        FileType type;
        uint64_t size;
    };
    std::vector<Case> cases = {
        {path("file"), FileType::file, 5},
        {path("link"), FileType::file, 5},
        {path("folder"), FileType::directory, 0},
        {path("fifo"), FileType::pipe, 0},
        {socketPath, FileType::socket, 0},
        {"/dev/null", FileType::charspecial, 0},
    };
    // Creating a block device needs privilege, so an existing one is borrowed. Where /dev has
    // none, as in many containers, this type is left out.
    for (const auto& entry : stdfs::directory_iterator("/dev")) {
        if (entry.is_block_file()) {
            cases.push_back({entry.path().string(), FileType::blockspecial, 0});
            break;
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const FileInfo info = fs.getFileInfo(c.path);
        struct stat status {};
        // stat follows links, so the link is expected to carry the mode and time of the file it
        // points to.
        ASSERT_EQ(stat(c.path.c_str(), &status), 0);
        EXPECT_EQ(info.type, c.type);
        EXPECT_EQ(info.path, c.path);
        EXPECT_EQ(info.size, c.size);
        // The mask drops the file type bits and keeps permissions with setuid, setgid and sticky:
        // 0100640 becomes 0640.
        EXPECT_EQ(info.permissions, static_cast<int32_t>(status.st_mode & 07777));
        EXPECT_EQ(info.modifiedTime, static_cast<int64_t>(status.st_mtime));
    }
    // Fixed values back up the comparison with stat, which alone would also pass if chmod or utime
    // had failed.
    EXPECT_EQ(fs.getFileInfo(path("file")).permissions, 0640);
    EXPECT_EQ(fs.getFileInfo(path("file")).modifiedTime, 1500000123);
    close(sock);
}

TEST_F(LocalFilesystemTest, FileInfoOfMissingPaths) {
    stdfs::create_symlink("nowhere", path("dangling"));
    const std::string doubled = dir.file("") + "/missing";
    // A dangling link is described just like a path that does not exist: type missing and all
    // numbers zero.
    for (const std::string& given : {path("missing"), path("dangling"), doubled}) {
        SCOPED_TRACE(given);
        const FileInfo info = fs.getFileInfo(given);
        EXPECT_EQ(info.type, FileType::missing);
        EXPECT_EQ(info.size, 0u);
        EXPECT_EQ(info.permissions, 0);
        EXPECT_EQ(info.modifiedTime, 0);
        EXPECT_TRUE(log.contains(given + " does not exist"));
    }
    // The path as reported has single slashes; the message kept the path as given.
    EXPECT_EQ(fs.getFileInfo(doubled).path, path("missing"));
}

TEST_F(LocalFilesystemTest, FileInfoCleansSlashes) {
    stdfs::create_directories(path("data/media"));
    const std::string root = dir.file("");
    // Repeated slashes collapse to one, but a single trailing slash is kept.
    EXPECT_EQ(fs.getFileInfo(root + "/data//media/").path, path("data/media/"));
    EXPECT_EQ(fs.getFileInfo("//" + root + "//data").path, path("data"));
}

// The peer: find -L lists the same entries with the same kinds, sizes, modes and times.
std::string findListing(const std::string& folder) {
    std::string out;
    // Depth 1 on both ends leaves out the folder itself and everything below its entries. The
    // fields are name, type letter, size, octal mode and modification time in seconds.
    EXPECT_EQ(runPeer({"find", "-L", folder, "-mindepth", "1", "-maxdepth", "1", "-printf",
                       "%f %y %s %m %T@\\n"},
                      &out),
              0);
    std::istringstream lines(out);
    std::vector<std::string> rows;
    // Extraction splits at white space, so this works only for entry names without spaces.
    for (std::string name, kind, size, mode, time; lines >> name >> kind >> size >> mode >> time;) {
        const char* type = kind == "f"   ? "file"
                           : kind == "d" ? "directory"
                           : kind == "l" ? "missing" // find -L keeps only broken links as links
                                         : "other";
        // Mirrors FileInfo, which gives a size to regular files only.
        if (kind != "f")
            size = "0";
        // find reports the broken link's own mode and time, whereas FileInfo has zeros for a
        // missing target.
        if (kind == "l")
            mode = "0", time = "0";
        // find prints fractions of a second; cutting at the dot turns 1500000123.25 into
        // 1500000123, the whole seconds that FileInfo holds.
        rows.push_back(name + " " + type + " " + size + " " + mode + " " +
                       time.substr(0, time.find('.')));
    }
    // Neither side promises an order of entries, so both are sorted before comparison.
    std::sort(rows.begin(), rows.end());
    std::string text;
    for (const std::string& row : rows)
        text += row + "\n";
    return text;
}

// Must build its rows in exactly the format of findListing, since the two texts are compared as a
// whole.
std::string describe(const std::vector<FileInfo>& entries) {
    std::vector<std::string> rows;
    for (const FileInfo& info : entries) {
        // Permissions of at most 07777 need 4 octal digits and the terminator, so 8 bytes suffice.
        char mode[8];
        std::snprintf(mode, sizeof mode, "%o", info.permissions);
        rows.push_back(info.getName() + " " + toStr(info.type) + " " + std::to_string(info.size) +
                       " " + mode + " " + std::to_string(info.modifiedTime));
    }
    std::sort(rows.begin(), rows.end());
    std::string text;
    for (const std::string& row : rows)
        text += row + "\n";
    return text;
}

TEST_F(LocalFilesystemTest, ListDirectoryMatchesFind) {
    makeSampleTree(path("data/media"));
    const std::string folder = path("data/media/src");
    // The same folder as above, spelled with extra slashes: entry paths must come back clean
    // although the log quotes this spelling.
    const std::string given = dir.file("") + "/data//media/src/";
    std::vector<FileInfo> entries(1); // kept: the list is not cleared
    ASSERT_TRUE(fs.listDirectory(given, entries));
    ASSERT_FALSE(entries.empty());
    // Drops the element that was there before the call; the new entries were appended behind it.
    entries.erase(entries.begin());
    // A fixed count guards against both listings agreeing on too little. It has to change along
    // with the sample tree's src folder.
    EXPECT_EQ(entries.size(), 10u);
    EXPECT_EQ(describe(entries), findListing(folder));
    for (const FileInfo& info : entries) {
        EXPECT_EQ(info.path, folder + "/" + info.getName());
        EXPECT_EQ(info.getDirectory(), folder);
    }
    EXPECT_TRUE(log.contains("List directory " + given));
    // A broken link does not fail the listing or vanish from it; it is listed as missing and noted
    // in the log.
    EXPECT_TRUE(log.contains(folder + "/dangling does not exist"));
}

TEST_F(LocalFilesystemTest, ListingAFileOrNothingFails) {
    writeText(path("file"), "x");
    for (const std::string& given : {path("file"), path("missing")}) {
        SCOPED_TRACE(given);
        std::vector<FileInfo> entries;
        EXPECT_FALSE(fs.listDirectory(given, entries));
        EXPECT_TRUE(entries.empty());
        auto warnings = messagesAt(log, LogLevel::WARNING);
        ASSERT_FALSE(warnings.empty());
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; the reason after the colon is left unchecked.
        EXPECT_EQ(warnings.back().rfind("Failed to list directory '" + given + "': ", 0), 0u);
    }
}

// Needs no fixture and handles registration itself, because the type registry is shared by the
// process.
TEST(LocalFilesystemType, RegisteredUnderItsBase) {
    // Without a registered type, get returns an empty reference instead of creating an object.
    EXPECT_FALSE(LocalFilesystem::get());
    // Registered from the root of the hierarchy downwards, so each type's base is already known
    // when it is added.
    Object::registerType();
    Filesystem::registerType();
    LocalFilesystem::registerType();
    const TypeInfo* base = TypeInfo::get("Filesystem");
    const TypeInfo* local = TypeInfo::get("LocalFilesystem");
    ASSERT_NE(base, nullptr);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(base->getBase(), TypeInfo::get("Object"));
    // The base has no factory, so it serves as a type to test against but not to create.
    EXPECT_EQ(base->getFactory(), nullptr);
    EXPECT_EQ(local->getBase(), base);

    Ref<Filesystem> first = LocalFilesystem::get();
    Ref<Filesystem> second = LocalFilesystem::get();
    ASSERT_TRUE(first);
    // Each call creates a new object; callers do not share one instance.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->getTypeName(), "LocalFilesystem");
    EXPECT_TRUE(first->isInstanceOf(base));
    EXPECT_TRUE(first->exists("/"));
    // Leaves the registry empty for other tests, and the check after it shows that get depends on
    // registration each time. Objects created earlier are still held here.
    TypeInfo::removeAll();
    EXPECT_FALSE(LocalFilesystem::get());
}

} // namespace
} // namespace tessarine::testing
