// The local disk as a file system: listings of folders and media files, item types, and the
// watched folders whose changes are reported.
#include "common/filesystem/localfilesystem.h"

#include "framework/qt_message_capture.h"
#include "framework/qt_printers.h"
#include "wait_until.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace tessarine {
namespace {

// ASSERT_TRUE returns from this helper alone, so a file that can't be opened marks the test as
// failed without ending it. The QFile destructor flushes and closes at the end of the call, so the
// size on disk is final when the caller goes on.
void writeFile(const QString& path, const QByteArray& content = QByteArray("x")) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// Keeps the order of the listing, so comparing the result checks the sorting as well as the
// content.
QStringList names(const QList<FileSystemDirectory>& directories) {
    QStringList result;
    for (const FileSystemDirectory& directory : directories)
        result << directory.name;
    return result;
}

// Gives one entry per emission, repeats included. One write may be reported more than once, so
// callers ask whether a path is contained and don't compare the whole list.
QStringList changedPaths(const QSignalSpy& spy) {
    QStringList result;
    for (const QList<QVariant>& arguments : spy)
        result << arguments.at(0).value<FileSystemDirectory>().fullPath;
    return result;
}

class LocalFileSystemTest : public ::testing::Test {
protected:
    // The tree holds names that a listing has to sort or leave out: mixed letter case, a hidden
    // folder and a hidden file, a folder that looks like a movie, and a text file. The folders
    // come first because mkpath also creates the root that the files are written into.
    LocalFileSystemTest() : root(QString::fromStdString(dir.file("root"))) {
        for (const char* folder : {"Zeta", "alpha", "beta", ".hidden", "folder.mov"})
            QDir().mkpath(root + QLatin1Char('/') + QString::fromUtf8(folder));
        writeFile(root + QStringLiteral("/clip.MOV"), QByteArray(1234, 'c'));
        writeFile(root + QStringLiteral("/still.png"), QByteArray(10, 's'));
        writeFile(root + QStringLiteral("/notes.txt"));
        writeFile(root + QStringLiteral("/.hidden.mov"));
        writeFile(root + QStringLiteral("/a.wav"));
    }

    // The order matters: root is computed from dir, so dir has to be initialised before it. On the
    // way out local is destroyed first, while the folders it may be watching still exist.
    testing::TempDir dir;
    QString root;
    LocalFileSystem local;
};

TEST_F(LocalFileSystemTest, ListsFoldersByNameWithTheWayUp) {
    QList<FileSystemDirectory> directories;
    ASSERT_TRUE(local.getDirectories(root, directories));
    // Upper case sorts before lower case, so "Zeta" precedes "alpha". ".hidden" is left out, and
    // "folder.mov" counts as a folder whatever its ending.
    EXPECT_EQ(names(directories), QStringList({"..", "Zeta", "alpha", "beta", "folder.mov"}));
    EXPECT_EQ(directories.at(0).fullPath, QString::fromStdString(dir.file("")));
    EXPECT_TRUE(directories.at(0).fullPath.endsWith(QLatin1Char('/')));
    EXPECT_EQ(directories.at(2).fullPath, root + QStringLiteral("/alpha"));
    // A path of another form gives the same normal full paths.
    QList<FileSystemDirectory> again;
    // "root/alpha/../" resolves to root, so index 2 is "alpha" again, after ".." and "Zeta", and
    // its path holds no "..".
    ASSERT_TRUE(local.getDirectories(root + QStringLiteral("/alpha/../"), again));
    EXPECT_EQ(again.at(2).fullPath, root + QStringLiteral("/alpha"));
}

TEST_F(LocalFileSystemTest, GoingUpFromTheRootLeadsToTheDrives) {
    QList<FileSystemDirectory> directories;
    ASSERT_TRUE(local.getDirectories(QStringLiteral("/"), directories));
    ASSERT_FALSE(directories.isEmpty());
    EXPECT_EQ(directories.first().name, QStringLiteral(".."));
    // The root has no parent on the disk, so its way up is the fixed name "Drives" and not a path.
    EXPECT_EQ(directories.first().fullPath, QStringLiteral("Drives"));
    EXPECT_FALSE(names(directories).contains(QStringLiteral(".")));
    // What else lies in the root differs between machines, so one folder expected on a Unix system
    // stands for the rest.
    EXPECT_TRUE(names(directories).contains(QStringLiteral("tmp")));
}

TEST_F(LocalFileSystemTest, ListsOnlyMediaAndImageFiles) {
    // The list starts with one empty entry. The size of 3 below therefore shows that a listing
    // replaces the content; appending would give 4.
    QList<FileSystemFile> files{FileSystemFile{}};
    ASSERT_TRUE(local.getFiles(root, files));
    // Five files were written. "notes.txt" falls out by its extension and ".hidden.mov" because it
    // is hidden, while "clip.MOV" stays because letter case is ignored.
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files.at(0).name, QStringLiteral("a.wav"));
    EXPECT_EQ(files.at(1).name, QStringLiteral("clip.MOV"));
    EXPECT_EQ(files.at(1).sizeBytes, 1234);
    EXPECT_EQ(files.at(1).directory.name, QStringLiteral("root"));
    EXPECT_EQ(files.at(1).directory.fullPath, root);
    EXPECT_EQ(files.at(1).fullPath(), root + QStringLiteral("/clip.MOV"));
    EXPECT_EQ(files.at(2).name, QStringLiteral("still.png"));
}

