// The extensions the file systems show, and the two tests built on them.
#include "common/filesystem/mediafileextensions.h"

#include "framework/qt_printers.h"

#include <gtest/gtest.h>

namespace tessarine {
namespace {

TEST(MediaFileExtensions, ListsTheTenMediaExtensionsBehindThePrefix) {
    // With an empty prefix the names come back bare, which pins their order too.
    const QStringList bare = mediaFileExtensions(QString());
    EXPECT_EQ(bare,
              QStringList({"zvx", "mov", "mp4", "mkv", "wav", "m4a", "m4v", "mpeg", "mpg", "aac"}));
    // The prefix goes in front of each name, so "*." turns the list into wildcard patterns.
    const QStringList patterns = mediaFileExtensions(QStringLiteral("*."));
    EXPECT_EQ(patterns.first(), QStringLiteral("*.zvx"));
    EXPECT_EQ(patterns.last(), QStringLiteral("*.aac"));
}

TEST(MediaFileExtensions, AllExtensionsAreMediaThenImages) {
    const QStringList all = allFileExtensions(QStringLiteral("."));
    const QStringList images = imageSequenceFileExtensions(QStringLiteral("."));
    // Media extensions fill indexes 0 to 9 and the images follow from 10, so both parts are cut
    // out at 10.
    ASSERT_EQ(all.size(), 10 + images.size());
    EXPECT_EQ(all.mid(0, 10), mediaFileExtensions(QStringLiteral(".")));
    EXPECT_EQ(all.mid(10), images);
    QStringList sorted = imageSequenceFileExtensions(QString());
    // Sorted first, so the test pins which image extensions there are and leaves their order free.
    sorted.sort();
    EXPECT_EQ(sorted, QStringList({"bmp", "dpx", "gif", "jpeg", "jpg", "photo", "png", "tga", "tif",
                                   "tiff"}));
}

TEST(MediaFileExtensions, TestsLookAtTheEndOnlyIgnoringCase) {
    struct Case {
        const char* path;
        bool media;
        bool image;
    };
    // The text of the path decides, not the disk: "/folder.mov" is media even if it names a
    // folder, and ".mov" needs no name before the dot. "movie" has no dot and fails both tests.
    const Case cases[] = {
        {"/clips/a.MOV", true, false},
        {"/clips/a.mov.txt", false, false},
        {"", false, false},
        {"b.PNG", false, true},
        {"b.png.bak", false, false},
        {"b.png", false, true},
        {"c.mp4", true, false},
        {"/folder.mov", true, false},
        {".mov", true, false},
        {"d.Tiff", false, true},
        {"e.mpeg", true, false},
        {"movie", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isMediaFile(QString::fromUtf8(c.path)), c.media) << c.path;
        EXPECT_EQ(isImageFile(QString::fromUtf8(c.path)), c.image) << c.path;
    }
}

} // namespace
} // namespace tessarine
