// An operator's run of the built program, driven through its test agent (--cat) as a UI test
// script drives it: locators and rectangles from the agent, real clicks and typing with
// xdotool, each step checked in the agent's answer or at the loopback server. The program and
// the server run in the test program's own network namespace on the display of the Xvfb run.
#include "end_to_end/operator_fixture.h"

namespace tessarine::test {
namespace {

class OperatorRun : public OperatorFixture {};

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
