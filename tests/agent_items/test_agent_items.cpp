// The "items" of the program's QML lists, as a UI test script reads them from the agent: the
// entries' texts, states and rectangles, the rectangles in device pixels (the run's scale
// factor), each checked against the list's own rectangle or by a real click on the entry.
#include "test_agent/agent_program.h"

#include "support/namespaced_servers.h"
#include "support/network_namespace.h"
#include "support/patience.h"
#include "support/temp_dir.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QRectF>

#include <memory>

namespace tessarine::test {
namespace {

const int kPatienceMs = tessarine::testing::patienceMs(60000);

QRectF rectOf(const QJsonValue& element) {
    const QJsonObject at = element["position"].toObject();
    return QRectF(at["x"].toDouble(), at["y"].toDouble(), at["width"].toDouble(),
                  at["height"].toDouble());
}

QJsonValue metadata(const QJsonObject& element, const char* key) {
    return element.value(QStringLiteral("metadata")).toObject().value(QLatin1String(key));
}

std::string text(const QJsonValue& value) {
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString();
}

class AgentItems : public ::testing::Test, protected AgentScript {
protected:
    void SetUp() override {
        REQUIRE_PROCESS_NETWORK_NAMESPACE();
        if (!ProgramProcess::onDisplay())
            GTEST_SKIP() << "reads the program on the X display of the Xvfb run";
        ratio = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qgetenv("QT_SCALE_FACTOR").toDouble()
                                                             : 1.0;
        // The server browser lists the media folder over FTP.
        servers = std::make_unique<testing::NamespacedServers>(folder.file("side"));
        ASSERT_TRUE(servers->ready()) << "the loopback or FTP server did not start";
        program = std::make_unique<ProgramProcess>(QString::fromStdString(folder.file("home")));
        // Logical size; the scale factor makes the window twice as large in device pixels.
        ASSERT_NO_FATAL_FAILURE(startProgramWithAgent(
            *program, {QStringLiteral("--connect"), QStringLiteral("127.0.0.1"),
                       QStringLiteral("--geometry"), QStringLiteral("1800x1000+0+0")}));
        ASSERT_TRUE(waitFor([] {
            return metadata(element(QStringLiteral("/statusBar-ServerConnection")), "text") ==
                   QJsonValue(QStringLiteral("Connected to"));
        }));
    }
    void TearDown() override {
        if (program)
            program->end();
    }

    static bool waitFor(const std::function<bool()>& condition) {
        return QTest::qWaitFor(condition, kPatienceMs);
    }
    // The elements the locator finds whose own locator holds the given part.
    static QList<QJsonObject> elements(const QString& path, const QString& within = {}) {
        QList<QJsonObject> found;
        for (const QJsonValue& element : elementsOf(askOne(path)))
            if (element["location"].toString().contains(within))
                found.append(element.toObject());
        return found;
    }
    static QJsonObject element(const QString& path, const QString& within = {}) {
        const auto found = elements(path, within);
        return found.isEmpty() ? QJsonObject() : found.first();
    }
    // The list's rows once it has some.
    static QJsonArray rowsOf(const QString& path, const QString& within = {}) {
        QJsonArray rows;
        waitFor([&] {
            rows = element(path, within)["items"].toArray();
            return !rows.isEmpty();
        });
        return rows;
    }
    // A real click at the centre of a rectangle in device pixels (the X screen's own).
    static void clickAt(const QRectF& rect) {
        ProgramProcess::xdotool({QStringLiteral("mousemove"),
                                 QString::number(int(rect.center().x())),
                                 QString::number(int(rect.center().y())), QStringLiteral("click"),
                                 QStringLiteral("1")});
    }
    static void click(const QString& path, const QString& within = {}) {
        const QRectF rect = rectOf(element(path, within));
        ASSERT_GT(rect.width(), 0) << "no rectangle for " << path.toStdString();
        clickAt(rect);
    }
    static void key(const QString& name) { ProgramProcess::xdotool({QStringLiteral("key"), name}); }
    // A real click on an entry of the main menu, once the menu is open and the entry enabled:
    // "Connect to server..." is disabled while the program is connected, and a click on it
    // then opens nothing.
    static void clickMainMenuEntry(const QString& name) {
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("/mainNavigationBar-mainmenu-button")));
        QJsonObject entry;
        QJsonObject last;
        // A click that a busy window took before it could open the menu opens nothing: the
        // button is clicked again (at most every few seconds) while the menu stays shut.
        QElapsedTimer sinceClick;
        sinceClick.start();
        ASSERT_TRUE(waitFor([&] {
            last = element(QStringLiteral("//mainWindow//mainNavigationBar-mainmenu"));
            for (const QJsonValue& row : last["items"].toArray())
                if (row[0]["values"]["name"].toString() == name && row[0]["visible"].toBool() &&
                    row[0]["enabled"].toBool())
                    entry = row[0].toObject();
            if (entry.isEmpty() && !metadata(last, "visible").toBool() &&
                sinceClick.elapsed() > kPatienceMs / 10) {
                click(QStringLiteral("/mainNavigationBar-mainmenu-button"));
                sinceClick.restart();
            }
            return !entry.isEmpty();
        })) << name.toStdString()
            << " " << text(last);
        clickAt(rectOf(entry));
    }

