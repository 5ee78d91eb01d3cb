// The agent in process, on real sockets of 127.0.0.1: its framing, written piece by piece and
// closed when a piece falls short; invalid requests; several clients; what an element tells
// and what it keeps back (the text of password fields).
#include "framed_reply.h"
#include "in_process_patience.h"
#include "support/patience.h"
#include "message_log.h"
#include "qml_scene.h"

#include "common/testagent/catagent.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QtEndian>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace tessarine::test {
namespace {

// A socket that records the size of every write and, when told, takes only half of one.
class RecordingSocket : public QTcpSocket {
public:
    // Holds the sizes the caller asked for, so a write that is cut short is listed with its full
    // size.
    QList<qint64> writes;
    // A zero-based index into writes. The default of -1 matches no write, because writes holds at
    // least one entry when the two are compared.
    int shortWrite = -1;

protected:
    // QIODevice::write ends in this virtual, so the agent's writes are seen here even when it
    // holds a plain QTcpSocket pointer.
    qint64 writeData(const char* data, qint64 size) override {
        writes.append(size);
        // The size has just been appended, so size() - 1 is this write's own index. A chosen write
        // of 4096 passes on 2048 bytes and returns that count, which is how the writer learns that
        // it fell short.
        if (writes.size() - 1 == shortWrite)
            return QTcpSocket::writeData(data, size / 2);
        return QTcpSocket::writeData(data, size);
    }
};

// A connected pair on 127.0.0.1: the agent's side (recording) and the script's side.
struct SocketPair {
    // Port 0 lets the system pick a free port, which serverPort() knows only once listen() has
    // succeeded. Both ends live in this thread, so the waits must run the event loop; a plain
    // sleep would let neither side progress.
    SocketPair() {
        EXPECT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
        agentSide.connectToHost(QHostAddress::LocalHost, listener.serverPort());
        EXPECT_TRUE(QTest::qWaitFor([&] { return listener.hasPendingConnections(); }, kPatienceMs));
        scriptSide.reset(listener.nextPendingConnection());
        // The listener can have the connection queued before agentSide has handled its own connect
        // notification, so this end is waited for separately.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return agentSide.state() == QAbstractSocket::ConnectedState; }, kPatienceMs));
    }
    QTcpServer listener;
    RecordingSocket agentSide;
    // nextPendingConnection() hands out a socket that is a child of the listener. Being declared
    // last, this pointer is destroyed first and takes the socket out of the listener's children;
    // in the other order it would be deleted twice.
    std::unique_ptr<QTcpSocket> scriptSide;
};

// Gathers bytes until at least size of them have come or the patience runs out. It does not trim:
// extra bytes that arrive with the last read are returned too, and so spoil an exact comparison.
QByteArray readUnframed(QTcpSocket& socket, qsizetype size) {
    QByteArray received;
    // A shorter answer shows in the caller's comparison.
    (void)QTest::qWaitFor(
        [&] {
            received += socket.readAll();
            return received.size() >= size;
        },
        kPatienceMs);
    return received;
}

TEST(CatAgentFraming, BodyGoesOutAfterItsLengthInPiecesOf4096) {
    CatAgent agent(nullptr, 0);
    SocketPair pair;
    const QByteArray data(10000, 'x');
    agent.sendChunkData(&pair.agentSide, data);
    // Eight bytes of length, then the body: 10000 - 2 * 4096 leaves 1808 for the last piece.
    EXPECT_EQ(pair.agentSide.writes, (QList<qint64>{8, 4096, 4096, 1808}));
    QByteArray body;
    quint64 promised = 0;
    ASSERT_TRUE(readFramed(*pair.scriptSide, body, &promised)) << promised;
    EXPECT_EQ(promised, 10000u);
    EXPECT_EQ(body, data);
}

TEST(CatAgentFraming, ShortWriteClosesTheConnectionInsteadOfLeavingTheClientWaiting) {
    CatAgent agent(nullptr, 0);
    SocketPair pair;
    // Index 0 is the length and index 1 the first piece, so index 2 is cut from 4096 to 2048
    // bytes.
    pair.agentSide.shortWrite = 2; // the second piece of the body
    // Made before the send, so that the warning given during it is caught.
    MessageLog log;
    agent.sendChunkData(&pair.agentSide, QByteArray(10000, 'x'));
    EXPECT_TRUE(log.contains(QStringLiteral("Write failed! Expected:")));
    // No third piece after the failed one.
    EXPECT_EQ(pair.agentSide.writes.size(), 3);
    QByteArray received;
    // Reads on while it waits for the close, so received ends up with what got through and the
    // failure message can tell how much that was.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            received += pair.scriptSide->readAll();
            return pair.scriptSide->state() == QAbstractSocket::UnconnectedState;
        },
        kPatienceMs))
        << "the client is left waiting with " << received.size() << " bytes";
    // A whole reply would be 8 + 10000 bytes. Here at most 8 + 4096 + 2048 = 6152 can have been
    // sent.
    EXPECT_LT(received.size(), 10008);
}

