// The state machine of every operation, seen through a file system whose visitor only records:
// visits, states, signal orders, readiness and the debug forms.
#include "common/files/directorytransferoperation.h"
#include "common/files/filetransferoperation.h"
#include "common/files/modifyoperation.h"
#include "common/files/recursiveremoveoperation.h"

#include "framework/qt_message_capture.h"
#include "framework/qt_printers.h"
#include "operation_signal_recorder.h"
#include "scripted_file_system.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

#include <functional>

namespace tessarine {
namespace {

using test::OperationSignalRecorder;
using test::QtMessageCapture;
using test::ScriptedFileSystem;

// Prints as a log line would, without the spaces QDebug puts between items. The temporary QDebug
// ends with its statement, so the text is complete when it is returned.
QString printed(const BaseOperation& operation) {
    QString text;
    QDebug(&text).nospace() << operation;
    return text;
}

// The plain runnable operation, for what every operation shares.
class PlainOperation : public RunnableOperation {
public:
    explicit PlainOperation(QList<FileSystemTarget> targets) : targets_(std::move(targets)) {}
    // run() finds the file systems to visit through these targets, so what a test puts into them
    // decides who is offered the operation.
    QList<FileSystemTarget> targets() const override { return targets_; }
    bool accept(OperationVisitor* visitor) override {
        // Offered as a modification, the kind a visitor answers most simply.
        auto* scripted = dynamic_cast<ScriptedFileSystem*>(visitor);
        // The pointer passed on is null: its type picks the overload, and the scripted visitor
        // records the visit without needing an operation. A visitor of another class gives a null
        // cast and so a refusal, which makes run() fail the operation.
        return scripted && scripted->visit(QSharedPointer<ModifyOperation>());
    }
    using RunnableOperation::setState;

private:
    QList<FileSystemTarget> targets_;
};

// One row of the state table: what is done to a new operation, and what has to be seen on it
// afterwards.
struct StateCase {
    const char* name;
    // Sets the file system up, then drives the operation.
    std::function<void(ScriptedFileSystem&, PlainOperation&)> drive;
    RunnableOperation::OperationState state;
    QStringList signalOrder;
    // Whether a start time was recorded, and below it a stop time. These are not states: an
    // operation in Stopping has a start time and no stop time yet.
    bool started;
    bool stopped;
};

// The rows together give the rules. A run that is accepted leads to Running, finish() counts while
// Running and nowhere else, and abort() ends an operation that is not started, running or
// stopping. Failed and Passed are final: later calls change no state and emit nothing.
TEST(OperationStates, TableOfRunsFinishesAndAborts) {
    const auto run = [](ScriptedFileSystem&, PlainOperation& operation) {
        operation.run();
    };
    const StateCase cases[] = {
        {"accepted run", run, RunnableOperation::Running, {"started"}, true, false},
        {"refused run",
         [](ScriptedFileSystem& fs, PlainOperation& operation) {
             // The file system is asked before the operation counts as started, so a refusal
             // leaves out "started" and the start time.
             fs.acceptVisits = false;
             operation.run();
         },
         RunnableOperation::Failed,
         {"aborted", "failed", "stopped"},
         false,
         true},
        // Nobody would ever end an operation that no file system took.
        {"run without a visitor",
         [](ScriptedFileSystem& fs, PlainOperation& operation) {
             fs.offerVisitor = false;
             operation.run();
         },
         RunnableOperation::Failed,
         {"aborted", "failed", "stopped"},
         false,
         true},
        {"abort before running",
         [](ScriptedFileSystem&, PlainOperation& operation) { operation.abort(); },
         RunnableOperation::Failed,
         {"aborted", "failed", "stopped"},
         false,
         true},
        {"finish before running",
         [](ScriptedFileSystem&, PlainOperation& operation) { operation.finish(); },
         RunnableOperation::NotStarted,
         {},
         false,
         false},
        {"finish while running",
         [](ScriptedFileSystem&, PlainOperation& operation) {
             operation.run();
             operation.finish();
         },
         RunnableOperation::Passed,
         {"started", "succeeded", "stopped"},
         true,
         true},
        {"abort while running",
         [](ScriptedFileSystem&, PlainOperation& operation) {
             operation.run();
             operation.abort();
         },
         RunnableOperation::Failed,
         {"started", "aborted", "failed", "stopped"},
         true,
         true},
        {"stopping ignores finish",
         [](ScriptedFileSystem&, PlainOperation& operation) {
             operation.run();
             // The first call moves the operation from Running to Stopping and returns true. The
             // second finds nothing to change and returns false. Neither emits a signal, as the
             // expected order shows.
             EXPECT_TRUE(operation.setRunning(false));
             EXPECT_FALSE(operation.setRunning(false));
             operation.finish();
         },
         RunnableOperation::Stopping,
         {"started"},
         true,
         false},
        {"stopping aborts",
         [](ScriptedFileSystem&, PlainOperation& operation) {
             operation.run();
             operation.setRunning(false);
             // With finish() ignored in this state, abort() is the call that ends a stopping
             // operation, and it ends as Failed.
             operation.abort();
         },
         RunnableOperation::Failed,
         {"started", "aborted", "failed", "stopped"},
         true,
         true},
        {"stopping runs again",
         [](ScriptedFileSystem&, PlainOperation& operation) {
             operation.run();
             operation.setRunning(false);
             // Takes the operation from Stopping back to Running, which emits "started" a second
             // time.
             operation.setRunning(true);
         },
         RunnableOperation::Running,
         {"started", "started"},
         true,
         false},
        {"finished stays silent",
         [](ScriptedFileSystem&, PlainOperation& operation) {
             operation.run();
             operation.finish();
             // None of these three calls may add to the signals or move the state away from
             // Passed.
             operation.abort();
             operation.finish();
             operation.run();
         },
         RunnableOperation::Passed,
         {"started", "succeeded", "stopped"},
         true,
         true},
        {"failed stays silent",
         [](ScriptedFileSystem&, PlainOperation& operation) {
             operation.abort();
             operation.abort();
             operation.finish();
             // A failed operation can't be started again, so its start time stays unset.
             operation.run();
         },
         RunnableOperation::Failed,
         {"aborted", "failed", "stopped"},
         false,
         true},
        {"second run only logs",
         [](ScriptedFileSystem& fs, PlainOperation& operation) {
             operation.run();
             operation.run();
             // The second run() returns before it reaches the visitor, so the file system has seen
             // one visit.
             EXPECT_EQ(fs.visits.size(), 1);
         },
         RunnableOperation::Running,
         {"started"},
         true,
         false},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own file system and operation, since the rows change the settings of
        // both. The file system is declared first and so outlives the operation that points to it.
        ScriptedFileSystem fs;
        auto operation = QSharedPointer<PlainOperation>::create(
            QList<FileSystemTarget>{{&fs, QStringLiteral("/media/a.mov")}});
        // Connected before the row is driven, so that signals sent from inside run() are caught.
        OperationSignalRecorder recorder(operation.data());
        c.drive(fs, *operation);
        EXPECT_EQ(operation->state(), c.state);
        EXPECT_EQ(recorder.take(), c.signalOrder);
        EXPECT_EQ(operation->startTime().isValid(), c.started);
        EXPECT_EQ(operation->stopTime().isValid(), c.stopped);
        // Stopping counts neither as running nor as finished, so both this check and the next
        // expect false for it.
        EXPECT_EQ(operation->isRunning(), c.state == RunnableOperation::Running);
        EXPECT_EQ(operation->hasFinished(),
                  c.state == RunnableOperation::Failed || c.state == RunnableOperation::Passed);
    }
}

TEST(OperationStates, RefusalsAreLogged) {
    ScriptedFileSystem fs;
    fs.acceptVisits = false;
    auto refused = QSharedPointer<PlainOperation>::create(
        QList<FileSystemTarget>{{&fs, QStringLiteral("/a")}});
    QtMessageCapture capture;
    refused->run();
    // The message names the base class: PlainOperation has no Q_OBJECT of its own, so its
    // meta-object is that of RunnableOperation.
    EXPECT_EQ(
        capture.count(QtWarningMsg,
                      QStringLiteral("Failed to visit operation <tessarine::RunnableOperation")),
        1);
    EXPECT_EQ(capture.count(QtWarningMsg, QStringLiteral("Failed to accept visitors on operation")),
              1);

    // A target without a file system leaves nobody to ask. The operation fails as after a refusal,
    // but with a warning of its own.
    auto unvisited = QSharedPointer<PlainOperation>::create(
        QList<FileSystemTarget>{{nullptr, QStringLiteral("/a")}});
    unvisited->run();
    EXPECT_EQ(unvisited->state(), RunnableOperation::Failed);
    EXPECT_EQ(capture.count(QtWarningMsg, QStringLiteral("No file system took operation")), 1);
    // The request is logged before the state changes, which is why an operation that ends as
    // Failed is printed here as Not-started.
    EXPECT_TRUE(capture.contains(
        QStringLiteral("Operation <tessarine::RunnableOperation, state: Not-started, "
                       "errors: 0> abort requested...")));
}

TEST(OperationStates, EachVisitorIsOfferedTheOperationOnce) {
    ScriptedFileSystem local(QStringLiteral("local"));
    ScriptedFileSystem server(QStringLiteral("server"));
    // Both endpoints lie on the same file system, so both lead to the same visitor, which has to
    // get the operation once and not once per endpoint.
    auto sameSystem = QSharedPointer<FileTransferOperation>::create(
        FileSystemTarget{&server, QStringLiteral("/a.mov")},
        FileSystemTarget{&server, QStringLiteral("/b.mov")}, TransferOperation::Copy);
    sameSystem->run();
    EXPECT_EQ(server.visits, QStringList({"file transfer"}));
    EXPECT_TRUE(sameSystem->isRunning());

    // The first refusal ends the visits: the second file system is never offered it.
    local.acceptVisits = false;
    // Forgets the visit of the first part, so that the empty list below speaks for the second
    // operation alone.
    server.visits.clear();
    auto refused = QSharedPointer<FileTransferOperation>::create(
        FileSystemTarget{&local, QStringLiteral("/a.mov")},
        FileSystemTarget{&server, QStringLiteral("/b.mov")}, TransferOperation::Copy);
    refused->run();
    // The source's file system is asked first. The scripted one records a visit even when it
    // refuses it.
    EXPECT_EQ(local.visits, QStringList({"file transfer"}));
    EXPECT_TRUE(server.visits.isEmpty());
    EXPECT_EQ(refused->state(), RunnableOperation::Failed);
}

TEST(OperationStates, EveryKindAcceptsThroughItsOwnVisit) {
    ScriptedFileSystem fs;
    const FileSystemTarget a{&fs, QStringLiteral("/a")};
    const FileSystemTarget b{&fs, QStringLiteral("/b")};
    // Held by their base class, so that accept() has to find the overload of visit() for the real
    // kind by itself.
    QSharedPointer<RunnableOperation> operations[] = {
        QSharedPointer<DirectoryTransferOperation>::create(a, b, TransferOperation::Move, nullptr),
        QSharedPointer<FileTransferOperation>::create(a, b, TransferOperation::Copy),
        QSharedPointer<ModifyOperation>::create(a, ModifyOperation::Remove, ModifyOperation::File),
        QSharedPointer<RecursiveRemoveOperation>::create(a, nullptr),
    };
    // accept() is called directly here and not through run(), which leaves the states out of this
    // test.
    for (const auto& operation : operations)
        EXPECT_TRUE(operation->accept(&fs));
    EXPECT_EQ(fs.visits, QStringList({"directory transfer", "file transfer", "modification",
                                      "recursive removal"}));
    // Shared pointers compare by address, so the visitor has to receive the very same object that
    // accepted it.
    for (qsizetype i = 0; i < fs.visited.size(); ++i)
        EXPECT_EQ(fs.visited[i], operations[i]);
}

TEST(OperationReadiness, RecordsEachEndpointOnce) {
    ScriptedFileSystem local(QStringLiteral("local"));
    ScriptedFileSystem server(QStringLiteral("server"));
    const FileSystemTarget from{&local, QStringLiteral("/a.mov")};
    const FileSystemTarget to{&server, QStringLiteral("/media/a.mov")};
    auto operation =
        QSharedPointer<FileTransferOperation>::create(from, to, TransferOperation::Copy);
    OperationSignalRecorder recorder(operation.data());
    QtMessageCapture capture;

    // Foreign endpoints: another file system, another letter case.
    EXPECT_FALSE(
        operation->setReady(FileSystemTarget{&local, QStringLiteral("/media/a.mov")}, true));
    EXPECT_FALSE(operation->setReady(FileSystemTarget{&local, QStringLiteral("/A.mov")}, true));
    EXPECT_EQ(
        capture.count(QtWarningMsg, QStringLiteral("ready when it isn't part of the operation")),
        2);

    // Preset to the opposite of what the recorded failure would give, so a write to it would show.
    bool all = true;
    EXPECT_TRUE(operation->setReady(to, false));
    EXPECT_FALSE(operation->isReady(&all));
    // Still true although a failure is recorded: while an endpoint is missing, the call returns
    // false and leaves the flag alone. The flag means something only after a return of true.
    EXPECT_TRUE(all);
    // The first outcome stands. Reporting the same endpoint again is refused with a warning, and
    // the recorded failure isn't turned into a success.
    EXPECT_FALSE(operation->setReady(to, true));
    EXPECT_EQ(capture.count(QtWarningMsg, QStringLiteral("was already set ready")), 1);
    bool succeeded = true;
    EXPECT_TRUE(operation->isReady(to, &succeeded));
    EXPECT_FALSE(succeeded);
    // The return value tells whether the endpoint has reported at all. How it went is in the flag.
    EXPECT_FALSE(operation->isReady(from, &succeeded));

    EXPECT_TRUE(operation->setReady(from, true));
    // Returns true now that both endpoints have reported, even though one of them failed. The flag
    // carries that failure.
    EXPECT_TRUE(operation->isReady(&all));
    EXPECT_FALSE(all);
    // Five calls to setReady() were made and two were accepted, so two signals were sent, in the
    // order of the calls and not of the endpoints.
    EXPECT_EQ(recorder.take(), QStringList({"ready /media/a.mov failed", "ready /a.mov ok"}));
    // Readiness never ends an operation.
    EXPECT_EQ(operation->state(), RunnableOperation::NotStarted);
}

TEST(OperationProgress, SignalsOnlyChanges) {
    ScriptedFileSystem fs;
    ModifyOperation operation({&fs, QStringLiteral("/a")}, ModifyOperation::Create,
                              ModifyOperation::File);
    QList<std::pair<double, double>> changes;
    QObject::connect(&operation, &BaseOperation::progressChanged, [&](double from, double to) {
        changes.append({from, to});
    });
    // The progress starts at 0.0, so setting that value changes nothing and sends no signal.
    operation.setProgress(0.0);
    operation.setProgress(0.25);
    operation.setProgress(0.25);
    // Values above 1 are stored as given and not cut off.
    operation.setProgress(1.5);
    // Four calls give two signals, each with the old and the new value: the first 0.0 and the
    // repeated 0.25 are silent.
    EXPECT_EQ(changes, (QList<std::pair<double, double>>{{0.0, 0.25}, {0.25, 1.5}}));
    EXPECT_EQ(operation.property("progress").toDouble(), 1.5);
}

TEST(FileSystemTargets, SameFileSystemAndExactPath) {
    ScriptedFileSystem one;
    ScriptedFileSystem two;
    const FileSystemTarget a{&one, QStringLiteral("/a")};
    EXPECT_EQ(a, (FileSystemTarget{&one, QStringLiteral("/a")}));
    EXPECT_NE(a, (FileSystemTarget{&two, QStringLiteral("/a")}));
    EXPECT_NE(a, (FileSystemTarget{&one, QStringLiteral("/A")}));
    // Within one file system the path decides the order.
    EXPECT_TRUE((FileSystemTarget{&one, QStringLiteral("/a")}) <
                (FileSystemTarget{&one, QStringLiteral("/b")}));
    const FileSystemTarget other{&two, QStringLiteral("/a")};
    // Between two file systems the order has to be strict, so exactly one of the comparisons is
    // true. Which one it is depends on the two objects and is not pinned.
    EXPECT_NE(a < other, other < a);
    const QVariant variant = QVariant::fromValue(a);
    EXPECT_EQ(variant.value<FileSystemTarget>(), a);
    // QVariant compares through the operators of the type it holds. Less, and not Unordered, shows
    // that the ordering of targets can be reached that way.
    EXPECT_TRUE(QVariant::compare(
                    variant, QVariant::fromValue(FileSystemTarget{&one, QStringLiteral("/b")})) ==
                QPartialOrdering::Less);
}

TEST(OperationPrint, PrintsClassStateAndErrors) {
    ScriptedFileSystem fs;
    PlainOperation plain({{&fs, QStringLiteral("/a")}});
    EXPECT_EQ(printed(plain),
              QStringLiteral("<tessarine::RunnableOperation, state: Not-started, errors: 0>"));
    QString base;
    QDebug debug(&base);
    debug.nospace();
    // The qualified call goes past the virtual dispatch to the form of the base class, which knows
    // whether the operation runs but has no state or error count to print.
    plain.BaseOperation::print(debug);
    EXPECT_EQ(base, QStringLiteral("<tessarine::RunnableOperation, running: false>"));
    // The last value lies outside the enum and has to give "?", so an odd state can still be
    // logged.
    const std::pair<RunnableOperation::OperationState, const char*> names[] = {
        {RunnableOperation::NotStarted, "Not-started"},
        {RunnableOperation::Running, "Running"},
        {RunnableOperation::Stopping, "Stopping"},
        {RunnableOperation::Failed, "Failed"},
        {RunnableOperation::Passed, "Passed"},
        {static_cast<RunnableOperation::OperationState>(7), "?"},
    };
    for (const auto& [state, name] : names)
        EXPECT_STREQ(operationStateName(state), name);
    plain.addError(OperationError{QStringLiteral("x"), 2, QDateTime::currentDateTime()});
    // PlainOperation makes setState() public, so Stopping can be reached here without running the
    // operation. The error added before is counted in the print.
    plain.setState(RunnableOperation::Stopping);
    EXPECT_EQ(printed(plain),
              QStringLiteral("<tessarine::RunnableOperation, state: Stopping, errors: 1>"));
}

TEST(OperationPrint, EachKindPrintsItsEndpoints) {
    ScriptedFileSystem fs;
    const FileSystemTarget a{&fs, QStringLiteral("/a.mov")};
    // A target without a file system can still be printed and shows "n/a" in its place.
    const FileSystemTarget b{nullptr, QStringLiteral("/b")};
    // The real kinds print the state with its full enum name, unlike the plain operation, which
    // prints the short "Not-started".
    EXPECT_EQ(printed(FileTransferOperation(a, b, TransferOperation::Copy)),
              QStringLiteral("<tessarine::FileTransferOperation, type: "
                             "tessarine::TransferOperation::Copy, from: SCRIPTED_FS -> "
                             "\"/a.mov\", to: n/a -> \"/b\", state: "
                             "tessarine::RunnableOperation::NotStarted, errors: 0>"));
    // A directory transfer also prints its runner, which is there and idle at 0% before the
    // operation has been run.
    EXPECT_EQ(printed(DirectoryTransferOperation(a, b, TransferOperation::Move, nullptr)),
              QStringLiteral("<tessarine::DirectoryTransferOperation, type: "
                             "tessarine::TransferOperation::Move, from: "
                             "SCRIPTED_FS -> \"/a.mov\", to: n/a -> \"/b\", recursive-runner:"
                             "<Runner - state: tessarine::RecursiveOperationRunner::Idle, "
                             "progress: 0%>, state: tessarine::RunnableOperation::NotStarted, "
                             "errors: 0>"));
    EXPECT_EQ(
        printed(ModifyOperation(a, ModifyOperation::Remove, ModifyOperation::Directory)),
        QStringLiteral(
            "<tessarine::ModifyOperation, type: tessarine::ModifyOperation::Remove, target type: "
            "tessarine::ModifyOperation::Directory, target: SCRIPTED_FS -> \"/a.mov\", state: "
            "tessarine::RunnableOperation::NotStarted, errors: 0>"));
    EXPECT_EQ(printed(RecursiveRemoveOperation(a, nullptr)),
              QStringLiteral(
                  "<tessarine::RecursiveRemoveOperation, target: SCRIPTED_FS -> \"/a.mov\", state: "
                  "tessarine::RunnableOperation::NotStarted, errors: 0>"));
}

TEST(OperationLifetime, LogsCreationAndDeletionWithItsAddress) {
    QtMessageCapture capture;
    // Kept as a number outside the block, because it is needed after the operation is gone.
    quintptr address = 0;
    {
        // Declared before the operation and so destroyed after it. The block ends before the
        // counts below, so the deletion has been logged by then.
        ScriptedFileSystem fs;
        auto operation =
            QSharedPointer<ModifyOperation>::create(FileSystemTarget{&fs, QStringLiteral("/a")},
                                                    ModifyOperation::Create, ModifyOperation::File);
        // The cast comes first because the base part of an object may lie at another address than
        // the object itself, and the log is expected to show the address of the base.
        address = reinterpret_cast<quintptr>(static_cast<BaseOperation*>(operation.data()));
    }
    // Sixteen hexadecimal digits, filled up with zeros on the left: an address of 0x7f00 would
    // read 0x0000000000007f00.
    const QString hex = QStringLiteral("0x%1").arg(address, 16, 16, QLatin1Char('0'));
    EXPECT_EQ(capture.count(QtDebugMsg, QStringLiteral("CREATING ") + hex), 1);
    EXPECT_EQ(capture.count(QtDebugMsg, QStringLiteral("DELETING ") + hex), 1);
}

} // namespace
} // namespace tessarine
