// The job and storage models over the session's live collections, linked to the loopback
// server while its jobs and storages change: jobs and storages a second client adds, changes
// and removes, USB sticks plugged in and pulled out through the server's test route, and an
// ingestion the server runs. Every model passes the model tester in fatal mode, directly and
// through a sorting proxy; changes are reported on the rows that show them, and the USB filter
// keeps its count through insertions, removals and resets.
#include "patch_ops.h"
#include "scene_test_support.h"
#include "session/session_fixture.h"

#include "common/files/filterstoragemodel.h"
#include "common/files/jobmodel.h"
#include "common/files/storagemodel.h"
#include "common/models/objecttreemodel.h"
#include "common/session/sceneobjectprovider.h"

#include <QtCore/QSortFilterProxyModel>
#include <QtTest/QAbstractItemModelTester>

#include <filesystem>
#include <fstream>

namespace tessarine::test {
namespace {

constexpr int kId = static_cast<int>(JobModel::Role::IdRole);
constexpr int kProgress = static_cast<int>(JobModel::Role::ProgressRole);
constexpr int kName = static_cast<int>(StorageModel::Role::NameRole);

// Every model of the test under the fatal tester, and a sorting proxy over each list model
// under one more.
class JobStorageModelsTest : public SessionLinkTest {
protected:
    void SetUp() override {
        SessionLinkTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        tree.setScene(scene);
        provider = std::make_unique<SceneObjectProvider>(scene, &tree, nullptr, nullptr);
        storages.setStorages(provider->storages());
        usb.setSourceModel(&storages);
        jobs.setJobs(provider->jobs());
        sortedJobs.setSourceModel(&jobs);
        sortedJobs.setSortRole(kId);
        sortedJobs.sort(0, Qt::DescendingOrder);
        sortedStorages.setSourceModel(&storages);
        sortedStorages.setSortRole(kName);
        sortedStorages.sort(0);
        for (QAbstractItemModel* model : std::initializer_list<QAbstractItemModel*>{
                 &jobs, &storages, &usb, &sortedJobs, &sortedStorages})
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::Fatal));
    }
    void TearDown() override {
        testers.clear();
        provider.reset();
        SessionLinkTest::TearDown();
    }

    std::vector<std::string> jobIds() const {
        std::vector<std::string> ids;
        for (int row = 0; row < jobs.rowCount(); ++row)
            ids.push_back(jobs.index(row, 0).data(kId).toString().toStdString());
        return ids;
    }
    int plug(const std::string& name, bool in) {
        if (in) {
            std::filesystem::create_directories(dataFolder() + "/usb/" + name + "/clips");
            std::ofstream(dataFolder() + "/usb/" + name + "/clips/a.bin") << "stick " << name;
        }
        return rawRequest(server->httpPort(), in ? "POST" : "DELETE",
                          "/api/loopback/v1/usb/" + name)
            .status;
    }

    ObjectTreeModel tree;
    std::unique_ptr<SceneObjectProvider> provider;
    StorageModel storages;
    FilterStorageModel usb;
    JobModel jobs;
    QSortFilterProxyModel sortedJobs;
    QSortFilterProxyModel sortedStorages;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};

// Jobs that arrive before others in id order shift them down: a later change of a job is
// reported on the row it shows on now, and a removal takes exactly the row of its job.
TEST_F(JobStorageModelsTest, JobChangesAndRemovalsNameTheRowsThatShowThem) {
    connectAndLoad();
    ASSERT_TRUE(waitFor([&] { return jobIds() == std::vector<std::string>{"index"}; }));
    SceneReplica peer;
    ASSERT_TRUE(peer.connect(kLinkPort));
    ASSERT_TRUE(peer.send("[" + add("/device/system/jobs/7") + "]"));
    ASSERT_TRUE(waitFor([&] { return jobs.rowCount() == 2; }));
    RowLog rows(&jobs);
    // "3" and "1" come before "7", which moves from row 0 to row 2.
    ASSERT_TRUE(
        peer.send("[" + add("/device/system/jobs/3") + "," + add("/device/system/jobs/1") + "]"));
    ASSERT_TRUE(waitFor([&] { return jobs.rowCount() == 4; }));
    EXPECT_EQ(jobIds(), (std::vector<std::string>{"1", "3", "7", "index"}));

    std::vector<std::string> changed;
    QObject::connect(&jobs, &QAbstractItemModel::dataChanged, &jobs,
                     [&](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                         EXPECT_EQ(from.row(), to.row());
                         EXPECT_EQ(to.column(), jobs.columnCount() - 1);
                         if (roles == QList<int>{kProgress})
                             changed.push_back(from.data(kId).toString().toStdString() + " " +
                                               from.data(kProgress).toString().toStdString());
                     });
    ASSERT_TRUE(peer.send("[" + replace("/device/system/jobs/7/properties/progress", "0.5") + "]"));
    ASSERT_TRUE(waitFor([&] { return !changed.empty(); }));
    EXPECT_EQ(changed, std::vector<std::string>{"7 0.5"});

    // "3" is neither first nor last.
    ASSERT_TRUE(peer.send("[" + remove("/device/system/jobs/3") + "]"));
    ASSERT_TRUE(waitFor([&] { return jobs.rowCount() == 3; }));
    EXPECT_EQ(jobIds(), (std::vector<std::string>{"1", "7", "index"}));
    ASSERT_TRUE(
        peer.send("[" + replace("/device/system/jobs/7/properties/progress", "0.75") + "]"));
    ASSERT_TRUE(waitFor([&] { return changed.size() == 2; }));
    EXPECT_EQ(changed.back(), "7 0.75");
    // Column 3 of the display role is the progress; the error is answered without a name.
    EXPECT_EQ(jobs.index(1, 3).data().toDouble(), 0.75);
    EXPECT_TRUE(jobs.index(1, 0).data(static_cast<int>(JobModel::Role::ErrorRole)).isValid());
    EXPECT_EQ(jobs.roleNames().size(), 9);
    EXPECT_FALSE(jobs.roleNames().contains(static_cast<int>(JobModel::Role::ErrorRole)));
    EXPECT_EQ(rows.lines, (std::vector<std::string>{"insert  0 2 -> 3", "insert  0 3 -> 4",
                                                    "remove  1 4 -> 3"}));
    EXPECT_EQ(sortedJobs.index(0, 0).data(kId).toString(), QStringLiteral("index"));
}

