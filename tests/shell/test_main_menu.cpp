// The main menu against the loopback server: which entries are enabled before, during and after
// a connection (the show's import and export always, also after a failed attempt and after a
// disconnect), the requests its entries make, the reboot that reaches the server's system object,
// and the dialogs it opens.
#include "shell_fixture.h"

#include "common/config/configurationdialog.h"
#include "common/models/objecttreemodel.h"
#include "common/shell/mainmenu.h"
#include "common/widgets/aboutdialog.h"
#include "support/patience.h"

#include <QtGui/QUndoStack>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QMainWindow>

namespace tessarine::test {
namespace {

// "text: on|off" for every entry, separators left out.
QStringList entriesOf(const MainMenu& menu) {
    QStringList entries;
    for (QAction* action : menu.actions())
        if (!action->isSeparator())
            entries << action->text() + (action->isEnabled() ? ": on" : ": off");
    return entries;
}

QAction* entry(const MainMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action;
    ADD_FAILURE() << "no entry " << text.toStdString();
    return nullptr;
}

// The entries top to bottom, and when each is enabled.
enum class EnabledWhen { Always, Disconnected, Connected };
const std::pair<const char*, EnabledWhen> kEntries[] = {
    {"Connect to server...", EnabledWhen::Disconnected},
    {"Disconnect from server", EnabledWhen::Connected},
    {"Device Reboot", EnabledWhen::Connected},
    {"Clear show", EnabledWhen::Connected},
    {"Import show", EnabledWhen::Always},
    {"Export show", EnabledWhen::Always},
    {"Save diagnostics...", EnabledWhen::Always},
    {"Notifications", EnabledWhen::Always},
    {"Configuration", EnabledWhen::Always},
    {"Network configuration", EnabledWhen::Always},
    {"About", EnabledWhen::Always},
    {"Exit", EnabledWhen::Always},
};

// What entriesOf should read.
QStringList expectedEntries(bool connected) {
    QStringList entries;
    for (const auto& [text, when] : kEntries) {
        const bool on = when == EnabledWhen::Always ||
                        when == (connected ? EnabledWhen::Connected : EnabledWhen::Disconnected);
        entries << QString::fromLatin1(text) + (on ? ": on" : ": off");
    }
    return entries;
}

const QStringList kDisconnectedEntries = expectedEntries(false);
const QStringList kConnectedEntries = expectedEntries(true);

using MainMenuTest = ShellServerTest;

TEST_F(MainMenuTest, ServerEntriesAreEnabledOnlyWhileConnected) {
    QMainWindow window;
    MainMenu menu(&window);
    EXPECT_EQ(entriesOf(menu), kDisconnectedEntries);
    EXPECT_EQ(entry(menu, "Connect to server...")->objectName(),
              QStringLiteral("mainNavigationBar-mainmenu-ConnectToServer-action"));
    EXPECT_EQ(entry(menu, "Disconnect from server")->objectName(),
              QStringLiteral("mainNavigationBar-mainmenu-DisconnectFromServer-action"));

    // A host that refuses: the server entries stay off.
    provider()->connectServer({QStringLiteral("127.0.0.3")});
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
            return provider()->disconnectReason() ==
                   sessionDisconnecting::DisconnectReason::ConnectionFailed;
        },
        tessarine::testing::patienceMs(20000)));
    EXPECT_EQ(entriesOf(menu), kDisconnectedEntries);

    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(connectServer());
    EXPECT_EQ(entriesOf(menu), kConnectedEntries);
    ASSERT_NO_FATAL_FAILURE(disconnectServer());
    EXPECT_EQ(entriesOf(menu), kDisconnectedEntries);

    // A menu made while a server is connected starts with the server entries enabled.
    ASSERT_NO_FATAL_FAILURE(connectServer());
    MainMenu late(&window);
    EXPECT_EQ(entriesOf(late), kConnectedEntries);
}

TEST_F(MainMenuTest, EntriesAskForWhatTheyName) {
    QMainWindow window;
    MainMenu menu(&window);
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(connectServer());
    struct Case {
        const char* text;
        void (MainMenu::*signal)();
    };
    const Case cases[] = {
        {"Connect to server...", &MainMenu::connectClicked},
        {"Disconnect from server", &MainMenu::disconnectClicked},
        {"Clear show", &MainMenu::clearShowClicked},
        {"Import show", &MainMenu::importShowClicked},
        {"Export show", &MainMenu::exportShowClicked},
        {"Network configuration", &MainMenu::networkConfigurationClicked},
    };
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const Case& item : cases)
        spies.push_back(std::make_unique<QSignalSpy>(&menu, item.signal));
    // The connect entry is disabled while connected: enabled here to see where it leads.
    entry(menu, "Connect to server...")->setEnabled(true);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        entry(menu, cases[i].text)->trigger();
        for (size_t j = 0; j < std::size(cases); ++j)
            EXPECT_EQ(spies[j]->count(), j <= i ? 1 : 0) << cases[j].text;
    }
}

TEST_F(MainMenuTest, DeviceRebootInvokesTheServersSystemObject) {
    QMainWindow window;
    MainMenu menu(&window);
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(connectServer());
    // The scene has come once the system object is in the replica.
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
            return session()->objectTreeModel()->index(QStringLiteral("/device/system")).isValid();
        },
        tessarine::testing::patienceMs(20000)));
    const int steps = session()->getQUndoStack()->count();
    entry(menu, "Device Reboot")->trigger();
    // The loopback server refuses every system command and says which it was asked for.
    const std::string output = server->outputUntil("refused:");
    EXPECT_NE(output.find("refused:"), std::string::npos) << output;
    EXPECT_NE(output.find("reboot"), std::string::npos) << output;
    EXPECT_EQ(session()->getQUndoStack()->count(), steps) << "a reboot cannot be undone";
}

// The dialogs are made when first opened (or when the window makes them after its start), once,
// as its window's.
TEST(MainMenu, OpensTheConfigurationAndAboutDialogsOfItsWindow) {
    QMainWindow window;
    MainMenu menu(&window);
    entry(menu, "Configuration")->trigger();
    auto* configuration = window.findChild<ConfigurationDialog*>();
    ASSERT_TRUE(configuration);
    EXPECT_TRUE(configuration->isVisible());
    configuration->hide();
    entry(menu, "About")->trigger();
    auto* about = window.findChild<AboutDialog*>();
    ASSERT_TRUE(about);
    EXPECT_TRUE(about->isVisible());
    about->hide();
    menu.makeDialogs();
    entry(menu, "Configuration")->trigger();
    EXPECT_EQ(window.findChildren<ConfigurationDialog*>().size(), 1);
    EXPECT_EQ(window.findChildren<AboutDialog*>().size(), 1);
    EXPECT_TRUE(configuration->isVisible());
    configuration->hide();
}

} // namespace
} // namespace tessarine::test
