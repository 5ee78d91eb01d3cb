// The window against the loopback server: the connection it asks for at start-up or on the
// operator's request, the repainting it stops while a scene loads and must never leave stopped,
// the dialogs the end of a connection closes, and the main menu's show and network entries
// reaching the objects that carry them out.
#include "main_window_fixture.h"
#include "support/patience.h"

#include "common/notifications/notification.h"
#include "common/notifications/notificationmanagerimpl.h"
#include "common/session/previewthread.h"
#include "glimvane/network/preview_client.h"
#include "common/shell/mainmenu.h"
#include "common/shell/networkconfigurationdialog.h"
#include "common/shell/serverlistmodel.h"
#include "common/shell/statusbar.h"
#include "common/widgets/connectdialog.h"
#include "common/widgets/elidedlabel.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QWindow>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>

#include <functional>

namespace tessarine::test {
namespace {

using sessionConnection::ConnectionStatus;

class WindowConnection : public MainWindowTest {
protected:
    static bool isShown(QObject* qmlDialog) {
        auto* shown = qobject_cast<QWindow*>(qmlDialog);
        return shown && shown->isVisible();
    }
    static QWidget* visibleWidget(const QString& name) {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == name && widget->isVisible())
                return widget;
        return nullptr;
    }
};

TEST_F(WindowConnection, AutoConnectReachesTheHostGiven) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(makeWindow());
    QSignalSpy connecting(provider(), &ConnectionProvider::serverConnecting);
    QSignalSpy loaded(provider(), &ConnectionProvider::sceneLoadingFinished);
    window->autoConnect(QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(isStatus(ConnectionStatus::Disconnected)) << "not before the window is up";
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return isStatus(ConnectionStatus::Connected) && !loaded.isEmpty(); },
                        tessarine::testing::patienceMs(20000)));
    ASSERT_EQ(connecting.size(), 1);
    EXPECT_EQ(connecting[0][0].toString(), "127.0.0.1");
    EXPECT_EQ(provider()->hostAddress(), "127.0.0.1");
    EXPECT_TRUE(window->updatesEnabled()) << "the scene has loaded";
}

// A host of the command line that cannot be reached is told as the connect dialog tells a
// typed address's failure: the dialog opens with the host in its address field, "Connection
// failed" beside it and the reason below; and on the terminal, as a critical line.
TEST_F(WindowConnection, AnAutoConnectThatFailsOpensTheConnectDialogOnItsAddress) {
    ASSERT_NO_FATAL_FAILURE(makeWindow());
    QStringList critical;
    static QStringList* lines = nullptr;
    lines = &critical;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtCriticalMsg && lines)
                lines->append(text);
        });
    // Nothing listens on the link's port there.
    window->autoConnect(QStringLiteral("127.0.0.3"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->connectDialog() && isShown(window->connectDialog()->activeDialog()); },
        tessarine::testing::patienceMs(20000)));
    qInstallMessageHandler(previous);
    lines = nullptr;
    EXPECT_TRUE(isStatus(ConnectionStatus::Disconnected));
    EXPECT_EQ(provider()->disconnectReason(),
              sessionDisconnecting::DisconnectReason::ConnectionFailed);
    ASSERT_EQ(critical.size(), 1) << critical.join('\n').toStdString();
    EXPECT_TRUE(critical.front().startsWith(QStringLiteral("Connection failed: 127.0.0.3.")))
        << critical.front().toStdString();

    QObject* dialog = window->connectDialog()->activeDialog();
    auto* content = qobject_cast<QQuickWindow*>(dialog);
    ASSERT_TRUE(content);
    const std::function<QQuickItem*(QQuickItem*, const QString&)> search =
        [&](QQuickItem* base, const QString& name) -> QQuickItem* {
        for (QQuickItem* child : base->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem* found = search(child, name))
                return found;
        }
        return nullptr;
    };
    const auto item = [&](const char* name) {
        return search(content->contentItem(), QLatin1String(name));
    };
    ASSERT_TRUE(item("hostInput") && item("manualConnectionStatusLabel") &&
                item("statusTextLabel"));
    EXPECT_EQ(item("hostInput")->property("text").toString(), QStringLiteral("127.0.0.3"));
    EXPECT_TRUE(item("manualConnectionStatusLabel")->isVisible());
    EXPECT_EQ(item("manualConnectionStatusLabel")->property("text").toString(),
              QStringLiteral("Connection failed"));
    EXPECT_FALSE(item("statusTextLabel")->property("text").toString().isEmpty());
    QMetaObject::invokeMethod(dialog, "close");
}