// The agent listening on a port of its own choice, and script connections to it.
class AgentConnection : public ::testing::Test {
protected:
    // The agent picked its port in its constructor, so the port is read back from the server it
    // owns. A failed ASSERT here keeps the test body from running against port 0.
    void SetUp() override {
        auto* server = agent.findChild<QTcpServer*>();
        ASSERT_NE(server, nullptr);
        ASSERT_TRUE(server->isListening());
        // Loopback only: other hosts cannot reach it.
        EXPECT_EQ(server->serverAddress(), QHostAddress(QHostAddress::LocalHost));
        port = server->serverPort();
    }
    // waitForConnected needs no event loop on the agent's side, since the system completes the
    // handshake for a listening socket. The agent's server takes the connection when the event
    // loop next runs, in a later wait.
    std::unique_ptr<QTcpSocket> connectScript() const {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, port);
        EXPECT_TRUE(socket->waitForConnected(kPatienceMs));
        return socket;
    }
    // Sends one request and parses its framed reply. The check is an EXPECT because ASSERT cannot
    // be used in a function that returns a value; after a failure, a body that is not JSON gives
    // an empty object, whose lookups yield defaults rather than crash.
    static QJsonObject request(QTcpSocket& socket, const QByteArray& bytes) {
        socket.write(bytes);
        QByteArray body;
        EXPECT_TRUE(readFramed(socket, body)) << bytes.toStdString();
        return QJsonDocument::fromJson(body).object();
    }

    CatAgent agent{nullptr, 0};
    quint16 port = 0;
};

TEST_F(AgentConnection, InvalidRequestsGetAnUnframedPairOfBracesAndTheConnectionStays) {
    auto script = connectScript();
    // Three ways to be invalid: not JSON at all, JSON that is an array and not an object, and an
    // object without the "path" key.
    for (const char* invalid : {"hello", "[1, 2]", "{\"locator\": \"//x\"}"}) {
        // A fresh log in each round, so that a warning from an earlier request cannot satisfy the
        // check for this one.
        MessageLog log;
        script->write(invalid);
        EXPECT_EQ(readUnframed(*script, 2), QByteArray("{}")) << invalid;
        EXPECT_TRUE(log.contains(QStringLiteral("Invalid request: "))) << invalid;
    }
    // Still served after them, framed: no such window, and a path that is not a string.
    script->write("{\"path\": \"//noSuchWindow\"}");
    QByteArray body;
    ASSERT_TRUE(readFramed(*script, body));
    // Compared byte for byte, so the indentation and the closing newline are part of what is fixed
    // here, not just the JSON value.
    EXPECT_EQ(body, QByteArray("{\n    \"found\": false\n}\n"));
    EXPECT_EQ(request(*script, "{\"path\": 5}"), QJsonObject({{"found", false}}));
}

