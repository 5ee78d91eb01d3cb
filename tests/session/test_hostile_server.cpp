// The program against servers that misbehave: a patch link that floods the replica, sends
// faster than it can be applied or removes the scene's fixed objects, a preview stream that
// ends by itself, a media library change stream that never ends an event, and a system route
// whose answer never ends. Each server is a small Python program inside the test's own network
// namespace.
#include "gui_thread_watch.h"

#include "loopback/loopback_clients.h"
#include "support/network_namespace.h"
#include "support/peer_process.h"

#include "common/medialibrary/medialibraryapi.h"
#include "common/notifications/notificationmanagerimpl.h"
#include "common/session/connectionfactory.h"
#include "common/session/connectionprovider.h"
#include "common/session/previewthread.h"
#include "common/session/session.h"
#include "common/session/systemproxy.h"

#include "framework/qt_message_capture.h"

#include "glimvane/media/media_library.h"
#include "glimvane/object/scene.h"

#include <QtCore/QLoggingCategory>
#include <QtNetwork/QNetworkAccessManager>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <mutex>

namespace tessarine::test {
namespace {

using namespace std::chrono_literals;

std::string peerScript(const char* name) { return std::string(HOSTILE_PEERS) + "/" + name; }

QList<QSharedPointer<Notification>> notificationsTitled(const QString& title) {
    QList<QSharedPointer<Notification>> found;
    for (const auto& notification : NotificationManagerImpl::instance()->notifications())
        if (notification->title() == title)
            found.append(notification);
    return found;
}

// The patch link of a connection provider of the test's own, against the peer.
class HostileLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_PROCESS_NETWORK_NAMESPACE();
        registerPlaceholderTypes();
        NotificationManagerImpl::instance()->clear();
        scene = new Scene;
        provider = std::make_unique<ConnectionProvider>(scene.get(), &factory);
    }
    void TearDown() override {
        provider.reset();
        NotificationManagerImpl::instance()->clear();
    }

    // Starts the peer and waits until the replica holds its small scene.
    void connectTo(std::vector<std::string> mode) {
        std::vector<std::string> argv{"python3", peerScript("hostile_link_peer.py")};
        argv.insert(argv.end(), mode.begin(), mode.end());
        peer = std::make_unique<testing::PeerProcess>(argv);
        ASSERT_NE(peer->readUntil("listening\n").find("listening"), std::string::npos);
        provider->connectServer({"127.0.0.1"});
        ASSERT_TRUE(waitFor([&] { return playerName() == "start"; }, 60s)) << "no scene came";
    }
    std::string playerName() {
        Variant name;
        if (!scene->getProperty("/device/players/0/properties/name", name))
            return {};
        return name.asString();
    }
    bool connected() const {
        return provider->connectionStatus() == ConnectionProvider::ConnectionStatus::Connected;
    }

    Ref<Scene> scene;
    ConnectionFactory factory;
    std::unique_ptr<ConnectionProvider> provider;
    std::unique_ptr<testing::PeerProcess> peer;
};

TEST_F(HostileLinkTest, AFloodOfChangesIsFollowedWithoutDroppingTheLink) {
    connectTo({"same", "200000"});
    if (HasFatalFailure())
        return;
    // The replica announces each value it takes.
    int names = 0;
    scene->addChangeCallback(
        [](Scene*, int count, const SceneChange* changes, void* user) {
            for (int i = 0; i < count; ++i)
                if (changes[i].type == SceneChangeType::modified)
                    ++*static_cast<int*>(user);
        },
        &names);
    ASSERT_TRUE(peer->write("go\n"));
    EXPECT_TRUE(waitFor([&] { return playerName() == "last"; }, 300s)) << playerName();
    EXPECT_TRUE(connected());
    // Values overtaken before the replica took them were never applied one by one.
    EXPECT_LT(names, 200001);
    EXPECT_TRUE(notificationsTitled(QStringLiteral("Connection to the server lost")).isEmpty());
    scene->removeChangeCallback(&names);
}

