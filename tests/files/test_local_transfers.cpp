// The local end of transfers with another file system: downloads written beside their
// destination and put in place only once complete, uploads read from the disk, and the
// folder changes they cause.
#include "common/filesystem/localfilesystem.h"
#include "common/files/filetransferoperation.h"

#include "framework/qt_message_capture.h"
#include "framework/qt_printers.h"
#include "wait_until.h"
#include "local_tree.h"
#include "operation_signal_recorder.h"
#include "peer_file_system.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace tessarine {
namespace {

using test::PeerFileSystem;

// The marker tells a file that can't be opened from an empty one. The download table uses it as
// the expected content where no file may be left.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Hidden leftovers of downloads in a folder.
QStringList partialFiles(const QString& folder) {
    // Names that begin with a dot are hidden on Unix, so without QDir::Hidden the list would be
    // empty even while a download is under way.
    return QDir(folder).entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden);
}

class LocalTransferTest : public ::testing::Test {
protected:
    // The local end is a real folder on the disk, the other end a map from path to content in the
    // peer. The 4000 bytes divide evenly: a half is 2000 and a quarter 1000, which the progress
    // test counts on.
    LocalTransferTest() : folder(QString::fromStdString(dir.file("local"))) {
        QDir().mkpath(folder + QStringLiteral("/clips"));
        test::writeTreeFile(folder + QStringLiteral("/clips/old.mov"), "old content");
        peer.files.insert(QStringLiteral("/media/clip.mov"), QByteArray(4000, 'n'));
    }

    // The first target is the source and the second the destination, so here the peer is read and
    // the local disk is written.
    QSharedPointer<FileTransferOperation> download(const QString& to,
                                                   const QString& from = "/media/clip.mov") {
        return QSharedPointer<FileTransferOperation>::create(
            FileSystemTarget{&peer, from}, FileSystemTarget{&local, to}, TransferOperation::Copy);
    }
    // The destination on the peer is fixed, so its path can stand as plain text in the expected
    // signals.
    QSharedPointer<FileTransferOperation> upload(const QString& from,
                                                 TransferOperation::TransferType type) {
        return QSharedPointer<FileTransferOperation>::create(
            FileSystemTarget{&local, from},
            FileSystemTarget{&peer, QStringLiteral("/media/up.mov")}, type);
    }

    // folder is computed from dir and so has to follow it. The operations are locals of the tests
    // and hold pointers to local and peer, which as members of the fixture outlive them.
    testing::TempDir dir;
    QString folder;
    LocalFileSystem local;
    PeerFileSystem peer;
};