TEST_F(LocalFileSystemTest, MissingFoldersAreReportedForEachListing) {
    QSignalSpy invalid(&local, &FileSystem::invalidDirectoryPathRequest);
    test::QtMessageCapture capture;
    const QString missing = root + QStringLiteral("/missing");
    // The entry "kept" has to survive: a listing that fails leaves the caller's list as it was.
    QList<FileSystemDirectory> directories{FileSystemDirectory{QStringLiteral("kept"), QString()}};
    QList<FileSystemFile> files;
    EXPECT_FALSE(local.getDirectories(missing, directories));
    EXPECT_FALSE(local.getFiles(missing, files));
    EXPECT_EQ(names(directories), QStringList({"kept"}));
    // Both listings emit the signal, one time each, and the check has to hold before at(0) may be
    // read.
    ASSERT_EQ(invalid.count(), 2);
    EXPECT_EQ(invalid.at(0).at(0).toString(), missing);
    EXPECT_EQ(
        capture.count(QtWarningMsg,
                      QStringLiteral("Unable to read directories from invalid path: \"") + missing),
        1);
    EXPECT_EQ(capture.count(QtWarningMsg,
                            QStringLiteral("Unable to read files from invalid path: \"") + missing),
              1);
    EXPECT_FALSE(local.isValidDirectoryPath(missing));
    EXPECT_TRUE(local.isValidDirectoryPath(root));
}

TEST_F(LocalFileSystemTest, TypesComeFromTheDisk) {
    // "gone.mov" is never created, so this link dangles and its type is Unknown. The second link
    // leads to a real file and takes that file's type, so links are followed.
    QFile::link(root + QStringLiteral("/gone.mov"), root + QStringLiteral("/broken.mov"));
    QFile::link(root + QStringLiteral("/clip.MOV"), root + QStringLiteral("/link.mov"));
    const std::pair<const char*, FileSystem::ItemType> cases[] = {
        {"/clip.MOV", FileSystem::File},      {"/alpha", FileSystem::Directory},
        {"/alpha/", FileSystem::Directory},   {"/nothing", FileSystem::Unknown},
        {"/broken.mov", FileSystem::Unknown}, {"/link.mov", FileSystem::File},
    };
    for (const auto& [path, type] : cases)
        EXPECT_EQ(local.getType(root + QString::fromUtf8(path)), type) << path;
}