// The connection of the command line that succeeds opens no dialog and says nothing.
TEST_F(WindowConnection, AnAutoConnectThatSucceedsOpensNoDialog) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(makeWindow());
    window->autoConnect(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(QTest::qWaitFor([] { return isStatus(ConnectionStatus::Connected); },
                                tessarine::testing::patienceMs(20000)));
    // A later failure of a connection asked for elsewhere is the dialog's own business.
    provider()->connectServer({QStringLiteral("127.0.0.3")});
    ASSERT_TRUE(QTest::qWaitFor([] { return isStatus(ConnectionStatus::Disconnected); },
                                tessarine::testing::patienceMs(20000)));
    // The dialog would have opened as the status changed.
    EXPECT_TRUE(!window->connectDialog() || !isShown(window->connectDialog()->activeDialog()));
}

TEST_F(WindowConnection, DisconnectRequestsOfTheStatusBarAndTheMenuEndTheLink) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(makeWindow());
    const std::vector<std::pair<const char*, std::function<void()>>> requests = {
        {"status bar",
         [&] {
             Q_EMIT window->serverStatusBar()->disconnectClicked();
         }},
        {"main menu",
         [&] {
             Q_EMIT window->mainMenu()->disconnectClicked();
         }},
    };
    for (const auto& [name, request] : requests) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(connectServer());
        request();
        ASSERT_TRUE(QTest::qWaitFor([] { return isStatus(ConnectionStatus::Disconnected); },
                                    tessarine::testing::patienceMs(20000)));
    }
}

TEST_F(WindowConnection, ThePreviewStreamFollowsTheLink) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(makeWindow());
    PreviewThread* preview = session()->preview();
    ASSERT_TRUE(preview);
    int frames = 0;
    QStringList failures;
    QObject::connect(preview, &PreviewThread::previewFrame, window.get(),
                     [&](const PreviewFrame&, const QPixmap&) { ++frames; });
    QObject::connect(preview, &PreviewThread::subscribeFailed, window.get(),
                     [&](const QString&, const QString& reason) { failures.append(reason); });
    ASSERT_NO_FATAL_FAILURE(connectServer());
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames > 0 || !failures.isEmpty(); },
                                tessarine::testing::patienceMs(20000)))
        << "no preview picture from the connected server";
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral("; ")).toStdString();
}

// A scene load cut off by the end of the link never reports its end; the window must repaint
// again rather than stay frozen until the next connection.
TEST_F(WindowConnection, TheEndOfTheLinkDuringASceneLoadUnfreezesTheWindow) {
    const std::vector<std::pair<const char*, std::function<void()>>> ends = {
        {"closed by the operator",
         [] {
             provider()->disconnectServer();
         }},
        {"lost",
         [this] {
             server.reset();
         }},
    };
    ASSERT_NO_FATAL_FAILURE(makeWindow());
    for (const auto& [name, end] : ends) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(startServer());
        ASSERT_NO_FATAL_FAILURE(connectServer());
        ASSERT_TRUE(window->updatesEnabled());
        // The start of a load as the provider reports it, its end never coming.
        Q_EMIT provider()->sceneLoadingStarted();
        ASSERT_FALSE(window->updatesEnabled());
        end();
        ASSERT_TRUE(QTest::qWaitFor([] { return isStatus(ConnectionStatus::Disconnected); },
                                    tessarine::testing::patienceMs(20000)));
        EXPECT_TRUE(window->updatesEnabled());
    }
}

