#pragma once
// A session linked to the loopback server, with its scene loaded, and the Qt warnings logged
// while a test runs.
#include "session/session_fixture.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QUndoStack>

namespace tessarine::test {

class QtWarnings {
public:
    QtWarnings() { previous_ = qInstallMessageHandler(&QtWarnings::handle); current() = this; }
    ~QtWarnings() {
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    QStringList lines;

private:
    static QtWarnings*& current() {
        static QtWarnings* warnings = nullptr;
        return warnings;
    }
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text) {
        // The session's cue groups follow the scene's timecode sources, whose format the test
        // scene leaves unknown: their complaint is not the commands'.
        if (text.startsWith(QLatin1String("Unable to read FPS and drop-frame")))
            return;
        if (type == QtWarningMsg && current())
            current()->lines.append(text);
    }
    QtMessageHandler previous_ = nullptr;
};

class CommandTest : public SessionLinkTest {
protected:
    void SetUp() override {
        SessionLinkTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        connectAndLoad();
        stack = session->getQUndoStack();
    }
    // The link lines received from here on.
    void markLines() { linesBefore_ = linkLines().size(); }
    // The server records every client's lines: the reads (schema, whole scene) of the second
    // client that compares the replica with the server are not the session's, whose commands
    // never read.
    std::vector<std::string> newLines() const {
        std::vector<std::string> lines = linkLines();
        std::vector<std::string> sessionLines;
        for (size_t i = std::min(linesBefore_, lines.size()); i < lines.size(); ++i) {
            if (lines[i].rfind(R"([{"op":"get",)", 0) != 0)
                sessionLines.push_back(lines[i]);
        }
        return sessionLines;
    }
    // Waits until the server has recorded count new lines.
    std::vector<std::string> waitForLines(size_t count) {
        waitFor([&] { return newLines().size() >= count; });
        return newLines();
    }
    Variant property(const std::string& path) {
        Variant value;
        scene->getProperty(path, value);
        return value;
    }

    QUndoStack* stack = nullptr;
    QtWarnings warnings;

private:
    size_t linesBefore_ = 0;
};

} // namespace tessarine::test
