// The status bar against the loopback server: its looks (disconnected, connecting, connected,
// not responding) with the server's name and version, the menu, the clicks it turns into
// requests, the column widths, and the one version check per connection.
#include "support/own_notifications.h"
#include "shell_fixture.h"

#include "common/notifications/notificationmanagerimpl.h"
#include "common/session/systemproxy.h"
#include "common/shell/connectinganimation.h"
#include "common/shell/statusbar.h"
#include "common/shell/statusbarmenu.h"
#include "common/widgets/elidedlabel.h"
#include "common/widgets/iconwidget.h"
#include "common/widgets/zvaction.h"
#include "support/patience.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QGridLayout>

namespace tessarine::test {
namespace {

// Drives a StatusBar through real connections to the loopback server and compares what it shows,
// as one line of text, with the expected look. The fixture ties the session to the bar through a
// SystemProxy, so a connection made or dropped by a test reaches the bar by that way. The version
// tests count notices in the one NotificationManagerImpl instance, which outlives a test and so is
// cleared before counting. The last two tests use a bare bar without a session, for its signals
// and its column widths.
template <typename T = QLabel>
T* part(const StatusBar& bar, const char* name) {
    T* child = bar.findChild<T*>(QString::fromLatin1(name));
    // EXPECT only records the failure and goes on, so a missing child is named in the report and
    // null is returned.
    EXPECT_TRUE(child) << name;
    return child;
}

// An elided label may show a shortened text, so its full text is read and the result does not
// depend on the column width.
QString textOf(QLabel* label) {
    if (auto* elided = qobject_cast<ElidedLabel*>(label))
        return elided->fullText();
    return label->text();
}

// The bar as a person reads it: the dot's colour, then the texts shown left to right, and
// whether the dots move.
std::string lookOf(const StatusBar& bar) {
    std::string look =
        part<IconWidget>(bar, "statusBar-ConnectionStatusIcon")->color()->name().toStdString();
    for (const char* name : {"statusBar-ServerConnection", "statusBar-ServerName",
                             "statusBar-ServerDisconnected", "statusBar-ServerDiscoveryStatus"}) {
        QLabel* label = part(bar, name);
        // isHidden() tells whether the label itself was hidden, not whether it is on the screen,
        // so the look can be read before the window is exposed.
        if (!label->isHidden())
            look += " [" + textOf(label).toStdString() + "]";
    }
    const bool running =
        part<ConnectingAnimation>(bar, "statusBar-ServerConnectionAnimation")->state() ==
        QAbstractAnimation::Running;
    const bool dotsShown = !part(bar, "statusBar-ServerConnectionAnimationText")->isHidden();
    // The animation's state and the visibility of its label are read apart, so that a disagreement
    // shows up: running without its label reads "dots moving hidden", a visible label at rest
    // "dots still". With neither, nothing is added.
    if (running || dotsShown)
        look +=
            std::string(" dots ") + (running ? "moving" : "still") + (dotsShown ? "" : " hidden");
    QLabel* version = part(bar, "statusBar-ServerVersion");
    if (!version->isHidden())
        look += " [" + textOf(version).toStdString() + "]";
    return look;
}

// Compared as a whole, so it also demands that the name, the dots and the version are hidden.
const std::string kDisconnectedLook = "#f64747 [Disconnected]";

class StatusBarTest : public ShellServerTest {
protected:
    void SetUp() override {
        ShellServerTest::SetUp();
        // A skip in the base SetUp() returns only from that function, so this one has to stop by
        // itself before it uses the session.
        if (IsSkipped())
            return;
        QCoreApplication::setApplicationVersion(QStringLiteral("3.1.0"));
        // Notices left by an earlier test would otherwise be counted in this one.
        NotificationManagerImpl::instance()->clear();
        proxy.setSession(session());
        bar.setSystemProxy(&proxy);
        bar.resize(1200, 32);
        bar.show();
    }
    // The version check's notifications. No FTP server runs beside the loopback server here:
    // the notification that its storage cannot be reached is not the status bar's.
    QStringList notificationTitles() const {
        QStringList titles;
        for (const auto& notification : tessarine::testing::ownNotifications())
            titles << notification->title();
        return titles;
    }
    // Compares the text even while the label is hidden. The tests wait on it after connecting,
    // before they read the look or the notices.
    bool versionShown(const QString& version) const {
        return textOf(part(bar, "statusBar-ServerVersion")) == version;
    }

