// The "items" of the program's QML lists, as a UI test script reads them from the agent: the
// entries' texts, states and rectangles, the rectangles in device pixels (the run's scale
// factor), each checked against the list's own rectangle or by a real click on the entry.
#include "test_agent/agent_program.h"

#include "support/namespaced_servers.h"
#include "support/network_namespace.h"
#include "support/temp_dir.h"

#include <QtCore/QRectF>

#include <memory>

namespace tessarine::test {
namespace {

constexpr int kPatienceMs = 60000;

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
    EXPECT_FALSE(card["values"]["name"].toString().isEmpty()) << text(card);
    EXPECT_EQ(card["index"].toInt(), 0);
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
    // One row per table row, top to bottom.
    double lastTop = -1;
    for (const QJsonValue& row : rows) {
        const QJsonArray cells = row.toArray();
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

} // namespace
} // namespace tessarine::test
