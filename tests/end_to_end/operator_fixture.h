#pragma once
// The operator's side of an end-to-end run: the built program with its test agent (--cat) and
// the loopback server in the test program's own network namespace, on the display of the Xvfb
// run. Locators and rectangles come from the agent; clicks, drags and typing go through
// xdotool; every wait is on an answer (the agent's or the server's), bounded by a patience.
#include "support/patience.h"
#include "test_agent/agent_program.h"

#include "support/ftp_server_process.h"
#include "support/loopback_server_process.h"
#include "support/network_namespace.h"
#include "support/temp_dir.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessarine::test {

class OperatorFixture : public ::testing::Test, protected AgentScript {
protected:
    static inline const int kPatienceMs = tessarine::testing::patienceMs(60000);

    void SetUp() override {
        REQUIRE_PROCESS_NETWORK_NAMESPACE();
        if (!ProgramProcess::onDisplay())
            GTEST_SKIP() << "drives the program on the X display of the Xvfb run";
        ASSERT_NO_FATAL_FAILURE(startServer(serverArguments()));
    }
    // What the server of the run starts with, after its data folder.
    virtual std::vector<std::string> serverArguments() const { return {}; }
    // A run that went well ends as the operator ends it, through the main menu's Exit: the
    // program then leaves through its whole exit path, where a sanitizer build also checks for
    // leaks. Any sanitizer report of the program fails the run, and so does a server that does
    // not end cleanly on SIGTERM (a leak report of its own makes its exit code other than 0).
    void TearDown() override {
        if (program && program->running() && !HasFailure()) {
            EXPECT_TRUE(clickMainMenuEntry(QStringLiteral("Exit")));
            EXPECT_TRUE(QTest::qWaitFor([&] { return !program->running(); }, kPatienceMs));
            EXPECT_EQ(program->exitCode(), std::optional<int>(0));
        }
        if (program) {
            program->end();
            EXPECT_EQ(program->sanitizerReport().toStdString(), std::string());
        }
        if (server && server->pid() > 0)
            EXPECT_EQ(server->stopWithin(std::chrono::milliseconds(kPatienceMs)),
                      std::optional<int>(0));
    }

    // On the fixed ports and the same data folder each time; arguments follow the folder.
    void startServer(std::vector<std::string> arguments = {}) {
        server.reset();
        server = std::make_unique<testing::LoopbackServerProcess>(folder.file("server"),
                                                                  std::move(arguments));
        ASSERT_TRUE(server->ready()) << "the loopback server did not start";
    }

    // The program as the start command runs it, with the agent; wide enough that opening the
    // Units drawer leaves the PLAYER page as it is.
    void startProgram() {
        program = std::make_unique<ProgramProcess>(QString::fromStdString(folder.file("home")));
        ASSERT_NO_FATAL_FAILURE(startProgramWithAgent(
            *program, {QStringLiteral("--connect"), QStringLiteral("127.0.0.1"),
                       QStringLiteral("--geometry"), QStringLiteral("1800x1000+0+0")}));
        ASSERT_TRUE(waitFor(QStringLiteral("//mainWindow"), "visible", true));
    }

