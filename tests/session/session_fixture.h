#pragma once
// A session of the test's own (installed with Session::initializeWith) whose connection provider
// links its scene replica to the loopback server, with a log of what the provider announces
// and a second patch-link client for the server's side of things.
#include "gui_thread_watch.h"
#include "link_fixture.h"

#include "common/session/connectionprovider.h"
#include "common/session/session.h"
#include "common/shell/serverlistmodel.h"

#include "glimvane/object/scene.h"

#include <QtCore/QMetaEnum>

#include <regex>

namespace tessarine::test {

class ProviderEvents : public QObject {
public:
    explicit ProviderEvents(ConnectionProvider* provider) : provider_(provider) {
        connect(provider, &ConnectionProvider::connectionStatusChanged, this,
                [this] { log.push_back("status " + name(provider_->connectionStatus())); });
        connect(provider, &ConnectionProvider::disconnectReasonChanged, this,
                [this] { log.push_back("reason " + name(provider_->disconnectReason())); });
        connect(provider, &ConnectionProvider::serverConnecting, this,
                [this](QString host) { log.push_back("connecting " + host.toStdString()); });
        connect(provider, &ConnectionProvider::serverConnected, this,
                [this](QString host) { log.push_back("connected " + host.toStdString()); });
        connect(provider, &ConnectionProvider::serverDisconnected, this,
                [this](QString host, bool manual) {
                    log.push_back("disconnected " + host.toStdString() + (manual ? " manual" : ""));
                });
        connect(provider, &ConnectionProvider::sceneLoadingStarted, this,
                [this] { log.push_back("loading"); });
        connect(provider, &ConnectionProvider::sceneLoadingFinished, this,
                [this] { log.push_back("loaded"); });
    }

    std::vector<std::string> log;

    size_t count(const std::string& line) const { return std::count(log.begin(), log.end(), line); }
    bool has(const std::string& line) const { return count(line) > 0; }
    // The lines that start with prefix, in order.
    std::vector<std::string> only(const std::string& prefix) const {
        std::vector<std::string> lines;
        for (const std::string& line : log)
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        return lines;
    }

private:
    template <typename Enum>
    static std::string name(Enum value) {
        return QMetaEnum::fromType<Enum>().valueToKey(static_cast<int>(value));
    }
    ConnectionProvider* provider_;
};

class SessionLinkTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        session = new Session();
        Session::initializeWith(session);
        provider = session->connectionProvider();
        scene = session->getScene();
        // The server list gives a server connected by hand a player list with a patch link of
        // its own; these tests count the lines of the session's link alone.
        QObject::disconnect(provider, nullptr, session->serverListModel(), nullptr);
        events = std::make_unique<ProviderEvents>(provider);
    }
    void TearDown() override {
        events.reset();
        delete session;
        LinkTest::TearDown();
    }

    // Connects to the server and waits for its scene.
    void connectAndLoad(const QStringList& hosts = {"127.0.0.1"}) {
        const size_t loaded = events->count("loaded");
        provider->connectServer(hosts);
        ASSERT_TRUE(waitFor([&] { return events->count("loaded") > loaded; })) << "no scene came";
    }
    // The replica's whole-scene save as the server's is compared.
    std::string replicaText() {
        Patch save;
        EXPECT_TRUE(scene->save(Path(), save));
        return sceneText(std::move(save));
    }
    // "" once the replica reads as the server's scene does now, else where they differ.
    std::string differenceFromServer() {
        SceneReplica peer;
        if (!peer.connect(kLinkPort))
            return "no second client";
        // Asked again while they differ: the session's own last change may still be on its way
        // to the server when the first save is taken.
        std::string theirs;
        waitFor([&] {
            theirs = withoutPlaybackClock(peer.serverSave());
            return !theirs.empty() && withoutPlaybackClock(replicaText()) == theirs;
        });
        if (theirs.empty())
            return "no save from the server";
        return firstDifference(withoutPlaybackClock(replicaText()), theirs);
    }
    // A playing feed's clock and a running take move at every frame, so two saves taken apart
    // never agree on them: their values are left out of the comparison.
    static std::string withoutPlaybackClock(const std::string& save) {
        static const std::regex clock(R"re(("path":"[^"]*/properties/)re"
                                      R"re((?:position|normalizedPosition|mediaPosition|takeProgress))re"
                                      R"re(","value":)[^,}]+)re");
        return std::regex_replace(save, clock, "$1null");
    }
    std::string playerName(int player) {
        Variant name;
        scene->getProperty("/device/players/" + std::to_string(player) + "/properties/name", name);
        return name.asString();
    }

    Session* session = nullptr;
    ConnectionProvider* provider = nullptr;
    Scene* scene = nullptr;
    std::unique_ptr<ProviderEvents> events;
};

} // namespace tessarine::test