TEST_F(HostileLinkTest, AServerThatSendsMoreThanCanWaitIsDroppedAndTheOperatorTold) {
    connectTo({"distinct", "400000"});
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(peer->write("go\n"));
    // The window is held meanwhile: nothing of the flood is applied, all of it waits.
    ASSERT_NE(peer->readUntil("sent\n", 300s).find("sent"), std::string::npos);
    ASSERT_TRUE(waitFor(
        [&] {
            return provider->connectionStatus() ==
                   ConnectionProvider::ConnectionStatus::Disconnected;
        },
        60s));
    EXPECT_EQ(provider->disconnectReason(), ConnectionProvider::DisconnectReason::ConnectionLost);
    const auto told = notificationsTitled(QStringLiteral("Connection to the server lost"));
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first()->type(), Notification::MessageType::ErrorMessage);
    EXPECT_TRUE(told.first()->details().contains(QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(told.first()->details().contains(QStringLiteral("faster")))
        << told.first()->details().toStdString();
}

// Lines no server sends (deep nesting, numbers beyond every machine type, no JSON at all)
// neither end the program nor take the link: a later change applies.
TEST_F(HostileLinkTest, OddValuesAndLinesNeitherCrashNorStopLaterChanges) {
    connectTo({"odd"});
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(peer->write("go\n"));
    ASSERT_TRUE(waitFor([&] { return playerName() == "after"; }, 60s)) << playerName();
    EXPECT_TRUE(connected());
}

TEST_F(HostileLinkTest, RemovalsOfTheFixedObjectsChangeNothingAndLaterChangesApply) {
    connectTo({"skeleton"});
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(peer->write("go\n"));
    ASSERT_TRUE(waitFor([&] { return playerName() == "after"; }, 60s)) << playerName();
    for (const char* path :
         {"/device", "/device/players", "/device/system", "/device/system/gpus",
          "/device/system/discovery", "/device/timecodes", "/device/timecodes/sources",
          "/device/showConfiguration", "/device/players/0"})
        EXPECT_NE(scene->findObject(path), nullptr) << path;
    EXPECT_TRUE(connected());
}

TEST(HostilePreview, AStreamThatEndsByItselfIsOpenedAgainAndToldOnce) {
    REQUIRE_PROCESS_NETWORK_NAMESPACE();
    testing::PeerProcess peer({"python3", peerScript("preview_drop_peer.py")});
    ASSERT_NE(peer.readUntil("listening\n").find("listening"), std::string::npos);
    PreviewThread preview;
    QSignalSpy dropped(&preview, &PreviewThread::streamDropped);
    QSignalSpy failed(&preview, &PreviewThread::subscribeFailed);
    preview.subscribe(QStringLiteral("127.0.0.1"));
    EXPECT_NE(peer.readUntil("again\n", 60s).find("again"), std::string::npos)
        << "the preview was not opened again";
    EXPECT_TRUE(waitFor([&] { return dropped.count() > 0; }, 60s));
    EXPECT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.value(0).value(0).toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(failed.count(), 0);
}

// Every Qt message while it lives; the longest one.
class MessageLengths {
public:
    MessageLengths() {
        instance_ = this;
        previous_ = qInstallMessageHandler(&MessageLengths::handle);
    }
    ~MessageLengths() {
        qInstallMessageHandler(previous_);
        instance_ = nullptr;
    }
    qsizetype longest() const {
        std::lock_guard lock(mutex_);
        return longest_;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
        if (!instance_)
            return;
        std::lock_guard lock(instance_->mutex_);
        instance_->longest_ = std::max(instance_->longest_, message.size());
    }
    static inline MessageLengths* instance_ = nullptr;
    QtMessageHandler previous_ = nullptr;
    mutable std::mutex mutex_;
    qsizetype longest_ = 0;
};

TEST(HostileChangeStream, AStreamOverItsLimitTwiceIsGivenUpWithBoundedLogLines) {
    REQUIRE_PROCESS_NETWORK_NAMESPACE();
    const qsizetype limitMiB = MediaLibraryApi::kMaxHeldStreamBytes >> 20;
    testing::PeerProcess peer(
        {"python3", peerScript("endless_stream_peer.py"), std::to_string(limitMiB + 2)});
    ASSERT_NE(peer.readUntil("listening\n").find("listening"), std::string::npos);
    // Debug lines are written too, as a log file that takes them would.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    MessageLengths lengths;
    QNetworkAccessManager network;
    Ref<MediaLibrary> library(new MediaLibrary());
    MediaLibraryApi api(QStringLiteral("127.0.0.1"), &network, library.get());
    QSignalSpy givenUp(&api, &MediaLibraryApi::changeStreamGivenUp);
    api.listenChanges();
    EXPECT_TRUE(waitFor([&] { return givenUp.count() > 0; }, 300s)) << "never given up";
    QLoggingCategory::setFilterRules(QString());
    EXPECT_EQ(givenUp.count(), 1);
    EXPECT_FALSE(api.isListening());
    EXPECT_LT(lengths.longest(), 4096);
}


// The session tells the operator once of each channel it gave up or lost.
class HostileSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_PROCESS_NETWORK_NAMESPACE();
        registerPlaceholderTypes();
        NotificationManagerImpl::instance()->clear();
        session = new Session();
        Session::initializeWith(session);
    }
    void TearDown() override {
        delete session;
        NotificationManagerImpl::instance()->clear();
    }
    Session* session = nullptr;
};

