#pragma once
// The session of the program (installed with Session::initializeWith) beside the loopback
// server, which records every patch-link line it receives, and pure-ftpd, both on the
// program's fixed ports in the test program's own network namespace; a second patch-link
// client shows the server's side of the scene.
#include "loopback/loopback_clients.h"
#include "support/session_servers_fixture.h"

#include "common/filesystem/serverfilesystem.h"
#include "common/session/connectionprovider.h"
#include "common/session/session.h"

#include "glimvane/object/scene.h"
#include "support/patience.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace tessarine::test {

constexpr uint16_t kLinkPort = 11060;

inline bool waitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, tessarine::testing::patienceMs(30000));
}

inline std::string replaceLine(const std::string& path, const std::string& jsonValue) {
    return R"([{"op":"replace","path":")" + path + R"(","value":)" + jsonValue + "}]";
}

class ServerSideTest : public testing::SessionServersTest {
protected:
    static void SetUpTestSuite() {
        registerPlaceholderTypes();
        startSuite([](testing::TempDir& folder) {
            return std::vector<std::string>{"--record", folder.file("record")};
        });
    }
    void TearDown() override {
        peer.disconnect();
        disconnectSession();
    }

    // Connects the session and waits for the server's scene, and the second client.
    void connectAndLoad() {
        ConnectionProvider* provider = session_->connectionProvider();
        QSignalSpy loaded(provider, &ConnectionProvider::sceneLoadingFinished);
        provider->connectServer({QStringLiteral("127.0.0.1")});
        ASSERT_TRUE(waitFor([&] { return !loaded.isEmpty(); })) << "no scene came";
        ASSERT_TRUE(peer.connect(kLinkPort));
    }
    // The session's server file system, once logged in.
    ServerFileSystem* serverFiles() {
        auto* files = qobject_cast<ServerFileSystem*>(session_->serverFileSystem());
        EXPECT_TRUE(files);
        if (files)
            EXPECT_TRUE(waitFor([&] { return files->isConnectedToServer() && files->isReady(); }));
        return files;
    }
    static Scene* scene() { return session_->getScene(); }

    // Every line the server received on the patch link so far, by any client, in order.
    static std::vector<std::string> linkLines() {
        std::vector<std::string> lines;
        std::ifstream record(folder_->file("record"));
        for (std::string line; std::getline(record, line);)
            if (line.rfind("link ", 0) == 0)
                lines.push_back(line.substr(5));
        return lines;
    }
    // The lines received from the first of them on that mention text, up to a marker the
    // session sends last: whatever the session sent before has then arrived.
    std::vector<std::string> linesMentioning(size_t from, const std::string& text) {
        const std::string path = "/device/players/1/preview/properties/volume";
        const double mark = ++markers_ + 0.5;
        const std::string marker = replaceLine(path, std::to_string(markers_) + ".5");
        EXPECT_TRUE(scene()->replaceProperty(path, Variant(mark)));
        EXPECT_TRUE(waitFor([&] {
            const std::vector<std::string> lines = linkLines();
            return std::find(lines.begin() +
                                 static_cast<std::ptrdiff_t>(std::min(from, lines.size())),
                             lines.end(), marker) != lines.end();
        })) << "the marker never reached the server";
        std::vector<std::string> about;
        const std::vector<std::string> lines = linkLines();
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos)
                about.push_back(lines[i]);
        return about;
    }
    // The server's value at a property path once it satisfies is.
    Variant serverValue(const std::string& path, const std::function<bool(const Variant&)>& is) {
        Variant out;
        EXPECT_TRUE(peer.waitUntil([&](Scene& s) { return s.getProperty(path, out) && is(out); }))
            << path << " stayed " << out.asString(3);
        return out;
    }

    SceneReplica peer;

private:
    int markers_ = 0;
};

} // namespace tessarine::test
