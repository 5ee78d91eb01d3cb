#pragma once
// The session connected to the loopback server (run with a record of what it receives) in the
// program's own network namespace, with the scene and the media library loaded; helpers that
// read what the server received and change the server's state behind the program's back.
#include "support/patience.h"
#include "common/commands/setcommand.h"
#include "common/config/configuration.h"
#include "common/media/cuegroupprovider.h"
#include "common/media/guitimecodecue.h"
#include "common/media/guitimecodecuegroup.h"
#include "common/medialibrary/medialibraryapi.h"
#include "common/session/connectionprovider.h"
#include "common/session/guishowconfiguration.h"
#include "common/session/guitimecodesource.h"
#include "common/session/sceneobjectprovider.h"
#include "common/session/session.h"

#include "support/loopback.h"
#include "support/namespaced_servers.h"
#include "support/record_text.h"
#include "support/temp_dir.h"

#include "glimvane/core/path.h"
#include "glimvane/core/variant.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtGui/QUndoStack>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessarine::test {

inline const int kPatienceMs = tessarine::testing::patienceMs(30000);

inline bool waitFor(const std::function<bool()>& condition, int ms = kPatienceMs) {
    return QTest::qWaitFor(condition, ms);
}

// Qt's warnings while the object lives.
class WarningLines {
public:
    WarningLines() {
        current() = this;
        previous_ = qInstallMessageHandler(&WarningLines::handle);
    }
    ~WarningLines() {
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    bool contains(const QString& text) const {
        for (const QString& line : lines)
            if (line.contains(text))
                return true;
        return false;
    }
    QStringList lines;

private:
    static WarningLines*& current() {
        static WarningLines* instance = nullptr;
        return instance;
    }
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg && current())
            current()->lines.append(text);
    }
    QtMessageHandler previous_ = nullptr;
};

class TimecodePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_PROCESS_NETWORK_NAMESPACE();
        servers_ = std::make_unique<testing::NamespacedServers>(
            tempDir_.file("side"), std::vector<std::string>{"--record", recordFile()});
        ASSERT_TRUE(servers_->ready()) << "no loopback server";
        session()->configuration()->setValue(COLLAPSED_CUE_GROUPS,
                                             QVariant::fromValue(QList<int>()));
        QSignalSpy connected(session(), &Session::connected);
        session()->connectionProvider()->connectServer({QStringLiteral("127.0.0.1")});
        ASSERT_TRUE(waitFor([&] { return !connected.isEmpty(); })) << "never connected";
        // The scene is in when the show's format is, the library when its demo group is.
        ASSERT_TRUE(waitFor([&] {
            return show()->object() && generator()->object() &&
                   generator()->timecode().frameRate != 0.0 && provider()->findCueGroup(1);
        })) << "no scene or library";
        session()->getQUndoStack()->clear();
    }
    void TearDown() override {
        if (!session() || !session()->isConnected())
            return;
        QSignalSpy gone(session(), &Session::disconnected);
        session()->connectionProvider()->disconnectServer();
        EXPECT_TRUE(waitFor([&] { return !gone.isEmpty(); }));
        session()->getQUndoStack()->clear();
    }

    static Session* session() { return Session::instance(); }
    static CueGroupProvider* provider() { return session()->timecodeCueGroupProvider(); }
    static std::shared_ptr<GUIShowConfiguration> show() {
        return session()->sceneObjectProvider()->showConfiguration();
    }
    static std::shared_ptr<GUITimecodeSource> generator() {
        return session()->sceneObjectProvider()->generatorTimecodeSource();
    }
    static std::shared_ptr<GUITimecodeSource> ltc() {
        return session()->sceneObjectProvider()->ltcTimecodeSource();
    }

    std::string recordFile() const { return tempDir_.file("record"); }
    // What the server received, in order: "link <line>" or "http <METHOD> <target> <body>",
    // escapes undone.
    std::vector<std::string> received(const std::string& prefix) const {
        return testing::recordedAfter(recordFile(), prefix);
    }
    std::vector<std::string> libraryPatches() const {
        return received("http PATCH /api/core/v1/medialibrary ");
    }
    std::vector<std::string> invocations(const std::string& method) const {
        std::vector<std::string> lines;
        for (const std::string& line : received("link "))
            if (line.find(R"("op":"invoke")") != std::string::npos &&
                line.find("/" + method + "\"") != std::string::npos)
                lines.push_back(line);
        return lines;
    }

    // A property of the server's scene set through the program's link, as any client may.
    static void setSceneProperty(const std::string& path, const Variant& value) {
        auto* command = new SetCommand;
        command->init(Path(path), value, value);
        session()->executeCommand(command);
    }
    static void setShowFormat(const std::string& name) {
        setSceneProperty("/device/showConfiguration/properties/timecodeFormat", Variant(name));
    }
    static void setShowSource(const std::string& id) {
        setSceneProperty("/device/showConfiguration/properties/timecodeSource", Variant(id));
    }

    // One request to the server's library, behind the program's back: the HTTP status and
    // the body.
    std::pair<int, QByteArray> libraryRequest(const QByteArray& verb, const QByteArray& body = {}) {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1/api/core/v1/medialibrary")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply* reply = network_.sendCustomRequest(request, verb, body);
        waitFor([&] { return reply->isFinished(); });
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray answer = reply->readAll();
        reply->deleteLater();
        return {status, answer};
    }
    // The same without running the event loop, so that the program hears of the change only
    // after what the test does next: the HTTP status.
    static int blockingLibraryPatch(const std::string& patch) {
        auto socket = testing::LoopbackSocket::connectTo(80);
        if (socket.fd() < 0 ||
            !socket.sendAll("PATCH /api/core/v1/medialibrary HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                            "Connection: close\r\nContent-Type: application/json\r\n"
                            "Content-Length: " +
                            std::to_string(patch.size()) + "\r\n\r\n" + patch))
            return 0;
        const std::string reply = socket.receive();
        return reply.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(reply.c_str() + 9) : 0;
    }
    static bool succeeded(int status) { return status == 200 || status == 204; }
    // Replaces the server's cue groups (a JSON object by group number, other than the ones it
    // has) and waits until the mirror holds exactly the given groups.
    void startCueGroups(const QByteArray& cueGroupsJson, const QList<qsizetype>& groups) {
        const auto [status, body] = libraryRequest("GET");
        ASSERT_EQ(status, 200);
        QJsonObject library = QJsonDocument::fromJson(body).object();
        library[QStringLiteral("cuegroups")] = QJsonDocument::fromJson(cueGroupsJson).object();
        MediaLibraryApi* api = session()->getMediaLibraryApi();
        const auto mirrorHolds = [&] {
            QList<qsizetype> have;
            for (GuiTimecodeCueGroup* group : provider()->cueGroups())
                have << group->index();
            return have == groups;
        };
        // Both the server's change notice and a whole library read anew rewrite the mirror's
        // groups, local edits with them: a test acting before both are in could see them take
        // its edits back.
        QSignalSpy modified(api, &MediaLibraryApi::libraryModified);
        ASSERT_TRUE(succeeded(libraryRequest("POST", QJsonDocument(library).toJson()).first));
        ASSERT_TRUE(waitFor([&] { return !modified.isEmpty() && mirrorHolds(); }))
            << cueGroupsJson.toStdString() << " notices " << modified.size();
        QSignalSpy replaced(api, &MediaLibraryApi::mediaLibraryReplaced);
        api->requestMediaLibrary();
        ASSERT_TRUE(waitFor([&] { return !replaced.isEmpty() && mirrorHolds(); }))
            << cueGroupsJson.toStdString();
    }
    // The server's cue groups as "number:name:on|off[cue=label ...]".
    std::string serverCueGroups() {
        const auto [status, body] = libraryRequest("GET");
        const QJsonObject groups =
            QJsonDocument::fromJson(body).object().value(QStringLiteral("cuegroups")).toObject();
        std::string text;
        for (auto group = groups.begin(); group != groups.end(); ++group) {
            const QJsonObject value = group.value().toObject();
            text += (text.empty() ? "" : " ") + group.key().toStdString() + ":" +
                    value.value(QStringLiteral("name")).toString().toStdString() +
                    (value.value(QStringLiteral("active")).toBool() ? ":on[" : ":off[");
            const QJsonObject cues = value.value(QStringLiteral("cues")).toObject();
            bool first = true;
            for (auto cue = cues.begin(); cue != cues.end(); ++cue) {
                text +=
                    (first ? "" : " ") + cue.key().toStdString() + "=" +
                    cue.value().toObject().value(QStringLiteral("label")).toString().toStdString();
                first = false;
            }
            text += "]";
        }
        return status == 200 ? text : "no library";
    }
    // The mirror's cue groups in the same form.
    static std::string mirrorCueGroups() {
        std::string text;
        for (const GuiTimecodeCueGroup* group : provider()->cueGroups()) {
            text += (text.empty() ? "" : " ") + std::to_string(group->index()) + ":" +
                    group->name().toStdString() + (group->isActive() ? ":on[" : ":off[");
            bool first = true;
            for (const GuiTimecodeCue* cue : group->cues()) {
                text += (first ? "" : " ") + std::to_string(cue->index()) + "=" +
                        cue->label().toStdString();
                first = false;
            }
            text += "]";
        }
        return text;
    }
    // Waits until the server's cue groups read as expected; they are returned either way.
    std::string awaitServerCueGroups(const std::string& expected) {
        std::string seen;
        waitFor([&] { return (seen = serverCueGroups()) == expected; });
        return seen;
    }

    testing::TempDir tempDir_;
    std::unique_ptr<testing::NamespacedServers> servers_;
    QNetworkAccessManager network_;
};

} // namespace tessarine::test
