// The storage façade of QML ("storageCommander") against the loopback server: each action is
// one invocation on the server's scene object, refusals send nothing, and the end of an
// ingestion of a storage raises the operator's notification once, followed by one
// acknowledgement.
#include "session/session_fixture.h"

#include "framework/qt_message_capture.h"

#include "common/files/jobmodel.h"
#include "common/files/storagemodel.h"
#include "common/models/implstoragecommander.h"
#include "common/notifications/notification.h"
#include "common/notifications/notificationmanagerimpl.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace tessarine::test {
namespace {

// Drives one ImplStorageCommander against a session on the loopback server and judges it by two
// traces: the invoke lines of the link log and the entries of the shared notification manager.
// SetUp wires job model changes to the commander before it connects, so state arriving from the
// server reaches it unaided; tests that need quiet cut that connection first. Storages are
// addressed by row: 0 is the one present after loading, 1 the stick that plug adds. Results cross
// a link, so the tests wait for a state before they count.
class StorageCommanderTest : public SessionLinkTest {
protected:
    void SetUp() override {
        SessionLinkTest::SetUp();
        // A skip or fatal assertion in the base SetUp only returns from that function, so it has
        // to be looked up here before the session is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The manager is one instance for the process; entries left by an earlier test would spoil
        // the counts.
        NotificationManagerImpl::instance()->clear();
        // As the QML storage browser does.
        QObject::connect(session->jobModel(), &QAbstractItemModel::dataChanged, &commander,
                         &ImplStorageCommander::notifyStorageJobChange);
        connectAndLoad();
        // The tests rely on exactly one storage at this point, since it makes the next one plugged
        // in row 1.
        ASSERT_TRUE(waitFor([&] { return session->storageModel()->rowCount() == 1; }));
    }
    void TearDown() override {
        NotificationManagerImpl::instance()->clear();
        SessionLinkTest::TearDown();
    }

    // Writes two files below usb/<name>/clips and only then tells the server about the stick, so
    // the content is there when the server learns of it. The assertion returns from this helper
    // alone, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void plug(const std::string& name) {
        std::filesystem::create_directories(dataFolder() + "/usb/" + name + "/clips");
        for (const char* file : {"a.bin", "b.bin"})
            std::ofstream(dataFolder() + "/usb/" + name + "/clips/" + file) << "stick " << name;
        ASSERT_EQ(rawRequest(server->httpPort(), "POST", "/api/loopback/v1/usb/" + name).status,
                  200);
    }
    // The invocations the server received, as "path value".
    std::vector<std::string> invocations(const std::string& method) const {
        // Returns the whole log lines, so callers can search them for a path or a value.
        std::vector<std::string> found;
        for (const std::string& line : linkLines()) {
            // This is a plain text search. The closing quote ends the method name, so "ingest"
            // does not match a longer name that merely starts with it.
            if (line.find(R"("op":"invoke")") == std::string::npos ||
                line.find("/methods/" + method + "\"") == std::string::npos)
                continue;
            found.push_back(line);
        }
        return found;
    }
    // Keeps the manager's order; the failure test takes the last pair as the newest.
    std::vector<std::pair<QString, QString>> notifications(Notification::MessageType type) const {
        std::vector<std::pair<QString, QString>> found;
        for (const QSharedPointer<Notification>& item :
             NotificationManagerImpl::instance()->notifications())
            if (item->type() == type)
                found.push_back({item->title(), item->details()});
        return found;
    }
    ImplStorageCommander commander;
};

