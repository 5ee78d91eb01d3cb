// The path helpers, values and debug prints that file systems and operations share.
#include "common/filesystem/filesystem.h"
#include "common/filesystem/pathutils.h"

#include "framework/qt_printers.h"

#include <gtest/gtest.h>

#include <QtCore/QMetaProperty>

namespace tessarine {
namespace {

// Checks the small values that the file code passes around, on made-up paths. The path helpers run
// over tables of input and expected text; the tests after them build files, item types and
// metadata directly and look at their joined paths, debug prints, defaults, properties and trips
// through QVariant. debugText() catches a print in a string, including the space that QDebug puts
// after a value, which is why the expected texts end with one.
QString debugText(FileSystem::ItemType type) {
    QString text;
    QDebug(&text) << type;
    return text;
}

// A separator goes between path and name unless the path already ends with one, so "/media" and
// "/media/" give the same result. An empty path acts as the root, while a relative one stays
// relative.
TEST(JoinPath, JoinsLikeTheFileSystemsDo) {
    struct Case {
        const char* path;
        const char* name;
        // Asks for a final separator, as folder paths carry: "/media" and "sub" give
        // "/media/sub/".
        bool separator;
        const char* expected;
    };
    const Case cases[] = {
        {"/", "media", false, "/media"},
        {"/media", "clip.mov", false, "/media/clip.mov"},
        {"/media/", "clip.mov", false, "/media/clip.mov"},
        {"", "clip.mov", false, "/clip.mov"},
        {"/media", "sub", true, "/media/sub/"},
        {"/", "sub", true, "/sub/"},
        // The name is used as it is.
        {"/media", "/clip.mov", false, "/media//clip.mov"},
        {"media", "a", false, "media/a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(joinPath(QString::fromUtf8(c.path), QString::fromUtf8(c.name), c.separator),
                  QString::fromUtf8(c.expected))
            << c.path << " + " << c.name;
}

// Only the text is worked on. In "/a/./b/../c" the "." drops out and ".." takes "b" with it,
// leaving "/a/c". Above the root there is nothing to take, so "/../a" becomes "/a", but a leading
// ".." of a relative path has to stay. A ".." at the end leaves the separator of the folder it
// returns to, as in "media/clips/..", which gives "media/"; a relative path that cancels out
// entirely becomes ".".
TEST(NormalizedPath, RewritesLexicallyAndKeepsTheFinalSeparator) {
    const std::pair<const char*, const char*> cases[] = {
        {"/a/./b/../c", "/a/c"},
        {"//a//b", "/a/b"},
        {"/..", "/"},
        {"/../a", "/a"},
        {"a/..", "."},
        {"", ""},
        {"/media/", "/media/"},
        {"/media", "/media"},
        {"media/clips/..", "media/"},
        {"a/b/../c", "a/c"},
        {"/Users/me/..", "/Users/"},
        {"./", "."},
        {"/a/b/../../..", "/"},
        {"../a", "../a"},
        {"/Ärger/./ü", "/Ärger/ü"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(normalizedPath(QString::fromUtf8(path)), QString::fromUtf8(expected)) << path;
}

// A final separator on the input does not count as a level: "/a/b/" and "/a/b" both give "/a/".
// The root is its own parent, and text without a separator comes back unchanged.
TEST(ParentFolderPath, KeepsTheFinalSeparatorOfTheParent) {
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b/", "/a/"}, {"/a/b", "/a/"}, {"/a", "/"}, {"/a/", "/"}, {"/", "/"}, {"a", "a"},
        {"", ""},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(parentFolderPath(QString::fromUtf8(path)), QString::fromUtf8(expected)) << path;
}

TEST(SameOrBelowPath, ComparesWholeComponents) {
    EXPECT_TRUE(isSameOrBelowPath(QStringLiteral("/a/b"), QStringLiteral("/a/b")));
    EXPECT_TRUE(isSameOrBelowPath(QStringLiteral("/a/b/c"), QStringLiteral("/a/b")));
    EXPECT_TRUE(isSameOrBelowPath(QStringLiteral("/a/b/c"), QStringLiteral("/a/b/")));
    // As plain text "/a/bc" does begin with "/a/b", but the match ends in the middle of a
    // component, so a simple prefix test would be wrong here.
    EXPECT_FALSE(isSameOrBelowPath(QStringLiteral("/a/bc"), QStringLiteral("/a/b")));
    EXPECT_FALSE(isSameOrBelowPath(QStringLiteral("/a/bc/x.mov"), QStringLiteral("/a/b")));
    EXPECT_FALSE(isSameOrBelowPath(QStringLiteral("/a"), QStringLiteral("/a/b")));
}

TEST(FileSystemFile, FullPathJoinsDirectoryAndName) {
    FileSystemFile file{QStringLiteral("clip.mov"), 12,
                        FileSystemDirectory{QStringLiteral("/"), QStringLiteral("/")}};
    EXPECT_EQ(file.fullPath(), QStringLiteral("/clip.mov"));
    // fullPath() is put together anew from the directory at each call, so changing the directory
    // is enough. An empty directory path gives the same result as the root.
    file.directory.fullPath.clear();
    EXPECT_EQ(file.fullPath(), QStringLiteral("/clip.mov"));
    file.directory.fullPath = QStringLiteral("/media/");
    EXPECT_EQ(file.fullPath(), QStringLiteral("/media/clip.mov"));
    file.directory.fullPath = QStringLiteral("/media");
    EXPECT_EQ(file.fullPath(), QStringLiteral("/media/clip.mov"));
}

TEST(ItemType, PrintsItsShortName) {
    EXPECT_EQ(debugText(FileSystem::Unknown), QStringLiteral("UNKNOWN "));
    EXPECT_EQ(debugText(FileSystem::File), QStringLiteral("FILE "));
    EXPECT_EQ(debugText(FileSystem::Directory), QStringLiteral("DIR "));
    // 3 lies outside the named values: the print falls back to "?" instead of failing.
    EXPECT_EQ(debugText(static_cast<FileSystem::ItemType>(3)), QStringLiteral("? "));
    QString tight;
    // Without automatic spacing no blank follows "DIR", so the blank above belongs to the stream's
    // setting and not to the printed name.
    QDebug(&tight).nospace() << FileSystem::Directory << "|";
    EXPECT_EQ(tight, QStringLiteral("DIR|"));
}

TEST(FileSystemPointer, PrintsNotAvailableForNull) {
    QString text;
    // The cast picks the print for file system pointers, which a bare nullptr would not. The "x"
    // behind it shows that the stream and its spacing still work afterwards.
    QDebug(&text) << static_cast<const FileSystem*>(nullptr) << "x";
    EXPECT_EQ(text, QStringLiteral("n/a x "));
}

TEST(FileMetadata, DefaultsToUnknownAndNotPlayable) {
    // Nothing is set here, so each value must come from the type's own defaults.
    const FileMetadata metadata;
    EXPECT_EQ(metadata.mediaState, MediaState::UnknownState);
    EXPECT_EQ(metadata.mediaType, MediaType::unknown);
    EXPECT_FALSE(metadata.isPlayable);
    EXPECT_EQ(metadata.durationMs, 0u);
    EXPECT_TRUE(metadata.videoCodec.isEmpty());
    EXPECT_TRUE(metadata.thumbnail.isEmpty());
    EXPECT_TRUE(metadata.mediaCaveats.isEmpty());
}

TEST(FileMetadata, PropertiesInTheirDeclaredOrderWriteThroughTheMetaObject) {
    const QMetaObject& meta = FileMetadata::staticMetaObject;
    QStringList names;
    // Begins at propertyOffset(), which leaves out properties inherited from a base, if there are
    // any.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        names << QString::fromUtf8(meta.property(i).name());
    EXPECT_EQ(names, QStringList({"videoCodec", "durationMs", "isPlayable", "mediaCaveats",
                                  "mediaState", "thumbnail", "mediaType"}));

    FileMetadata metadata;
    const QMetaProperty state = meta.property(meta.indexOfProperty("mediaState"));
    // The metadata is a gadget and no QObject, so the property is written through a plain pointer
    // to the value. The QVariant has to hold the enum type itself.
    EXPECT_TRUE(state.writeOnGadget(&metadata, QVariant::fromValue(MediaState::Playable)));
    EXPECT_EQ(metadata.mediaState, MediaState::Playable);
    const QMetaProperty type = meta.property(meta.indexOfProperty("mediaType"));
    EXPECT_TRUE(type.writeOnGadget(&metadata, QVariant::fromValue(MediaType::videoFile)));
    EXPECT_EQ(type.readOnGadget(&metadata).value<MediaType>(), MediaType::videoFile);
}

TEST(FileSystemValues, TravelInVariants) {
    const FileSystemFile file{QStringLiteral("a.mov"), 3,
                              FileSystemDirectory{QStringLiteral("m"), QStringLiteral("/m")}};
    // value() gives a default-built file when the stored type does not fit, so the contents are
    // compared. fullPath() covers the nested directory as well.
    const FileSystemFile back = QVariant::fromValue(file).value<FileSystemFile>();
    EXPECT_EQ(back.fullPath(), QStringLiteral("/m/a.mov"));
    EXPECT_EQ(back.sizeBytes, 3);
    EXPECT_EQ(QVariant::fromValue(FileSystem::Directory).value<FileSystem::ItemType>(),
              FileSystem::Directory);
}

} // namespace
} // namespace tessarine
