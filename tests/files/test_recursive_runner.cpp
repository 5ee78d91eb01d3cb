// Sub-operations of a folder operation run one at a time in the creator's order; the first
// failure stops the rest; a listing that fails, a file system that never becomes ready and an
// entry without an operation fail the runner instead of leaving it waiting; progress counts
// the files' bytes and is never NaN.
#include "common/files/modifyoperation.h"
#include "common/files/recursiveoperationrunner.h"

#include "scripted_file_system.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>

#include <cmath>

namespace tessarine {
namespace {

// Lists one scripted folder and makes one removal per direct entry; each removal ends as the
// test says when it starts.
class Creator : public SubOperationCreator {
public:
    explicit Creator(FileSystem* fileSystem) : lister(fileSystem, "/media/", 1) {}

    // Returns null for a path in refuse, which is how a test scripts an entry without an
    // operation. Otherwise it only builds and wires the removal; the path is recorded when the
    // runner starts it, so made and started can differ in length.
    QSharedPointer<RunnableOperation> createSubOperation(const FileSystemPath& path) override {
        if (refuse.contains(path.path))
            return {};
        auto operation = QSharedPointer<ModifyOperation>::create(
            FileSystemTarget{lister.fileSystem(), path.path}, ModifyOperation::Remove,
            path.type == FileSystem::Directory ? ModifyOperation::Directory
                                               : ModifyOperation::File);
        ModifyOperation* raw = operation.data();
        // The lambda holds the raw pointer because a shared pointer kept in the operation's own
        // connection would keep the operation alive for good. Passing raw as context as well ends
        // the connection with the operation.
        QObject::connect(raw, &BaseOperation::operationStarted, raw, [this, raw, path] {
            started << path.path;
            // running counts removals that have started and not yet gone through end(). A start
            // that finds it above zero sets overlapped, and nothing clears that flag again.
            if (running++ > 0)
                overlapped = true;
            // A held removal stays running until the test calls end() itself or stops the runner.
            if (hold.contains(path.path))
                return;
            // Ends in a later pass of the event loop, so the start signal has returned to its
            // sender before the operation finishes. The timer is dropped if the operation is
            // destroyed first.
            QTimer::singleShot(0, raw, [this, raw, path] { end(raw, path.path); });
        });
        // Keeps the operation alive for the test, which reads its state or sets its progress
        // whatever the runner does with its own reference.
        made << operation;
        return operation;
    }
    // The count drops before finish() or abort(), since either may lead straight to the next
    // start, which would then look like an overlap.
    void end(RunnableOperation* operation, const QString& path) {
        --running;
        if (fail.contains(path)) {
            // Recorded before abort(), so the message is already there when the failure is
            // announced.
            operation->addError(OperationError{"could not remove " + path, 2, {}});
            operation->abort();
        } else {
            operation->finish();
        }
    }
    RecursiveDirectoryLister* directoryLister() const override {
        // The accessor is const, which makes lister const here, while the interface asks for a
        // mutable pointer.
        return const_cast<RecursiveDirectoryLister*>(&lister);
    }
    QList<FileSystemPath> getPathList(RecursiveDirectoryLister::DirectoryItem& item) override {
        QList<FileSystemPath> paths;
        for (const auto& child : item.children)
            paths.append({"/media/" + child.name, child.type, child.size});
        return paths;
    }