TEST_F(AgentConnection, ClientsConnectedTogetherGetTheirOwnReplies) {
    // Neither window is shown: having no parent makes them top-level widgets, and that is enough
    // for them to be found by name.
    QWidget first;
    first.setObjectName(QStringLiteral("firstWindow"));
    QWidget second;
    second.setObjectName(QStringLiteral("secondWindow"));
    auto a = connectScript();
    auto b = connectScript();
    // Both requests are sent before either reply is read, so the two are pending together and a
    // reply sent to the wrong client would show in its location.
    a->write("{\"path\": \"//firstWindow\"}");
    b->write("{\"path\": \"//secondWindow\"}");
    QByteArray bodyA;
    QByteArray bodyB;
    ASSERT_TRUE(readFramed(*a, bodyA));
    ASSERT_TRUE(readFramed(*b, bodyB));
    const auto locationOf = [](const QByteArray& body) {
        return QJsonDocument::fromJson(body)["elements"][0]["location"].toString();
    };
    EXPECT_EQ(locationOf(bodyA), QStringLiteral("//firstWindow"));
    EXPECT_EQ(locationOf(bodyB), QStringLiteral("//secondWindow"));
}

TEST_F(AgentConnection, ElementsTellLocationPlaceTypeAndProperties) {
    QWidget window;
    window.setObjectName(QStringLiteral("agentWindow"));
    window.setGeometry(100, 80, 300, 200);
    auto* edit = new QLineEdit(QStringLiteral("typed"), &window);
    edit->setObjectName(QStringLiteral("nameEdit"));
    window.show();
    auto script = connectScript();
    const QJsonObject reply = request(*script, "{\"path\": \"//agentWindow//nameEdit\"}");
    ASSERT_TRUE(reply["found"].toBool());
    const QJsonObject element = reply["elements"].toArray().first().toObject();
    EXPECT_EQ(element["location"].toString(), QStringLiteral("//agentWindow//nameEdit"));
    EXPECT_EQ(element["type"].toString(), QStringLiteral("QLineEdit"));
    EXPECT_TRUE(element.contains("position"));
    // A plain widget has no entries.
    EXPECT_FALSE(element.contains("items"));
    const QJsonObject metadata = element["metadata"].toObject();
    EXPECT_EQ(metadata["objectName"].toString(), QStringLiteral("nameEdit"));
    EXPECT_EQ(metadata["text"].toString(), QStringLiteral("typed"));
    // The default of true makes a missing isQml fail as well; with the usual default of false it
    // would pass unnoticed.
    EXPECT_EQ(metadata["isQml"].toBool(true), false);
}

TEST_F(AgentConnection, PasswordFieldsKeepTheirText) {
    QWidget window;
    window.setObjectName(QStringLiteral("loginWindow"));
    for (QLineEdit::EchoMode mode :
         {QLineEdit::Password, QLineEdit::PasswordEchoOnEdit, QLineEdit::NoEcho}) {
        auto* edit = new QLineEdit(QStringLiteral("s3cret"), &window);
        // The line edits and the QML field below share one name, so a single request returns them
        // all in one body.
        edit->setObjectName(QStringLiteral("secretEdit"));
        edit->setEchoMode(mode);
        // QLineEdit also has a selectedText property, which is empty without a selection.
        // Selecting the text makes a leak by that way visible too.
        edit->selectAll();
    }
    // Declared after the window, its parent, and so destroyed before it; otherwise the window
    // would delete an object that lives on the stack.
    QQuickWidget scene(&window);
    scene.setObjectName(QStringLiteral("scene"));
    std::string error;
    ASSERT_NE(showQml(scene,
                      "import QtQuick\nimport QtQuick.Controls\n"
                      "TextField { objectName: \"secretEdit\"; text: \"s3cret\"; "
                      "echoMode: TextInput.Password }\n",
                      error),
              nullptr)
        << error;
    window.show();
    auto script = connectScript();
    MessageLog log;
    script->write("{\"path\": \"/secretEdit\"}");
    QByteArray body;
    ASSERT_TRUE(readFramed(*script, body));
    // Searches the raw body and not chosen keys, so the text is caught under whatever property it
    // might appear.
    EXPECT_FALSE(body.contains("s3cret")) << body.toStdString();
    const QJsonArray elements = QJsonDocument::fromJson(body)["elements"].toArray();
    // Three line edits and one TextField. Without this count, a reply that found nothing would
    // pass the search for the text above.
    EXPECT_EQ(elements.size(), 4);
    for (const QJsonValue& element : elements)
        EXPECT_TRUE(element["metadata"].toObject().contains("echoMode"));
}