// The window stops repainting while a scene loads, and the load goes in slices, so the event
// loop runs meanwhile: a repaint asked for before the load is handled during it and comes to
// nothing. When the load ends the window must still repaint, though what was marked before the
// load is marked still (the window then counted on a repaint already on its way, and never
// painted again: a 100-player scene left every feed unpainted for good).
TEST_F(WindowConnection, TheWindowRepaintsWhenASceneLoadEnds) {
    ASSERT_NO_FATAL_FAILURE(makeWindow());
    // Paints of the window or of anything in it.
    struct PaintCount : QObject {
        QWidget* window = nullptr;
        int paints = 0;
        bool eventFilter(QObject* watched, QEvent* event) override {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (event->type() == QEvent::Paint && widget && widget->window() == window)
                ++paints;
            return false;
        }
    } count;
    count.window = window.get();
    qApp->installEventFilter(&count);
    // Painted once before anything: it may have painted all it had before the count began.
    window->update();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return count.paints > 0; }, tessarine::testing::patienceMs(10000)))
        << "the window never painted";
    for (const char* end : {"loaded", "link lost"}) {
        SCOPED_TRACE(end);
        // Something of the window changes, then a load starts before it is repainted; the
        // event loop runs during the load and handles the repaint asked for.
        window->update();
        Q_EMIT provider()->sceneLoadingStarted();
        ASSERT_FALSE(window->updatesEnabled());
        QCoreApplication::sendPostedEvents(window.get(), QEvent::UpdateRequest);
        count.paints = 0;
        if (qstrcmp(end, "loaded") == 0)
            Q_EMIT provider()->sceneLoadingFinished();
        else
            Q_EMIT provider()->serverDisconnected(QStringLiteral("127.0.0.1"), false);
        ASSERT_TRUE(window->updatesEnabled());
        EXPECT_TRUE(QTest::qWaitFor([&] { return count.paints > 0; },
                                    tessarine::testing::patienceMs(10000)))
            << "not repainted after the load";
    }
    qApp->removeEventFilter(&count);
}

TEST_F(WindowConnection, TheEndOfTheLinkClosesEveryDialogButTheConnectDialog) {
    ASSERT_NO_FATAL_FAILURE(makeWindow());
    QSignalSpy overlay(window.get(), &MainWindow::isOverlayVisibleChanged);
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(connectServer());
    EXPECT_EQ(overlay.size(), 2) << "shown while connecting, hidden once connected";
    EXPECT_FALSE(window->isOverlayVisible());

    window->showConnectDialogImmediate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return isShown(window->connectDialog()->activeDialog()); },
                                tessarine::testing::patienceMs(10000)));
    window->mainMenu()->openAboutDialog();
    window->mainMenu()->openConfigurationDialog();
    QList<QDialog*> open;
    for (QDialog* dialog : window->findChildren<QDialog*>())
        if (dialog->isVisible())
            open.append(dialog);
    ASSERT_EQ(open.size(), 2) << "the about and the configuration dialog";

    server.reset();
    ASSERT_TRUE(QTest::qWaitFor([] { return isStatus(ConnectionStatus::Disconnected); },
                                tessarine::testing::patienceMs(20000)));
    for (QDialog* dialog : open)
        EXPECT_FALSE(dialog->isVisible()) << dialog->metaObject()->className();
    EXPECT_TRUE(isShown(window->connectDialog()->activeDialog()));
    EXPECT_FALSE(window->isOverlayVisible());
    QMetaObject::invokeMethod(window->connectDialog()->activeDialog(), "close");
}