TEST_F(StorageCommanderTest, EjectSendsOneInvocationAndAnUnknownStorageNone) {
    // Storage 5, this job and 40 do not exist. The refusals come before the real eject, so the
    // wait for the eject also gives an invocation sent by mistake time to show up in the log
    // before the checks at the end.
    EXPECT_FALSE(commander.eject(5));
    EXPECT_FALSE(commander.cancelJob(QStringLiteral("no-such-job")));
    EXPECT_FALSE(commander.ackNotification(40));
    ASSERT_TRUE(commander.eject(0));
    ASSERT_TRUE(waitFor([&] { return !invocations("eject").empty(); }));
    const std::vector<std::string> ejects = invocations("eject");
    ASSERT_EQ(ejects.size(), 1u);
    EXPECT_NE(ejects[0].find(R"("path":"/device/system/storages/)"), std::string::npos)
        << ejects[0];
    // Eject carries no arguments, which appears as an empty object and not as an absent value.
    EXPECT_NE(ejects[0].find(R"("value":{})"), std::string::npos) << ejects[0];
    EXPECT_TRUE(invocations("cancel").empty());
    EXPECT_TRUE(invocations("ackNotificationRequest").empty());
}

TEST_F(StorageCommanderTest, IngestTakesOnlyKnownOverwriteModesAndSendsThreeTexts) {
    ASSERT_NO_FATAL_FAILURE(plug("stick"));
    ASSERT_TRUE(waitFor([&] { return session->storageModel()->rowCount() == 2; }));
    const int stick = 1;
    QtMessageCapture capture;
    // Another word, empty text, a capital letter and a text with something appended are each
    // refused, with one warning apiece, hence the count of 4.
    for (const char* mode : {"replace", "", "Overwrite", "overwrite;rm"})
        EXPECT_FALSE(commander.ingest(stick, QStringLiteral("file:///from-stick"),
                                      QString::fromLatin1(mode)))
            << mode;
    EXPECT_EQ(capture.count(QtWarningMsg, QStringLiteral("Unknown overwrite mode")), 4);
    // "skip" is a mode the commander takes, as the next test shows, so this refusal comes from the
    // row: there is no storage 7.
    EXPECT_FALSE(commander.ingest(7, QStringLiteral("file:///x"), QStringLiteral("skip")));

    // The notification of this ingestion's end is its own test's matter.
    QObject::disconnect(session->jobModel(), nullptr, &commander, nullptr);
    ASSERT_TRUE(commander.ingest(stick, QStringLiteral("file:///from-stick"),
                                 QStringLiteral("overwriteOld")));
    ASSERT_TRUE(waitFor([&] { return !invocations("ingest").empty(); }));
    const std::vector<std::string> ingests = invocations("ingest");
    ASSERT_EQ(ingests.size(), 1u);
    // The call passes a directory and a mode; the commander adds the empty filters itself. The
    // search is for literal text, so the order of the keys and the compact spacing are part of the
    // check, and the last brace closes the message.
    EXPECT_NE(
        ingests[0].find(R"("value":{"destinationDirectory":"file:///from-stick","filters":"",)"
                        R"("overwrite":"overwriteOld"}})"),
        std::string::npos)
        << ingests[0];
    // The server takes it: a job starts and the storage names it.
    ASSERT_TRUE(waitFor([&] {
        return !session->storageModel()
                    ->index(stick, 0)
                    .data(static_cast<int>(StorageModel::Role::IngestionJobRole))
                    .toString()
                    .isEmpty();
    }));
}

TEST_F(StorageCommanderTest, FinishedIngestionNotifiesOnceAndAcknowledges) {
    ASSERT_NO_FATAL_FAILURE(plug("stick"));
    ASSERT_TRUE(waitFor([&] { return session->storageModel()->rowCount() == 2; }));
    ASSERT_TRUE(commander.ingest(1, QStringLiteral("file:///from-stick"), QStringLiteral("skip")));
    // Nothing calls the commander here: the notification has to come through the connection made
    // in SetUp when the job reports its end.
    ASSERT_TRUE(
        waitFor([&] { return !notifications(Notification::MessageType::CheckedMessage).empty(); }));
    const auto checked = notifications(Notification::MessageType::CheckedMessage);
    ASSERT_EQ(checked.size(), 1u);
    EXPECT_EQ(checked[0].first, QStringLiteral("File transfer complete"));
    // The 2 stands for a.bin and b.bin, which plug wrote to the stick.
    EXPECT_EQ(checked[0].second, QStringLiteral("2 files have been transferred to server. You can "
                                                "now remove the device safely."));
    ASSERT_TRUE(waitFor([&] { return !invocations("ackNotificationRequest").empty(); }));
    // The server clears the request; that change raises nothing more.
    JobModel* jobs = session->jobModel();
    // Clearing the flag is itself a change of the notification role and reaches the commander
    // again. Only once no job has the flag can the counts below show that this second change was
    // ignored.
    ASSERT_TRUE(waitFor([&] {
        for (int row = 0; row < jobs->rowCount(); ++row)
            if (jobs->index(row, 0)
                    .data(static_cast<int>(JobModel::Role::NotificationRole))
                    .toBool())
                return false;
        return true;
    }));
    EXPECT_EQ(notifications(Notification::MessageType::CheckedMessage).size(), 1u);
    EXPECT_EQ(invocations("ackNotificationRequest").size(), 1u);
    EXPECT_TRUE(notifications(Notification::MessageType::ErrorMessage).empty());
}

// Failed jobs that a storage names as its ingestion, made by a second client of the server.
TEST_F(StorageCommanderTest, FailedIngestionNotifiesByItsError) {
    ASSERT_NO_FATAL_FAILURE(plug("stick"));
    ASSERT_TRUE(waitFor([&] { return session->storageModel()->rowCount() == 2; }));
    SceneReplica peer;
    ASSERT_TRUE(peer.connect(kLinkPort));
    struct Case {
        const char* job;
        const char* error;
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        {"f1", "fileSystemError", "Failed to access storage",
         "Could not access USB storage device. Please reconnect it or try a different device."},
        {"f2", "ioError", "Failed to import storage",
         "Import failed due to a faulty USB storage device. Please try another device."},
        {"f3", "unknownError", "Ingestion failed", "USB file transfer failed"},
    };
    // The value must already be JSON text: callers add the quotes around a string, while true goes
    // in bare.
    const auto replace = [](const std::string& path, const std::string& value) {
        return R"({"op":"replace","path":")" + path + R"(","value":)" + value + "}";
    };
    // Notifications are not cleared between the cases, so the number to wait for grows 1, 2, 3.
    size_t expected = 0;
    for (const Case& item : cases) {
        SCOPED_TRACE(item.job);
        const std::string job = std::string("/device/system/jobs/") + item.job;
        ASSERT_TRUE(peer.send(R"([{"op":"add","path":")" + job + R"(","value":{}}])"));
        // The job has to be a row of the session's model before its properties are changed, so
        // that the next message arrives as a change of that row.
        ASSERT_TRUE(waitFor([&] {
            return session->jobModel()
                       ->match(session->jobModel()->index(0, 0),
                               static_cast<int>(JobModel::Role::IdRole),
                               QString::fromLatin1(item.job), 1, Qt::MatchExactly)
                       .size() == 1;
        }));
        // One message carries the four changes with notificationRequired last, so the storage's
        // reference, the result and the error precede the flag that triggers the commander.
        ASSERT_TRUE(
            peer.send("[" +
                      replace("/device/system/storages/usb-stick/properties/ingestionJob",
                              std::string("\"") + item.job + "\"") +
                      "," + replace(job + "/properties/result", "\"failed\"") + "," +
                      replace(job + "/properties/error", std::string("\"") + item.error + "\"") +
                      "," + replace(job + "/properties/notificationRequired", "true") + "]"));
        ++expected;
        ASSERT_TRUE(waitFor([&] {
            return notifications(Notification::MessageType::ErrorMessage).size() == expected;
        }));
        const auto errors = notifications(Notification::MessageType::ErrorMessage);
        EXPECT_EQ(errors.back().first, QString::fromLatin1(item.title));
        EXPECT_EQ(errors.back().second, QString::fromLatin1(item.text));
        // Counted by job path, for example /device/system/jobs/f1/methods/, because
        // acknowledgements of earlier cases remain in the log.
        ASSERT_TRUE(waitFor([&] {
            const auto acks = invocations("ackNotificationRequest");
            return std::count_if(acks.begin(), acks.end(), [&](const std::string& line) {
                       return line.find(job + "/methods/") != std::string::npos;
                   }) == 1;
        }));
    }
    EXPECT_EQ(invocations("ackNotificationRequest").size(), 3u);
}

// Changes without the notification role, or of jobs no storage names, raise nothing; a range
// is examined row by row.
TEST_F(StorageCommanderTest, OnlyNotificationChangesOfStorageJobsCount) {
    ASSERT_NO_FATAL_FAILURE(plug("stick"));
    ASSERT_TRUE(waitFor([&] { return session->storageModel()->rowCount() == 2; }));
    // From here on the commander sees only the calls made below, not the changes the peer causes.
    QObject::disconnect(session->jobModel(), nullptr, &commander, nullptr);
    SceneReplica peer;
    ASSERT_TRUE(peer.connect(kLinkPort));
    for (const std::string id : {"a1", "a2", "a3"}) {
        const std::string job = "/device/system/jobs/" + id;
        ASSERT_TRUE(peer.send(R"([{"op":"add","path":")" + job + R"(","value":{}}])"));
        ASSERT_TRUE(peer.send(R"([{"op":"replace","path":")" + job +
                              R"(/properties/result","value":"succeeded"},)"
                              R"({"op":"replace","path":")" +
                              job +
                              R"(/properties/itemsFinished","value":12},)"
                              R"({"op":"replace","path":")" +
                              job + R"(/properties/notificationRequired","value":true}])"));
    }
    JobModel* jobs = session->jobModel();
    // Row 2 is a3, the job written last; its flag shows that the changes of a1 and a2 have arrived
    // too.
    ASSERT_TRUE(waitFor([&] {
        return jobs->rowCount() >= 4 &&
               jobs->index(2, 0).data(static_cast<int>(JobModel::Role::NotificationRole)).toBool();
    }));
    const int notify = static_cast<int>(JobModel::Role::NotificationRole);
    // No storage names any of them yet.
    commander.notifyStorageJobChange(jobs->index(0, 0), jobs->index(2, 0), {notify});
    // Of the jobs' kinds: the server here has no storage, whose warning is not the commander's.
    EXPECT_TRUE(notifications(Notification::MessageType::CheckedMessage).empty() &&
                notifications(Notification::MessageType::ErrorMessage).empty());

    ASSERT_TRUE(peer.send(
        R"([{"op":"replace","path":"/device/system/storages/usb-stick/properties/ingestionJob",)"
        R"("value":"a2"}])"));
    // The peer's change must have reached the session's own storage model before the commander is
    // asked about a2.
    ASSERT_TRUE(waitFor([&] {
        return session->storageModel()
                   ->index(1, 0)
                   .data(static_cast<int>(StorageModel::Role::IngestionJobRole))
                   .toString() == QStringLiteral("a2");
    }));
    // Now a2 would qualify, so each of these three calls is turned down for its own form: another
    // role, an empty role list, and a range whose first row lies below its last.
    commander.notifyStorageJobChange(jobs->index(0, 0), jobs->index(2, 0),
                                     {static_cast<int>(JobModel::Role::ResultRole)});
    commander.notifyStorageJobChange(jobs->index(0, 0), jobs->index(2, 0), {});
    commander.notifyStorageJobChange(jobs->index(2, 0), jobs->index(0, 0), {notify});
    // Of the jobs' kinds: the server here has no storage, whose warning is not the commander's.
    EXPECT_TRUE(notifications(Notification::MessageType::CheckedMessage).empty() &&
                notifications(Notification::MessageType::ErrorMessage).empty());
    // Rows 0 to 2 are a1, a2, a3: only a2 is a storage's job.
    commander.notifyStorageJobChange(jobs->index(0, 0), jobs->index(2, 0), {notify});
    const auto checked = notifications(Notification::MessageType::CheckedMessage);
    // The jobs a1 and a3 have the same result, count and flag as a2, so a single entry shows that
    // each row is checked against the storages.
    ASSERT_EQ(checked.size(), 1u);
    EXPECT_TRUE(checked[0].second.startsWith(QStringLiteral("12 files")));
    ASSERT_TRUE(waitFor([&] { return invocations("ackNotificationRequest").size() == 1; }));
    EXPECT_NE(invocations("ackNotificationRequest")[0].find("/device/system/jobs/a2/methods/"),
              std::string::npos);
}

} // namespace
} // namespace tessarine::test
