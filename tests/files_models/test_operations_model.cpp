// The operations model over a queue that lists real operation objects: the rows and their
// texts, the filters, the throttled remaining time, speed and total progress, and the QML
// wrapper of the queue's lists.
#include "common/files/filetransferoperation.h"
#include "common/files/modifyoperation.h"
#include "common/files/operationsmodel.h"
#include "common/files/operationtexts.h"
#include "common/files/qmlfilesystemoperations.h"

#include "files/scripted_file_system.h"
#include "files/wait_until.h"
#include "files_models/listed_operations.h"
#include "files_models/model_names.h"

#include <gtest/gtest.h>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

namespace tessarine {
namespace {

using test::columnTexts;
using test::waitUntil;

// Operations are driven by hand here and what they report is read back as text. Two table tests
// feed numbers to the text helpers; the others share a fixture with two scripted disks and a queue
// of five operations, and all but the wrapper test put a model over that queue. The model gets its
// rows through the event loop, so a test that reads rows runs processEvents first. After that,
// state and progress set on an operation show at once in its row and in the counters, while
// remaining time, speed and total progress are spaced out in time.
TEST(OperationTexts, RemainingTime) {
    struct Case {
        unsigned short seconds;
        const char* text;
    };
    // Units that would lead with zero are left out, but below a larger unit they stay, so 3600
    // reads "1h 0m 0s". 65535 is the largest value of a 16-bit unsigned short: 18 hours take 64800
    // of it, 12 minutes another 720, and 15 seconds remain.
    for (const Case& c : {Case{0, "0s"}, Case{59, "59s"}, Case{60, "1m 0s"}, Case{125, "2m 5s"},
                          Case{3599, "59m 59s"}, Case{3600, "1h 0m 0s"}, Case{3725, "1h 2m 5s"},
                          Case{65535, "18h 12m 15s"}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(remainingTimeText(c.seconds), QString::fromLatin1(c.text));
    }
}

TEST(OperationTexts, Speed) {
    struct Case {
        double bytesPerSecond;
        const char* text;
    };
    // 1572864 is 1.5 * 1024 * 1024. Below 1 KiB the fraction is cut, not rounded: 1023.99 stays at
    // 1,023, where rounding would reach 1,024 and so the next unit. Infinity reads as no speed at
    // all.
    for (const Case& c : {Case{1572864.0, "1.5 MiB/s"}, Case{1572864.9, "1.5 MiB/s"},
                          Case{0.0, "0 bytes/s"}, Case{1023.99, "1,023 bytes/s"},
                          Case{1024.0, "1.0 KiB/s"}, Case{5.5 * 1024 * 1024 * 1024, "5.5 GiB/s"},
                          Case{std::numeric_limits<double>::infinity(), "0 bytes/s"}}) {
        SCOPED_TRACE(c.bytesPerSecond);
        EXPECT_EQ(transferSpeedText(c.bytesPerSecond), QString::fromLatin1(c.text));
    }
}

// A copy and a move between two file systems, a folder creation, a rename and a removal.
class OperationsModelTest : public ::testing::Test {
protected:
    // Runs before each test on a new fixture, so progress or state set by one test does not reach
    // the next. The copy goes from disk A to disk B and the move the other way, so swapped source
    // and target columns would show.
    void SetUp() override {
        copy = QSharedPointer<FileTransferOperation>::create(
            FileSystemTarget{&diskA, "/a/clip.mov"}, FileSystemTarget{&diskB, "/b/clip.mov"},
            TransferOperation::Copy);
        move = QSharedPointer<FileTransferOperation>::create(FileSystemTarget{&diskB, "/b/old.mov"},
                                                             FileSystemTarget{&diskA, "/a/old.mov"},
                                                             TransferOperation::Move);
        create = QSharedPointer<ModifyOperation>::create(FileSystemTarget{&diskA, "/a/new/"},
                                                         ModifyOperation::Create,
                                                         ModifyOperation::Directory);
        // This constructor takes the new name in place of an operation kind, and the row's type
        // reads "Rename". The new name is not shown as a target path; that column stays empty for
        // this row.
        rename = QSharedPointer<ModifyOperation>::create(
            FileSystemTarget{&diskB, "/b/x.mov"}, QStringLiteral("y.mov"), ModifyOperation::File);
        remove =
            QSharedPointer<ModifyOperation>::create(FileSystemTarget{&diskA, "/a/gone.mov"},
                                                    ModifyOperation::Remove, ModifyOperation::File);
        // This order is the row order the tests index by: copy 0, move 1, create 2, rename 3,
        // remove 4. Changing listed directly tells no model about it; setOperations does.
        queue.listed = {copy, move, create, rename, remove};
    }

    QStringList texts(const OperationsModel& model, int role) const {
        return columnTexts(model, role);
    }

    // Members are destroyed in reverse order, so the disks, declared first, outlive the queue and
    // the operations that point to them.
    test::ScriptedFileSystem diskA{QStringLiteral("Disk A")};
    test::ScriptedFileSystem diskB{QStringLiteral("Disk B")};
    test::ListedOperations queue;
    QSharedPointer<FileTransferOperation> copy;
    QSharedPointer<FileTransferOperation> move;
    QSharedPointer<ModifyOperation> create;
    QSharedPointer<ModifyOperation> rename;
    QSharedPointer<ModifyOperation> remove;
};

TEST_F(OperationsModelTest, RowsComeWithTheEventLoopAndReadTheirOperations) {
    OperationsModel model(&queue, nullptr);
    // The tester checks the model's contract on its signals and ends the program on a breach. It
    // is attached while the model is still empty, so filling the rows is checked too.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(model.rowCount(), 5);

    EXPECT_EQ(texts(model, OperationsModel::OperationTypeRole),
              QStringList({"Copy", "Move", "Create", "Rename", "Remove"}));
    EXPECT_EQ(texts(model, OperationsModel::OperationStateRole),
              QStringList({"Idle", "Idle", "Idle", "Idle", "Idle"}));
    EXPECT_EQ(texts(model, OperationsModel::ProgressRole),
              QStringList({"0%", "0%", "0%", "0%", "0%"}));
    EXPECT_EQ(texts(model, OperationsModel::SourceFileSystemRole),
              QStringList({"Disk A", "Disk B", "Disk A", "Disk B", "Disk A"}));
    // Create, rename and remove work in one place, so they have no target: the file system column
    // shows a dash, but the target path below is an empty string.
    EXPECT_EQ(texts(model, OperationsModel::TargetFileSystemRole),
              QStringList({"Disk B", "Disk A", "-", "-", "-"}));
    EXPECT_EQ(texts(model, OperationsModel::SourcePathRole),
              QStringList({"/a/clip.mov", "/b/old.mov", "/a/new/", "/b/x.mov", "/a/gone.mov"}));
    EXPECT_EQ(texts(model, OperationsModel::TargetPathRole),
              QStringList({"/b/clip.mov", "/a/old.mov", "", "", ""}));
    EXPECT_EQ(texts(model, OperationsModel::EtaRole), QStringList({"-", "-", "-", "-", "-"}));
    EXPECT_EQ(texts(model, OperationsModel::TransferSpeedRole),
              QStringList({"-", "-", "-", "-", "-"}));
    // The display role of column c answers for role 257 + c.
    EXPECT_EQ(model.data(model.index(1, 3)).toString(), "Disk B");
    EXPECT_EQ(model.columnCount(), 9);
    // Idle operations count as unfinished, though not as active.
    EXPECT_EQ(model.unfinishedOperationCount(), 5);
    EXPECT_EQ(model.activeOperationCount(), 0);
}

TEST_F(OperationsModelTest, ProgressAndStateReportsUpdateTheirOwnRow) {
    OperationsModel model(&queue, nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QCoreApplication::processEvents();
    // Both spies start after the rows have loaded, so the signals of that first load are not
    // counted.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    rename->setRunning(true);
    rename->setProgress(0.42);
    EXPECT_EQ(model.data(model.index(3, 1)).toString(), "Running");
    EXPECT_EQ(model.data(model.index(3, 2)).toString(), "42%");
    // One update for setRunning and one for setProgress; reports are not merged.
    ASSERT_EQ(changed.size(), 2);
    for (const QList<QVariant>& signal : changed) {
        // Each update spans the whole row, columns 0 to 8, whichever value changed.
        EXPECT_EQ(signal.at(0).value<QModelIndex>(), model.index(3, 0));
        EXPECT_EQ(signal.at(1).value<QModelIndex>(), model.index(3, 8));
    }
    EXPECT_EQ(model.activeOperationCount(), 1);

    rename->setProgress(1.0);
    rename->finish();
    EXPECT_EQ(model.data(model.index(3, 1)).toString(), "Finished");
    EXPECT_EQ(model.data(model.index(3, 2)).toString(), "100%");
    // The finished operation keeps its row and leaves the count, 5 - 1 = 4. No reset follows, so
    // views keep their selection and scroll position.
    EXPECT_EQ(model.unfinishedOperationCount(), 4);
    EXPECT_EQ(model.activeOperationCount(), 0);
    EXPECT_TRUE(resets.isEmpty());

    // Halves round away from zero.
    remove->setProgress(0.125);
    // 0.125 is exact in binary, so this is a true half, 12.5%; rounding halves to even would give
    // 12%. The report also shows although the operation was never started.
    EXPECT_EQ(model.data(model.index(4, 2)).toString(), "13%");
}

TEST_F(OperationsModelTest, FiltersNarrowTheRows) {
    OperationsModel model(&queue, nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QCoreApplication::processEvents();
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy transfersChanged(&model, &OperationsModel::showOnlyTransfersChanged);
    QSignalSpy filterChanged(&model, &OperationsModel::includeFilterChanged);

    model.setShowOnlyTransfers(true);
    EXPECT_EQ(texts(model, OperationsModel::OperationTypeRole), QStringList({"Copy", "Move"}));
    // Setting the value it already has must neither signal nor reset, so both counts stay at one.
    model.setShowOnlyTransfers(true);
    EXPECT_EQ(transfersChanged.size(), 1);
    EXPECT_EQ(resets.size(), 1);
    // Switched off again, as otherwise the create, rename and remove rows expected below would
    // stay hidden.
    model.setShowOnlyTransfers(false);

    struct Case {
        QList<const FileSystem*> filter;
        QStringList types;
    };
    // An operation passes if its source or its target is on a listed file system, so the copy and
    // the move match either disk. An empty filter lets everything through, whereas a list holding
    // just a null pointer is a real filter that nothing here matches.
    for (const Case& c : {Case{{&diskB}, {"Copy", "Move", "Rename"}},
                          Case{{&diskA}, {"Copy", "Move", "Create", "Remove"}}, Case{{nullptr}, {}},
                          Case{{&diskB, &diskA}, {"Copy", "Move", "Create", "Rename", "Remove"}},
                          Case{{}, {"Copy", "Move", "Create", "Rename", "Remove"}}}) {
        model.setIncludeFilter(c.filter);
        EXPECT_EQ(texts(model, OperationsModel::OperationTypeRole), c.types);
    }
    // The last case already left the filter empty, so setting an empty one again is no change.
    const qsizetype filters = filterChanged.size();
    model.setIncludeFilter({});
    EXPECT_EQ(filterChanged.size(), filters);
}

TEST_F(OperationsModelTest, RemainingTimeAndSpeedShowOncePerSecond) {
    qint64 now = 0;
    // The copy measures time with this counter, which makes its speed exact. The model's own tick
    // still runs in real time, hence the wait further down.
    copy->setClock([&] { return now; });
    OperationsModel model(&queue, nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QCoreApplication::processEvents();
    copy->setRunning(true);

    // 1.5 MiB every second, and 125 seconds of it still to go.
    constexpr size_t kStep = 1572864;
    // 137 steps in total, of which the loop transfers 12. The 125 left take 125 seconds at one
    // step per second.
    copy->setTotalSizeBytes(12 * kStep + 125 * kStep);
    // The clock moves before each report, so every step covers a full second and the speed is the
    // same throughout.
    for (size_t i = 1; i <= 12; ++i) {
        now += 1000;
        copy->setTransferredBytes(i * kStep);
    }
    copy->setProgress(12.0 / 137.0);
    EXPECT_EQ(copy->etaSeconds(), 125);
    // The report refreshed the values; the texts show them after the next tick.
    ASSERT_TRUE(waitUntil([&] { return model.data(model.index(0, 7)).toString() == "2m 5s"; }));
    EXPECT_EQ(model.data(model.index(0, 8)).toString(), "1.5 MiB/s");
    // 12 / 137 is about 0.0876, which rounds to 9%.
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), "9%");
    // A removal never has them; a finished copy no longer.
    EXPECT_EQ(model.data(model.index(4, 7)).toString(), "-");
    copy->finish();
    // Finishing clears both texts at once, with no wait for the next tick.
    EXPECT_EQ(model.data(model.index(0, 7)).toString(), "-");
    EXPECT_EQ(model.data(model.index(0, 8)).toString(), "-");
}

TEST_F(OperationsModelTest, TotalProgressFollowsTheRunningOperationAtMostTwiceASecond) {
    OperationsModel model(&queue, nullptr);
    QCoreApplication::processEvents();
    QSignalSpy progress(&model, &OperationsModel::totalProgressChanged);

    // Not running: its row changes, the total does not.
    move->setProgress(0.7);
    EXPECT_EQ(model.totalProgress(), 0.0);
    copy->setRunning(true);
    // Drops whatever starting the copy has signalled, so the count below covers the two progress
    // reports alone.
    progress.clear();
    copy->setProgress(0.3);
    copy->setProgress(0.6);
    // The first report is taken at once. The second comes within the same half second and is
    // passed over, so the total stays at 0.3 with one signal.
    EXPECT_EQ(model.totalProgress(), 0.3);
    EXPECT_EQ(progress.size(), 1);
    // Later than half a second, the next report counts.
    ASSERT_TRUE(waitUntil([&] {
        // Alternates between 0.7 and 0.6, so each poll reports a value that differs from the last
        // one. Either value ends the wait, as both differ from 0.3.
        copy->setProgress(copy->progress() < 0.65 ? 0.7 : 0.6);
        return model.totalProgress() != 0.3;
    }));

    // A failing operation's stop report resets it.
    copy->abort();
    // The reset is not held back by the half-second limit, although a progress report has only
    // just been counted.
    EXPECT_EQ(model.totalProgress(), 0.0);
}

TEST_F(OperationsModelTest, RowOfADestroyedOperationStaysEmptyUntilTheNextReload) {
    OperationsModel model(&queue, nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QCoreApplication::processEvents();
    // The queue's entry and the fixture's pointer both have to go before the copy is destroyed;
    // the model does not keep it alive.
    queue.listed.removeFirst();
    copy.reset();
    // The row count holds, so the indexes of the other rows stay valid. The empty row gives
    // invalid data and drops out of the unfinished count, 5 - 1 = 4.
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_FALSE(model.data(model.index(0, 0)).isValid());
    EXPECT_EQ(model.unfinishedOperationCount(), 4);
    // Passing the same shortened list announces it, and the model reloads within the call, without
    // the event loop.
    queue.setOperations(queue.listed);
    EXPECT_EQ(model.rowCount(), 4);
}

TEST_F(OperationsModelTest, Headers) {
    OperationsModel model(&queue, nullptr);
    // Row headers count from 1 and do not depend on the rows: none have loaded here, yet section 9
    // still reads "10".
    EXPECT_EQ(model.headerData(0, Qt::Vertical).toString(), "1");
    EXPECT_EQ(model.headerData(9, Qt::Vertical).toString(), "10");
    QStringList headers;
    for (int section = 0; section < 9; ++section)
        headers << model.headerData(section, Qt::Horizontal).toString();
    EXPECT_EQ(headers,
              QStringList({"Type", "State", "Progress", "Source file system", "Target file system",
                           "Source path", "Target path", "ETA", "Speed"}));
    // The sections are 0 to 8, so 9 is the first one past the end.
    EXPECT_FALSE(model.headerData(9, Qt::Horizontal).isValid());
    EXPECT_EQ(model.roleNames().value(OperationsModel::TransferSpeedRole), "transferSpeed");
    EXPECT_EQ(model.roleNames().size(), 9);
}

TEST_F(OperationsModelTest, QmlWrapperMirrorsTheQueuesLists) {
    QmlFileSystemOperations wrapper;
    EXPECT_TRUE(wrapper.allOperations().isEmpty());
    EXPECT_TRUE(wrapper.activeOperations().isEmpty());
    EXPECT_TRUE(wrapper.pendingOperations().isEmpty());
    EXPECT_TRUE(wrapper.finishedOperations().isEmpty());

    QSignalSpy provider(&wrapper, &QmlFileSystemOperations::operationsProviderChanged);
    QSignalSpy all(&wrapper, &QmlFileSystemOperations::allOperationsChanged);
    wrapper.setOperationsProvider(&queue);
    // Setting the same provider twice signals once.
    wrapper.setOperationsProvider(&queue);
    EXPECT_EQ(provider.size(), 1);
    copy->setRunning(true);
    rename->setRunning(true);
    rename->finish();
    // The wrapper hands out plain pointers in queue order, and the finished rename is still among
    // them. The lists below split the same five by state: one active, one finished, three pending.
    EXPECT_EQ(wrapper.allOperations(),
              QList<const BaseOperation*>(
                  {copy.data(), move.data(), create.data(), rename.data(), remove.data()}));
    EXPECT_EQ(wrapper.activeOperations(), QList<const BaseOperation*>({copy.data()}));
    EXPECT_EQ(wrapper.finishedOperations(), QList<const BaseOperation*>({rename.data()}));
    EXPECT_EQ(wrapper.pendingOperations().size(), 3);
    queue.setOperations(queue.listed);
    EXPECT_EQ(all.size(), 1);

    // Another provider: the old one's signals no longer reach the wrapper.
    test::ListedOperations other;
    wrapper.setOperationsProvider(&other);
    queue.setOperations({});
    // Still the one signal from setOperations above: neither the change of provider nor the old
    // queue's new list has added to it.
    EXPECT_EQ(all.size(), 1);
    EXPECT_TRUE(wrapper.allOperations().isEmpty());
}

} // namespace
} // namespace tessarine