TEST_F(AgentConnection, QmlOnAHiddenQuickWidgetIsReportedInvisibleWithItsEntries) {
    // At the screen's origin: the list's first entry starts at (0, 0), and is an entry all
    // the same.
    QWidget window;
    window.setObjectName(QStringLiteral("pagesWindow"));
    window.setGeometry(0, 0, 400, 400);
    auto* scene = new QQuickWidget(&window);
    scene->setGeometry(0, 0, 300, 300);
    std::string error;
    QQuickItem* root = showQml(*scene,
                               "import QtQuick\n"
                               "ListView { objectName: \"hiddenList\"; width: 300; height: 300\n"
                               "  Accessible.role: Accessible.List\n"
                               "  model: [\"Red\", \"Green\"]\n"
                               "  delegate: Rectangle { width: 300; height: 30\n"
                               "    Accessible.role: Accessible.ListItem\n"
                               "    Accessible.name: modelData }\n"
                               "}\n",
                               error);
    ASSERT_NE(root, nullptr) << error;
    window.show();
    // The list makes its delegates when it is first laid out.
    auto* content = root->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(content, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return content->childItems().size() >= 2; }, kPatienceMs));
    auto script = connectScript();
    // Asks anew on each call, so the same lookup gives the state before and after the widget is
    // hidden.
    const auto listElement = [&] {
        return request(*script, "{\"path\": \"/hiddenList\"}")["elements"][0].toObject();
    };
    const QJsonObject shown = listElement();
    ASSERT_EQ(shown["metadata"]["visible"], QJsonValue(true));
    ASSERT_EQ(shown["items"].toArray().size(), 2) << QJsonDocument(shown).toJson().toStdString();
    // Items are indexed by row and then by column; a list has one column, so "Green" is at [1][0].
    EXPECT_EQ(shown["items"][0][0]["visible"], QJsonValue(true));
    EXPECT_EQ(shown["items"][1][0]["values"]["name"], QJsonValue("Green"));

    scene->hide();
    // Hiding the widget leaves the root item's own visible flag true. The false expected below
    // therefore has to come from the widget that hosts the scene, not from the item.
    ASSERT_TRUE(root->isVisible());
    const QJsonObject hidden = listElement();
    EXPECT_EQ(hidden["metadata"]["visible"], QJsonValue(false));
    EXPECT_EQ(hidden["metadata"]["isQml"], QJsonValue(true));
    for (const QJsonValue& row : hidden["items"].toArray())
        EXPECT_EQ(row[0]["visible"], QJsonValue(false));
}

TEST(CatAgentElement, ObjectsWithoutAPlaceStillTellTypeAndProperties) {
    CatAgent agent(nullptr, 0);
    QObject plain;
    plain.setObjectName(QStringLiteral("plain"));
    const QJsonObject element = agent.formatElement(&plain);
    EXPECT_EQ(element["location"].toString(), QString());
    EXPECT_FALSE(element.contains("position"));
    EXPECT_EQ(element["type"].toString(), QStringLiteral("QObject"));
    EXPECT_EQ(element["metadata"]["objectName"].toString(), QStringLiteral("plain"));
}

