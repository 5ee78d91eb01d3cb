// The process-wide operations queue over file systems whose visitors only record: the queue's
// order, its waits for file systems, its skips, its control slots, the list signals and the
// operator's notifications for aborted transfers.
#include "common/files/abstractoperationfactory.h"
#include "common/files/filesystemoperationsrunner.h"
#include "common/filesystem/serverfilesystem.h"
#include "common/notifications/notificationmanagerimpl.h"

#include "framework/qt_message_capture.h"
#include "framework/qt_printers.h"
#include "scripted_file_system.h"
#include "wait_until.h"

#include <gtest/gtest.h>

namespace tessarine {
namespace {

using test::QtMessageCapture;
using test::ScriptedFileSystem;
using test::waitUntil;

// Files and folders alike become single operations, which the scripted visitors take and hold
// running until the test finishes or aborts them.
class FlatFactory : public AbstractOperationFactory {
public:
    // Each request is noted here with the paths as the runner passes them on, so a test can tell
    // what the runner changed or left out before it asked.
    QStringList asked;

    OperationPtr createCopyOperation(FileSystemTarget from, FileSystemTarget to) override {
        asked << "copy " + from.fullPath + " " + to.fullPath;
        return made<FileTransferOperation>(from, to, TransferOperation::Copy);
    }
    OperationPtr createMoveOperation(FileSystemTarget from, FileSystemTarget to) override {
        asked << "move " + from.fullPath + " " + to.fullPath;
        return made<FileTransferOperation>(from, to, TransferOperation::Move);
    }
    OperationPtr createFileCreationOperation(FileSystemTarget target) override {
        asked << "create file " + target.fullPath;
        return made<ModifyOperation>(target, ModifyOperation::Create, ModifyOperation::File);
    }
    OperationPtr createDirectoryCreationOperation(FileSystemTarget target) override {
        asked << "create folder " + target.fullPath;
        return made<ModifyOperation>(target, ModifyOperation::Create, ModifyOperation::Directory);
    }
    OperationPtr createRemoveOperation(FileSystemTarget target) override {
        asked << "remove " + target.fullPath;
        // The request is already in asked when the null pointer goes back, so a refusal by the
        // factory can be told from a request the runner dropped itself.
        if (refuseRemovals)
            return {};
        return made<ModifyOperation>(target, ModifyOperation::Remove, ModifyOperation::File);
    }
    OperationPtr createRenameOperation(FileSystemTarget target, QString newName) override {
        asked << "rename " + target.fullPath + " " + newName;
        // Passing a string as the second argument, in place of a ModifyOperation type, picks the
        // constructor for a rename.
        return made<ModifyOperation>(target, newName, ModifyOperation::File);
    }
    bool refuseRemovals = false;

private:
    // The operation is created under shared ownership first, because sharedFromThis() needs an
    // owning QSharedPointer to exist. The result shares that ownership and has the type the
    // factory interface returns.
    template <typename Operation, typename... Args>
    static OperationPtr made(Args&&... args) {
        return QSharedPointer<Operation>::create(std::forward<Args>(args)...)->sharedFromThis();
    }
};

// The runner's list signals, by name, in order.
class ListSignals {
public:
    explicit ListSignals(FileSystemOperations* runner) {
        // note(name) builds one slot per signal. The slot keeps a pointer to a string literal,
        // which outlives it, and the address of this object, so a ListSignals must stay where it
        // was constructed. The slots run inside the emit, so names holds the exact order of the
        // signals.
        const auto note = [this](const char* name) {
            return [this, name] {
                names << name;
            };
        };
        QObject::connect(runner, &FileSystemOperations::allOperationsChanged, runner, note("all"));
        QObject::connect(runner, &FileSystemOperations::activeOperationsChanged, runner,
                         note("active"));
        QObject::connect(runner, &FileSystemOperations::pendingOperationsChanged, runner,
                         note("pending"));
        QObject::connect(runner, &FileSystemOperations::finishedOperationsChanged, runner,
                         note("finished"));
    }
    // Returns the names collected so far and leaves the list empty, so each expectation covers
    // just the signals since the previous take(). Tests also call it bare to drop the signals of
    // their set-up.
    QStringList take() { return std::exchange(names, {}); }
    QStringList names;
};

// The cast gives null for an operation that isn't a RunnableOperation. The tests use the result
// unchecked, so pass it what FlatFactory makes. The raw pointer doesn't keep the operation alive;
// the caller's OperationPtr does.
RunnableOperation* runnable(const OperationPtr& operation) {
    return qobject_cast<RunnableOperation*>(operation.data());
}

class OperationsRunnerTest : public ::testing::Test {
protected:
    // The notification manager is one instance for the whole process. Without the clearing,
    // notifications from an earlier test would be counted in the next.
    void SetUp() override { notifications()->clear(); }