    // The first element the locator finds (empty when none).
    static const QJsonObject element(const QString& path) {
        const QJsonArray found = elementsOf(askOne(path));
        return found.isEmpty() ? QJsonObject() : found.first().toObject();
    }
    // Of the elements the locator finds, the leftmost on screen: the program's panes repeat per
    // player with the same locations, and the first player stands left.
    static const QJsonObject leftmost(const QString& path) {
        QJsonObject best;
        for (const QJsonValue& found : elementsOf(askOne(path))) {
            const QJsonObject at = found["position"].toObject();
            if (at.isEmpty() || at["width"].toDouble() <= 0)
                continue;
            if (best.isEmpty() ||
                at["x"].toDouble() < best.value(QStringLiteral("position"))["x"].toDouble())
                best = found.toObject();
        }
        return best;
    }
    // Of the elements the locator finds, the first whose text is text.
    static const QJsonObject withText(const QString& path, const QString& text) {
        for (const QJsonValue& found : elementsOf(askOne(path)))
            if (found["metadata"]["text"].toString() == text)
                return found.toObject();
        return {};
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

    // The centre of a rectangle the agent gave (a null point when there is none).
    static QPoint centre(const QJsonObject& at) {
        if (at.isEmpty() || at["width"].toDouble() <= 0)
            return {};
        return {int(at["x"].toDouble() + at["width"].toDouble() / 2),
                int(at["y"].toDouble() + at["height"].toDouble() / 2)};
    }
    // A real click at the centre of the rectangle the agent gives.
    static bool click(const QString& path) { return pointAt(path, true); }
    static bool hover(const QString& path) { return pointAt(path, false); }
    static bool pointAt(const QString& path, bool click) {
        const QPoint at = centre(element(path)["position"].toObject());
        if (at.isNull()) {
            ADD_FAILURE() << "no rectangle for " << path.toStdString();
            return false;
        }
        return pointAt(at, click);
    }
    static bool pointAt(QPoint at, bool click, int button = 1) {
        QStringList arguments = {QStringLiteral("mousemove"), QString::number(at.x()),
                                 QString::number(at.y())};
        if (click)
            arguments << QStringLiteral("click") << QString::number(button);
        ProgramProcess::xdotool(arguments);
        return true;
    }
    static bool clickElement(const QJsonObject& found, int button = 1) {
        const QPoint at = centre(found["position"].toObject());
        if (at.isNull()) {
            ADD_FAILURE() << "no rectangle in "
                          << QJsonDocument(found).toJson(QJsonDocument::Compact).toStdString();
            return false;
        }
        return pointAt(at, true, button);
    }
    // A real drag: the button pressed at from, the pointer moved past the drag distance and on
    // to to, the button released there. Between moves one agent round trip, so that the
    // program has taken each move before the next (the drag runs its own event loop).
    static bool drag(QPoint from, QPoint to) {
        if (from.isNull() || to.isNull()) {
            ADD_FAILURE() << "a drag needs both rectangles";
            return false;
        }
        const auto move = [](QPoint at) {
            ProgramProcess::xdotool(
                {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
            return !askOne(QStringLiteral("//mainWindow")).isEmpty();
        };
        if (!move(from))
            return false;
        ProgramProcess::xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        for (const QPoint at : {from + QPoint(12, 12), (from + to) / 2, to - QPoint(6, 6), to})
            if (!move(at))
                return false;
        ProgramProcess::xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        return true;
    }
    static void type(const QString& text) {
        ProgramProcess::xdotool(
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
    }
    static void key(const QString& name) { ProgramProcess::xdotool({QStringLiteral("key"), name}); }

    // An entry of the main menu, opened from the navigation bar, by its name.
    static bool clickMainMenuEntry(const QString& name) {
        const QString menu = QStringLiteral("//mainWindow//mainNavigationBar-mainmenu");
        // A click that a busy window took before it could open the menu opens nothing: the
        // button is clicked again while the menu stays shut.
        bool open = false;
        for (int attempt = 0; attempt < 3 && !open; ++attempt) {
            if (!click(QStringLiteral("/mainNavigationBar-mainmenu-button")))
                return false;
            open = QTest::qWaitFor([&] { return value(menu, "visible") == QJsonValue(true); },
                                   kPatienceMs / 3);
        }
        if (!open) {
            ADD_FAILURE() << "the main menu does not open";
            return false;
        }
        for (const QJsonValue& row : element(menu)["items"].toArray())
            if (row[0]["values"]["name"].toString() == name)
                return clickElement(row[0].toObject());
        ADD_FAILURE() << "the main menu has no entry " << name.toStdString();
        return false;
    }

    // The centre of the portion of a rectangle that lies inside clip: the agent gives an item's
    // whole rectangle even where its pane clips it, and a click must land on what shows.
    static QPoint centreWithin(const QJsonObject& at, const QJsonObject& clip) {
        const auto rect = [](const QJsonObject& r) {
            return QRect(int(r["x"].toDouble()), int(r["y"].toDouble()), int(r["width"].toDouble()),
                         int(r["height"].toDouble()));
        };
        const QRect shown = rect(at).intersected(rect(clip));
        return shown.width() > 2 && shown.height() > 2 ? shown.center() : QPoint();
    }
    // A click at a point (false, with a failure, at a null point).
    static bool clickAt(QPoint at, int button = 1) {
        if (at.isNull()) {
            ADD_FAILURE() << "nothing to click: the element does not show";
            return false;
        }
        return pointAt(at, true, button);
    }

    // The main window resized as the operator's window manager would (there is none under
    // Xvfb): the program's visible top-level window of the agent's main window size.
    bool resizeMainWindow(int width, int height) {
        const QJsonObject now = element(QStringLiteral("//mainWindow"))["position"].toObject();
        const QStringList windows =
            ProgramProcess::xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                     QStringLiteral("--pid"), QString::number(program->pid())})
                .trimmed()
                .split(QLatin1Char('\n'));
        for (const QString& window : windows) {
            const std::optional<QRect> at = ProgramProcess::windowGeometry(window.trimmed());
            if (at && at->width() == int(now["width"].toDouble()) &&
                at->height() == int(now["height"].toDouble())) {
                ProgramProcess::xdotool({QStringLiteral("windowsize"), window.trimmed(),
                                         QString::number(width), QString::number(height)});
                return true;
            }
        }
        ADD_FAILURE() << "no window of the main window's size among " << windows.size();
        return false;
    }

    // Whether some pixel of the server's program feed picture of a player (1-based) is one
    // the test looks for.
    bool programFeedHas(int player, const std::function<bool(const QColor&)>& wanted) const {
        const QImage picture = QImage::fromData(
            fromServer(QStringLiteral("/api/core/dev/players/%1/program/thumbnail").arg(player)));
        for (int y = 0; y < picture.height(); y += 2)
            for (int x = 0; x < picture.width(); x += 2)
                if (wanted(picture.pixelColor(x, y)))
                    return true;
        return false;
    }

    int connectionsLogged() {
        int count = 0;
        for (const QString& file : program->logFiles()) {
            QFile log(file);
            if (log.open(QIODevice::ReadOnly))
                count += int(log.readAll().count("Session connected to: 127.0.0.1"));
        }
        return count;
    }

    // The body the loopback server answers a GET on path with (curl as the client; empty when
    // it does not answer).
    QByteArray fromServer(const QString& path) const {
        QProcess curl;
        curl.start(QStringLiteral("curl"),
                   {QStringLiteral("-sf"), QStringLiteral("--max-time"), QStringLiteral("20"),
                    QString::fromStdString(server->url(path.toStdString()))});
        if (!QTest::qWaitFor([&] { return curl.state() == QProcess::NotRunning; }, kPatienceMs) ||
            curl.exitCode() != 0)
            return {};
        return curl.readAllStandardOutput();
    }

    // pure-ftpd on port 21 serving the server's media folder, with the storage login the
    // program's settings give by default: started before the program, which logs in to it
    // once when it connects.
    void startFtpServer() {
        ftp = std::make_unique<testing::FtpServerProcess>(folder.file("server") + "/media",
                                                          folder.file("ftp"));
        ASSERT_TRUE(ftp->ready()) << "pure-ftpd did not start";
    }
    // What lftp prints for commands run on that FTP server under the program's default login
    // (empty when it fails).
    QByteArray fromFtp(const QString& commands) const {
        QProcess lftp;
        lftp.start(
            QStringLiteral("lftp"),
            {QStringLiteral("-c"), QStringLiteral("set net:max-retries 1; set net:timeout 20; "
                                                  "open -u lorbanet,galvorin ftp://127.0.0.1; ") +
                                       commands});
        if (!QTest::qWaitFor([&] { return lftp.state() == QProcess::NotRunning; }, kPatienceMs) ||
            lftp.exitStatus() != QProcess::NormalExit || lftp.exitCode() != 0)
            return {};
        return lftp.readAllStandardOutput();
    }

    testing::TempDir folder;
    std::unique_ptr<testing::LoopbackServerProcess> server;
    std::unique_ptr<testing::FtpServerProcess> ftp;
    std::unique_ptr<ProgramProcess> program;
};

} // namespace tessarine::test