    RecursiveDirectoryLister lister;
    // The test fills the first three with full paths before it starts the runner; started is the
    // result, in order of starting.
    QStringList refuse, fail, hold, started;
    QList<QSharedPointer<RunnableOperation>> made;
    int running = 0;
    bool overlapped = false;
};

FileSystemFile file(const QString& name, qint64 size) {
    FileSystemFile result;
    result.name = name;
    result.sizeBytes = size;
    result.directory = {"media", "/media/"};
    return result;
}

class RunnerTest : public ::testing::Test {
protected:
    RunnerTest() {
        server.directories.insert("/media/", {});
        server.files.insert("/media/",
                            {file("a.mov", 100), file("b.mov", 300), file("c.mov", 600)});
    }
    bool runToEnd() {
        runner.start();
        return test::waitUntil([&] { return !runner.isRunning(); });
    }
    // Declared in order of dependence: the runner is destroyed first, while the creator and the
    // server it reaches through pointers still exist.
    test::ScriptedFileSystem server;
    Creator creator{&server};
    RecursiveOperationRunner runner{&creator};
};

TEST_F(RunnerTest, RunsEveryEntryInOrderOneAtATime) {
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(runner.state(), RecursiveOperationRunner::Finished);
    EXPECT_EQ(creator.started, QStringList({"/media/a.mov", "/media/b.mov", "/media/c.mov"}));
    EXPECT_FALSE(creator.overlapped);
    EXPECT_TRUE(runner.operations().isEmpty());
    EXPECT_EQ(runner.progress(), 1.0);
    EXPECT_FALSE(runner.hasErrors());
}

TEST_F(RunnerTest, FirstFailureStopsTheRest) {
    creator.fail << "/media/b.mov";
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(runner.state(), RecursiveOperationRunner::Failed);
    EXPECT_TRUE(runner.hasErrors());
    EXPECT_EQ(creator.started, QStringList({"/media/a.mov", "/media/b.mov"}));
    ASSERT_EQ(runner.errors().size(), 1);
    EXPECT_EQ(runner.errors().first().message, "could not remove /media/b.mov");
    // Starting again does not revive a failed runner: the state is read before the event loop
    // runs, and a new run would already show there.
    runner.start();
    EXPECT_EQ(runner.state(), RecursiveOperationRunner::Failed);
}

TEST_F(RunnerTest, StopAbortsTheRunningEntryAndFails) {
    // Without the hold, the zero timer would finish the removal before stop() could meet it
    // running.
    creator.hold << "/media/a.mov";
    runner.start();
    ASSERT_TRUE(test::waitUntil([&] { return creator.started.size() == 1; }));
    runner.stop();
    ASSERT_TRUE(test::waitUntil([&] { return !runner.isRunning(); }));
    EXPECT_EQ(runner.state(), RecursiveOperationRunner::Failed);
    EXPECT_EQ(creator.made.first()->state(), RunnableOperation::Failed);
    EXPECT_EQ(creator.started.size(), 1);
}

TEST_F(RunnerTest, ListingThatFailsFailsTheRunner) {
    server.directories.remove("/media/");
    runner.start();
    // The report must come after the request, when the runner is waiting for this listing.
    ASSERT_TRUE(test::waitUntil([&] { return server.askedPaths.contains("dirs /media/"); }));
    Q_EMIT server.invalidDirectoryPathRequest("/media/");
    ASSERT_TRUE(test::waitUntil([&] { return !runner.isRunning(); }, 5000));
    EXPECT_EQ(runner.state(), RecursiveOperationRunner::Failed);
    EXPECT_FALSE(runner.errors().isEmpty());
    EXPECT_TRUE(creator.made.isEmpty());
}

TEST_F(RunnerTest, EntryWithoutOperationFailsTheRunnerBeforeAnyRuns) {
    // The refused entry is the last of three. That a.mov and b.mov do not start either shows that
    // all operations are made before the first one runs.
    creator.refuse << "/media/c.mov";
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(runner.state(), RecursiveOperationRunner::Failed);
    EXPECT_TRUE(creator.started.isEmpty());
    EXPECT_FALSE(runner.errors().isEmpty());
}

TEST_F(RunnerTest, FailureNamesTheEntryAsTextNotMarkup) {
    server.files["/media/"].append(file("<b>d</b><img src=x>.mov", 1));
    creator.refuse << "/media/<b>d</b><img src=x>.mov";
    ASSERT_TRUE(runToEnd());
    ASSERT_EQ(runner.errors().size(), 1);
    EXPECT_EQ(runner.errors().first().message,
              "No operation could be made for /media/&lt;b&gt;d&lt;/b&gt;&lt;img src=x&gt;.mov");
}

TEST_F(RunnerTest, FileSystemThatNeverBecomesReadyFailsTheRunner) {
    runner.setNotReadyPatience(100);
    runner.start();
    // The listing must be over before the file system stops being ready, so that the wait before
    // the first entry is what runs out and not the listing.
    ASSERT_TRUE(test::waitUntil(
        [&] { return runner.state() == RecursiveOperationRunner::RunningOperations; }));
    server.ready = false;
    ASSERT_TRUE(test::waitUntil([&] { return !runner.isRunning(); }, 5000));
    EXPECT_EQ(runner.state(), RecursiveOperationRunner::Failed);
    EXPECT_TRUE(creator.started.isEmpty());
}

TEST_F(RunnerTest, LoadingFileSystemDelaysTheNextEntry) {
    server.loading = true;
    runner.start();
    // Long enough for the listing and a first start if loading did not hold the entry back.
    QTest::qWait(200);
    EXPECT_TRUE(creator.started.isEmpty());
    server.loading = false;
    ASSERT_TRUE(test::waitUntil([&] { return !runner.isRunning(); }));
    EXPECT_EQ(runner.state(), RecursiveOperationRunner::Finished);
}

// Progress is recomputed at most once a second on one process-wide clock, so each check first
// lets that second pass.
TEST_F(RunnerTest, ProgressWeighsBytesAndIsNeverNaN) {
    creator.hold << "/media/a.mov"
                 << "/media/b.mov";
    runner.start();
    ASSERT_TRUE(test::waitUntil([&] { return creator.started.size() == 1; }));
    // Held removals are ended by hand, so the test knows exactly which bytes count as done when it
    // reads the progress.
    creator.end(creator.made[0].data(), "/media/a.mov");
    ASSERT_TRUE(test::waitUntil([&] { return creator.started.size() == 2; }));
    QTest::qWait(1100);
    creator.made[1]->setProgress(0.5);
    // 100 done, half of 300, 600 pending.
    EXPECT_DOUBLE_EQ(runner.progress(), 250.0 / 1000.0);
    runner.stop();
}

TEST(RunnerProgress, OnlyEmptyFilesReportZeroNotNaN) {
    test::ScriptedFileSystem server;
    // A folder and an empty file add up to 0 bytes, so a plain share of bytes would be 0 / 0.
    server.directories.insert("/media/", {{"sub", "/media/sub/"}});
    server.files.insert("/media/", {file("empty.mov", 0)});
    Creator creator(&server);
    creator.hold << "/media/sub";
    RecursiveOperationRunner runner(&creator);
    runner.start();
    ASSERT_TRUE(test::waitUntil([&] { return creator.started.size() == 1; }));
    QTest::qWait(1100);
    creator.made[0]->setProgress(0.5);
    EXPECT_FALSE(std::isnan(runner.progress()));
    EXPECT_EQ(runner.progress(), 0.0);
    creator.end(creator.made[0].data(), "/media/sub");
    ASSERT_TRUE(test::waitUntil([&] { return !runner.isRunning(); }));
    // A finished runner reports 1.0 even though there were no bytes to count.
    EXPECT_EQ(runner.progress(), 1.0);
}

TEST(RunnerPrint, StateAndPercent) {
    test::ScriptedFileSystem server;
    Creator creator(&server);
    RecursiveOperationRunner runner(&creator);
    QString text;
    // The temporary QDebug writes its text out by the end of the statement; the trailing space in
    // the expected text is its automatic separator.
    QDebug(&text) << runner;
    EXPECT_EQ(text, "<Runner - state: tessarine::RecursiveOperationRunner::Idle, progress: 0%> ");
}

} // namespace
} // namespace tessarine
