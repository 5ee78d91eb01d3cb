// Whole folder trees between the local disk and pure-ftpd through the operation factory:
// copies both ways and inside the server give trees that `diff -r` finds equal, a move leaves
// no source files, a server folder is emptied and removed; the factory's choice table.
// (The FTP client copies no file inside the server, so a copy within it is not tried here.)
#include "common/filesystem/localfilesystem.h"
#include "common/filesystem/serverfilesystem.h"
#include "common/files/directorytransferoperation.h"
#include "common/files/filetransferoperation.h"
#include "common/files/modifyoperation.h"
#include "common/files/operationfactory.h"
#include "common/files/recursiveremoveoperation.h"
#include "files/local_tree.h"
#include "server_fs_fixture.h"

#include <QtCore/QDir>

namespace tessarine {
namespace {

using test::waitUntil;

// Media files only: the local disk lists media, so only they travel.
void makeMediaTree(const QString& root) {
    for (const char* path : {"a.mov", "show/clip.mov", "show/stills/s1.png",
                             "show/stills/deep/s2.png", "flat/x.mov", "flat/y.mov"})
        test::writeTreeFile(root + QLatin1Char('/') + QString::fromUtf8(path),
                            QByteArray("content of ") + path + QByteArray(1000, 'x'));
    QDir().mkpath(root + QStringLiteral("/empty"));
}

bool sameTree(const std::string& a, const std::string& b) {
    return testing::runCommand("diff -r '" + a + "' '" + b + "' >/dev/null 2>&1").status == 0;
}

class DirectoryOperations : public test::ServerFileSystemTest {
protected:
    DirectoryOperations() : localRoot(QString::fromStdString(dir.file("local"))) {
        QDir().mkpath(localRoot);
    }
    // Runs an operation of the factory to its end; true when it passed.
    bool runToEnd(const OperationPtr& made) {
        const auto operation = made.objectCast<RunnableOperation>();
        if (!operation)
            return false;
        operation->run();
        return waitUntil([&] { return operation->hasFinished(); }, 60000) &&
               operation->state() == RunnableOperation::Passed;
    }
    // Lists the server's folders down to path so that their types are known.
    void learn(const QString& path) {
        QString walked = QStringLiteral("/");
        directories(walked);
        for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            walked += part + QLatin1Char('/');
            directories(walked);
        }
    }

    testing::TempDir dir;
    QString localRoot;
    LocalFileSystem local;
    OperationFactory operations;
};

TEST_F(DirectoryOperations, LocalTreeToServerAndBackIsIdentical) {
    makeMediaTree(localRoot + "/tree");
    ASSERT_TRUE(connectServer());
    const OperationPtr upload =
        operations.createCopyOperation({&local, localRoot + "/tree"}, {&fs, "/"});
    ASSERT_TRUE(upload.objectCast<DirectoryTransferOperation>());
    ASSERT_TRUE(runToEnd(upload));
    EXPECT_TRUE(sameTree(dir.file("local/tree"), server.media("tree")));

    learn("/tree/");
    QDir().mkpath(localRoot + "/back");
    ASSERT_TRUE(
        runToEnd(operations.createCopyOperation({&fs, "/tree/"}, {&local, localRoot + "/back"})));
    EXPECT_TRUE(sameTree(dir.file("local/tree"), dir.file("local/back/tree")));
}

TEST_F(DirectoryOperations, ServerTreeMovedInsideTheServer) {
    makeMediaTree(QString::fromStdString(server.media("tree")));
    makeMediaTree(QString::fromStdString(dir.file("reference")));
    QDir().mkpath(QString::fromStdString(server.media("moved")));
    server.give("");
    ASSERT_TRUE(connectServer());
    learn("/tree/");
    const OperationPtr move = operations.createMoveOperation({&fs, "/tree/"}, {&fs, "/moved/"});
    ASSERT_TRUE(move.objectCast<DirectoryTransferOperation>());
    ASSERT_TRUE(runToEnd(move));
    EXPECT_TRUE(sameTree(dir.file("reference"), server.media("moved/tree")));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(server.media("tree"))));
}

TEST_F(DirectoryOperations, MoveToServerLeavesNoSourceFiles) {
    makeMediaTree(localRoot + "/tree");
    makeMediaTree(QString::fromStdString(dir.file("reference")));
    ASSERT_TRUE(connectServer());
    ASSERT_TRUE(
        runToEnd(operations.createMoveOperation({&local, localRoot + "/tree"}, {&fs, "/"})));
    EXPECT_TRUE(sameTree(dir.file("reference"), server.media("tree")));
    // The emptied source folders are gone too.
    EXPECT_FALSE(QFileInfo::exists(localRoot + "/tree"));
}

