// The agent of the built program, started with --cat, as a UI test script in Python sees it:
// the program and the loopback server run in the test program's own network namespace, the
// script speaks the wire with socket, struct and json. Under the Xvfb run (an AT-SPI bus of its
// own, Qt's Linux accessibility forced on) QML lists answer with their entries too.
#include "agent_program.h"

#include "support/loopback_server_process.h"
#include "support/network_namespace.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtNetwork/QTcpSocket>

#include <memory>

namespace tessarine::test {
namespace {

class AgentWire : public ::testing::Test, protected AgentScript {
protected:
    void SetUp() override {
        REQUIRE_PROCESS_NETWORK_NAMESPACE();
        server = std::make_unique<testing::LoopbackServerProcess>(folder.file("server"),
                                                                  std::vector<std::string>{});
        ASSERT_TRUE(server->ready()) << "the loopback server did not start";
    }
    void TearDown() override {
        if (program)
            program->end();
        qunsetenv("QT_SCALE_FACTOR");
    }

    // The program with the agent, connected to the loopback server, its main window up.
    void startProgram(const QStringList& extra = {}) {
        program = std::make_unique<ProgramProcess>(QString::fromStdString(folder.file("home")));
        ASSERT_NO_FATAL_FAILURE(startProgramWithAgent(
            *program, QStringList{QStringLiteral("-c"), QStringLiteral("127.0.0.1")} + extra));
        // The window is built before the agent exists; wait for it to be shown.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto replies = ask({QStringLiteral("{\"path\": \"//mainWindow\"}")});
                return !replies.isEmpty() &&
                       replies[0]["reply"]["elements"][0]["metadata"]["visible"].toBool();
            },
            kPatienceMs));
    }
    testing::TempDir folder;
    std::unique_ptr<testing::LoopbackServerProcess> server;
    std::unique_ptr<ProgramProcess> program;
};

TEST_F(AgentWire, DeepLocatorGetsALengthAndSortedIndentedJson) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const QJsonObject found = askOne(QStringLiteral("/mainNavigationBar-files-button"));
    ASSERT_EQ(elementsOf(found).size(), 1) << QJsonDocument(found).toJson().toStdString();
    const QString deep = elementsOf(found)[0]["location"].toString();
    EXPECT_TRUE(deep.startsWith(QStringLiteral("//mainWindow//"))) << deep.toStdString();

    // The built locator leads back to the button alone.
    const QJsonObject reply = askOne(deep);
    EXPECT_EQ(reply["length"].toInteger(), reply["received"].toInteger());
    EXPECT_TRUE(reply["sortedKeys"].toBool());
    EXPECT_TRUE(reply["indentedLayout"].toBool());
    ASSERT_EQ(elementsOf(reply).size(), 1);
    const QJsonObject element = elementsOf(reply)[0].toObject();
    EXPECT_EQ(element.keys(), (QStringList{"location", "metadata", "position", "type"}));
    EXPECT_EQ(element["location"].toString(), deep);
    EXPECT_EQ(element["type"].toString(), QStringLiteral("PushButton"));
    EXPECT_EQ(element["metadata"]["objectName"].toString(),
              QStringLiteral("mainNavigationBar-files-button"));
    EXPECT_EQ(element["metadata"]["isQml"], QJsonValue(false));
    EXPECT_EQ(element["position"]["width"].toDouble(), element["metadata"]["width"].toDouble());
}

TEST_F(AgentWire, InvalidRequestsGetBracesAndTheConnectionServesOn) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const auto replies =
        ask({QStringLiteral("raw:hello"), QStringLiteral("raw:[1]"),
             QStringLiteral("{\"path\": \"//noSuchWindow\"}"), QStringLiteral("{\"path\": 5}")});
    ASSERT_EQ(replies.size(), 4);
    EXPECT_EQ(replies[0]["raw"].toString(), QStringLiteral("{}"));
    EXPECT_EQ(replies[1]["raw"].toString(), QStringLiteral("{}"));
    for (int i : {2, 3}) {
        EXPECT_EQ(replies[i]["reply"].toObject(), QJsonObject({{"found", false}}));
        EXPECT_EQ(replies[i]["length"].toInteger(), replies[i]["received"].toInteger());
    }
}

TEST_F(AgentWire, WholeTreeArrivesInFull) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    // The whole program's tree is some 18 MB of JSON: on a loaded machine building it takes
    // longer than one element's answer.
    const QJsonObject reply = askOne(QStringLiteral("/*"), 3 * kPatienceMs);
    // Many pieces of 4096 bytes, all of them there.
    EXPECT_GT(reply["length"].toInteger(), 100000);
    EXPECT_EQ(reply["length"].toInteger(), reply["received"].toInteger());
    EXPECT_TRUE(reply["sortedKeys"].toBool());
    EXPECT_GT(elementsOf(reply).size(), 100);
}

TEST_F(AgentWire, MenusAnswerTheirEntries) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const QJsonObject reply = askOne(QStringLiteral("//mainWindow//mainNavigationBar-mainmenu"));
    ASSERT_EQ(elementsOf(reply).size(), 1);
    const QJsonArray rows = elementsOf(reply)[0]["items"].toArray();
    ASSERT_FALSE(rows.isEmpty()) << QJsonDocument(reply).toJson().toStdString();
    const QJsonObject first = rows[0][0].toObject();
    EXPECT_EQ(first["values"]["name"].toString(), QStringLiteral("Connect to server..."));
    EXPECT_EQ(first["location"].toString(),
              QStringLiteral("//mainWindow//mainNavigationBar-mainmenu//"
                             "mainNavigationBar-mainmenu-ConnectToServer-action"));
    for (const char* key : {"visible", "selected", "enabled"})
        EXPECT_TRUE(first.contains(QLatin1String(key))) << key;
}

TEST_F(AgentWire, AtScaleFactorTwoEveryRectangleIsInDevicePixels) {
    qputenv("QT_SCALE_FACTOR", "2");
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const QJsonObject reply = askOne(QStringLiteral("/mainNavigationBar-files-button"));
    ASSERT_EQ(elementsOf(reply).size(), 1);
    const QJsonObject button = elementsOf(reply)[0].toObject();
    EXPECT_EQ(button["position"]["width"].toDouble(), 2 * button["metadata"]["width"].toDouble());
    EXPECT_EQ(button["position"]["height"].toDouble(), 2 * button["metadata"]["height"].toDouble());
    const QJsonObject window = elementsOf(askOne(QStringLiteral("//mainWindow")))[0].toObject();
    EXPECT_EQ(window["position"]["width"].toDouble(), 2 * window["metadata"]["width"].toDouble());

    // Menu entries and the actions behind them as well.
    const QJsonObject menu =
        elementsOf(askOne(QStringLiteral("//mainWindow//mainNavigationBar-mainmenu")))[0]
            .toObject();
    const QJsonArray rows = menu["items"].toArray();
    ASSERT_FALSE(rows.isEmpty());
    const QJsonObject entry = rows[0][0].toObject();
    const QJsonObject action = elementsOf(askOne(entry["location"].toString()))[0].toObject();
    EXPECT_EQ(action["position"].toObject(), entry["position"].toObject());
    EXPECT_EQ(int(entry["position"]["height"].toDouble()) % 2, 0);
}

} // namespace
} // namespace tessarine::test