// USB sticks come and go through the server's test route and ingest as the server's own jobs;
// a storage that stops being a USB one leaves the filter without a reset, and the count follows.
TEST_F(JobStorageModelsTest, TheUsbFilterKeepsItsCountWhileStoragesComeChangeAndGo) {
    connectAndLoad();
    ASSERT_TRUE(waitFor([&] { return storages.rowCount() == 1; }));
    EXPECT_EQ(usb.rowCount(), 0);
    EXPECT_EQ(usb.filteredRowCount(), 0);
    EXPECT_EQ(storages.index(0, 0).data(kName).toString(), QStringLiteral("Internal"));

    ASSERT_EQ(plug("stick", true), 200);
    ASSERT_EQ(plug("spare", true), 200);
    ASSERT_TRUE(waitFor([&] { return storages.rowCount() == 3; }));
    EXPECT_EQ(usb.rowCount(), 2);
    EXPECT_EQ(usb.filteredRowCount(), 2);

    // The server's ingestion of a stick: its job enters the job model and reports progress.
    SceneReplica peer;
    ASSERT_TRUE(peer.connect(kLinkPort));
    const size_t jobsBefore = static_cast<size_t>(jobs.rowCount());
    ASSERT_TRUE(peer.send(
        R"({"op":"invoke","path":"/device/system/storages/usb-stick/methods/ingest","value":)"
        R"({"destinationDirectory":"file:///from-stick","overwrite":"overwrite","filters":""}})"));
    ASSERT_TRUE(waitFor([&] { return static_cast<size_t>(jobs.rowCount()) == jobsBefore + 1; }));
    const auto finished = [&] {
        for (int row = 0; row < jobs.rowCount(); ++row)
            if (jobs.index(row, 0).data(static_cast<int>(JobModel::Role::ResultRole)).toInt() ==
                static_cast<int>(JobModel::JobModelResult::JobResultSucceeded))
                return true;
        return false;
    };
    EXPECT_TRUE(waitFor(finished));

    // A type that changes away from USB removes the row without a reset.
    QSignalSpy resets(&usb, &QAbstractItemModel::modelReset);
    ASSERT_TRUE(peer.send(
        "[" + replace("/device/system/storages/usb-spare/properties/deviceType", "\"internal\"") +
        "]"));
    ASSERT_TRUE(waitFor([&] { return usb.rowCount() == 1; }));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(usb.filteredRowCount(), 1);
    ASSERT_TRUE(peer.send(
        "[" + replace("/device/system/storages/usb-spare/properties/name", "\"\"") + "]"));
    EXPECT_TRUE(waitFor([&] {
        return storages.match(storages.index(0, 0), kName, QStringLiteral("Unnamed device"))
                   .size() == 1;
    }));

    usb.setFilter(StorageDeviceType::internal);
    EXPECT_EQ(usb.rowCount(), 2);
    EXPECT_EQ(usb.filteredRowCount(), 2);
    usb.setFilter(StorageDeviceType::usb);
    EXPECT_EQ(usb.filteredRowCount(), 1);

    ASSERT_EQ(plug("stick", false), 204);
    ASSERT_TRUE(waitFor([&] { return storages.rowCount() == 2; }));
    EXPECT_EQ(usb.rowCount(), 0);
    EXPECT_EQ(usb.filteredRowCount(), 0);
}

} // namespace
} // namespace tessarine::test
