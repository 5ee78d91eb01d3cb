// Local copies, moves, removals, creations and renames, each carried out by the local file
// system and compared with the tree that the coreutils command leaves in a twin folder. Where
// the local file system refuses, the reference command is not run: the tree stays as it was.
#include "common/filesystem/localfilesystem.h"
#include "common/files/directorytransferoperation.h"
#include "common/files/filetransferoperation.h"
#include "common/files/modifyoperation.h"
#include "common/files/recursiveremoveoperation.h"

#include "framework/qt_message_capture.h"
#include "framework/qt_printers.h"
#include "local_tree.h"
#include "operation_signal_recorder.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QThreadPool>

namespace tessarine {
namespace {

using test::TreePair;

// Runs each operation in our half of a TreePair and the matching shell command in the other half,
// then compares the two trees. Tables of cases feed runTransfers() or the modification test, and
// both hand each operation to expectOutcome(), which checks state, signals, warning and trees.
// Each case gets its own trees and file system, so none sees what another left. A null command
// marks a refusal: our half must then still equal the untouched twin. The remaining tests look at
// hidden entries, aborted copies and the visitor directly.
constexpr const char* kRefused = nullptr;

// One row of a transfer table. Paths are relative to the tree, and ours() turns them into paths in
// our half. The warning needs to be only a telling part of the message.
struct TransferCase {
    // Shown by SCOPED_TRACE when a check of this case fails.
    const char* name;
    const char* from;
    const char* to;
    // The coreutils command for the same work, or kRefused.
    const char* reference;
    // The warning of a refusal.
    const char* warning = "";
};

// Runs one operation on the local file system; the final state and the signals on the way.
template <typename Operation>
void expectOutcome(const QSharedPointer<Operation>& operation, const TreePair& trees,
                   const char* reference, const char* warning) {
    // Connected before run(), which is when "started" is sent.
    test::OperationSignalRecorder recorder(operation.data());
    test::QtMessageCapture capture;
    operation->run();
    // A copy's bytes move on a thread of the pool: it ends from the event loop.
    ASSERT_TRUE(test::waitUntil([&] { return operation->hasFinished(); }));
    if (reference) {
        // The command must itself succeed; a mistyped one would leave a twin that proves nothing.
        EXPECT_EQ(trees.runReference(reference), 0) << reference;
        EXPECT_EQ(operation->state(), RunnableOperation::Passed);
        // The whole sequence is compared, so an extra, lacking or repeated signal fails as well as
        // a wrong order.
        EXPECT_EQ(recorder.take(), QStringList({"started", "succeeded", "stopped"}));
    } else {
        EXPECT_EQ(operation->state(), RunnableOperation::Failed);
        // A file or folder transfer records why before it aborts.
        if (qobject_cast<FileTransferOperation*>(operation.data()) ||
            qobject_cast<DirectoryTransferOperation*>(operation.data()))
            EXPECT_EQ(recorder.take(),
                      QStringList({"started", "errors", "aborted", "failed", "stopped"}));
        else
            EXPECT_EQ(recorder.take(), QStringList({"started", "aborted", "failed", "stopped"}));
        // Exactly once: a refusal that warns twice fails as well.
        EXPECT_EQ(capture.count(QtWarningMsg, QString::fromUtf8(warning)), 1) << warning;
    }
    // Done for both outcomes. After a refusal the twin is in its first state, so this also shows
    // that no half-made file or folder was left in our half.
    EXPECT_EQ(trees.oursListing(), trees.referenceListing());
    EXPECT_TRUE(trees.sameContent());
}

// Turns each row into a FileTransferOperation or, on request, a DirectoryTransferOperation. A
// failed ASSERT in expectOutcome() leaves only that function, so the cases after it still run.
void runTransfers(TransferOperation::TransferType type, const std::vector<TransferCase>& cases,
                  bool asDirectoryTransfer = false) {
    for (const TransferCase& c : cases) {
        SCOPED_TRACE(c.name);
        TreePair trees;
        // The targets hold a plain pointer to this object, so it has to outlive them and the
        // operation made from them.
        LocalFileSystem local;
        const FileSystemTarget from{&local, trees.ours(c.from)};
        const FileSystemTarget to{&local, trees.ours(c.to)};
        // The last argument, null here, is the factory for sub-operations. Both ends lie on the
        // same local file system, which carries out the whole folder itself.
        if (asDirectoryTransfer)
            expectOutcome(
                QSharedPointer<DirectoryTransferOperation>::create(from, to, type, nullptr), trees,
                c.reference, c.warning);
        else
            expectOutcome(QSharedPointer<FileTransferOperation>::create(from, to, type), trees,
                          c.reference, c.warning);
    }
}

// The destination decides the meaning, as with cp: an existing folder such as "dst" receives the
// source inside it, while a new path such as "dst/new" becomes the copy itself. Refusals are
// stricter than cp where a file is already there, since cp would overwrite it.
TEST(LocalCopy, GivesTheTreesOfCp) {
    // The cases with "src/b" guard the check for a folder copied into itself. "src/bc" begins with
    // the same text but is a sibling, so the copy must go ahead: into the existing "src/bc" as
    // "src/bc/b", and to "src/bcd" as a new folder. "src/a.mov" into "src" is refused because the
    // file would land on itself.
    runTransfers(
        TransferOperation::Copy,
        {
            {"file into a folder", "src/a.mov", "dst", "cp src/a.mov dst"},
            {"file to a new name", "src/a.mov", "dst/renamed.mov", "cp src/a.mov dst/renamed.mov"},
            {"file that is no media", "src/notes.txt", "dst", "cp src/notes.txt dst"},
            {"file onto a file", "src/a.mov", "dst/existing.mov", kRefused,
             "since it already exists"},
            {"file onto its namesake in a folder", "src/a.mov", "src", kRefused,
             "Unable to copy file from"},
            {"missing file", "src/gone.mov", "dst", kRefused, "Failed to copy file from"},
            {"folder into a folder", "src/show", "dst", "cp -r src/show dst"},
            {"folder to a new path", "src/show", "dst/new", "cp -r src/show dst/new"},
            {"folder with a final separator", "src/show/", "dst/", "cp -r src/show dst"},
            {"empty folder into a folder", "src/empty", "dst", "cp -r src/empty dst"},
            {"empty folder to a new path", "src/empty", "dst/new", "cp -r src/empty dst/new"},
            {"folder without sub-folders to a new path", "src/flat", "dst/new",
             "cp -r src/flat dst/new"},
            {"folder below a missing folder", "src/show", "dst/nowhere/new", kRefused,
             "Failed to create a folder"},
            {"folder into itself", "src/show", "src/show/stills", kRefused,
             "inside a sub-directory"},
            {"folder onto itself", "src/show", "src/show", kRefused, "inside a sub-directory"},
            {"folder into its sibling of a longer name", "src/b", "src/bc", "cp -r src/b src/bc"},
            {"folder to a new sibling of a longer name", "src/b", "src/bcd", "cp -r src/b src/bcd"},
        });
}

// The same commands serve as reference as for FileTransferOperation, so both kinds of operation
// must leave the same tree. The flag at the end of the call selects the folder operation.
TEST(LocalCopy, DirectoryTransferCopiesTheSameWay) {
    runTransfers(
        TransferOperation::Copy,
        {
            {"folder into a folder", "src/show", "dst", "cp -r src/show dst"},
            {"empty folder to a new path", "src/empty", "dst/new", "cp -r src/empty dst/new"},
            {"folder into itself", "src/show", "src/show/empty", kRefused,
             "inside a sub-directory"},
        },
        true);
}

// No reference command here: cp -r would take the hidden entries along, so the two trees would
// rightly differ. The test looks at single paths instead.
TEST(LocalCopy, LeavesHiddenEntriesBehind) {
    TreePair trees;
    // One hidden folder with a visible file in it, and one hidden file beside visible ones: both
    // kinds must stay behind.
    test::writeTreeFile(trees.ours("src/show/.cache/thumb.png"), "t");
    test::writeTreeFile(trees.ours("src/show/.clip.mov"), "h");
    LocalFileSystem local;
    auto operation = QSharedPointer<FileTransferOperation>::create(
        FileSystemTarget{&local, trees.ours("src/show")},
        FileSystemTarget{&local, trees.ours("dst")}, TransferOperation::Copy);
    operation->run();
    ASSERT_TRUE(test::waitUntil([&] { return operation->hasFinished(); }));
    // Leaving hidden entries out does not count as a failure of the copy.
    EXPECT_EQ(operation->state(), RunnableOperation::Passed);
    // The visible neighbour has arrived, so the absences below do not come from a copy that did
    // nothing.
    EXPECT_TRUE(QFile::exists(trees.ours("dst/show/clip.mov")));
    EXPECT_FALSE(QFile::exists(trees.ours("dst/show/.clip.mov")));
    EXPECT_FALSE(QDir(trees.ours("dst/show/.cache")).exists());
}

// A copy's bytes move beside the GUI thread: run() comes back with the copy under way, the
// event loop serves meanwhile, and the end arrives from it. An abort meanwhile stays the end.
TEST(LocalCopy, CopiesBesideTheGuiThread) {
    // Once for a folder and once for a single file, since both must leave the calling thread free.
    for (const char* from : {"src/show", "src/a.mov"}) {
        SCOPED_TRACE(from);
        TreePair trees;
        LocalFileSystem local;
        auto copy = QSharedPointer<FileTransferOperation>::create(
            FileSystemTarget{&local, trees.ours(from)}, FileSystemTarget{&local, trees.ours("dst")},
            TransferOperation::Copy);
        copy->run();
        // Holds even for a tiny file: the end is delivered by the event loop, which has not turned
        // since run().
        EXPECT_TRUE(copy->isRunning());
        ASSERT_TRUE(test::waitUntil([&] { return copy->hasFinished(); }));
        EXPECT_EQ(copy->state(), RunnableOperation::Passed);

        // Goes to "dst/sub" because "dst" already holds the first copy, and a name already taken
        // there could end the operation before the abort does.
        auto aborted = QSharedPointer<FileTransferOperation>::create(
            FileSystemTarget{&local, trees.ours(from)},
            FileSystemTarget{&local, trees.ours("dst/sub")}, TransferOperation::Copy);
        test::OperationSignalRecorder recorder(aborted.data());
        aborted->run();
        // Called with no turn of the event loop in between, so the operation is still running
        // whatever the pool thread has done by now.
        aborted->abort();
        // The pool's answer comes and changes nothing.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        EXPECT_EQ(aborted->state(), RunnableOperation::Failed);
        // One end only: no "succeeded" follows the abort, and "stopped" is not sent twice.
        EXPECT_EQ(recorder.take(),
                  QStringList({"started", "errors", "aborted", "failed", "stopped"}));
    }
}

// Follows the same rules for the destination as the copies. In the twin mv also takes the source
// away, so a source left standing in our tree would show as a difference.
TEST(LocalMove, GivesTheTreesOfMv) {
    // A folder can be moved neither below nor onto itself, and "src/b" to "src/bc" again checks
    // that a sibling with a longer name is not taken for a sub-folder. The missing folder is given
    // with a final separator and ends with the same message as the missing file.
    runTransfers(
        TransferOperation::Move,
        {
            {"file into a folder", "src/a.mov", "dst", "mv src/a.mov dst"},
            {"file to a new name", "src/a.mov", "dst/renamed.mov", "mv src/a.mov dst/renamed.mov"},
            {"file onto a file", "src/a.mov", "dst/existing.mov", kRefused,
             "since it already exists"},
            {"missing file", "src/gone.mov", "dst", kRefused, "Failed to move file"},
            {"folder into a folder", "src/show", "dst", "mv src/show dst"},
            {"folder to a new path", "src/show", "dst/new", "mv src/show dst/new"},
            {"empty folder into a folder", "src/empty", "dst", "mv src/empty dst"},
            {"folder into itself", "src/show", "src/show/stills", kRefused,
             "inside a sub-directory"},
            {"folder onto itself", "src/show", "src/show", kRefused, "inside a sub-directory"},
            {"folder into its sibling of a longer name", "src/b", "src/bc", "mv src/b src/bc"},
            {"folder to a new sibling of a longer name", "src/b", "src/bcd", "mv src/b src/bcd"},
            {"missing folder", "src/gone/", "dst", kRefused, "Failed to move file"},
        });
}

// Same trees as with FileTransferOperation, but a missing source folder is reported in other
// words: here the warning says that it doesn't exist.
TEST(LocalMove, DirectoryTransferMovesTheSameWay) {
    runTransfers(
        TransferOperation::Move,
        {
            {"folder into a folder", "src/show", "dst", "mv src/show dst"},
            {"folder into its sibling of a longer name", "src/b", "src/bc", "mv src/b src/bc"},
            {"folder into itself", "src/show", "src/show/stills", kRefused,
             "inside a sub-directory"},
            {"missing folder", "src/gone", "dst", kRefused, "doesn't exist."},
        },
        true);
}

// One row of the modification table, with the path relative to the tree as in TransferCase.
struct ModifyCase {
    const char* name;
    ModifyOperation::ModifyType type;
    // What the caller says the target is. It need not agree with the disk, and several cases give
    // the wrong type on purpose to see the refusal.
    ModifyOperation::ModifiedTargetType targetType;
    const char* path;
    // A bare name and not a path: the entry stays in its folder, so "src/a.mov" with "new.mov"
    // becomes "src/new.mov". Left empty for removals and creations, which do not read it.
    const char* newName;
    const char* reference;
    const char* warning = "";
};

// Covers removal, creation and renaming, for files and folders, with a right, a wrong and an
// undefined type.
TEST(LocalModify, GivesTheTreesOfRmTouchMkdirAndMv) {
    using M = ModifyOperation;
    // Some refusals are cases where the command would succeed: touch accepts an existing file, mv
    // replaces a file and moves a folder into an existing one. The operations refuse all three, so
    // those rows have no reference. The new folder's name is quoted in its command because it
    // holds a space.
    const ModifyCase cases[] = {
        {"remove a file", M::Remove, M::File, "src/a.mov", "", "rm src/a.mov"},
        {"remove a folder tree", M::Remove, M::Directory, "src/show", "", "rm -r src/show"},
        {"remove an empty folder", M::Remove, M::Directory, "src/empty/", "", "rm -r src/empty"},
        {"remove a missing file", M::Remove, M::File, "src/gone.mov", "", kRefused,
         "Failed to remove file/directory"},
        {"remove a folder named as file", M::Remove, M::File, "src/show", "", kRefused,
         "Failed to remove file/directory"},
        {"remove of no type", M::Remove, M::Undefined, "src/a.mov", "", kRefused,
         "Unknow target type for modification"},
        {"create a file", M::Create, M::File, "dst/new.mov", "", "touch dst/new.mov"},
        {"create a file that exists", M::Create, M::File, "dst/existing.mov", "", kRefused,
         "Failed to create a"},
        {"create a folder", M::Create, M::Directory, "dst/new folder", "",
         "mkdir 'dst/new folder'"},
        {"create a folder that exists", M::Create, M::Directory, "dst/sub", "", kRefused,
         "Failed to create a"},
        {"create a folder below a missing one", M::Create, M::Directory, "dst/none/new", "",
         kRefused, "Failed to create a"},
        {"create of no type", M::Create, M::Undefined, "dst/new", "", kRefused,
         "Failed to create a"},
        {"rename a file", M::Rename, M::File, "src/a.mov", "new.mov", "mv src/a.mov src/new.mov"},
        {"rename a folder", M::Rename, M::Directory, "src/show", "renamed",
         "mv src/show src/renamed"},
        {"rename a folder given with a separator", M::Rename, M::Directory, "src/show/", "renamed",
         "mv src/show src/renamed"},
        {"rename a folder to a longer name", M::Rename, M::Directory, "src/b", "bcd",
         "mv src/b src/bcd"},
        {"rename a folder named as file", M::Rename, M::File, "src/show", "x", kRefused,
         "type doesn't match local file"},
        {"rename a missing file", M::Rename, M::File, "src/gone.mov", "x.mov", kRefused,
         "doesn't exist"},
        {"rename onto a file", M::Rename, M::File, "src/a.mov", "b.png", kRefused,
         "Failed to rename"},
        {"rename onto a folder", M::Rename, M::Directory, "src/b", "bc", kRefused,
         "Failed to rename"},
    };
    for (const ModifyCase& c : cases) {
        SCOPED_TRACE(c.name);
        TreePair trees;
        LocalFileSystem local;
        const FileSystemTarget target{&local, trees.ours(c.path)};
        // A rename has a constructor of its own that takes the new name and no modification type;
        // the others pass the type from the row.
        QSharedPointer<ModifyOperation> operation =
            c.type == M::Rename
                ? QSharedPointer<M>::create(target, QString::fromUtf8(c.newName), c.targetType)
                : QSharedPointer<M>::create(target, c.type, c.targetType);
        // A refused modification is expected to send no "errors" before "aborted", unlike the
        // transfers.
        expectOutcome(operation, trees, c.reference, c.warning);
    }
}

// accept() tells whether the visitor took the operation. The visitor of one file system is offered
// work that belongs to it wholly, partly or not at all, and the operations are not started with
// run().
TEST(LocalVisitor, TakesOnlyWhatIsItsOwn) {
    TreePair trees;
    LocalFileSystem local;
    // A second object of the same class plays the other disk. Both targets lie in the same
    // temporary tree, so ownership must be decided by the file system object and not by the path.
    LocalFileSystem otherDisk;
    const FileSystemTarget mine{&local, trees.ours("src/show")};
    const FileSystemTarget foreign{&otherDisk, trees.ours("dst")};
    OperationVisitor* visitor = local.operationVisitor();
    // A recursive removal is never the local disk's: a local folder goes in one removal.
    EXPECT_FALSE(QSharedPointer<RecursiveRemoveOperation>::create(mine, nullptr)->accept(visitor));
    // The local file system does carry out removals of files, as the table above shows; this one
    // is turned down only because its target belongs to the other object.
    EXPECT_FALSE(QSharedPointer<ModifyOperation>::create(foreign, ModifyOperation::Remove,
                                                         ModifyOperation::File)
                     ->accept(visitor));
    // With both ends elsewhere, this transfer does not concern the local file system.
    EXPECT_FALSE(
        QSharedPointer<FileTransferOperation>::create(foreign, foreign, TransferOperation::Copy)
            ->accept(visitor));
    // A folder arriving from elsewhere is split into file transfers, each visited later.
    EXPECT_TRUE(QSharedPointer<DirectoryTransferOperation>::create(foreign, mine,
                                                                   TransferOperation::Copy, nullptr)
                    ->accept(visitor));
    // A folder leaving for elsewhere must exist.
    EXPECT_TRUE(QSharedPointer<DirectoryTransferOperation>::create(mine, foreign,
                                                                   TransferOperation::Copy, nullptr)
                    ->accept(visitor));
    // Begins after the accepted transfers, so the single warning counted below comes from the
    // missing source.
    test::QtMessageCapture capture;
    // Same direction as the accepted transfer just above; only the source folder, which does not
    // exist, makes the difference.
    const FileSystemTarget missing{&local, trees.ours("src/gone")};
    EXPECT_FALSE(QSharedPointer<DirectoryTransferOperation>::create(
                     missing, foreign, TransferOperation::Copy, nullptr)
                     ->accept(visitor));
    EXPECT_EQ(capture.count(
                  QtWarningMsg,
                  QStringLiteral(
                      "Failed to visit directory transfer because source path doesn't exist in")),
              1);
}

} // namespace
} // namespace tessarine
