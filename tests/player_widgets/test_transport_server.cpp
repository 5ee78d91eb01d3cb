// The transport buttons against the loopback server: each click and slot reaches the server as
// its method call on the feed, with the server's scene following it, and play, pause and stop
// travel as the feed's "state" through a properties mapper, as the feed panel binds them.
#include "commands/command_fixture.h"

#include "common/commands/invokecommands.h"
#include "common/models/propertiesmapper.h"
#include "common/player/playbackcontrols.h"

#include "glimvane/core/object.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>

namespace tessarine::test {
namespace {

// The address the feed's media property holds once playClip() has started collection 1, slot 1.
const char* const kClip = "core://collections/1/slots/1";

// Adds feed helpers to the command fixture. They read the session's own replica, so a test that
// needs the server's view must ask another client.
class TransportServerTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        // A skip or fatal failure in the base SetUp() only returns from that function, so it has
        // to be checked here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Drops the warnings logged during setup, so that a test which inspects them sees its own.
        warnings.lines.clear();
    }
    // Plays the demo clip on the feed and waits until the replica shows it playing.
    void playClip(const std::string& feed) {
        auto* command = new PlayMediaCommand();
        // The first argument is true for the preview and false for any other feed name. A failed
        // ASSERT only leaves this helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(command->initialize(feed == "preview", 0, 1, 1));
        session->executeCommand(command);
        ASSERT_TRUE(waitFor([&] {
            return property("/device/players/0/" + feed + "/properties/media").asString() == kClip;
        })) << "the clip never played on "
            << feed;
    }
    std::string state(const std::string& feed) {
        return property("/device/players/0/" + feed + "/properties/state").asString();
    }
    // Looks the button up by its object name, which starts with the feed's name; the result is
    // null when the controls have no such button.
    QAbstractButton* button(const PlaybackControls& controls, const char* name) {
        return controls.findChild<QAbstractButton*>(QString::fromLatin1(name));
    }
};

TEST_F(TransportServerTest, EachTransportActionReachesTheServerAsItsMethodCall) {
    struct Case {
        const char* feed;
        const char* name;
        std::function<void(PlaybackControls&)> act;
        std::string line;
    };
    // Returns an action to be run later on the controls of a case. The name is captured by value,
    // so it outlives this call; the pointer refers to a string literal.
    const auto click = [this](const char* name) {
        return [this, name](PlaybackControls& controls) {
            QAbstractButton* found = button(controls, name);
            ASSERT_NE(found, nullptr) << name;
            QTest::mouseClick(found, Qt::LeftButton);
        };
    };
    // Builds the whole expected message, for example
    // [{"op":"invoke","path":"/device/players/0/program/methods/step","value":{"frameCount":1}}].
    // It is compared as text, so key order and number format count too.
    const auto invoke = [](const char* feed, const char* method, const char* value) {
        return std::string(R"([{"op":"invoke","path":"/device/players/0/)") + feed + "/methods/" +
               method + R"(","value":)" + value + "}]";
    };
    const std::vector<Case> cases = {
        {"preview", "seek to in point", click("preview-PlaybackControls-SeekInpoint"),
         invoke("preview", "seekInpoint", "{}")},
        {"preview", "previous", click("preview-PlaybackControls-Previous"),
         invoke("preview", "prevMedia", "{}")},
        {"preview", "next", click("preview-PlaybackControls-Next"),
         invoke("preview", "nextMedia", "{}")},
        {"preview", "seek to out point", click("preview-PlaybackControls-SeekOutpoint"),
         invoke("preview", "seekOutpoint", "{}")},
        {"program", "program's next", click("program-PlaybackControls-Next"),
         invoke("program", "nextMedia", "{}")},
        {"program", "program's seek to in point", click("program-PlaybackControls-SeekInpoint"),
         invoke("program", "seekInpoint", "{}")},
        {"preview", "frame back", [](PlaybackControls& c) { c.handlePrevFrame(); },
         invoke("preview", "step", R"({"frameCount":-1})")},
        {"program", "frame on", [](PlaybackControls& c) { c.handleNextFrame(); },
         invoke("program", "step", R"({"frameCount":1})")},
        {"preview", "seek", [](PlaybackControls& c) { c.handleSeekPosition(0.5); },
         invoke("preview", "seekMedia", R"({"mediaPosition":0.5})")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string feed = c.feed;
        // The view mode must match the feed, because the button names in the table begin with
        // "program" or "preview".
        PlaybackControls controls(feed == "program" ? PlaybackViewMode::Program
                                                    : PlaybackViewMode::Preview);
        // The controls call methods on this object, so it is set before the action runs.
        controls.setObject(scene->findObject("/device/players/0/" + feed));
        controls.show();
        // Marked right before the action, so that the lines read afterwards are those the action
        // caused and not earlier traffic.
        markLines();
        c.act(controls);
        const std::vector<std::string> lines = waitForLines(1);
        // Comparing the whole list also catches an action that sent a second message along with
        // the expected one.
        EXPECT_EQ(lines, std::vector<std::string>{c.line});
    }
    // Runs after all cases, over the warnings they gathered together: a call that could not be
    // made would show up here by the start of its text.
    for (const QString& line : warnings.lines)
        for (const char* start : {"Failed to init", "No such method", "No object set"})
            EXPECT_FALSE(line.startsWith(QLatin1String(start))) << line.toStdString();
}