TEST_F(HostileSessionTest, AGivenUpChangeStreamIsToldOnce) {
    const qsizetype limitMiB = MediaLibraryApi::kMaxHeldStreamBytes >> 20;
    testing::PeerProcess peer(
        {"python3", peerScript("endless_stream_peer.py"), std::to_string(limitMiB + 2)});
    ASSERT_NE(peer.readUntil("listening\n").find("listening"), std::string::npos);
    MediaLibraryApi* api = session->getMediaLibraryApi();
    QSignalSpy givenUp(api, &MediaLibraryApi::changeStreamGivenUp);
    api->setConnection(QStringLiteral("127.0.0.1"), session->getQNetworkAccessManager());
    api->listenChanges();
    ASSERT_TRUE(waitFor([&] { return givenUp.count() > 0; }, 300s)) << "never given up";
    const auto told = notificationsTitled(QStringLiteral("Media library changes not followed"));
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first()->type(), Notification::MessageType::ErrorMessage);
}

TEST_F(HostileSessionTest, ALostPreviewStreamIsToldOnceAndOpenedAgain) {
    testing::PeerProcess peer({"python3", peerScript("preview_drop_peer.py")});
    ASSERT_NE(peer.readUntil("listening\n").find("listening"), std::string::npos);
    session->subscribePreview(QStringLiteral("127.0.0.1"));
    ASSERT_NE(peer.readUntil("again\n", 60s).find("again"), std::string::npos);
    ASSERT_TRUE(waitFor(
        [&] { return !notificationsTitled(QStringLiteral("Preview stream lost")).isEmpty(); },
        60s));
    const auto told = notificationsTitled(QStringLiteral("Preview stream lost"));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first()->details().contains(QStringLiteral("127.0.0.1")));
    session->unsubscribePreview();
}

// The system route answers without end: the answer is dropped once past its bound, with one
// warning, and the server's name stays empty.
TEST_F(HostileSessionTest, ASystemAnswerWithoutEndIsDroppedAtItsBound) {
    testing::PeerProcess http({"python3", peerScript("endless_system_peer.py")});
    ASSERT_NE(http.readUntil("listening\n").find("listening"), std::string::npos);
    QtMessageCapture messages;
    SystemProxy* proxy = session->systemProxy();
    ASSERT_NE(proxy, nullptr);
    // The proxy reads the system route when the link to a server comes up; no link is made
    // here, only its announcement.
    Q_EMIT session->connectionProvider()->serverConnected(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(waitFor(
        [&] { return messages.count(QtWarningMsg, QStringLiteral("System answer of")) == 1; }, 60s))
        << "the answer was never dropped";
    EXPECT_NE(http.readUntil("closed 1\n").find("closed 1"), std::string::npos);
    EXPECT_EQ(messages.count(QtWarningMsg, QStringLiteral("Getting system property failed")), 0);
    EXPECT_TRUE(proxy->name().isEmpty());
}

} // namespace
} // namespace tessarine::test