TEST_F(WindowConnection, TheMenusShowEntryReachesTheShowManager) {
    ASSERT_NO_FATAL_FAILURE(makeWindow());
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(connectServer());
    QAction* clear = menuEntry(QStringLiteral("Clear show"));
    ASSERT_TRUE(clear && clear->isEnabled());
    clear->trigger();
    QWidget* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (dialog = visibleWidget(QStringLiteral("clearShowDialog"))) != nullptr; },
        tessarine::testing::patienceMs(10000)));
    dialog->close();
}

// The operator's way through the menu: the hamburger button opens it, a click chooses an entry.
class WindowMenuClicks : public WindowConnection {
protected:
    void openMenu() {
        auto* button = window->findChild<QAbstractButton*>(
            QStringLiteral("mainNavigationBar-mainmenu-button"));
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->mainMenu()->isVisible(); },
                                    testing::patienceMs(10000)));
    }
    void choose(const QString& text) {
        ASSERT_NO_FATAL_FAILURE(openMenu());
        QAction* action = menuEntry(text);
        ASSERT_TRUE(action);
        const QRect place = window->mainMenu()->actionGeometry(action);
        ASSERT_TRUE(place.isValid()) << text.toStdString();
        QTest::mouseClick(window->mainMenu(), Qt::LeftButton, Qt::NoModifier, place.center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->mainMenu()->isVisible(); },
                                    testing::patienceMs(10000)));
    }
    // "text: on|off, ..." of the entries that follow the link.
    std::string linkEntries() const {
        std::string entries;
        for (const char* text : {"Connect to server...", "Disconnect from server", "Device Reboot",
                                 "Clear show", "Import show", "Export show"}) {
            QAction* action = menuEntry(QString::fromLatin1(text));
            entries += (entries.empty() ? "" : ", ") + std::string(text) +
                       (action && action->isEnabled() ? ": on" : ": off");
        }
        return entries;
    }
};

TEST_F(WindowMenuClicks, TheShowsImportAndExportStayEnabledAfterTheMenusDisconnect) {
    ASSERT_NO_FATAL_FAILURE(makeWindow());
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(connectServer());
    EXPECT_EQ(linkEntries(), "Connect to server...: off, Disconnect from server: on, "
                             "Device Reboot: on, Clear show: on, Import show: on, "
                             "Export show: on");

    ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("Disconnect from server")));
    ASSERT_TRUE(QTest::qWaitFor([] { return isStatus(ConnectionStatus::Disconnected); },
                                testing::patienceMs(20000)));
    const std::string disconnected = "Connect to server...: on, Disconnect from server: off, "
                                     "Device Reboot: off, Clear show: off, Import show: on, "
                                     "Export show: on";
    EXPECT_EQ(linkEntries(), disconnected);

    // Both can still be chosen; without a server the show manager refuses them itself, and
    // says so.
    NotificationManagerImpl* notices = NotificationManagerImpl::instance();
    ASSERT_TRUE(notices);
    notices->clear();
    QSignalSpy imports(window->mainMenu(), &MainMenu::importShowClicked);
    QSignalSpy exports(window->mainMenu(), &MainMenu::exportShowClicked);
    ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("Import show")));
    ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("Export show")));
    EXPECT_EQ(imports.size(), 1);
    EXPECT_EQ(exports.size(), 1);
    EXPECT_FALSE(visibleWidget(QStringLiteral("importShowDialog")));
    QStringList told;
    for (const QSharedPointer<Notification>& notice : notices->notifications())
        told << notice->title() + QStringLiteral(": ") + notice->details();
    told.sort();
    EXPECT_EQ(told.join(QStringLiteral(" | ")).toStdString(),
              "Show export failed: No server is connected. | "
              "Show import failed: No server is connected.");
    // The notices would lie over the window of the tests after this one.
    notices->clear();
    EXPECT_EQ(linkEntries(), disconnected);
}

