// An operator's run of the built program, driven through its test agent (--cat) as a UI test
// script drives it: locators and rectangles from the agent, real clicks and typing with
// xdotool, each step checked in the agent's answer or at the loopback server. The program and
// the server run in the test program's own network namespace on the display of the Xvfb run.
#include "program/program_process.h"
#include "test_agent/agent_script.h"

#include "support/loopback_server_process.h"
#include "support/network_namespace.h"
#include "support/temp_dir.h"

#include <QtCore/QDir>

#include <functional>
#include <memory>

namespace tessarine::test {
namespace {

constexpr int kPatienceMs = 60000;

class OperatorRun : public ::testing::Test, protected AgentScript {
protected:
    void SetUp() override {
        REQUIRE_PROCESS_NETWORK_NAMESPACE();
        if (!ProgramProcess::onDisplay())
            GTEST_SKIP() << "drives the program on the X display of the Xvfb run";
        ASSERT_NO_FATAL_FAILURE(startServer());
    }
    void TearDown() override {
        if (program)
            program->end();
    }

    void startServer() {
        server.reset();
        server = std::make_unique<testing::LoopbackServerProcess>(folder.file("server"),
                                                                  std::vector<std::string>{});
        ASSERT_TRUE(server->ready()) << "the loopback server did not start";
    }

    // The program as the start command runs it, with the agent; wide enough that opening the
    // Units drawer leaves the PLAYER page as it is.
    void startProgram() {
        program = std::make_unique<ProgramProcess>(QString::fromStdString(folder.file("home")));
        program->start({QStringLiteral("--cat"), QStringLiteral("--connect"),
                        QStringLiteral("127.0.0.1"), QStringLiteral("--geometry"),
                        QStringLiteral("1800x1000+0+0")});
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return agentListens() || !program->running(); }, kPatienceMs));
        ASSERT_TRUE(program->running()) << program->errors().toStdString();
        ASSERT_TRUE(waitFor(QStringLiteral("//mainWindow"), "visible", true));
    }

    // The first element the locator finds (empty when none).
    static QJsonObject element(const QString& path) {
        const QJsonArray found = elementsOf(askOne(path));
        return found.isEmpty() ? QJsonObject() : found.first().toObject();
    }
    static QJsonValue value(const QString& path, const char* key) {
        return element(path)["metadata"][QLatin1String(key)];
    }
    static bool waitFor(const QString& path, const char* key, const QJsonValue& expected) {
        QJsonValue last;
        const bool reached = QTest::qWaitFor(
            [&] {
                last = value(path, key);
                return last == expected;
            },
            kPatienceMs);
        if (!reached)
            ADD_FAILURE()
                << path.toStdString() << " " << key << " stays "
                << QJsonDocument(QJsonArray{last}).toJson(QJsonDocument::Compact).toStdString();
        return reached;
    }
    // A real click at the centre of the rectangle the agent gives.
    static bool click(const QString& path) { return pointAt(path, true); }
    static bool hover(const QString& path) { return pointAt(path, false); }
    static bool pointAt(const QString& path, bool click) {
        const QJsonObject at = element(path)["position"].toObject();
        if (at.isEmpty() || at["width"].toDouble() <= 0) {
            ADD_FAILURE() << "no rectangle for " << path.toStdString();
            return false;
        }
        const int x = int(at["x"].toDouble() + at["width"].toDouble() / 2);
        const int y = int(at["y"].toDouble() + at["height"].toDouble() / 2);
        QStringList arguments = {QStringLiteral("mousemove"), QString::number(x),
                                 QString::number(y)};
        if (click)
            arguments << QStringLiteral("click") << QStringLiteral("1");
        ProgramProcess::xdotool(arguments);
        return true;
    }
    static void type(const QString& text) {
        ProgramProcess::xdotool(
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
    }
    static void key(const QString& name) { ProgramProcess::xdotool({QStringLiteral("key"), name}); }

    int connectionsLogged() {
        int count = 0;
        for (const QString& file : program->logFiles()) {
            QFile log(file);
            if (log.open(QIODevice::ReadOnly))
                count += int(log.readAll().count("Session connected to: 127.0.0.1"));
        }
        return count;
    }

    testing::TempDir folder;
    std::unique_ptr<testing::LoopbackServerProcess> server;
    std::unique_ptr<ProgramProcess> program;
};

const QString kNavigation = QStringLiteral("/mainNavigationBar-%1-button");

struct Step {
    const char* name;
    // What the operator does: a click on the element of that locator (or the pointer moved
    // onto it), or nothing.
    enum Action { None, Click, Hover } action;
    QString target;
    // What then holds, read through the agent.
    QString checked;
    const char* property;
    QJsonValue expected;
};