    static NotificationManagerImpl* notifications() { return NotificationManagerImpl::instance(); }

    OperationPtr copyOnDisk(const QString& from, const QString& to) {
        return runner.copy(&disk, from, &other, to);
    }

    // The order of these members matters. The runner is given the factory's address and its
    // operations refer to the file systems, so it is declared after them and destroyed before
    // them. ListSignals connects to the runner and so comes last.
    ScriptedFileSystem disk{QStringLiteral("Disk")};
    ScriptedFileSystem other{QStringLiteral("Other")};
    FlatFactory factory;
    FileSystemOperationsRunner runner{&factory};
    ListSignals lists{&runner};
};

// Queueing starts nothing by itself. All three operations are still pending until waitUntil lets
// events run, and then the first alone becomes active.
TEST_F(OperationsRunnerTest, StartsOneOperationAtATimeInQueueOrder) {
    const OperationPtr first = copyOnDisk("/a", "/x/a");
    const OperationPtr second = runner.remove(&other, "/b");
    const OperationPtr third = runner.createDirectory(&disk, "/c");
    ASSERT_TRUE(first && second && third);
    // Each queued operation gives one "pending" and one "all", so three requests make six names.
    EXPECT_EQ(lists.take(), QStringList({"pending", "all", "pending", "all", "pending", "all"}));
    EXPECT_EQ(runner.pendingOperations(), OperationPtrList({first, second, third}));

    ASSERT_TRUE(waitUntil([&] { return first->isRunning(); }));
    EXPECT_FALSE(second->isRunning());
    EXPECT_EQ(runner.activeOperations(), OperationPtrList({first}));
    EXPECT_EQ(runner.pendingOperations(), OperationPtrList({second, third}));
    EXPECT_EQ(lists.take(), QStringList({"all", "pending", "active"}));

    // The next one starts as the active one stops, without waiting for the tick.
    runnable(first)->finish();
    EXPECT_TRUE(second->isRunning());
    EXPECT_FALSE(third->isRunning());
    // Two changes run back to back inside finish(): the first three names are the first operation
    // leaving the active list for the finished one, the last three are the second leaving the
    // pending list and becoming active.
    EXPECT_EQ(lists.take(), QStringList({"all", "active", "finished", "all", "pending", "active"}));
    EXPECT_EQ(runner.finishedOperations(), OperationPtrList({first}));

    runnable(second)->finish();
    runnable(third)->finish();
    EXPECT_EQ(runner.finishedOperations(), OperationPtrList({first, second, third}));
    EXPECT_EQ(runner.allOperations(), OperationPtrList({first, second, third}));
}

// The copy needs both disk and other, the file creation needs disk alone. Although disk could take
// the creation at once, it must not overtake the copy, since the queue keeps its order even when
// its first operation can't start.
TEST_F(OperationsRunnerTest, CandidateWaitingForItsFileSystemHoldsTheQueue) {
    other.loading = true;
    const OperationPtr waiting = runner.copy(&disk, "/a", &other, "/a");
    const OperationPtr localOnly = runner.createFile(&disk, "/b");
    QtMessageCapture log;
    ASSERT_TRUE(waitUntil([&] { return log.contains("isn't ready for operation"); }));
    EXPECT_FALSE(localOnly->isRunning());

    other.loading = false;
    other.ready = false;
    // Not loading is not enough, the file system must be ready as well. A second message shows
    // that the queue has looked at its candidate more than once and still let nothing past.
    ASSERT_TRUE(waitUntil([&] { return log.count(QtDebugMsg, "\"Other\" isn't ready") >= 2; }));
    EXPECT_FALSE(waiting->isRunning());
    EXPECT_FALSE(localOnly->isRunning());

    other.ready = true;
    ASSERT_TRUE(waitUntil([&] { return waiting->isRunning(); }));
    // The copy now holds the one active place, so the creation goes on waiting although its file
    // system is free.
    EXPECT_FALSE(localOnly->isRunning());
}

// Source and target are compared after normalisation. "/m//a" and "/m/b/../a" both become "/m/a",
// so that move has nothing to do. For the rename, the last name of "/m/a/" is "a" in spite of the
// trailing slash. Each such request returns a null pointer and logs why.
TEST_F(OperationsRunnerTest, RequestsWithoutEffectAreSkipped) {
    struct Case {
        const char* name;
        std::function<OperationPtr(FileSystemOperationsRunner&)> request;
        const char* logged;
    };
    const std::vector<Case> cases{
        {"copy onto itself",
         [&](auto& r) { return r.copy(&disk, "/m/./a.mov", &disk, "/m/a.mov"); },
         "Skipping copy to same path: \"/m/a.mov\""},
        {"move onto itself", [&](auto& r) { return r.move(&disk, "/m//a", &disk, "/m/b/../a"); },
         "Skipping move to same path: \"/m/a\""},
        {"rename to its name", [&](auto& r) { return r.rename(&disk, "/m/a/", "a"); },
         "Skipping rename with same outcome. Path: \"/m/a/\" -> \"a\""},
    };
    for (const Case& c : cases) {
        QtMessageCapture log;
        EXPECT_FALSE(c.request(runner)) << c.name;
        EXPECT_TRUE(log.contains(c.logged)) << c.name;
    }
    // The check comes before the factory and the queue are touched, so a skipped request leaves no
    // operation and no list signal.
    EXPECT_TRUE(factory.asked.isEmpty());
    EXPECT_TRUE(runner.allOperations().isEmpty());
    EXPECT_TRUE(lists.take().isEmpty());

    // The same path on another file system, a different letter case and a refusal of the
    // factory are told apart.
    EXPECT_TRUE(runner.copy(&disk, "/m/a", &other, "/m/a"));
    EXPECT_TRUE(runner.copy(&disk, "/m/a", &disk, "/m/A"));
    factory.refuseRemovals = true;
    EXPECT_FALSE(runner.remove(&disk, "/m/a"));
    // The two copies are in the lists. The refused removal gave null to the caller and was not
    // queued, yet it appears in asked below, which shows that the runner did pass it on.
    EXPECT_EQ(runner.allOperations().size(), 2);
    EXPECT_EQ(factory.asked, QStringList({"copy /m/a /m/a", "copy /m/a /m/A", "remove /m/a"}));
}

// Double slashes, "." and ".." are resolved for source and target alike: "/m/x/../g" arrives as
// "/m/g". A trailing slash survives, so "/m/a/" stays as it is.
TEST_F(OperationsRunnerTest, PathsReachTheFactoryNormalised) {
    runner.createFile(&disk, "//m/./f");
    runner.rename(&disk, "/m/x/../g", "h");
    runner.move(&disk, "/m/a/", &other, "/n//a");
    EXPECT_EQ(factory.asked, QStringList({"create file /m/f", "rename /m/g h", "move /m/a/ /n/a"}));
}

TEST_F(OperationsRunnerTest, AbortingAllRaisesOneNotificationPerTransfer) {
    const OperationPtr running = copyOnDisk("/r", "/r");
    ASSERT_TRUE(waitUntil([&] { return running->isRunning(); }));
    // These two errors are recorded before the abort, which then adds its own, so the notification
    // is expected to list three in this order.
    runnable(running)->addError({QStringLiteral("Cancelled by the operator")});
    runnable(running)->addError({QStringLiteral("Connection lost")});
    OperationPtrList pending{copyOnDisk("/p1", "/p1"), runner.move(&disk, "/p2", &other, "/p2"),
                             copyOnDisk("/p3", "/p3")};
    // The removal is the fourth pending operation. It adds a pair of list signals further down but
    // no notification, since it isn't a transfer.
    const OperationPtr removal = runner.remove(&disk, "/p4");
    lists.take();

    runner.abortAllOperations();
    for (const OperationPtr& operation : runner.allOperations())
        EXPECT_TRUE(operation->hasFinished());
    // One for the running copy and three for the pending transfers p1 to p3.
    EXPECT_EQ(notifications()->notifications().size(), 4);
    // The active one announces itself at once; the pending ones on the next turn.
    EXPECT_EQ(lists.take(), QStringList({"all", "active", "finished"}));
    // Four pending operations at two names each make eight. The wait looks at names directly,
    // because take() would empty the list on each poll.
    ASSERT_TRUE(waitUntil([&] { return lists.names.size() >= 8; }));
    EXPECT_EQ(lists.take(), QStringList({"all", "pending", "all", "pending", "all", "pending",
                                         "all", "pending"}));

    // The running copy was aborted last; its notification has its errors after the endpoints,
    // the last one the transfer's own record of the abort.
    const auto notification = notifications()->notifications().last();
    EXPECT_EQ(notification->type(), Notification::MessageType::ErrorMessage);
    EXPECT_EQ(notification->title(), "<b>Transfer operation failed</b>");
    EXPECT_EQ(
        notification->details().toStdString(),
        "From <code>/r</code> to <code>/r</code>\nCancelled by the operator\nConnection lost\n"
        "<b>File transfer aborted</b> at 0% of 0 bytes");
}

TEST_F(OperationsRunnerTest, AbortedPendingModificationIsAnnouncedWithoutNotification) {
    // With disk not ready neither operation can start, so both are still pending when they are
    // aborted.
    disk.ready = false;
    const OperationPtr removal = runner.remove(&disk, "/a");
    const OperationPtr creation = runner.createDirectory(&disk, "/b");
    lists.take();
    runner.abortOperations(&disk);
    // Both count as finished as soon as the abort returns, in queue order, while their list
    // signals come later. Code that reads the lists right after an abort can't rely on having been
    // signalled.
    EXPECT_EQ(runner.finishedOperations(), OperationPtrList({removal, creation}));
    ASSERT_TRUE(waitUntil([&] { return lists.names.size() >= 4; }));
    EXPECT_EQ(lists.take(), QStringList({"all", "pending", "all", "pending"}));
    EXPECT_TRUE(notifications()->notifications().isEmpty());
}

// The details are rich text, so the paths must be escaped before they go between the code tags.
// Here "<b>a&b</b>" has to come out as "&lt;b&gt;a&amp;b&lt;/b&gt;", or the file name would turn
// into formatting.
TEST_F(OperationsRunnerTest, NotificationShowsPathsAsTextNotMarkup) {
    const OperationPtr copy = runner.copy(&disk, "/in/<b>a&b</b>.mov", &other, "/out/\"x\"<i>");
    // The abort goes to the operation itself and not through the runner, and the notification is
    // still raised, so the runner follows its operations' own signals.
    runnable(copy)->abort();
    ASSERT_EQ(notifications()->notifications().size(), 1);
    EXPECT_EQ(
        notifications()->notifications().first()->details().toStdString(),
        "From <code>/in/&lt;b&gt;a&amp;b&lt;/b&gt;.mov</code> to "
        "<code>/out/&quot;x&quot;&lt;i&gt;</code>\n<b>File transfer aborted</b> at 0% of 0 bytes");
}

TEST_F(OperationsRunnerTest, VisitorRefusalEndsTheActiveOperationAndTheQueueMovesOn) {
    // The other end of the copy turns the visitor away when the queue tries to start it. The copy
    // then ends as Failed with a notification, and the file creation gets its turn.
    other.acceptVisits = false;
    const OperationPtr refused = runner.copy(&disk, "/a", &other, "/a");
    const OperationPtr next = runner.createFile(&disk, "/b");
    ASSERT_TRUE(waitUntil([&] { return next->isRunning(); }));
    EXPECT_EQ(runnable(refused)->state(), RunnableOperation::Failed);
    EXPECT_EQ(notifications()->notifications().size(), 1);
}

// Both slots answer with a bool and leave the operation alone when they refuse. Stopping needs a
// running operation, starting needs one that this runner holds and that has neither started nor
// finished.
TEST_F(OperationsRunnerTest, ControlSlotsRefuseWhatTheyCannotDo) {
    // The first copy needs disk and so stays at the head of the queue. The second has both ends on
    // other, which is ready, and can be started by hand.
    disk.ready = false;
    const OperationPtr first = runner.copy(&disk, "/a", &other, "/a");
    const OperationPtr second = runner.copy(&other, "/b", &other, "/c");
    FlatFactory foreign;
    // Made by a separate factory and not queued, so the runner doesn't know this operation.
    const OperationPtr stranger = foreign.createFileCreationOperation({&other, "/s"});

    EXPECT_FALSE(runner.stopOperation(second));
    EXPECT_FALSE(second->hasFinished());
    EXPECT_FALSE(runner.startOperation(stranger));
    EXPECT_FALSE(stranger->isRunning());

    // Started out of order, beside the queue, which still waits for its first.
    EXPECT_TRUE(runner.startOperation(second));
    EXPECT_TRUE(second->isRunning());
    EXPECT_FALSE(runner.startOperation(second));
    EXPECT_TRUE(runner.stopOperation(second));
    // An operation that is stopped ends as Failed, and from then on it can be neither started nor
    // stopped again.
    EXPECT_EQ(runnable(second)->state(), RunnableOperation::Failed);
    EXPECT_FALSE(runner.startOperation(second));
    EXPECT_FALSE(runner.stopOperation(second));
    EXPECT_FALSE(first->isRunning());

    QtMessageCapture log;
    // A null file system leads to a single warning and aborts nothing. It doesn't mean every file
    // system.
    runner.abortOperations(nullptr);
    EXPECT_EQ(log.count(QtWarningMsg, "Tried to abort operations from empty file system"), 1);
    EXPECT_FALSE(first->hasFinished());
}

// A stopping operation hands its place to the next in the queue. Aborting the active copy first
// could therefore start "/b" just before its own abort, so the pending ones go first and the
// active one last.
TEST_F(OperationsRunnerTest, AbortOperationsOfOneFileSystemAbortsPendingFirstNewestFirst) {
    ScriptedFileSystem third{QStringLiteral("Third")};
    const OperationPtr running = runner.copy(&disk, "/a", &other, "/a");
    ASSERT_TRUE(waitUntil([&] { return running->isRunning(); }));
    const OperationPtr olderPending = runner.remove(&other, "/b");
    const OperationPtr elsewhere = runner.remove(&third, "/c");
    const OperationPtr newerPending = runner.createFile(&other, "/d");
    QStringList order;
    for (const OperationPtr& operation : {running, olderPending, newerPending})
        QObject::connect(runnable(operation), &RunnableOperation::operationAborted,
                         [&order, path = operation->targets().last().fullPath] { order << path; });

    runner.abortOperations(&other);
    EXPECT_EQ(order, QStringList({"/d", "/b", "/a"}));
    EXPECT_FALSE(elsewhere->hasFinished());
}

// Nothing waits for events here, so the three operations stay pending and the searches run over
// the queue.
TEST_F(OperationsRunnerTest, FindsOperationsByFileSystemPathAndHost) {
    ServerFileSystem server(QUrl("ftp://media-a.example:21"), nullptr);
    ServerFileSystem otherServer(QUrl("ftp://other.example:21"), nullptr);
    const OperationPtr inside = runner.copy(&disk, "/a", &disk, "/b");
    const OperationPtr upload = runner.copy(&disk, "/a", &server, "/up/a");
    const OperationPtr removal = runner.remove(&otherServer, "/x");

    // An operation matches if either end is on the file system. The inside copy has both ends on
    // disk and is still listed once.
    EXPECT_EQ(runner.findOperations(&disk), OperationPtrList({inside, upload}));
    EXPECT_EQ(runner.findOperations(&disk, "/b"), OperationPtrList({inside}));
    // Paths are compared as whole text: "/b/" doesn't find "/b".
    EXPECT_EQ(runner.findOperations(&disk, "/b/"), OperationPtrList());
    EXPECT_EQ(runner.findOperations(QStringLiteral("media-a.example")), OperationPtrList({upload}));
    EXPECT_EQ(runner.findOperations(QStringLiteral("other.example")), OperationPtrList({removal}));
    // The host is compared without its port but with its letter case, so the caller has to pass it
    // as the URL holds it.
    EXPECT_EQ(runner.findOperations(QStringLiteral("OTHER.example")), OperationPtrList());
}

} // namespace
} // namespace tessarine
