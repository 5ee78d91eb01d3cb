// FileInfo's name parts and the FileType names.
#include "glimvane/filesystem/file_info.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace tessarine {
namespace {

TEST(FileInfo, NameAndDirectoryParts) {
    struct Case {
        std::string path, name, directory;
    };
    // A trailing slash names the folder itself, so "/media/" gives "." inside "/media". "/a" lies
    // in "/", while "/" is its own name and has an empty directory, as has a path without a slash.
    const Case cases[] = {
        {"/media/clip.mov", "clip.mov", "/media"},
        {"/media/", ".", "/media"},
        {"/a/b/", ".", "/a/b"},
        {"/a", "a", "/"},
        {"/", "/", ""},
        {"", "", ""},
        {"b.txt", "b.txt", ""},
        {"dir/b.txt", "b.txt", "dir"},
        {"/a/.hidden", ".hidden", "/a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FileInfo info;
        info.path = c.path;
        EXPECT_EQ(info.getName(), c.name);
        EXPECT_EQ(info.getDirectory(), c.directory);
        // Splitting must leave the path as it was given, trailing slash included.
        EXPECT_EQ(info.getPath(), c.path);
    }
}

TEST(FileInfo, DefaultIsMissingAndEmpty) {
    const FileInfo info;
    EXPECT_EQ(info.getType(), FileType::missing);
    EXPECT_FALSE(info.exists());
    EXPECT_EQ(info.path, "");
    EXPECT_EQ(info.permissions, 0);
    EXPECT_EQ(info.size, 0u);
    EXPECT_EQ(info.modifiedTime, 0);
}

TEST(FileInfo, EachTypeHasOneQuestion) {
    struct Case {
        FileType type;
        const char* text;
    };
    const Case cases[] = {
        {FileType::missing, "missing"},         {FileType::file, "file"},
        {FileType::directory, "directory"},     {FileType::symlink, "symlink"},
        {FileType::pipe, "pipe"},               {FileType::socket, "socket"},
        {FileType::blockspecial, "blockspecial"}, {FileType::charspecial, "charspecial"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FileInfo info;
        info.type = c.type;
        EXPECT_STREQ(toStr(c.type), c.text);
        const bool answers[] = {info.isRegular(),  info.isDirectory(),     info.isSymlink(),
                                info.isPipe(),     info.isSocket(),        info.isBlockSpecial(),
                                info.isCharSpecial()};
        // answers[i] belongs to the enumerator with value i + 1, so the array has to keep the
        // enum's order. For directory, value 2, just answers[1] may be true; for missing, value 0,
        // all seven must be false.
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(answers[i], static_cast<int>(c.type) == i + 1) << i;
        EXPECT_EQ(info.exists(), c.type != FileType::missing);
    }
}

// Both numbers lie outside the named types, one above and one below. toStr must still return a
// printable string, and must not log about it.
TEST(FileInfo, UnknownTypeNameIsSilent) {
    test::LogCapture log;
    EXPECT_STREQ(toStr(FileType(9)), "unknown");
    EXPECT_STREQ(toStr(FileType(-1)), "unknown");
    EXPECT_TRUE(log.entries().empty());
}

} // namespace
} // namespace tessarine
