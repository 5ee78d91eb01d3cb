// The folder walk under directory operations: breadth first on the local disk and on a file
// system that answers by signal, depth limits, sizes summed up the tree, invalid roots, and a
// file system that never becomes ready.
#include "common/files/recursivedirectorylister.h"
#include "common/filesystem/localfilesystem.h"

#include "local_tree.h"
#include "scripted_file_system.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>

namespace tessarine {
namespace {

using Item = RecursiveDirectoryLister::DirectoryItem;

// "name(size)[children]" of a tree, children in order.
QString shape(const Item& item) {
    QString text = item.name + QStringLiteral("(%1)").arg(item.size);
    // A folder gets its brackets even when it has no children, so an empty folder, "empty(0)[]",
    // can't be mistaken for a file of no bytes.
    if (item.type == FileSystem::Directory) {
        QStringList children;
        for (const Item& child : item.children)
            children << shape(child);
        text += QLatin1Char('[') + children.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    return text;
}

// Starts the walk and lets events run until it ends. A false result means the wait ran out. A true
// one says nothing about success, which is up to isValid().
bool finish(RecursiveDirectoryLister& lister) {
    lister.start();
    return test::waitUntil([&] { return lister.hasFinished(); });
}

class LocalListerTest : public ::testing::Test {
protected:
    LocalListerTest() : root(QString::fromStdString(dir.file("tree"))) {
        // Sizes tell the files apart: 3, 5, 7 and 11 bytes; text files are not media and
        // stay out of the local listing.
        test::writeTreeFile(root + "/a.mov", "aaa");
        test::writeTreeFile(root + "/notes.txt", "ignored");
        test::writeTreeFile(root + "/show/clip.mov", "ccccc");
        test::writeTreeFile(root + "/show/stills/s1.png", "sssssss");
        test::writeTreeFile(root + "/show/stills/deep/s2.png", "ddddddddddd");
        QDir().mkpath(root + "/empty");
    }
    // dir must stay above root, since members are initialised in this order and root takes its
    // path from dir.
    testing::TempDir dir;
    QString root;
    LocalFileSystem local;
};

// A depth of 0 sets no limit. Sizes add up from the bottom: deep has 11, stills 11 + 7 = 18, show
// 18 + 5 = 23 and the root 23 + 3 = 26. The text file is missing from the sum as well as from the
// list.
TEST_F(LocalListerTest, WholeTreeBreadthFirstWithSummedSizes) {
    RecursiveDirectoryLister lister(&local, root, 0);
    // The path was given without a trailing slash and is reported with one.
    EXPECT_EQ(lister.directoryPath(), root + "/");
    ASSERT_TRUE(finish(lister));
    EXPECT_TRUE(lister.isValid());
    EXPECT_FALSE(lister.isRunning());
    Item item;
    ASSERT_TRUE(lister.getRootListing(item));
    EXPECT_EQ(shape(item), "tree(26)[empty(0)[],show(23)[stills(18)[deep(11)[s2.png(11)],"
                           "s1.png(7)],clip.mov(5)],a.mov(3)]");
    // A sub-folder of the finished walk, named as the local disk reports it, with its own name.
    ASSERT_TRUE(lister.getListing(root + "/show/stills", item));
    EXPECT_EQ(shape(item), "stills(18)[deep(11)[s2.png(11)],s1.png(7)]");
}

TEST_F(LocalListerTest, DepthLimitOneListsTheFolderAlone) {
    RecursiveDirectoryLister lister(&local, root + "/", 1);
    EXPECT_EQ(lister.directoryPath(), root + "/");
    ASSERT_TRUE(finish(lister));
    Item item;
    ASSERT_TRUE(lister.getRootListing(item));
    // The sub-folders are named but not entered. show therefore has no children and size 0, and
    // the root's size is its own file's 3 bytes.
    EXPECT_EQ(shape(item), "tree(3)[empty(0)[],show(0)[],a.mov(3)]");
}

TEST_F(LocalListerTest, MissingRootEndsInvalid) {
    RecursiveDirectoryLister lister(&local, root + "/nowhere", 0);
    ASSERT_TRUE(finish(lister));
    EXPECT_FALSE(lister.isValid());
    Item item;
    // The name is set beforehand to show that a failed getRootListing() leaves the caller's item
    // as it was.
    item.name = "untouched";
    EXPECT_FALSE(lister.getRootListing(item));
    EXPECT_EQ(item.name, "untouched");
}

// A file system that answers by signal, after the request, like the server's.
class LateFileSystem : public test::ScriptedFileSystem {
public:
    // Answers held back by path. They move into the base class's maps once the path has been asked
    // for, and from then on the base answers for it.
    QMap<QString, QList<FileSystemDirectory>> later;
    QMap<QString, QList<FileSystemFile>> laterFiles;
    bool getDirectories(QString path, QList<FileSystemDirectory>& result) override {
        if (!directories.contains(path) && later.contains(path)) {
            // The delay of 0 puts the answer on a later turn of the event loop, so this call
            // returns before the listing is known. With this as the context, the timer does
            // nothing once the file system is gone.
            QTimer::singleShot(0, this, [this, path] {
                directories.insert(path, later.value(path));
                // Folders and files must both be in place before the signal, because the lister
                // may read them from within it.
                files.insert(path, laterFiles.value(path));
                Q_EMIT directoryChanged(FileSystemDirectory{fileNameOf(path), path});
            });
        }
        return test::ScriptedFileSystem::getDirectories(path, result);
    }
    // Needs a path that ends in a slash. "/media/show/" splits into "", "media", "show" and "",
    // and the second from the end is "show". Without the last slash the result would be the
    // parent, "media".
    static QString fileNameOf(const QString& path) { return path.section('/', -2, -2); }
};

FileSystemFile fileIn(const QString& folder, const QString& name, qint64 size) {
    FileSystemFile file;
    file.name = name;
    file.sizeBytes = size;
    file.directory = FileSystemDirectory{LateFileSystem::fileNameOf(folder), folder};
    return file;
}

TEST(ListerBySignal, WaitsWhileNotReadyThenListsAnswersThatComeLater) {
    LateFileSystem server;
    // The keys end in a slash while the lister below is given "/media", so the walk has to ask
    // with the slash added. Following ".." would lead it up and out of the requested tree.
    server.later.insert("/media/", {{"..", "/"}, {"show", "/media/show/"}});
    server.laterFiles.insert("/media/", {fileIn("/media/", "a.mov", 10)});
    server.later.insert("/media/show/", {{"..", "/media/"}});
    server.laterFiles.insert("/media/show/", {fileIn("/media/show/", "b.mov", 32)});
    server.ready = false;

    RecursiveDirectoryLister lister(&server, "/media", 0);
    lister.start();
    // Gives the running lister time to make a request too early. None may go out before the file
    // system is ready.
    QTest::qWait(60);
    EXPECT_TRUE(server.askedPaths.isEmpty());
    server.ready = true;
    ASSERT_TRUE(test::waitUntil([&] { return lister.hasFinished(); }));
    ASSERT_TRUE(lister.isValid());
    Item item;
    ASSERT_TRUE(lister.getRootListing(item));
    // ".." is neither listed nor requested.
    EXPECT_EQ(shape(item), "media(42)[show(32)[b.mov(32)],a.mov(10)]");
    EXPECT_FALSE(server.askedPaths.contains("dirs /"));
}

TEST(ListerBySignal, FileSystemThatNeverBecomesReadyEndsTheWalkInvalid) {
    test::ScriptedFileSystem server;
    server.ready = false;
    RecursiveDirectoryLister lister(&server, "/media/", 0);
    // The patience is set before start() and is far shorter than the wait below, so the walk has
    // to end by itself for the test to pass.
    lister.setNotReadyPatience(100);
    lister.start();
    ASSERT_TRUE(test::waitUntil([&] { return lister.hasFinished(); }, 5000));
    EXPECT_FALSE(lister.isValid());
    // The walk gave up without sending a single request.
    EXPECT_TRUE(server.askedPaths.isEmpty());
}

TEST(ListerBySignal, FileSystemThatStaysLoadingEndsTheWalkInvalid) {
    test::ScriptedFileSystem server;
    // Loading alone, with ready left at its default, uses up the same patience.
    server.loading = true;
    RecursiveDirectoryLister lister(&server, "/media/", 0);
    lister.setNotReadyPatience(100);
    lister.start();
    ASSERT_TRUE(test::waitUntil([&] { return lister.hasFinished(); }, 5000));
    EXPECT_FALSE(lister.isValid());
}

TEST(ListerBySignal, InvalidAnswerEndsInvalidAndStopIsQuietWhenIdle) {
    test::ScriptedFileSystem server;
    // "/media/" is answered straight away, but nothing is stored for "/media/gone/", so the walk
    // stays open at that folder until the signal below.
    server.directories.insert("/media/", {{"gone", "/media/gone/"}});
    server.files.insert("/media/", {});
    RecursiveDirectoryLister lister(&server, "/media/", 0);
    int finishedSignals = 0;
    QObject::connect(&lister, &RecursiveDirectoryLister::hasFinishedChanged,
                     [&] { finishedSignals += lister.hasFinished(); });
    lister.stop();
    EXPECT_EQ(finishedSignals, 0);
    lister.start();
    // The request has to be out before the refusal is emitted, otherwise the lister would not be
    // waiting for this path.
    ASSERT_TRUE(test::waitUntil([&] { return server.askedPaths.contains("dirs /media/gone/"); }));
    // The sub-folder turns out missing.
    Q_EMIT server.invalidDirectoryPathRequest("/media/gone/");
    ASSERT_TRUE(test::waitUntil([&] { return lister.hasFinished(); }));
    // One missing sub-folder makes the whole walk invalid, even though the root itself was listed.
    EXPECT_FALSE(lister.isValid());
    EXPECT_EQ(finishedSignals, 1);
}

} // namespace
} // namespace tessarine