    // Every entry starts inside the list or beyond its lower or right edge (rows made ahead
    // of scrolling, columns wider than the list), and the entries of a row are on one line.
    static void expectEntriesWithin(const QJsonArray& rows, const QRectF& list) {
        for (const QJsonValue& row : rows) {
            const QJsonArray entries = row.toArray();
            ASSERT_FALSE(entries.isEmpty());
            for (const QJsonValue& entry : entries) {
                if (!entry["visible"].toBool())
                    continue;
                const QRectF rect = rectOf(entry);
                EXPECT_GE(rect.x(), list.x() - 1) << text(entry);
                EXPECT_GE(rect.y(), list.y() - 1) << text(entry);
                EXPECT_EQ(rect.y(), rectOf(entries[0]).y()) << text(entry);
            }
        }
    }

    double ratio = 1.0;
    testing::TempDir folder;
    std::unique_ptr<testing::NamespacedServers> servers;
    std::unique_ptr<ProgramProcess> program;
};

// The Units drawer lists the loopback server as a card named by the server.
TEST_F(AgentItems, UnitCards) {
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("/toggleButton")));
    ASSERT_TRUE(waitFor([] {
        return metadata(element(QStringLiteral("/unitCardList")), "count") == QJsonValue(1);
    }));
    const QJsonObject cards = element(QStringLiteral("/unitCardList"));
    const QJsonArray cardRows = rowsOf(QStringLiteral("/unitCardList"));
    ASSERT_EQ(cardRows.size(), 1) << text(cards);
    const QJsonObject card = cardRows[0][0].toObject();
    // Named as the server names itself (the agent writes no "index": a row's number is its
    // place among the rows).
    EXPECT_EQ(card["values"]["name"],
              metadata(element(QStringLiteral("/statusBar-ServerName")), "text"))
        << text(card);
    EXPECT_FALSE(card.contains(QStringLiteral("index")));
    EXPECT_TRUE(card["visible"].toBool());
    EXPECT_TRUE(card["enabled"].toBool());
    // A card is 236 wide at the list's left edge, in device pixels.
    EXPECT_EQ(rectOf(card).width(), 236 * ratio) << text(card);
    EXPECT_EQ(rectOf(card).x(), rectOf(cards).x());
    expectEntriesWithin(cardRows, rectOf(cards));
}