// A menu's entries and its actions as the agent writes them, while the menu is shown and
// after: shown, each is visible at its global place in device pixels; not shown, none is
// visible nor has a place, since Qt's own answer (visible, at the menu's origin or where it
// was last opened) would send a script's click elsewhere. An action in no menu keeps its flag.
TEST(CatAgentElement, MenuEntriesAndActionsAreVisibleAndPlacedOnlyWhileTheMenuIsShown) {
    // Qt gives widget geometry in logical pixels while the agent reports device pixels: at a ratio
    // of 2, a width of 50 is expected as 100.
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    QWidget window;
    window.setObjectName(QStringLiteral("window"));
    window.setGeometry(300, 200, 400, 300);
    auto* menu = new QMenu(&window);
    menu->setObjectName(QStringLiteral("contextMenu"));
    QAction* open = menu->addAction(QStringLiteral("Open"));
    open->setObjectName(QStringLiteral("openAction"));
    menu->addSeparator();
    QAction* quit = menu->addAction(QStringLiteral("Quit"));
    quit->setObjectName(QStringLiteral("quitAction"));
    // Added to the window and to no menu, as the counterpart whose visible flag must stay true in
    // all three cases.
    auto* shortcut = new QAction(QStringLiteral("Shortcut"), &window);
    window.addAction(shortcut);
    window.show();
    CatAgent agent(nullptr, 0);
    MessageLog log;

    struct Case {
        const char* name;
        bool shown;
    };
    // The order matters: "never shown" can be tested only before the first popup, and "closed"
    // only after it, when the menu still has the geometry of its last opening.
    for (const Case& c : {Case{"never shown", false}, Case{"shown", true}, Case{"closed", false}}) {
        SCOPED_TRACE(c.name);
        if (c.shown) {
            menu->popup(window.mapToGlobal(QPoint(50, 40)));
            ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, kPatienceMs));
        } else {
            menu->hide();
        }
        const QJsonArray rows = agent.formatElement(menu)["items"].toArray();
        // The menu holds three actions, but the separator gives no row, so rows[i] lines up with
        // actions[i] below.
        ASSERT_EQ(rows.size(), 2);
        const QList<QAction*> actions = {open, quit};
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(actions[i]->text().toStdString());
            const QJsonObject entry = rows[i][0].toObject();
            EXPECT_EQ(entry["values"]["name"].toString(), actions[i]->text());
            EXPECT_EQ(entry["visible"].toBool(), c.shown);
            const QJsonObject action = agent.formatElement(actions[i]);
            EXPECT_EQ(action["metadata"].toObject()["visible"], QJsonValue(c.shown));
            if (!c.shown) {
                EXPECT_FALSE(entry.contains("position"));
                EXPECT_FALSE(action.contains("position"));
                continue;
            }
            // actionGeometry() is relative to the menu, so its corner is mapped to global
            // coordinates before scaling; the size needs only the scaling.
            const QRect logical = menu->actionGeometry(actions[i]);
            const QPoint topLeft = menu->mapToGlobal(logical.topLeft());
            const QJsonObject expected = {{"x", topLeft.x() * ratio},
                                          {"y", topLeft.y() * ratio},
                                          {"width", logical.width() * ratio},
                                          {"height", logical.height() * ratio}};
            // Whole objects are compared, so a missing or an additional key fails as a wrong
            // number does. The entry and its action must agree on the same rectangle.
            EXPECT_EQ(entry["position"].toObject(), expected);
            EXPECT_EQ(action["position"].toObject(), expected);
        }
        EXPECT_EQ(agent.formatElement(shortcut)["metadata"].toObject()["visible"],
                  QJsonValue(true));
    }
}

TEST(CatAgentListen, PortInUseIsWarnedAndTheAgentStaysDeaf) {
    // Holding a port that the system has just handed out makes it certain to be in use, with no
    // fixed number to clash with other programs.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    // The agent tries to listen in its constructor, so the log has to exist before the agent does.
    MessageLog log;
    CatAgent agent(nullptr, taken.serverPort());
    // The server object is there even after the failed listen, so it is its state that tells, not
    // its absence.
    EXPECT_FALSE(agent.findChild<QTcpServer*>()->isListening());
    EXPECT_TRUE(log.contains(
        QStringLiteral("Failed to listen to CatAgent port %1").arg(taken.serverPort())));
}

} // namespace
} // namespace tessarine::test
