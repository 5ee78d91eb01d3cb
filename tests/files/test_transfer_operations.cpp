// Transfers: byte counts, the speed and remaining-time estimates from their samples, the abort
// text, and the devices between which the bytes flow.
#include "common/files/filetransferoperation.h"
#include "common/files/modifyoperation.h"

#include "framework/qt_message_capture.h"
#include "framework/qt_printers.h"
#include "operation_signal_recorder.h"
#include "scripted_file_system.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtTest/QSignalSpy>

namespace tessarine {
namespace {

using test::ScriptedFileSystem;

// A transfer whose samples take their times from the test.
struct ClockedTransfer {
    // fs is declared before operation, so the address given to both targets belongs to an object
    // that already exists.
    ClockedTransfer()
        : operation(QSharedPointer<FileTransferOperation>::create(
              FileSystemTarget{&fs, QStringLiteral("/a.mov")},
              FileSystemTarget{&fs, QStringLiteral("/b.mov")}, TransferOperation::Copy)) {
        // The clock captures this and reads now at each call, so the struct must stay where it was
        // built: a copy's operation would still follow the original's time.
        operation->setClock([this] { return now; });
    }
    // One report after `after` milliseconds.
    void report(qint64 after, size_t bytes) {
        // Time moves before the bytes are set, so the sample carries the new time.
        now += after;
        operation->setTransferredBytes(bytes);
    }

