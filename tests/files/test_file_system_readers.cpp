// Readers expand a dropped folder into its sub-folders, then its files.
#include "common/filesystem/defaultfilesystemreader.h"
#include "common/filesystem/localfilesystem.h"

#include "framework/qt_message_capture.h"
#include "framework/qt_printers.h"
#include "scripted_file_system.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace tessarine {
namespace {

// Drives DefaultFileSystemReader over a real temporary folder through LocalFileSystem, and over a
// scripted file system whose listings are filled in by hand and whose askedPaths records the
// questions put to it. touch() makes the empty files for the real folder. A reader gives paths
// only after setFileSystem(), so the failure test calls it once before that. The last test
// replaces one overload in a subclass to see that the other one goes through it.
void touch(const QString& path) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

TEST(DefaultFileSystemReader, ExpandsALocalFolderFoldersFirst) {
    testing::TempDir dir;
    const QString drop = QString::fromStdString(dir.file("drop"));
    // Made as y before x, and below q before p, so the sorted result cannot simply be the order of
    // creation.
    for (const char* folder : {"y", "x", ".hidden", "x/deeper"})
        QDir().mkpath(drop + QLatin1Char('/') + QString::fromUtf8(folder));
    for (const char* file : {"q.png", "p.mov", "notes.txt", ".secret.mov"})
        touch(drop + QLatin1Char('/') + QString::fromUtf8(file));

    LocalFileSystem local;
    DefaultFileSystemReader reader;
    reader.setFileSystem(&local);
    EXPECT_EQ(reader.fileSystem(), &local);
    // The dot names and notes.txt are left out, and x/deeper does not appear: only one level is
    // expanded. It shows up below, when x itself is asked for.
    EXPECT_EQ(reader.getFileSystemPaths(drop),
              QStringList({drop + "/x", drop + "/y", drop + "/p.mov", drop + "/q.png"}));
    // Resolved lexically before listing.
    EXPECT_EQ(reader.getFileSystemPaths(drop + QStringLiteral("/y/../x")),
              QStringList({drop + "/x/deeper"}));
    const std::vector<std::filesystem::path> paths =
        reader.getFileSystemPaths(std::filesystem::path(dir.file("drop")));
    // Stops the test on a wrong size, since front() of an empty vector is undefined.
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_EQ(paths.front(), std::filesystem::path(dir.file("drop/x")));
}

TEST(DefaultFileSystemReader, SkipsDotEntriesAndReadsTheEmptyPathAsTheRoot) {
    test::ScriptedFileSystem scripted;
    // Listed under "/" although the test asks with an empty path: the answer can only come if the
    // empty path is read as the root.
    scripted.directories[QStringLiteral("/")] = {
        {QStringLiteral("."), QStringLiteral("/")},
        {QStringLiteral(".."), QStringLiteral("Drives")},
        {QStringLiteral("media"), QStringLiteral("/media")},
    };
    scripted.files[QStringLiteral("/")] = {
        {QStringLiteral("a.mov"), 1, {QStringLiteral("/"), QStringLiteral("/")}},
    };
    DefaultFileSystemReader reader;
    reader.setFileSystem(&scripted);
    EXPECT_EQ(reader.getFileSystemPaths(QString()), QStringList({"/media", "/a.mov"}));
    // One question of each kind, folders first, which gives the order of the result.
    EXPECT_EQ(scripted.askedPaths, QStringList({"dirs /", "files /"}));
}

TEST(DefaultFileSystemReader, FailuresGiveNothingWithAWarning) {
    test::ScriptedFileSystem scripted(QStringLiteral("Server files"));
    // Only the folders of "/media/" are scripted. The files have no entry, so the listing breaks
    // off halfway.
    scripted.directories[QStringLiteral("/media/")] = {
        {QStringLiteral("sub"), QStringLiteral("/media/sub")}};
    DefaultFileSystemReader reader;

    test::QtMessageCapture capture;
    EXPECT_TRUE(reader.getFileSystemPaths(QStringLiteral("/media")).isEmpty());
    EXPECT_EQ(capture.count(QtWarningMsg,
                            QStringLiteral("Unable to get paths from an empty file system.")),
              1);

    reader.setFileSystem(&scripted);
    // The folders were listed, the files were not: nothing at all.
    EXPECT_TRUE(reader.getFileSystemPaths(QStringLiteral("/media")).isEmpty());
    EXPECT_EQ(
        capture.count(QtWarningMsg,
                      QStringLiteral("Failed to get files for \"/media/\" in \"Server files\"")),
        1);
    EXPECT_TRUE(reader.getFileSystemPaths(QStringLiteral("/missing")).isEmpty());
    EXPECT_EQ(capture.count(QtWarningMsg,
                            QStringLiteral(
                                "Failed to get directories for \"/missing/\" in \"Server files\"")),
              1);
    // The call without a file system left no question here. "/media" was asked as "/media/", and
    // after the folders of "/missing/" failed its files were not asked for.
    EXPECT_EQ(scripted.askedPaths,
              QStringList({"dirs /media/", "files /media/", "dirs /missing/"}));
}

// Answers with two fixed names below the given path and needs no file system. The using line is
// needed because the override would otherwise hide the text overload of the base class.
class FixedReader : public DefaultFileSystemReader {
public:
    std::vector<std::filesystem::path>
    getFileSystemPaths(const std::filesystem::path& path) override {
        return {path / "one", path / "two"};
    }
    using DefaultFileSystemReader::getFileSystemPaths;
};

TEST(DefaultFileSystemReader, TextOverloadUsesTheOverriddenPathOverload) {
    FixedReader reader;
    FileSystemReader* asInterface = qobject_cast<FileSystemReader*>(&reader);
    ASSERT_NE(asInterface, nullptr);
    // The text becomes a path, goes through the override and comes back as text; the "ä" shows
    // that neither conversion damages it.
    EXPECT_EQ(asInterface->getFileSystemPaths(QStringLiteral("/ä")),
              QStringList({"/ä/one", "/ä/two"}));
}

} // namespace
} // namespace tessarine