TEST_F(TransportServerTest, ASeekMovesThePausedFeedOnTheServer) {
    ASSERT_NO_FATAL_FAILURE(playClip("preview"));
    PlaybackControls controls(PlaybackViewMode::Preview);
    // Two routes are set up: the seek is a method call on this object, while the pause travels as
    // the "state" property through the mapper below.
    controls.setObject(scene->findObject("/device/players/0/preview"));
    PropertiesMapper mapper;
    mapper.setObject(scene, scene->findObject("/device/players/0/preview"));
    mapper.addMapping(QStringLiteral("state"), &controls, "state");
    controls.handleSeekStarting();
    // The pause has to arrive before the seek, since a feed that still plays would move on from
    // the position being checked.
    ASSERT_TRUE(waitFor([&] { return state("preview") == "pause"; })) << state("preview");
    controls.handleSeekPosition(1.0);
    EXPECT_TRUE(waitFor([&] {
        const double position =
            property("/device/players/0/preview/properties/mediaPosition").as<double>();
        // A position within 0.05 of the target is accepted: 1.04 passes, 0.9 does not.
        return std::abs(position - 1.0) < 0.05;
    })) << property("/device/players/0/preview/properties/mediaPosition").asString();
}

TEST_F(TransportServerTest, StateButtonsSetTheFeedsStateAndTheServersStateChecksThem) {
    ASSERT_NO_FATAL_FAILURE(playClip("program"));
    PlaybackControls controls(PlaybackViewMode::Program);
    controls.show();
    PropertiesMapper mapper;
    mapper.setObject(scene, scene->findObject("/device/players/0/program"));
    mapper.addMapping(QStringLiteral("state"), &controls, "state");
    // Pulls the feed's present state into the controls, so the play button is checked before
    // anything is clicked. The controls get no object of their own in this test; the state passes
    // through the mapper alone.
    mapper.populate();
    EXPECT_EQ(controls.state(), QStringLiteral("play"));
    EXPECT_TRUE(button(controls, "program-PlaybackControls-Play")->isChecked());
    // A second client reads what the server holds: the session's own replica takes its writes
    // before the server has them, and a write of the peer's that overtook the session's last
    // one would be undone by it.
    SceneReplica peer;
    ASSERT_TRUE(peer.connect(kLinkPort));
    // Syncs the second client before each read. When the sync fails, the value stays at its
    // default and the surrounding wait simply asks again.
    const auto serverState = [&] {
        Variant value;
        if (peer.sync())
            peer.scene().getProperty("/device/players/0/program/properties/state", value);
        return value.asString();
    };
    // The clip is playing at first, so each target in this order is a real change. Ending on
    // "play" also makes the peer's later "pause" a change.
    for (const char* target : {"pause", "stop", "play"}) {
        SCOPED_TRACE(target);
        const QString suffix = QString::fromLatin1(target);
        // Turns "pause" into "program-PlaybackControls-Pause". The temporary byte array lives
        // until the end of the full expression, so the pointer stays valid during the lookup.
        QTest::mouseClick(button(controls, ("program-PlaybackControls-" + suffix.left(1).toUpper() +
                                            suffix.mid(1))
                                               .toLatin1()
                                               .constData()),
                          Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return serverState() == target; })) << serverState();
        // Waits for the session's replica as well, so both sides agree before the next click or
        // the peer's write.
        EXPECT_TRUE(waitFor([&] { return state("program") == target; })) << state("program");
    }
    // The server's own change (from another client) checks the button.
    ASSERT_TRUE(peer.send(
        R"([{"op":"replace","path":"/device/players/0/program/properties/state","value":"pause"}])"));
    // Both buttons are checked, because the old one must also be released when the state comes
    // from outside.
    EXPECT_TRUE(waitFor([&] {
        return button(controls, "program-PlaybackControls-Pause")->isChecked() &&
               !button(controls, "program-PlaybackControls-Play")->isChecked();
    }));
    EXPECT_EQ(controls.state(), QStringLiteral("pause"));
}

} // namespace
} // namespace tessarine::test