TEST_F(LocalFileSystemTest, NamesItselfAndHasNoMetadata) {
    EXPECT_EQ(local.fileSystemName(), QStringLiteral("Local files"));
    EXPECT_EQ(local.defaultRootPath(), QStringLiteral("/"));
    EXPECT_TRUE(local.isReady());
    EXPECT_FALSE(local.isLoading());
    EXPECT_NE(local.operationVisitor(), nullptr);
    QString text;
    // QDebug puts a space after each item, which explains the one at the end. The space before
    // "next" shows that printing a file system leaves the stream's spacing switched on.
    QDebug(&text) << static_cast<const FileSystem*>(&local) << "next";
    EXPECT_EQ(text, QStringLiteral("LOCAL_FS next "));

    test::QtMessageCapture capture;
    FileMetadata metadata;
    metadata.videoCodec = QStringLiteral("kept");
    EXPECT_FALSE(local.requestMetadata(root + QStringLiteral("/clip.MOV"), metadata));
    // A request that fails leaves the caller's metadata untouched.
    EXPECT_EQ(metadata.videoCodec, QStringLiteral("kept"));
    EXPECT_EQ(capture.count(QtDebugMsg, QStringLiteral("Requesting metadata for file")), 1);
    EXPECT_EQ(capture.count(QtWarningMsg, QStringLiteral("Unimplemented code.")), 1);
}

TEST_F(LocalFileSystemTest, ReportsChangesOfListedFolders) {
    QSignalSpy changed(&local, &FileSystem::directoryChanged);
    QList<FileSystemFile> files;
    // Listing the folder is what puts it under watch, so this has to come before the write.
    ASSERT_TRUE(local.getFiles(root + QStringLiteral("/alpha"), files));
    writeFile(root + QStringLiteral("/alpha/new.mov"));
    // Change reports arrive through the event loop, so the test has to wait for them and can't
    // check right after the write.
    ASSERT_TRUE(test::waitUntil(
        [&] { return changedPaths(changed).contains(root + QStringLiteral("/alpha")); }));
    EXPECT_EQ(changed.first().at(0).value<FileSystemDirectory>().name, QStringLiteral("alpha"));
}

TEST_F(LocalFileSystemTest, KeepsTheTenMostRecentFoldersWatched) {
    QStringList folders;
    // Folders w0 to w10 are eleven, one more than are kept, so listing w10 drops w0 from the
    // watch.
    for (int i = 0; i < 11; ++i) {
        folders << root + QStringLiteral("/w%1").arg(i);
        QDir().mkpath(folders.last());
        QList<FileSystemDirectory> directories;
        ASSERT_TRUE(local.getDirectories(folders.last(), directories));
    }
    // Listing a watched folder again changes nothing.
    QList<FileSystemDirectory> directories;
    // If this counted w5 as a new folder, w1 would be pushed out next and the wait for its report
    // below would fail.
    ASSERT_TRUE(local.getDirectories(folders.at(5), directories));

    QSignalSpy changed(&local, &FileSystem::directoryChanged);
    // The oldest folder changes first: its report, were it still watched, would come no
    // later than the newest folder's.
    writeFile(folders.at(0) + QStringLiteral("/a.mov"));
    writeFile(folders.at(1) + QStringLiteral("/a.mov"));
    writeFile(folders.at(10) + QStringLiteral("/a.mov"));
    ASSERT_TRUE(test::waitUntil([&] { return changedPaths(changed).contains(folders.at(10)); }));
    // w1 is the oldest folder still watched, so its report shows that no more than w0 was dropped.
    ASSERT_TRUE(test::waitUntil([&] { return changedPaths(changed).contains(folders.at(1)); }));
    // The absence of a report can't be waited for. Handling the events still pending gives a
    // report for w0 its chance to arrive before the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(changedPaths(changed).contains(folders.at(0)));
}

} // namespace
} // namespace tessarine