TEST_F(AgentItems, FileRowsAndThePathChoices) {
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("/mainNavigationBar-files-button")));
    ASSERT_TRUE(waitFor(
        [] { return metadata(element(QStringLiteral("/filesView")), "visible").toBool(); }));
    const QString server = QStringLiteral("serverFilesBrowser");
    // The browser is enabled once the server's file system is ready (over FTP); on a loaded
    // machine that takes longer than the agent's own answers.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return metadata(element(QStringLiteral("/fileList"), server), "enabled").toBool(); },
        3 * kPatienceMs));
    const QJsonObject list = element(QStringLiteral("/fileList"), server);
    ASSERT_FALSE(list.isEmpty());
    const QJsonArray rows = rowsOf(QStringLiteral("/fileList"), server);
    ASSERT_FALSE(rows.isEmpty()) << text(list);
    expectEntriesWithin(rows, rectOf(list));
    // One row per table row, top to bottom: row i of the entries is the delegate of the
    // list's row i (its row header, named by that number, starts it), with that row's texts.
    double lastTop = -1;
    for (int i = 0; i < rows.size(); ++i) {
        const QJsonValue row = rows[i];
        const QJsonArray cells = row.toArray();
        QString name;
        for (const QJsonValue& cell : cells)
            if (cell["values"]["description"].toString() == QLatin1String("name"))
                name = cell["values"]["name"].toString();
        // The delegates' own locations run through the QML engine's owner, not the browser.
        const QJsonObject delegate = element(QStringLiteral("/%1/fileRow-%2").arg(server, name));
        EXPECT_EQ(metadata(delegate, "rowIndex"), QJsonValue(i)) << text(row);
        EXPECT_EQ(rectOf(delegate).y(), rectOf(cells[0]).y()) << text(row);
        EXPECT_GT(rectOf(cells[0]).y(), lastTop) << text(row);
        lastTop = rectOf(cells[0]).y();
        // A folder is one cell across the row; a file has a cell per column, its name among
        // them; each cell tells its column.
        QStringList columns;
        for (const QJsonValue& cell : cells)
            columns.append(cell["values"]["description"].toString());
        EXPECT_TRUE(columns.contains(QStringLiteral("name"))) << text(row);
        EXPECT_EQ(columns.count(QStringLiteral("name")), 1) << text(row);
        EXPECT_EQ(rectOf(cells[0]).height(), 28 * ratio) << text(row);
        for (const QJsonValue& cell : cells)
            EXPECT_TRUE(cell["visible"].toBool()) << text(cell);
    }

    // The path choices of the server browser, while their pop-up is open.
    const QString selector = QStringLiteral("/fileBrowserHeader-pathSelector");
    const QJsonObject box = element(selector, server);
    ASSERT_FALSE(box.isEmpty());
    // The box is editable: its pop-up opens from the indicator at its right end.
    const QRectF boxRect = rectOf(box);
    clickAt(QRectF(boxRect.right() - boxRect.height(), boxRect.top(), boxRect.height(),
                   boxRect.height()));
    const QJsonArray choices = rowsOf(selector, server);
    ASSERT_FALSE(choices.isEmpty()) << text(element(selector, server));
    int highlighted = 0;
    for (const QJsonValue& row : choices) {
        const QJsonArray entries = row.toArray();
        ASSERT_EQ(entries.size(), 1) << "the text alone, no icons here: " << text(row);
        const QJsonObject choice = entries[0].toObject();
        EXPECT_TRUE(choice["values"]["name"].toString().startsWith(QLatin1Char('/')))
            << text(choice);
        highlighted += choice["selected"].toBool();
        // Below the box, within its width.
        const QRectF rect = rectOf(choice);
        EXPECT_GE(rect.y(), rectOf(box).bottom()) << text(choice);
        EXPECT_LE(rect.width(), rectOf(box).width() + ratio) << text(choice);
    }
    EXPECT_LE(highlighted, 1);
    key(QStringLiteral("Escape"));
}

// The connect dialog lists the discovered loopback server as an entry named by the server,
// with how its connection stands, placed where a click selects it.
TEST_F(AgentItems, ServerRowsOfTheConnectDialog) {
    const QJsonValue serverName =
        metadata(element(QStringLiteral("/statusBar-ServerName")), "text");
    ASSERT_FALSE(serverName.toString().isEmpty());
    ASSERT_NO_FATAL_FAILURE(clickMainMenuEntry(QStringLiteral("Disconnect from server")));
    ASSERT_TRUE(waitFor([] {
        return metadata(element(QStringLiteral("/statusBar-ServerDisconnected")), "visible") ==
               QJsonValue(true);
    }));
    ASSERT_NO_FATAL_FAILURE(clickMainMenuEntry(QStringLiteral("Connect to server...")));
    const QString servers = QStringLiteral("/serverList");
    // The server's heartbeats fill the list.
    ASSERT_TRUE(waitFor([&] { return metadata(element(servers), "count") == QJsonValue(1); }))
        << text(element(servers));
    const QJsonObject list = element(servers);
    const QJsonArray rows = rowsOf(servers);
    ASSERT_EQ(rows.size(), 1) << text(list);
    ASSERT_EQ(rows[0].toArray().size(), 1) << text(rows[0]);
    const QJsonObject row = rows[0][0].toObject();
    EXPECT_EQ(row["values"]["name"], serverName) << text(row);
    EXPECT_EQ(row["values"]["description"], QJsonValue(QStringLiteral("Available"))) << text(row);
    EXPECT_TRUE(row["visible"].toBool());
    EXPECT_FALSE(row["selected"].toBool());
    // Across the list at its top, 36 high, in device pixels.
    EXPECT_EQ(rectOf(row).x(), rectOf(list).x()) << text(row);
    EXPECT_EQ(rectOf(row).y(), rectOf(list).y()) << text(row);
    EXPECT_EQ(rectOf(row).width(), rectOf(list).width()) << text(row);
    EXPECT_EQ(rectOf(row).height(), 36 * ratio) << text(row);
    clickAt(rectOf(row));
    EXPECT_TRUE(waitFor([&] { return rowsOf(servers)[0][0]["selected"].toBool(); }));
    key(QStringLiteral("Escape"));
}

} // namespace
} // namespace tessarine::test