TEST_F(WindowConnection, TheNetworkConfigurationFollowsTheLinkAndIsDroppedWhenClosed) {
    ASSERT_NO_FATAL_FAILURE(makeWindow());
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(connectServer());
    const QVariant storedPort = configuration()->value(NETWORK_DISCOVERY_PORT);
    QAction* entry = menuEntry(QStringLiteral("Network configuration"));
    ASSERT_TRUE(entry);
    entry->trigger();
    auto* dialog = window->findChild<NetworkConfigurationDialog*>();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return isShown(dialog->activeDialog()); },
                                tessarine::testing::patienceMs(10000)));
    EXPECT_TRUE(dialog->isServerEnabled());
    EXPECT_EQ(dialog->clientDiscoveryPort(), storedPort.toInt());

    // Accepted: the client's port goes to the configuration.
    dialog->setClientDiscoveryPort(12345);
    Q_EMIT dialog->accepted();
    EXPECT_EQ(configuration()->value(NETWORK_DISCOVERY_PORT).toInt(), 12345);
    configuration()->setValue(NETWORK_DISCOVERY_PORT, storedPort);

    ASSERT_NO_FATAL_FAILURE(disconnectServer());
    EXPECT_FALSE(dialog->isServerEnabled()) << "the server settings follow the link";

    QPointer<NetworkConfigurationDialog> closing = dialog;
    QMetaObject::invokeMethod(dialog->activeDialog(), "close");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return closing.isNull(); }, tessarine::testing::patienceMs(10000)));
    // A second opening makes a new dialog.
    entry->trigger();
    ASSERT_TRUE(window->findChild<NetworkConfigurationDialog*>());
    EXPECT_FALSE(window->findChild<NetworkConfigurationDialog*>()->isServerEnabled());
    QMetaObject::invokeMethod(window->findChild<NetworkConfigurationDialog*>()->activeDialog(),
                              "close");
}

TEST_F(WindowConnection, TheStatusBarNamesAServerHeardOnTheNetwork) {
    ASSERT_NO_FATAL_FAILURE(makeWindow());
    ServerListModel* servers = session()->serverListModel();
    // Shared with the model's clock, which outlives a failed assertion here until reset.
    auto now = std::make_shared<qint64>(servers->now());
    servers->setClock([now] { return *now; });
    const auto hear = [&](const QString& id, const QString& name, const QString& address) {
        ServerListModel::ServerInfo heard;
        heard.id = id;
        heard.name = name;
        heard.firmwareVersion = QStringLiteral("1.4.0");
        heard.hostname = address;
        heard.addresses = {address};
        heard.lastHeartbeat = *now;
        servers->addServerInfo(heard);
    };
    auto* name = window->findChild<ElidedLabel*>(QStringLiteral("statusBar-ServerName"));
    auto* notResponding =
        window->findChild<QWidget*>(QStringLiteral("statusBar-ServerDiscoveryStatus"));
    ASSERT_TRUE(name && notResponding);

    // While a link to a heard server is being made, the status bar names it as it was heard.
    hear(QStringLiteral("silent-id"), QStringLiteral("Stage left"),
         QString::fromLatin1(kSilentHost));
    SilentHost silent;
    ASSERT_TRUE(silent.ready());
    QString namedWhileConnecting;
    ASSERT_TRUE(readWhileConnecting(QString::fromLatin1(kSilentHost),
                                    [&] { namedWhileConnecting = name->fullText(); }));
    EXPECT_EQ(namedWhileConnecting, "Stage left");
    ASSERT_NO_FATAL_FAILURE(disconnectServer());

    // A connected server that falls silent is "not responding", until it is heard again.
    hear(QStringLiteral("loopback-id"), QStringLiteral("Stage right"), QStringLiteral("127.0.0.1"));
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(connectServer());
    EXPECT_FALSE(notResponding->isVisible());
    *now += ServerListModel::kUnresponsiveAfterNs + 1;
    QMetaObject::invokeMethod(servers, "updateDiscoveryStatuses");
    EXPECT_TRUE(notResponding->isVisible());
    *now -= ServerListModel::kUnresponsiveAfterNs;
    QMetaObject::invokeMethod(servers, "updateDiscoveryStatuses");
    EXPECT_FALSE(notResponding->isVisible());

    servers->removeServerInfo(QStringLiteral("silent-id"));
    servers->removeServerInfo(QStringLiteral("loopback-id"));
    servers->setClock({});
}

} // namespace
} // namespace tessarine::test