TEST_F(OperatorRun, ConnectsSwitchesPagesAndOpensTheUnitsDrawer) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const Step steps[] = {
        {"the status bar shows the connection",
         Step::None,
         {},
         QStringLiteral("/statusBar-ServerConnection"),
         "text",
         "Connected to"},
        {"and not the disconnection",
         Step::None,
         {},
         QStringLiteral("/statusBar-ServerDisconnected"),
         "visible",
         false},
        {"FILES from the navigation bar", Step::Click, kNavigation.arg(QStringLiteral("files")),
         QStringLiteral("/filesView"), "visible", true},
        {"OUTPUTS from the navigation bar", Step::Click, kNavigation.arg(QStringLiteral("outputs")),
         QStringLiteral("/outputsPage"), "visible", true},
        {"which hides FILES", Step::None, {}, QStringLiteral("/filesView"), "visible", false},
        {"PLAYER from the navigation bar", Step::Click, kNavigation.arg(QStringLiteral("player")),
         QStringLiteral("/mediaPanelSplitter"), "visible", true},
        // The drawer's toggle tells what it does next: "Show Units" while closed.
        {"the Units drawer starts closed",
         Step::None,
         {},
         QStringLiteral("/toggleToolTip"),
         "text",
         "Show Units"},
        {"its toggle opens it", Step::Click, QStringLiteral("/toggleButton"),
         QStringLiteral("/toggleToolTip"), "text", "Hide Units"},
        {"with its list of units",
         Step::None,
         {},
         QStringLiteral("/unitCardList"),
         "visible",
         true},
        // The loopback server's heartbeats reach the program inside the namespace.
        {"which holds the loopback server",
         Step::None,
         {},
         QStringLiteral("/unitCardList"),
         "count",
         1},
        // The toggle moved with the drawer's edge; the pointer goes back onto it.
        {"the toggle's tip shows on it", Step::Hover, QStringLiteral("/toggleButton"),
         QStringLiteral("/toggleToolTip"), "shown", true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.action != Step::None)
            ASSERT_TRUE(step.action == Step::Click ? click(step.target) : hover(step.target));
        ASSERT_TRUE(waitFor(step.checked, step.property, step.expected));
    }

    // The main menu lists its entries with their locators.
    const QJsonObject menu = element(QStringLiteral("//mainWindow//mainNavigationBar-mainmenu"));
    const QJsonArray rows = menu["items"].toArray();
    ASSERT_FALSE(rows.isEmpty()) << QJsonDocument(menu).toJson().toStdString();
    EXPECT_EQ(rows[0][0]["values"]["name"].toString(), QStringLiteral("Connect to server..."));
    // The program's QML lists set no accessible role, so the agent lists no entries of them
    // (the unit card list answers with its count only): a step a script cannot take yet.
    if (!element(QStringLiteral("/unitCardList")).contains(QStringLiteral("items")))
        RecordProperty("not_driven", "the entries of the Units drawer's list");
}

// The server goes away mid-run (killed, nothing saved) and comes back on the same ports: the
// program shows the lost link, and the operator's reconnection through the connect dialog
// brings it back to "Connected to".
TEST_F(OperatorRun, ShowsTheLostServerAndReconnectsWhenItIsBack) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_TRUE(waitFor(QStringLiteral("/statusBar-ServerConnection"), "text", "Connected to"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return connectionsLogged() == 1; }, kPatienceMs));

    server->kill();
    ASSERT_TRUE(waitFor(QStringLiteral("/statusBar-ServerDisconnected"), "visible", true));
    EXPECT_EQ(value(QStringLiteral("/statusBar-ServerConnection"), "visible"), QJsonValue(false));
    ASSERT_TRUE(program->running()) << program->errors().toStdString();

    ASSERT_NO_FATAL_FAILURE(startServer());
    // The operator asks for the connect dialog from the main menu and types the address.
    ASSERT_TRUE(click(QStringLiteral("/mainNavigationBar-mainmenu-button")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return value(QStringLiteral("//mainWindow//mainNavigationBar-mainmenu"), "visible") ==
                   QJsonValue(true);
        },
        kPatienceMs));
    const QJsonArray rows =
        element(QStringLiteral("//mainWindow//mainNavigationBar-mainmenu"))["items"].toArray();
    ASSERT_FALSE(rows.isEmpty());
    ASSERT_TRUE(click(rows[0][0]["location"].toString()));
    ASSERT_TRUE(waitFor(QStringLiteral("/hostInput"), "visible", true));
    ASSERT_TRUE(click(QStringLiteral("/hostInput")));
    type(QStringLiteral("127.0.0.1"));
    key(QStringLiteral("Return"));

    ASSERT_TRUE(waitFor(QStringLiteral("/statusBar-ServerConnection"), "text", "Connected to"));
    EXPECT_EQ(value(QStringLiteral("/statusBar-ServerDisconnected"), "visible"), QJsonValue(false));
    EXPECT_TRUE(QTest::qWaitFor([&] { return connectionsLogged() == 2; }, kPatienceMs))
        << connectionsLogged();
}

} // namespace
} // namespace tessarine::test