    ScriptedFileSystem fs;
    qint64 now = 1000000;
    QSharedPointer<FileTransferOperation> operation;
};

TEST(TransferEstimates, AppearWithTheTenthSample) {
    ClockedTransfer transfer;
    transfer.operation->setTotalSizeBytes(100000);
    QSignalSpy bytes(transfer.operation.data(), &TransferOperation::transferredBytesChanged);
    QSignalSpy speed(transfer.operation.data(), &TransferOperation::transferSpeedChanged);
    QSignalSpy eta(transfer.operation.data(), &TransferOperation::etaSecondsChanged);

    transfer.report(0, 1000);
    // The same count again is no change, which is why the spy below sees one signal for two
    // reports.
    transfer.report(0, 1000);
    EXPECT_EQ(bytes.count(), 1);
    // Reports closer than 501 ms refresh the newest sample only.
    transfer.report(200, 1100);
    transfer.report(200, 1200);
    // The first step comes 601 ms after the last refresh, enough for a sample of its own. Together
    // with the sample from the start, i = 2 to 9 makes nine, one short of an estimate.
    for (int i = 2; i <= 9; ++i)
        transfer.report(i == 2 ? 601 : 1000, static_cast<size_t>(i) * 1000);
    EXPECT_EQ(speed.count(), 0);
    EXPECT_EQ(eta.count(), 0);
    EXPECT_EQ(transfer.operation->transferSpeed(), 0.0);

    transfer.report(1000, 10000);
    ASSERT_EQ(speed.count(), 1);
    // Of the nine gaps between ten samples, only the first is uneven, because of the refreshes.
    // The other eight are 1000 bytes in 1000 ms, so the median is exactly 1000, and 90000 bytes
    // left take 90 s.
    EXPECT_DOUBLE_EQ(transfer.operation->transferSpeed(), 1000.0);
    ASSERT_EQ(eta.count(), 1);
    EXPECT_EQ(transfer.operation->etaSeconds(), 90);
    EXPECT_EQ(transfer.operation->property("etaSeconds").toUInt(), 90u);

    // The eleventh drops the oldest: the median follows the newer, faster pace.
    for (int i = 0; i < 5; ++i)
        transfer.report(1000, 10000 + static_cast<size_t>(i + 1) * 3000);
    // Five new reports push out the five oldest samples. Of the nine gaps left, four run at 1000
    // bytes a second and five at 3000, so the median has just tipped over; a fourth report alone
    // would have left it at 1000.
    EXPECT_DOUBLE_EQ(transfer.operation->transferSpeed(), 3000.0);
    EXPECT_EQ(transfer.operation->etaSeconds(), (100000 - 25000) / 3000);
}

TEST(TransferEstimates, RemainingTimeTable) {
    struct Case {
        const char* name;
        size_t total;
        size_t bytesPerSecond;
        unsigned short eta;
    };
    // Ten reports end at 1 + 9 * bytesPerSecond, so each total written that way is the bytes left
    // plus that count. The first row leaves 1000000 bytes at 10 a second, 100000 s, which is more
    // than an unsigned short holds and is shown as 65535. With total 0 the count is above the
    // total, and the remainder must not wrap around.
    const Case cases[] = {
        {"a long transfer shows the longest time, not 0", 1000000 + 1 + 9 * 10, 10, 65535},
        {"10000 s", 1000000 + 1 + 9 * 100, 100, 10000},
        {"a total still unknown", 0, 100, 0},
        {"a stalled transfer", 5000, 0, 0},
        {"done", 1 + 9 * 100, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new transfer for each row, so that no samples carry over from the row before.
        ClockedTransfer transfer;
        transfer.operation->setTotalSizeBytes(c.total);
        // A stalled transfer still reports; its count starts above 0 to count at all.
        for (size_t i = 0; i < 10; ++i)
            transfer.report(1000, 1 + i * c.bytesPerSecond);
        EXPECT_EQ(transfer.operation->etaSeconds(), c.eta);
        EXPECT_DOUBLE_EQ(transfer.operation->transferSpeed(),
                         static_cast<double>(c.bytesPerSecond));
    }
}

TEST(TransferEstimates, FollowATransferAcrossMidnight) {
    // Samples whose clock passes a day boundary (where a time of day would start again at 0)
    // keep the estimates coming.
    ClockedTransfer transfer;
    // Four seconds before the end of the first day: the fourth report falls exactly on 86400000 ms
    // and the later ones beyond it.
    transfer.now = 24 * 3600 * 1000 - 4000;
    transfer.operation->setTotalSizeBytes(1000000);
    QSignalSpy speed(transfer.operation.data(), &TransferOperation::transferSpeedChanged);
    for (size_t i = 1; i <= 12; ++i)
        transfer.report(1000, i * 2000);
    // The tenth sample brings the speed to 2000, and the eleventh and twelfth confirm it, so there
    // is one signal and not three.
    EXPECT_EQ(speed.count(), 1);
    EXPECT_DOUBLE_EQ(transfer.operation->transferSpeed(), 2000.0);
    EXPECT_EQ(transfer.operation->etaSeconds(), (1000000 - 24000) / 2000);
    // This step covers 6000 bytes in a second. One fast gap among nine does not move the median,
    // but the remaining time uses the new count at once: 970000 / 2000 = 485 s.
    transfer.report(1000, 30000);
    EXPECT_DOUBLE_EQ(transfer.operation->transferSpeed(), 2000.0);
    EXPECT_EQ(transfer.operation->etaSeconds(), (1000000 - 30000) / 2000);
}

TEST(TransferEstimates, TotalSizeChangesRecomputeThem) {
    ClockedTransfer transfer;
    QSignalSpy total(transfer.operation.data(), &TransferOperation::totalSizeBytesChanged);
    for (size_t i = 1; i <= 10; ++i)
        transfer.report(1000, i * 100);
    // Ten samples give a speed of 100 bytes a second, but with no total there is nothing to count
    // down to.
    EXPECT_EQ(transfer.operation->etaSeconds(), 0);
    // The new total alone brings the estimate, without another report: 1000 bytes left at 100 a
    // second are 10 s. Setting the same total again sends no signal.
    transfer.operation->setTotalSizeBytes(2000);
    transfer.operation->setTotalSizeBytes(2000);
    EXPECT_EQ(total.count(), 1);
    EXPECT_EQ(transfer.operation->etaSeconds(), 10);
}

TEST(TransferAbort, TextTable) {
    struct Case {
        double progress;
        size_t total;
        const char* text;
    };
    // The percentage is rounded and not cut: 42.6 becomes 43, and 0.5 goes up to 1. Sizes are in
    // steps of 1024, so 1572864 bytes are 1.5 MiB. The last total is shifted as unsigned long long
    // because 3 << 30 does not fit an int.
    const Case cases[] = {
        {0.426, 1572864, "<b>File transfer aborted</b> at 43% of 1.5 MiB"},
        {0.005, 1024, "<b>File transfer aborted</b> at 1% of 1.0 KiB"},
        {0.0, 0, "<b>File transfer aborted</b> at 0% of 0 bytes"},
        {1.0, 3ull << 30, "<b>File transfer aborted</b> at 100% of 3.0 GiB"},
    };
    for (const Case& c : cases) {
        ScriptedFileSystem fs;
        FileTransferOperation operation({&fs, QStringLiteral("/a")}, {&fs, QStringLiteral("/b")},
                                        TransferOperation::Move);
        operation.setProgress(c.progress);
        operation.setTotalSizeBytes(c.total);
        // The transfer was never run; aborting it still records one error and ends it as failed.
        operation.abort();
        ASSERT_EQ(operation.errors().size(), 1);
        EXPECT_EQ(operation.errors().first().message, QString::fromUtf8(c.text));
        EXPECT_EQ(operation.errors().first().kind, 2);
        EXPECT_TRUE(operation.errors().first().time.isValid());
        EXPECT_EQ(operation.state(), RunnableOperation::Failed);
    }
}

TEST(TransferAbort, RecordsTheErrorFirstAndLeavesAFinishedTransferAlone) {
    ScriptedFileSystem fs;
    auto operation = QSharedPointer<FileTransferOperation>::create(
        FileSystemTarget{&fs, QStringLiteral("/a")}, FileSystemTarget{&fs, QStringLiteral("/b")},
        TransferOperation::Copy);
    test::OperationSignalRecorder recorder(operation.data());
    QSignalSpy inputs(operation.data(), &FileTransferOperation::inputChanged);
    operation->run();
    operation->abort();
    // The error comes before the aborted and failed signals, so a listener to either can already
    // read the message.
    EXPECT_EQ(recorder.take(), QStringList({"started", "errors", "aborted", "failed", "stopped"}));
    // No input was ever set, so aborting has none to release and announces no change.
    EXPECT_EQ(inputs.count(), 0);

    auto passed = QSharedPointer<FileTransferOperation>::create(
        FileSystemTarget{&fs, QStringLiteral("/a")}, FileSystemTarget{&fs, QStringLiteral("/b")},
        TransferOperation::Copy);
    passed->run();
    passed->finish();
    // Aborting after finish() must add no error and must not turn a passed transfer into a failed
    // one.
    passed->abort();
    EXPECT_TRUE(passed->errors().isEmpty());
    EXPECT_EQ(passed->state(), RunnableOperation::Passed);
}

TEST(TransferDevices, AbortClosesAndReleasesThem) {
    ScriptedFileSystem fs;
    FileTransferOperation operation({&fs, QStringLiteral("/a")}, {&fs, QStringLiteral("/b")},
                                    TransferOperation::Copy);
    auto input = QSharedPointer<QBuffer>::create();
    auto output = QSharedPointer<QBuffer>::create();
    input->open(QIODevice::ReadOnly);
    output->open(QIODevice::WriteOnly);
    QSignalSpy inputs(&operation, &FileTransferOperation::inputChanged);
    QSignalSpy outputs(&operation, &FileTransferOperation::outputChanged);
    operation.setInput(input);
    // Setting the device that is already there sends no signal, so the count below stays at 1.
    operation.setInput(input);
    operation.setOutput(output);
    EXPECT_EQ(inputs.count(), 1);
    EXPECT_EQ(operation.property("input").value<QSharedPointer<QIODevice>>(), input);

    // Installed just before abort(), as it has to be in place when the closing messages are
    // logged.
    test::QtMessageCapture capture;
    operation.abort();
    EXPECT_FALSE(input->isOpen());
    EXPECT_FALSE(output->isOpen());
    EXPECT_TRUE(operation.input().isNull());
    EXPECT_TRUE(operation.output().isNull());
    // One signal for setting the device and one for releasing it.
    EXPECT_EQ(inputs.count(), 2);
    EXPECT_EQ(outputs.count(), 2);
    EXPECT_EQ(capture.count(QtDebugMsg, QStringLiteral("Closing input stream from operation")), 1);
    EXPECT_EQ(capture.count(QtDebugMsg, QStringLiteral("Closing output stream from operation")), 1);

    // A null device over a device is a change.
    operation.setOutput(output);
    operation.setOutput({});
    // Two from before the abort and from it, one for putting the buffer back and one for taking it
    // away again.
    EXPECT_EQ(outputs.count(), 4);
}

TEST(TransferDevices, HeldDevicesCloseOnlyWhenReleased) {
    ScriptedFileSystem fs;
    FileTransferOperation operation({&fs, QStringLiteral("/a")}, {&fs, QStringLiteral("/b")},
                                    TransferOperation::Copy);
    auto input = QSharedPointer<QBuffer>::create();
    input->setData(QByteArray(100, 'x'));
    input->open(QIODevice::ReadOnly);
    // Watches the buffer without owning it, so it turns null once the last strong reference is
    // gone.
    QWeakPointer<QBuffer> watched = input;
    operation.setInput(input);
    // Gives up the test's own reference. From here the operation keeps the buffer alive, and the
    // null check at the end can show that it let go.
    input.reset();
    QSignalSpy inputs(&operation, &FileTransferOperation::inputChanged);

    // A worker thread still reads the device while its request runs.
    operation.holdDevices();
    operation.run();
    // The state fails at once, but closing waits: while the devices are held, the input stays set
    // and open and no change is announced.
    operation.abort();
    EXPECT_EQ(operation.state(), RunnableOperation::Failed);
    ASSERT_FALSE(watched.isNull());
    // The strong reference lasts for this statement only; keeping it in a variable would keep the
    // buffer alive past the release.
    EXPECT_TRUE(watched.toStrongRef()->isOpen());
    EXPECT_EQ(operation.input(), watched.toStrongRef());
    EXPECT_EQ(inputs.count(), 0);

    // Carries out the closing that the abort had put off: the input is cleared, one change is
    // sent, and the buffer is destroyed with its last reference.
    operation.releaseDevices();
    EXPECT_FALSE(operation.devicesHeld());
    EXPECT_TRUE(operation.input().isNull());
    EXPECT_EQ(inputs.count(), 1);
    EXPECT_TRUE(watched.isNull());
}

TEST(TransferOperations, EndpointsTypeAndParent) {
    ScriptedFileSystem local;
    ScriptedFileSystem server;
    const FileSystemTarget from{&local, QStringLiteral("/a.mov")};
    const FileSystemTarget to{&server, QStringLiteral("/media/")};
    auto parent = QSharedPointer<FileTransferOperation>::create(from, to, TransferOperation::Move);
    FileTransferOperation child(from, to, TransferOperation::Copy);
    EXPECT_EQ(child.targets(), QList<FileSystemTarget>({from, to}));
    EXPECT_EQ(parent->property("transferType").value<TransferOperation::TransferType>(),
              TransferOperation::Move);
    EXPECT_TRUE(child.parentOperation().isNull());
    child.setParentOperation(parent);
    EXPECT_EQ(child.parentOperation().toStrongRef(), parent);
    // The child refers to its parent weakly, so dropping the only strong reference destroys the
    // parent and leaves the child with a null pointer.
    parent.reset();
    EXPECT_TRUE(child.parentOperation().isNull());
}

TEST(ModifyOperations, NamesAndPaths) {
    ScriptedFileSystem fs;
    struct Case {
        ModifyOperation operation;
        ModifyOperation::ModifyType type;
        const char* newName;
        const char* absolutePath;
    };
    const auto target = [&](const char* path) {
        return FileSystemTarget{&fs, QString::fromUtf8(path)};
    };
    // The absolute path is the target's folder followed by the new name, so "/media/clips/old/"
    // renamed to "new" gives "/media/clips/new". A trailing slash is ignored when the last part is
    // split off. A removal has an empty new name, which leaves just the folder, "/media/". Passing
    // a name in place of a modify type makes the operation a rename.
    const Case cases[] = {
        {{target("/Users/op/new folder"), ModifyOperation::Create, ModifyOperation::Directory},
         ModifyOperation::Create,
         "new folder",
         "/Users/op/new folder"},
        {{target("/Users/op/new folder/"), ModifyOperation::Create, ModifyOperation::Directory},
         ModifyOperation::Create,
         "new folder",
         "/Users/op/new folder"},
        {{target("/media/a.mov"), ModifyOperation::Remove, ModifyOperation::File},
         ModifyOperation::Remove,
         "",
         "/media/"},
        {{target("/media/clips/a.mov"), QStringLiteral("b.mov"), ModifyOperation::File},
         ModifyOperation::Rename,
         "b.mov",
         "/media/clips/b.mov"},
        {{target("/media/clips/old/"), QStringLiteral("new"), ModifyOperation::Undefined},
         ModifyOperation::Rename,
         "new",
         "/media/clips/new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newName);
        EXPECT_EQ(c.operation.modifyType(), c.type);
        EXPECT_EQ(c.operation.newName(), QString::fromUtf8(c.newName));
        EXPECT_EQ(c.operation.absolutePath(), QString::fromUtf8(c.absolutePath));
        EXPECT_EQ(c.operation.targets(), QList<FileSystemTarget>({c.operation.target()}));
    }
}

} // namespace
} // namespace tessarine