TEST_F(DirectoryOperations, MoveKeepsLocalFilesThatAreNotMedia) {
    makeMediaTree(localRoot + "/tree");
    test::writeTreeFile(localRoot + "/tree/show/notes.txt", "not media");
    ASSERT_TRUE(connectServer());
    ASSERT_TRUE(
        runToEnd(operations.createMoveOperation({&local, localRoot + "/tree"}, {&fs, "/"})));
    EXPECT_TRUE(QFileInfo::exists(localRoot + "/tree/show/notes.txt"));
    EXPECT_FALSE(QFileInfo::exists(localRoot + "/tree/flat"));
    EXPECT_FALSE(QFileInfo::exists(localRoot + "/tree/a.mov"));
}

TEST_F(DirectoryOperations, MoveFromServerLeavesNoSourceTree) {
    makeMediaTree(QString::fromStdString(server.media("tree")));
    makeMediaTree(QString::fromStdString(dir.file("reference")));
    server.give("");
    ASSERT_TRUE(connectServer());
    learn("/tree/");
    ASSERT_TRUE(runToEnd(operations.createMoveOperation({&fs, "/tree/"}, {&local, localRoot})));
    EXPECT_TRUE(sameTree(dir.file("reference"), dir.file("local/tree")));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(server.media("tree"))));
}

TEST_F(DirectoryOperations, ServerFolderIsEmptiedAndRemoved) {
    makeMediaTree(QString::fromStdString(server.media("tree")));
    server.give("");
    ASSERT_TRUE(connectServer());
    learn("/tree/");
    const OperationPtr removal = operations.createRemoveOperation({&fs, "/tree/"});
    ASSERT_TRUE(removal.objectCast<RecursiveRemoveOperation>());
    ASSERT_TRUE(runToEnd(removal));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(server.media("tree"))));
    EXPECT_FALSE(test::lftpNames(server.port(), "/").contains("tree/"));
}

TEST_F(DirectoryOperations, FactoryChoosesByTypeAndFileSystem) {
    makeMediaTree(localRoot + "/tree");
    makeMediaTree(QString::fromStdString(server.media("tree")));
    server.give("");
    ASSERT_TRUE(connectServer());
    learn("/tree/");
    const QString localTree = localRoot + "/tree";
    EXPECT_TRUE(operations.createCopyOperation({&local, localTree}, {&local, localRoot + "/o"})
                    .objectCast<FileTransferOperation>());
    const auto across = operations.createMoveOperation({&fs, "/tree/"}, {&local, localRoot})
                            .objectCast<DirectoryTransferOperation>();
    ASSERT_TRUE(across);
    EXPECT_EQ(across->factory(), &operations);
    EXPECT_TRUE(operations.createCopyOperation({&fs, "/tree/a.mov"}, {&local, localRoot})
                    .objectCast<FileTransferOperation>());
    const auto localRemoval =
        operations.createRemoveOperation({&local, localTree}).objectCast<ModifyOperation>();
    ASSERT_TRUE(localRemoval);
    EXPECT_FALSE(localRemoval.objectCast<RecursiveRemoveOperation>());
    EXPECT_EQ(localRemoval->modifiedTargetType(), ModifyOperation::Directory);
    EXPECT_TRUE(
        operations.createRemoveOperation({&fs, "/tree/"}).objectCast<RecursiveRemoveOperation>());
    // Unknown items are refused.
    EXPECT_FALSE(operations.createCopyOperation({&fs, "/nowhere/"}, {&local, localRoot}));
    EXPECT_FALSE(operations.createMoveOperation({&local, localRoot + "/nowhere"}, {&fs, "/"}));
    EXPECT_FALSE(operations.createRemoveOperation({&fs, "/nowhere"}));
    EXPECT_FALSE(operations.createRenameOperation({&fs, "/nowhere"}, "x"));
    // Creations ask nothing.
    EXPECT_TRUE(operations.createDirectoryCreationOperation({&fs, "/not/yet/"}));
    const auto rename = operations.createRenameOperation({&fs, "/tree/a.mov"}, "b.mov")
                            .objectCast<ModifyOperation>();
    ASSERT_TRUE(rename);
    EXPECT_EQ(rename->newName(), "b.mov");
}

} // namespace
} // namespace tessarine
