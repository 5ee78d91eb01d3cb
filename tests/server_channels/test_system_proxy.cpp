// The system proxy: the version text of a firmware object, the values it takes over, and the
// loopback server's name and version after a connection of the server link; the signal relay.
#include "channels_fixture.h"

#include "common/session/connectionprovider.h"
#include "common/session/session.h"
#include "common/session/signalrelay.h"
#include "common/session/systemproxy.h"

#include "loopback/loopback_clients.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QSignalSpy>

namespace tessarine::test {
namespace {

// Drives SystemProxy with firmware objects written as JSON, first through formatVersionString
// alone, then through setData with spies on its change signals, and last through a Session
// connected to the loopback server. A small separate test covers SignalRelay. A text that does not
// parse yields an empty object here without any error, so a typing mistake in a table row shows
// only as a wrong version text.
QJsonObject objectOf(const char* text) { return QJsonDocument::fromJson(text).object(); }

TEST(SystemProxy, VersionTexts) {
    struct Case {
        const char* firmware;
        const char* text;
    };
    // The tag is appended as it stands, with no separator of its own: "-beta2" brings its dash,
    // "rc" gives "3.1.0rc". A number in a string counts, while "" and null count as 0. With all
    // three numbers 0 only the tag is left, and 2.5 is not cut to 2, which would give "0.0.2". A
    // missing tag, unlike an empty one, empties the whole text.
    const Case cases[] = {
        {R"({"major": 3, "minor": 1, "patch": 0, "tag": ""})", "3.1.0"},
        {R"({"major": 3, "minor": 1, "patch": 0, "tag": "-beta2"})", "3.1.0-beta2"},
        {R"({"major": 3, "minor": 1, "patch": 0, "tag": "rc"})", "3.1.0rc"},
        {R"({"major": "3", "minor": 1, "patch": 0, "tag": ""})", "3.1.0"},
        {R"({"major": 0, "minor": 0, "patch": 0, "tag": "develop"})", "develop"},
        {R"({"major": "", "minor": null, "patch": 2.5, "tag": ""})", ""},
        {R"({"major": "", "minor": null, "patch": 2, "tag": "x"})", "0.0.2x"},
        {R"({"major": 3, "minor": 1, "patch": 0})", ""},
    };
    SystemProxy proxy;
    for (const Case& item : cases)
        EXPECT_EQ(proxy.formatVersionString(objectOf(item.firmware)).toStdString(), item.text)
            << item.firmware;
}

TEST(SystemProxy, TakesOverTheValuesAndSignalsChangedTexts) {
    SystemProxy proxy;
    QSignalSpy names(&proxy, &SystemProxy::nameChanged);
    QSignalSpy versions(&proxy, &SystemProxy::versionChanged);
    proxy.setData(objectOf(R"({"name": "Stage", "firmwareVersion": {"major": 3, "minor": 1,
                                "patch": 0, "tag": "", "isPublicRelease": true}})"));
    EXPECT_EQ(proxy.name(), QStringLiteral("Stage"));
    EXPECT_EQ(proxy.version(), QStringLiteral("3.1.0"));
    EXPECT_TRUE(proxy.isPublicRelease());
    EXPECT_EQ(names.count(), 1);
    EXPECT_EQ(versions.count(), 1);

    // Only the type of isPublicRelease changes: the string "true" does not count as true. Name and
    // version text stay equal, so neither signal may fire again.
    proxy.setData(objectOf(R"({"name": "Stage", "firmwareVersion": {"major": 3, "minor": 1,
                                "patch": 0, "tag": "", "isPublicRelease": "true"}})"));
    EXPECT_FALSE(proxy.isPublicRelease());
    EXPECT_EQ(names.count(), 1);
    EXPECT_EQ(versions.count(), 1);

    // Without a firmwareVersion the old version must not linger: it becomes empty, and that change
    // is signalled.
    proxy.setData(objectOf(R"({"name": "Stage"})"));
    EXPECT_TRUE(proxy.version().isEmpty());
    EXPECT_EQ(versions.count(), 2);
}

TEST(SignalRelay, RelaysWhatItIsAskedFor) {
    SignalRelay relay;
    QSignalSpy navigation(&relay, &SignalRelay::setNavBar);
    relay.handleSetNavBar(1);
    // Asserted, not just expected, because at(0) below needs a recorded signal.
    ASSERT_EQ(navigation.count(), 1);
    EXPECT_EQ(navigation.at(0).at(0).toUInt(), 1u);
}

TEST_F(ServerTest, TheSystemProxyShowsTheConnectedServersNameAndVersion) {
    registerPlaceholderTypes();
    ASSERT_NO_FATAL_FAILURE(
        startServer({"--name", "Stage  left", "--firmware", "3.1.0", "--public-release"}));
    auto* session = new Session();
    Session::initializeWith(session);
    SystemProxy proxy;
    proxy.setSession(session);
    session->connectionProvider()->connectServer({QStringLiteral("127.0.0.1")});
    // The version is empty until the server's data has arrived, so it serves as the mark to wait
    // for. Name and release flag are read without another wait and must be in place by then.
    ASSERT_TRUE(waitFor([&] { return !proxy.version().isEmpty(); }));
    EXPECT_EQ(proxy.name(), QStringLiteral("Stage  left"));
    EXPECT_EQ(proxy.version(), QStringLiteral("3.1.0"));
    EXPECT_TRUE(proxy.isPublicRelease());

    session->connectionProvider()->disconnectServer();
    // Disconnecting clears the version and the release flag but keeps the last name, its two
    // blanks included.
    ASSERT_TRUE(waitFor([&] { return proxy.version().isEmpty(); }));
    EXPECT_FALSE(proxy.isPublicRelease());
    EXPECT_EQ(proxy.name(), QStringLiteral("Stage  left"));
    delete session;
}

} // namespace
} // namespace tessarine::test