    // Declared before the bar, the proxy is destroyed after it, so the bar never outlives the
    // proxy it was given.
    SystemProxy proxy;
    StatusBar bar;
};

TEST_F(StatusBarTest, LooksFollowTheConnectionWithNameAndVersion) {
    EXPECT_EQ(lookOf(bar), kDisconnectedLook);
    EXPECT_TRUE(bar.menu()->disconnectAction()->isEnabled()) << "left as built until a connection";

    // A host whose accept queue is full keeps the link connecting for its time limit.
    SilentHost silent;
    ASSERT_TRUE(silent.ready());
    std::string lookWhileConnecting;
    bool disconnectEnabledWhileConnecting = false;
    // The connecting state ends by itself, so the callback only takes the readings, and they are
    // checked afterwards.
    ASSERT_TRUE(readWhileConnecting(QString::fromLatin1(kSilentHost), [&] {
        lookWhileConnecting = lookOf(bar);
        disconnectEnabledWhileConnecting = bar.menu()->disconnectAction()->isEnabled();
    }));
    // No server lookup is set in this test, so the host itself stands in the place of the name.
    EXPECT_EQ(lookWhileConnecting, "#2185d0 [Connecting to] [127.0.0.2] dots moving");
    EXPECT_TRUE(disconnectEnabledWhileConnecting);
    // Nothing asks for a disconnect here: the wait ends when the attempt gives up.
    ASSERT_TRUE(
        QTest::qWaitFor([] { return isStatus(sessionConnection::ConnectionStatus::Disconnected); },
                        tessarine::testing::patienceMs(20000)));
    EXPECT_EQ(lookOf(bar), kDisconnectedLook);
    EXPECT_FALSE(bar.menu()->disconnectAction()->isEnabled());

    ASSERT_NO_FATAL_FAILURE(
        startServer({"--name", "Stage left", "--firmware", "3.1.0", "--public-release"}));
    ASSERT_NO_FATAL_FAILURE(connectServer());
    ASSERT_TRUE(QTest::qWaitFor([&] { return versionShown("3.1.0"); },
                                tessarine::testing::patienceMs(20000)));
    EXPECT_EQ(lookOf(bar), "#00ff7f [Connected to] [Stage left] [3.1.0]");
    EXPECT_TRUE(bar.menu()->disconnectAction()->isEnabled());
    EXPECT_EQ(notificationTitles(), QStringList()) << "the same public version";

    // Discovery reports for the connected host only.
    bar.onServerResponsivenessChanged(QStringLiteral("127.0.0.9"), true);
    EXPECT_EQ(lookOf(bar), "#00ff7f [Connected to] [Stage left] [3.1.0]");
    bar.onServerResponsivenessChanged(QStringLiteral("127.0.0.1"), true);
    // The words "Connected to" give way to a note after the name, while the name and the version
    // stay.
    EXPECT_EQ(lookOf(bar), "#f2711c [Stage left] [- Not responding] [3.1.0]");
    bar.onServerResponsivenessChanged(QStringLiteral("127.0.0.1"), false);
    EXPECT_EQ(lookOf(bar), "#00ff7f [Connected to] [Stage left] [3.1.0]");

    ASSERT_NO_FATAL_FAILURE(disconnectServer());
    EXPECT_EQ(lookOf(bar), kDisconnectedLook);
    EXPECT_FALSE(bar.menu()->disconnectAction()->isEnabled());
    // With the link down, a server's missed heartbeats do not make it look attached.
    bar.onServerResponsivenessChanged(QStringLiteral("127.0.0.1"), true);
    EXPECT_EQ(lookOf(bar), kDisconnectedLook);
    // A report that the server responds again must not bring back the connected look either, since
    // only the link decides that.
    bar.onServerResponsivenessChanged(QStringLiteral("127.0.0.1"), false);
    EXPECT_EQ(lookOf(bar), kDisconnectedLook);
}

TEST_F(StatusBarTest, AServerWithoutANameShowsItsAddress) {
    ASSERT_NO_FATAL_FAILURE(startServer({"--name", "", "--firmware", "3.1.0", "--public-release"}));
    ASSERT_NO_FATAL_FAILURE(connectServer());
    ASSERT_TRUE(QTest::qWaitFor([&] { return versionShown("3.1.0"); },
                                tessarine::testing::patienceMs(20000)));
    EXPECT_EQ(lookOf(bar), "#00ff7f [Connected to] [127.0.0.1] [3.1.0]");
}

TEST_F(StatusBarTest, ConnectingShowsWhatDiscoveryKnowsOfTheHost) {
    // Keeps the hosts in the order they were looked up. The comparison at the end of the test thus
    // also shows that each attempt asks once.
    QStringList asked;
    bar.setServerLookup([&](const QString& host) -> std::optional<StatusBar::DiscoveredServer> {
        asked << host;
        if (host == QLatin1String(kSilentHost))
            return StatusBar::DiscoveredServer{QStringLiteral("Booth"), QStringLiteral("3.0.2")};
        return std::nullopt;
    });
    SilentHost silent;
    ASSERT_TRUE(silent.ready());
    std::string lookWhileConnecting;
    QString versionWhileConnecting;
    ASSERT_TRUE(readWhileConnecting(QString::fromLatin1(kSilentHost), [&] {
        lookWhileConnecting = lookOf(bar);
        // Read on its own because lookOf() leaves out a hidden label.
        versionWhileConnecting = textOf(part(bar, "statusBar-ServerVersion"));
    }));
    EXPECT_EQ(lookWhileConnecting, "#2185d0 [Connecting to] [Booth] dots moving");
    EXPECT_EQ(versionWhileConnecting, QStringLiteral("3.0.2")) << "kept, though hidden";
    // Ends the first attempt without waiting for its time limit, so that the next one starts from
    // a link that is down.
    provider()->disconnectServer();
    ASSERT_TRUE(
        QTest::qWaitFor([] { return isStatus(sessionConnection::ConnectionStatus::Disconnected); },
                        tessarine::testing::patienceMs(20000)));

    // A host discovery does not know: the typed host and no version.
    provider()->connectServer({QStringLiteral("127.0.0.3")});
    // The second lookup shows that the bar has taken up the new host; how that attempt ends does
    // not matter here.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return asked.size() == 2; }, tessarine::testing::patienceMs(5000)));
    EXPECT_EQ(textOf(part(bar, "statusBar-ServerName")), QStringLiteral("127.0.0.3"));
    // The version 3.0.2 of the host before must not linger beside the new one.
    EXPECT_TRUE(textOf(part(bar, "statusBar-ServerVersion")).isEmpty());
    EXPECT_EQ(asked, (QStringList{QString::fromLatin1(kSilentHost), QStringLiteral("127.0.0.3")}));
}

// The application's and the server's versions, and what the operator is told once the
// connection is up. Texts that do not read as versions warn of no mismatch.
TEST_F(StatusBarTest, VersionCheckWarnsOncePerConnection) {
    struct Case {
        const char* application;
        bool applicationPublic;
        const char* firmware;
        bool serverPublic;
        const char* shown;
        QStringList titles;
    };
    const QString incompatible = QStringLiteral("Incompatible server version");
    const QString internal = QStringLiteral("Internal server version");
    // A suffix counts, so 3.1.0 against 3.1.0-beta2 is a mismatch. 3.1.0rc does not read as a
    // version and brings no mismatch notice, yet a server that is no public release is still
    // reported to a public application. An application that is not public gets no notice, even
    // against 2.0.0.
    const Case cases[] = {
        {"3.1.0", true, "3.1.0", true, "3.1.0", {}},
        {"3.1.0", true, "3.1.1", true, "3.1.1", {incompatible}},
        {"3.1.0", true, "3.1.0-beta2", true, "3.1.0-beta2", {incompatible}},
        {"3.1.0-beta2", true, "3.1.0-beta2", true, "3.1.0-beta2", {}},
        {"3.1.0", true, "3.1.0", false, "3.1.0", {internal}},
        {"3.1.0", true, "3.1.0rc", true, "3.1.0rc", {}},
        {"3.1.0rc", true, "3.1.0", true, "3.1.0", {}},
        {"3.1.0rc", true, "3.1.0rc", false, "3.1.0rc", {internal}},
        {"3.1.0", false, "2.0.0", false, "2.0.0", {}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(std::string(item.application) + " / " + item.firmware);
        QCoreApplication::setApplicationVersion(QString::fromLatin1(item.application));
        // Set before connecting, because the check that uses it runs once the connection is up.
        bar.setApplicationPublicRelease(item.applicationPublic);
        std::vector<std::string> arguments{"--firmware", item.firmware};
        if (item.serverPublic)
            arguments.push_back("--public-release");
        ASSERT_NO_FATAL_FAILURE(startServer(arguments));
        // Cleared just before connecting, so that the titles read below belong to this connection.
        NotificationManagerImpl::instance()->clear();
        ASSERT_NO_FATAL_FAILURE(connectServer());
        ASSERT_TRUE(QTest::qWaitFor([&] { return versionShown(QString::fromLatin1(item.shown)); },
                                    tessarine::testing::patienceMs(20000)));
        // The whole list is compared, so a repeated or an additional title fails as well as a
        // missing one.
        EXPECT_EQ(notificationTitles(), item.titles);
        // Goes over all notices, not only the status bar's own, so the one about the storage has
        // to be a warning too.
        for (const auto& notification : NotificationManagerImpl::instance()->notifications())
            EXPECT_EQ(notification->type(), Notification::MessageType::WarningMessage);
        ASSERT_NO_FATAL_FAILURE(disconnectServer());
    }

    // A second connection checks again, once.
    QCoreApplication::setApplicationVersion(QStringLiteral("3.1.0"));
    bar.setApplicationPublicRelease(true);
    ASSERT_NO_FATAL_FAILURE(startServer({"--firmware", "3.2.0", "--public-release"}));
    NotificationManagerImpl::instance()->clear();
    // The notices are not cleared between the rounds, so the first waits for one title and the
    // second for two.
    for (int round = 1; round <= 2; ++round) {
        ASSERT_NO_FATAL_FAILURE(connectServer());
        ASSERT_TRUE(QTest::qWaitFor([&] { return notificationTitles().size() == round; },
                                    tessarine::testing::patienceMs(20000)));
        ASSERT_NO_FATAL_FAILURE(disconnectServer());
    }
    // Read after the last disconnect, so it also shows that dropping the link added no notice.
    EXPECT_EQ(notificationTitles(), (QStringList{incompatible, incompatible}));
}

// A version warning the operator closed stays closed for that server and version while the
// program runs; another version of it, or one not yet closed, is told again.
TEST_F(StatusBarTest, AClosedVersionWarningDoesNotComeBackForTheSameServer) {
    const QString internal = QStringLiteral("Internal server version");
    // A failed ASSERT leaves only the lambda, so its calls are wrapped in ASSERT_NO_FATAL_FAILURE
    // to end the test as well.
    const auto connectAndWaitForVersion = [&](const char* version) {
        ASSERT_NO_FATAL_FAILURE(connectServer());
        ASSERT_TRUE(QTest::qWaitFor([&] { return versionShown(QString::fromLatin1(version)); },
                                    tessarine::testing::patienceMs(20000)));
    };
    // The status bar's own notices: the server here has no storage, whose notice is not one.
    const auto pending = [] {
        int count = 0;
        for (const auto& notification : tessarine::testing::ownNotifications())
            count += notification->isAccepted() ? 0 : 1;
        return count;
    };

    // Started without --public-release, the server has the application's version but is an
    // internal one, which brings just that title.
    ASSERT_NO_FATAL_FAILURE(startServer({"--firmware", "3.1.0"}));
    ASSERT_NO_FATAL_FAILURE(connectAndWaitForVersion("3.1.0"));
    ASSERT_EQ(notificationTitles(), QStringList{internal});
    ASSERT_NO_FATAL_FAILURE(disconnectServer());
    // Not closed yet: the next connection tells it again.
    ASSERT_NO_FATAL_FAILURE(connectAndWaitForVersion("3.1.0"));
    ASSERT_EQ(notificationTitles(), (QStringList{internal, internal}));
    // Accepting a notice is how the test closes it. Both internal warnings are closed here, and
    // they stay in the manager's list.
    for (const auto& notification : NotificationManagerImpl::instance()->notifications())
        notification->setIsAccepted(true);
    ASSERT_NO_FATAL_FAILURE(disconnectServer());

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(connectAndWaitForVersion("3.1.0"));
        EXPECT_EQ(pending(), 0) << "closed, it stays closed";
        // Still the two closed ones: no further notice was added, not even one already marked as
        // accepted.
        EXPECT_EQ(notificationTitles().size(), 2);
        ASSERT_NO_FATAL_FAILURE(disconnectServer());
    }

    // The same server with another firmware: a warning of its own.
    ASSERT_NO_FATAL_FAILURE(startServer({"--firmware", "3.1.1"}));
    ASSERT_NO_FATAL_FAILURE(connectAndWaitForVersion("3.1.1"));
    // The two closed notices do not count. The firmware differs from the application's 3.1.0 and
    // the server is internal, yet a single notice comes.
    EXPECT_EQ(pending(), 1);
}

// Needs no session: the bar only emits signals, and acting on them is left to whoever is
// connected.
TEST(StatusBar, ClicksAndMenuEntriesAskTheMainWindow) {
    StatusBar bar;
    bar.resize(1200, 32);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    QSignalSpy connects(&bar, &StatusBar::connectClicked);
    QSignalSpy disconnects(&bar, &StatusBar::disconnectClicked);
    QLabel* disconnected = bar.findChild<QLabel*>(QStringLiteral("statusBar-ServerDisconnected"));
    ASSERT_TRUE(disconnected);
    QTest::mouseClick(disconnected, Qt::LeftButton);
    EXPECT_EQ(connects.count(), 1);

    const QList<QAction*> entries = bar.menu()->actions();
    // actions() includes the separator, so two entries with a text make three.
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries.at(0)->text(), QStringLiteral("Connection management"));
    EXPECT_EQ(entries.at(1)->text(), QStringLiteral("Disconnect"));
    EXPECT_TRUE(entries.at(2)->isSeparator());
    entries.at(0)->trigger();
    // The entry emits the same signal as the click on the label, which takes the count from 1 to
    // 2.
    EXPECT_EQ(connects.count(), 2);
    entries.at(1)->trigger();
    EXPECT_EQ(disconnects.count(), 1);
    // Disconnect must not ask for a connection as well, so this count stays where it was.
    EXPECT_EQ(connects.count(), 2);
}

TEST(StatusBar, SideColumnsShareTheWidthAndTheNameStaysNarrow) {
    StatusBar bar;
    bar.resize(1000, 32);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    auto* grid = qobject_cast<QGridLayout*>(bar.layout());
    ASSERT_TRUE(grid);
    // A third of 1000 in whole pixels is 333. With the same minimum on both sides, 334 pixels are
    // left for the middle column.
    EXPECT_EQ(grid->columnMinimumWidth(0), 333);
    EXPECT_EQ(grid->columnMinimumWidth(2), 333);
    EXPECT_EQ(bar.findChild<QLabel*>(QStringLiteral("statusBar-ServerName"))->maximumWidth(), 125);
    EXPECT_EQ(bar.height(), 32);
}

} // namespace
} // namespace tessarine::test
