/*
 * Drives a FilewatchInotifySource with real file changes in a temporary folder and reads the
 * results back from the Filewatch it was built on. The source is told which folder to observe, the
 * events queue up in the Filewatch, and the tests poll them one by one as text. Since each poll
 * takes a single event, a surplus or reordered event shows up as a mismatch in the next
 * expectation.
 */
#include "glimvane/filesystem/filewatch.h"
#include "glimvane/filesystem/filewatch_inotify_source.h"
#include "glimvane/filesystem/local_filesystem.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tessarine {
namespace {

using testing::TempDir;
namespace stdfs = std::filesystem;

// Taking the parent of an entry gives the folder's path without a trailing slash.
std::string folderOf(const TempDir& dir) { return stdfs::path(dir.file("x")).parent_path().string(); }

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The next event as "TYPE path"; the kernel reports on its own schedule, so the wait is long.
std::string next(Filewatch& watch) {
    FilewatchEvent event;
    // A missing event becomes the text "none", so it fails as a readable mismatch.
    if (!watch.poll(&event, 10000))
        return "none";
    return std::string(toStr(event.type)) + " " + event.path;
}

TEST(FilewatchInotifySource, ReportsTheFolderEntriesChanges) {
    TempDir dir;
    TempDir elsewhere;
    const std::string folder = folderOf(dir);
    Filewatch watch;
    FilewatchInotifySource source(watch);
    ASSERT_TRUE(source.addPath(folder));

    writeText(dir.file("a.meta"), "first");
    EXPECT_EQ(next(watch), "FILE_CREATED " + dir.file("a.meta")) << "once, when written and closed";
    writeText(dir.file("a.meta"), "second");
    EXPECT_EQ(next(watch), "FILE_MODIFIED " + dir.file("a.meta"));
    // A rename inside the folder gives two events, old name first.
    stdfs::rename(dir.file("a.meta"), dir.file("b.meta"));
    EXPECT_EQ(next(watch), "FILE_MOVED_FROM " + dir.file("a.meta"));
    EXPECT_EQ(next(watch), "FILE_MOVED_TO " + dir.file("b.meta"));
    // Only the half of a move that touches the watched folder is reported.
    stdfs::rename(dir.file("b.meta"), elsewhere.file("b.meta"));
    EXPECT_EQ(next(watch), "FILE_MOVED_FROM " + dir.file("b.meta"));
    stdfs::rename(elsewhere.file("b.meta"), dir.file("c.meta"));
    EXPECT_EQ(next(watch), "FILE_MOVED_TO " + dir.file("c.meta"));
    // A link is never written and closed, so its creation alone must produce the event.
    stdfs::create_symlink("c.meta", dir.file("link"));
    EXPECT_EQ(next(watch), "FILE_CREATED " + dir.file("link"));
    stdfs::remove(dir.file("c.meta"));
    EXPECT_EQ(next(watch), "FILE_REMOVED " + dir.file("c.meta"));

    ASSERT_TRUE(source.removePath(folder));
    // The path is no longer watched, so a second removal has nothing to remove.
    EXPECT_FALSE(source.removePath(folder));
    writeText(dir.file("d.meta"), "unwatched");
    FilewatchEvent event;
    // Silence is the expected result, hence the much shorter wait.
    EXPECT_FALSE(watch.poll(&event, 200));
}

// Events name a file by the same text as the folder's listing does, however the folder was
// written, so that a file read at start is found again by its events.
TEST(FilewatchInotifySource, PathsMatchTheDirectoryListing) {
    TempDir dir;
    const std::string folder = folderOf(dir);
    for (const std::string& given : {folder + "/", folder + "//", "/" + folder}) {
        SCOPED_TRACE(given);
        Filewatch watch;
        FilewatchInotifySource source(watch);
        ASSERT_TRUE(source.addPath(given));
        writeText(dir.file("f"), "x");
        LocalFilesystem local;
        std::vector<FileInfo> listed;
        ASSERT_TRUE(local.listDirectory(given, listed));
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(next(watch), "FILE_CREATED " + listed[0].path);
        // Also empties the folder, so the next spelling again lists exactly one entry.
        stdfs::remove(dir.file("f"));
        EXPECT_EQ(next(watch), "FILE_REMOVED " + listed[0].path);
    }
}

TEST(FilewatchInotifySource, AMissingPathIsRefused) {
    TempDir dir;
    Filewatch watch;
    FilewatchInotifySource source(watch);
    test::LogCapture log;
    EXPECT_FALSE(source.addPath(dir.file("missing")));
    // The refusal is logged once.
    EXPECT_EQ(log.messagesAt(LogLevel::WARNING).size(), 1u);
}

} // namespace
} // namespace tessarine