namespace tessarine::test {
namespace {

// The status bar as a person reads it: the texts shown, left to right.
std::string barText(const MainWindow& window) {
    std::string text;
    for (const char* name : {"statusBar-ServerConnection", "statusBar-ServerName",
                             "statusBar-ServerDisconnected", "statusBar-ServerDiscoveryStatus"}) {
        auto* label = window.findChild<QLabel*>(QString::fromLatin1(name));
        if (!label || label->isHidden())
            continue;
        auto* elided = qobject_cast<ElidedLabel*>(label);
        text +=
            (text.empty() ? "" : " ") + (elided ? elided->fullText() : label->text()).toStdString();
    }
    return text;
}

// A server that stops answering altogether, heartbeats too: its link is dropped for silence,
// and from then on the bar tells the link is down, also while the server list counts the
// server's heartbeats as missed and after they come back; nothing connects again until asked.
// The heartbeats are the list's own clock here: the session of this program listens to none.
TEST_F(WindowConnection, TheStatusBarTellsALinkDroppedForSilenceAsDisconnected) {
    ASSERT_NO_FATAL_FAILURE(makeWindow());
    ServerListModel* servers = session()->serverListModel();
    auto now = std::make_shared<qint64>(servers->now());
    servers->setClock([now] { return *now; });
    ServerListModel::ServerInfo heard;
    heard.id = QStringLiteral("stage-id");
    heard.name = QStringLiteral("Stage");
    heard.hostname = QStringLiteral("127.0.0.1");
    heard.addresses = {heard.hostname};
    heard.lastHeartbeat = *now;
    servers->addServerInfo(heard);
    const auto tick = [&] { QMetaObject::invokeMethod(servers, "updateDiscoveryStatuses"); };

    ASSERT_NO_FATAL_FAILURE(startServer({"--name", "Stage"}));
    ASSERT_NO_FATAL_FAILURE(connectServer());
    ASSERT_TRUE(QTest::qWaitFor([&] { return barText(*window) == "Connected to Stage"; },
                                testing::patienceMs(20000)))
        << barText(*window);

    ASSERT_TRUE(server->pause());
    // Its heartbeats are missed before its link is given up.
    *now += ServerListModel::kUnresponsiveAfterNs + 1;
    tick();
    EXPECT_EQ(barText(*window), "Stage - Not responding");
    ASSERT_TRUE(QTest::qWaitFor([] { return isStatus(ConnectionStatus::Disconnected); },
                                testing::patienceMs(30000)));
    EXPECT_EQ(provider()->disconnectReason(),
              sessionDisconnecting::DisconnectReason::ConnectionLost);
    EXPECT_EQ(barText(*window), "Disconnected");
    // The list tells every second that the server is still not heard.
    tick();
    EXPECT_EQ(barText(*window), "Disconnected");

    ::kill(server->pid(), SIGCONT);
    *now -= ServerListModel::kUnresponsiveAfterNs;
    tick();
    EXPECT_EQ(barText(*window), "Disconnected");
    EXPECT_TRUE(isStatus(ConnectionStatus::Disconnected)) << "nothing connects until asked";

    ASSERT_NO_FATAL_FAILURE(connectServer());
    ASSERT_TRUE(QTest::qWaitFor([&] { return barText(*window) == "Connected to Stage"; },
                                testing::patienceMs(20000)))
        << barText(*window);
    servers->removeServerInfo(heard.id);
    servers->setClock({});
}

} // namespace
} // namespace tessarine::test