TEST_F(LocalTransferTest, DownloadTable) {
    struct Case {
        const char* name;
        const char* to;
        PeerFileSystem::Outcome outcome;
        bool abortHalfway;
        RunnableOperation::OperationState state;
        // The file to read afterwards. It differs from the destination in the "into a folder"
        // case, where "/clips" is an existing folder and the source's own name is added, giving
        // "/clips/clip.mov".
        const char* landsAt;
        QByteArray content;
    };
    using O = PeerFileSystem::Outcome;
    const QByteArray fresh(4000, 'n');
    const QByteArray old("old content");
    // A download that fails or is aborted has to leave the destination as it was: the old content
    // where there was a file, nothing where there was none. FailHalfway has ended by the time
    // run() returns, whereas StallHalfway stays open until the test aborts it.
    const Case cases[] = {
        {"to a new file", "/clips/new.mov", O::Succeed, false, RunnableOperation::Passed,
         "/clips/new.mov", fresh},
        {"into a folder", "/clips", O::Succeed, false, RunnableOperation::Passed, "/clips/clip.mov",
         fresh},
        {"over a file", "/clips/old.mov", O::Succeed, false, RunnableOperation::Passed,
         "/clips/old.mov", fresh},
        {"failing over a file", "/clips/old.mov", O::FailHalfway, false, RunnableOperation::Failed,
         "/clips/old.mov", old},
        {"aborted over a file", "/clips/old.mov", O::StallHalfway, true, RunnableOperation::Failed,
         "/clips/old.mov", old},
        {"failing to a new file", "/clips/new.mov", O::FailHalfway, false,
         RunnableOperation::Failed, "/clips/new.mov", "<missing>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rounds share one folder, so each starts from the same state. Without the two
        // removals below, "new.mov" from the first round would still be there in the last, which
        // expects "<missing>".
        test::writeTreeFile(folder + QStringLiteral("/clips/old.mov"), old);
        QFile::setPermissions(folder + QStringLiteral("/clips/old.mov"),
                              QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(folder + QStringLiteral("/clips/new.mov"));
        QFile::remove(folder + QStringLiteral("/clips/clip.mov"));
        peer.outcome = c.outcome;
        const auto operation = download(folder + QString::fromUtf8(c.to));
        operation->run();
        if (c.abortHalfway) {
            // Half of it has arrived beside the old file.
            EXPECT_EQ(partialFiles(folder + QStringLiteral("/clips")).size(), 1);
            // The old content stays readable until the new one is complete, because the arriving
            // bytes go into a separate hidden file.
            EXPECT_EQ(readAll(folder + QString::fromUtf8(c.landsAt)), old);
            operation->abort();
        }
        EXPECT_EQ(operation->state(), c.state);
        EXPECT_EQ(readAll(folder + QString::fromUtf8(c.landsAt)), c.content);
        // Holds for every outcome: on success the partial file has become the destination, and on
        // failure or abort it has been removed.
        EXPECT_TRUE(partialFiles(folder + QStringLiteral("/clips")).isEmpty());
        // The operation may have let go of its output device by now. If it still holds one, that
        // device has to be closed.
        EXPECT_TRUE(!operation->output() || !operation->output()->isOpen());
    }
    // The replaced file keeps its permissions.
    EXPECT_EQ(std::filesystem::status((folder + QStringLiteral("/clips/old.mov")).toStdString())
                  .permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(LocalTransferTest, DownloadIntoAMissingFolderIsRefusedAtOnce) {
    test::QtMessageCapture capture;
    const auto operation = download(folder + QStringLiteral("/nowhere/new.mov"));
    operation->run();
    EXPECT_EQ(operation->state(), RunnableOperation::Failed);
    // The local side refuses the visit before the operation counts as started, so no start time is
    // set. The missing folder isn't created on the way.
    EXPECT_FALSE(operation->startTime().isValid());
    // Two layers log the refusal: the local file system that couldn't open the file, then the
    // operation whose visit was turned down.
    EXPECT_EQ(capture.count(QtWarningMsg, QStringLiteral("Failed to open a local file")), 1);
    EXPECT_EQ(capture.count(QtWarningMsg, QStringLiteral("Failed to visit operation")), 1);
}

TEST_F(LocalTransferTest, DownloadReportsTheGrowingFile) {
    QSignalSpy changed(&local, &FileSystem::fileChanged);
    const auto operation = download(folder + QStringLiteral("/clips/new.mov"));
    operation->run();
    EXPECT_EQ(operation->state(), RunnableOperation::Passed);
    // Four quarters, each more than a tenth past the last report.
    ASSERT_EQ(changed.count(), 4);
    // For i from 0 to 3 the sizes are 1000, 2000, 3000 and 4000, so the last report carries the
    // full size. The reports name the destination and not the hidden partial file that the bytes
    // go into.
    for (int i = 0; i < 4; ++i) {
        const auto file = changed.at(i).at(0).value<FileSystemFile>();
        EXPECT_EQ(file.name, QStringLiteral("new.mov"));
        EXPECT_EQ(file.directory.fullPath, folder + QStringLiteral("/clips"));
        EXPECT_EQ(file.sizeBytes, 1000 * (i + 1));
    }
}

TEST_F(LocalTransferTest, UploadTable) {
    struct Case {
        const char* name;
        TransferOperation::TransferType type;
        PeerFileSystem::Outcome outcome;
        RunnableOperation::OperationState state;
        // The source is removed in one case alone, a move that succeeded. A copy keeps it, and so
        // does a move that failed.
        bool sourceStays;
        QStringList signalOrder;
    };
    using O = PeerFileSystem::Outcome;
    const QString source = folder + QStringLiteral("/clips/old.mov");
    // The destination reports ready before the source, and the end of the operation follows once
    // both have. In the failing move the source still reports ok, yet the failure at the
    // destination decides the outcome.
    const Case cases[] = {
        {"copy",
         TransferOperation::Copy,
         O::Succeed,
         RunnableOperation::Passed,
         true,
         {"started", "ready /media/up.mov ok", "ready " + source + " ok", "succeeded", "stopped"}},
        {"move",
         TransferOperation::Move,
         O::Succeed,
         RunnableOperation::Passed,
         false,
         {"started", "ready /media/up.mov ok", "ready " + source + " ok", "succeeded", "stopped"}},
        {"failing move",
         TransferOperation::Move,
         O::FailHalfway,
         RunnableOperation::Failed,
         true,
         {"started", "ready /media/up.mov failed", "ready " + source + " ok", "errors", "aborted",
          "failed", "stopped"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The successful move takes the source away, so each round writes it again.
        test::writeTreeFile(source, "old content");
        // Emptied so that the content found on the peer afterwards can come from this round alone.
        peer.files.clear();
        peer.outcome = c.outcome;
        const auto operation = upload(source, c.type);
        // Attached before run(), because the whole transfer happens inside that call and its
        // signals would otherwise be lost.
        test::OperationSignalRecorder recorder(operation.data());
        operation->run();
        EXPECT_EQ(operation->state(), c.state);
        EXPECT_EQ(recorder.take(), c.signalOrder);
        EXPECT_EQ(QFile::exists(source), c.sourceStays);
        // "old content" has 11 bytes, and half of that, rounded down, is 5: "old c". The peer
        // keeps what had arrived before the failure.
        EXPECT_EQ(peer.files.value(QStringLiteral("/media/up.mov")),
                  c.outcome == O::Succeed ? QByteArray("old content") : QByteArray("old c"));
        EXPECT_TRUE(!operation->input() || !operation->input()->isOpen());
    }
}

// The counterpart of the refused download: here it is the source that can't be opened, and the
// operation has failed when run() returns.
TEST_F(LocalTransferTest, UploadOfAMissingFileIsRefusedAtOnce) {
    test::QtMessageCapture capture;
    const auto operation =
        upload(folder + QStringLiteral("/clips/gone.mov"), TransferOperation::Copy);
    operation->run();
    EXPECT_EQ(operation->state(), RunnableOperation::Failed);
    EXPECT_EQ(capture.count(QtWarningMsg, QStringLiteral("Failed to open a local file")), 1);
}

TEST_F(LocalTransferTest, FoldersWrittenIntoAreQuietWhileTheirSiblingsAreNot) {
    // "bc" receives a download; "b", whose name is the beginning of it, does not.
    QDir().mkpath(folder + QStringLiteral("/b"));
    QDir().mkpath(folder + QStringLiteral("/bc"));
    QList<FileSystemFile> files;
    // Listing both folders puts them under watch. They have to exist first, since listing a
    // missing folder fails.
    ASSERT_TRUE(local.getFiles(folder + QStringLiteral("/b"), files));
    ASSERT_TRUE(local.getFiles(folder + QStringLiteral("/bc"), files));
    QSignalSpy changed(&local, &FileSystem::directoryChanged);

    // The stall keeps the download's file open in "bc" for as long as the test needs.
    peer.outcome = PeerFileSystem::Outcome::StallHalfway;
    const auto operation = download(folder + QStringLiteral("/bc/new.mov"));
    operation->run();
    ASSERT_TRUE(operation->isRunning());
    // Written before the file in "b", so by the time a report for "b" arrives, one for "bc" would
    // be expected too. A plain prefix test would mix the two up, since ".../bc/new.mov" also
    // begins with ".../b".
    test::writeTreeFile(folder + QStringLiteral("/bc/other.mov"), "x");
    test::writeTreeFile(folder + QStringLiteral("/b/other.mov"), "x");
    ASSERT_TRUE(test::waitUntil([&] { return changed.count() > 0; }));
    QCoreApplication::processEvents();
    for (const QList<QVariant>& arguments : changed)
        EXPECT_EQ(arguments.at(0).value<FileSystemDirectory>().fullPath,
                  folder + QStringLiteral("/b"));

    // Once the download's file is closed, its folder reports again.
    operation->abort();
    // Drops the reports for "b", so that the wait below has to see one delivered from here on.
    changed.clear();
    test::writeTreeFile(folder + QStringLiteral("/bc/third.mov"), "x");
    // The list has just been emptied, so the first poll may find nothing in it, and last() must
    // not be called on an empty list.
    ASSERT_TRUE(test::waitUntil([&] {
        return !changed.isEmpty() && changed.last().at(0).value<FileSystemDirectory>().fullPath ==
                                         folder + QStringLiteral("/bc");
    }));
}

} // namespace
} // namespace tessarine
