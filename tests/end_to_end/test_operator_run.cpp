// An operator's run of the built program, driven through its test agent (--cat) as a UI test
// script drives it: locators and rectangles from the agent, real clicks and typing with
// xdotool, each step checked in the agent's answer or at the loopback server. The program and
// the server run in the test program's own network namespace on the display of the Xvfb run.
#include "end_to_end/operator_fixture.h"

namespace tessarine::test {
namespace {

// The unit's name as its heartbeats carry it: the Units drawer must show this one.
const QString kUnitName = QStringLiteral("operator-unit");

class OperatorRun : public OperatorFixture {
protected:
    std::vector<std::string> serverArguments() const override {
        return {"--name", kUnitName.toStdString(), "--record", record()};
    }
    // The record of every request the server took.
    std::string record() const { return folder.file("requests.txt"); }
    int recorded(const QByteArray& text) const {
        QFile file(QString::fromStdString(record()));
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count(text)) : 0;
    }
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

    // In the test's namespace the unit appears in the drawer: its card is an entry of the
    // list, named as the server names itself, visible and within the open drawer.
    QJsonObject cards;
    QJsonObject card;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            cards = element(QStringLiteral("/unitCardList"));
            const QJsonArray rows = cards["items"].toArray();
            card = rows.size() == 1 ? rows[0][0].toObject() : QJsonObject();
            return card.value(QStringLiteral("values"))["name"].toString() == kUnitName;
        },
        kPatienceMs))
        << QJsonDocument(cards).toJson().toStdString();
    EXPECT_TRUE(card["visible"].toBool());
    const QJsonObject list = cards["position"].toObject();
    const QJsonObject at = card["position"].toObject();
    EXPECT_EQ(at["x"], list["x"]);
    EXPECT_GT(at["width"].toDouble(), 0);
    EXPECT_EQ(value(QStringLiteral("/statusBar-ServerName"), "text"), QJsonValue(kUnitName));

    // The main menu lists its entries with their locators.
    const QJsonObject menu = element(QStringLiteral("//mainWindow//mainNavigationBar-mainmenu"));
    const QJsonArray rows = menu["items"].toArray();
    ASSERT_FALSE(rows.isEmpty()) << QJsonDocument(menu).toJson().toStdString();
    EXPECT_EQ(rows[0][0]["values"]["name"].toString(), QStringLiteral("Connect to server..."));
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

    // The same unit comes back, under its name.
    ASSERT_NO_FATAL_FAILURE(startServer(serverArguments()));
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

// FILES and MEDIA show thumbnails of the server's media, which the program fetches over HTTP:
// every object of that road (the network resource collection, its network access manager and
// timers) is used on its own thread, so the program's output has no Qt warning of an object
// used from another one.
TEST_F(OperatorRun, ShowsThumbnailsWithEveryObjectOnItsOwnThread) {
    ASSERT_NO_FATAL_FAILURE(startFtpServer());
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const QByteArray thumbnails = "/api/core/v1/thumbnails/";
    ASSERT_TRUE(click(kNavigation.arg(QStringLiteral("files"))));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !element(QStringLiteral("/serverFilesBrowser/fileList"))["items"]
                        .toArray()
                        .isEmpty() &&
                   recorded(thumbnails) > 0;
        },
        kPatienceMs))
        << "FILES fetched no thumbnail";
    const int filesFetched = recorded(thumbnails);
    ASSERT_TRUE(click(kNavigation.arg(QStringLiteral("media"))));
    ASSERT_TRUE(waitFor(QStringLiteral("/mediaView"), "visible", true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorded(thumbnails) > filesFetched; }, kPatienceMs))
        << "MEDIA fetched no thumbnail";
    // Back and forth, so that thumbnails are asked for again while others arrive.
    for (const char* page : {"files", "media", "files", "media"}) {
        ASSERT_TRUE(click(kNavigation.arg(QString::fromLatin1(page))));
        ASSERT_TRUE(waitFor(QString::fromLatin1(page[0] == 'f' ? "/filesView" : "/mediaView"),
                            "visible", true));
    }
    // The agent answers once the program has handled what came before.
    ASSERT_TRUE(waitFor(QStringLiteral("/mediaView"), "visible", true));
    const QStringList output = (program->errors() + program->output()).split(QLatin1Char('\n'));
    for (const char* text : {"Cannot create children for a parent that is in a different thread",
                             "Timers cannot be stopped from another thread",
                             "Timers cannot be started from another thread",
                             "Cannot send events to objects owned by a different thread"})
        EXPECT_EQ(output.filter(QLatin1String(text)).join(QLatin1Char('\n')).toStdString(), "");
}

} // namespace
} // namespace tessarine::test
