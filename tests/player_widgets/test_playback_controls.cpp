// The transport buttons without a server: names by feed, check marks by state, the requested
// state around a seek, and the commands that cannot be made without a feed object.
#include "player_widgets_fixture.h"

#include "common/player/playbackcontrols.h"
#include "common/widgets/iconbutton.h"
#include "common/widgets/pushbutton.h"

#include <QtTest/QSignalSpy>

namespace tessarine::test {
namespace {

using PlaybackControlsTest = PlayerWidgetTest;

// Object name endings of the nine transport buttons. The naming test treats a leading "Set" as the
// mark of the buttons a program feed hides, so a new entry that starts this way falls under that
// rule too.
const char* const kSuffixes[] = {"SetInpoint", "SeekInpoint", "Previous",     "Pause",      "Play",
                                 "Stop",       "Next",        "SeekOutpoint", "SetOutpoint"};

// Finds a button by its full object name, for example "preview-PlaybackControls-Play". The result
// is null when no child has that name, and the callers outside the naming test use it without a
// check, so the prefix must match the mode the controls were built with.
QAbstractButton* button(const PlaybackControls& controls, const QString& prefix,
                        const char* suffix) {
    return controls.findChild<QAbstractButton*>(prefix + QLatin1String("-PlaybackControls-") +
                                                QLatin1String(suffix));
}

// Which of pause, play and stop are checked, as "pause play stop" with dashes for unchecked.
std::string checks(const PlaybackControls& controls) {
    std::string text;
    // The order of this list fixes the order of the words, and a checked Play alone gives "- Play
    // -". The text is empty only on the first round, since an unchecked button still adds a dash,
    // so each later word gets a space before it. The prefix is fixed, so this works for preview
    // controls only.
    for (const char* suffix : {"Pause", "Play", "Stop"})
        text += std::string(text.empty() ? "" : " ") +
                (button(controls, QStringLiteral("preview"), suffix)->isChecked() ? suffix : "-");
    return text;
}

TEST_F(PlaybackControlsTest, ButtonsAreNamedByFeedAndProgramHidesTheSetButtons) {
    struct Case {
        int mode;
        const char* prefix;
        bool setButtonsHidden;
    };
    // The modes are plain numbers so that 0 can be tried as well: it is expected to name and show
    // its buttons just as 1 does.
    for (const Case& c :
         {Case{1, "preview", false}, Case{2, "program", true}, Case{0, "preview", false}}) {
        SCOPED_TRACE(c.prefix);
        PlaybackControls controls(static_cast<PlaybackViewMode>(c.mode));
        controls.show();
        for (const char* suffix : kSuffixes) {
            QAbstractButton* found = button(controls, QString::fromLatin1(c.prefix), suffix);
            ASSERT_NE(found, nullptr) << suffix;
            // Searching backwards from position 0 can match only at the very start, so
            // "SetInpoint" counts as a set button and "SeekInpoint" does not.
            const bool setButton = std::string(suffix).rfind("Set", 0) == 0;
            // isHidden() tells whether the button itself was hidden, whatever the state of its
            // parents, which isVisible() would mix in.
            EXPECT_EQ(found->isHidden(), setButton && c.setButtonsHidden) << suffix;
            EXPECT_FALSE(found->isChecked()) << suffix;
            // Only the three buttons that stand for a state can hold a check mark; the others act
            // once per click.
            EXPECT_EQ(found->isCheckable(), std::string(suffix) == "Pause" ||
                                                std::string(suffix) == "Play" ||
                                                std::string(suffix) == "Stop")
                << suffix;
        }
        EXPECT_EQ(controls.property("mode").toString(), QString::fromLatin1(c.prefix));
        // An explicit call overrules what the mode chose at construction, so the set buttons
        // appear on a program feed too.
        controls.setSeekButtonsVisible(true);
        EXPECT_FALSE(button(controls, QString::fromLatin1(c.prefix), "SetOutpoint")->isHidden());
        // Hiding covers all four point buttons, the seeking and the setting ones, and must leave
        // the transport buttons alone.
        controls.setSeekButtonsVisible(false);
        for (const char* suffix : {"SetInpoint", "SeekInpoint", "SeekOutpoint", "SetOutpoint"})
            EXPECT_TRUE(button(controls, QString::fromLatin1(c.prefix), suffix)->isHidden());
        EXPECT_FALSE(button(controls, QString::fromLatin1(c.prefix), "Play")->isHidden());
        // Enabling is separate from showing: the point buttons are still hidden here, and
        // SeekInpoint must report the change all the same.
        controls.setSeekButtonsEnabled(false);
        EXPECT_FALSE(button(controls, QString::fromLatin1(c.prefix), "SeekInpoint")->isEnabled());
        EXPECT_TRUE(button(controls, QString::fromLatin1(c.prefix), "Next")->isEnabled());
    }
}

TEST_F(PlaybackControlsTest, TheReportedStateChecksItsButtonAndAnUnknownOneChangesNothing) {
    PlaybackControls controls(PlaybackViewMode::Preview);
    QSignalSpy requested(&controls, &PlaybackControls::stateChanged);
    QSignalSpy done(&controls, &PlaybackControls::stateChangeDone);
    struct Step {
        const char* state;
        const char* checks;
        bool warned;
    };
    // The steps share one object, so each starts from the marks the step before left. "Play" with
    // a capital and the empty text are both unknown: they warn and leave Play checked, yet state()
    // returns them as given. The last step shows that a known state still works afterwards.
    const Step steps[] = {{"pause", "Pause - -", false}, {"stop", "- - Stop", false},
                          {"play", "- Play -", false},   {"Play", "- Play -", true},
                          {"", "- Play -", true},        {"stop", "- - Stop", false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.state);
        // Emptied for each step, so the count below covers this step's warning alone.
        warnings.lines.clear();
        controls.setState(QString::fromLatin1(step.state));
        EXPECT_EQ(checks(controls), step.checks);
        EXPECT_EQ(controls.state(), QString::fromLatin1(step.state));
        EXPECT_EQ(warningsStartingWith(QStringLiteral("Unknown state")).size(),
                  step.warned ? 1 : 0);
    }
    // Each setState() call reports that it is done, the two unknown states included, which makes
    // six.
    EXPECT_EQ(done.size(), std::size(steps));
    // The server's state never counts as the operator's request.
    EXPECT_EQ(requested.size(), 0);
}

TEST_F(PlaybackControlsTest, ClickingTheCheckedPlayButtonRequestsPlayOnceMore) {
    PlaybackControls controls(PlaybackViewMode::Program);
    controls.show();
    // Set before the spies exist, so their counts start with the first click.
    controls.setState(QStringLiteral("play"));
    QSignalSpy requested(&controls, &PlaybackControls::stateChanged);
    QSignalSpy done(&controls, &PlaybackControls::stateChangeDone);
    QAbstractButton* play = button(controls, QStringLiteral("program"), "Play");
    // A click on a checked button could clear its mark. Here the mark must stay, and the click
    // must still go out as one request.
    QTest::mouseClick(play, Qt::LeftButton);
    EXPECT_TRUE(play->isChecked());
    EXPECT_EQ(controls.state(), QStringLiteral("play"));
    EXPECT_EQ(requested.size(), 1);
    EXPECT_EQ(done.size(), 1);
    QTest::mouseClick(button(controls, QStringLiteral("program"), "Stop"), Qt::LeftButton);
    EXPECT_EQ(controls.state(), QStringLiteral("stop"));
    EXPECT_FALSE(play->isChecked());
    // The spy keeps counting across both clicks, so two means one request for each.
    EXPECT_EQ(requested.size(), 2);
}

TEST_F(PlaybackControlsTest, ASeekPausesAndThenRestoresPlayOnlyWhenItWasPlaying) {
    struct Case {
        const char* before;
        const char* during;
        const char* after;
    };
    // Only "play" comes back after the seek. A stopped feed ends up paused, because the seek
    // leaves it standing on a picture position rather than stopped.
    for (const Case& c : {Case{"play", "pause", "play"}, Case{"stop", "pause", "pause"},
                          Case{"pause", "pause", "pause"}}) {
        SCOPED_TRACE(c.before);
        PlaybackControls controls(PlaybackViewMode::Preview);
        controls.setState(QString::fromLatin1(c.before));
        QSignalSpy requested(&controls, &PlaybackControls::stateChanged);
        controls.handleSeekStarting();
        EXPECT_EQ(controls.state(), QString::fromLatin1(c.during));
        // The server reports the pause before the seek ends.
        controls.setState(QStringLiteral("pause"));
        // By now state() says "pause" in all three cases, so the state to return to must have been
        // remembered when the seek started; reading it here would never bring play back.
        controls.handleSeekEnding();
        EXPECT_EQ(controls.state(), QString::fromLatin1(c.after));
        // One request at the start and one at the end, even for a feed that was paused all along.
        // The reported pause in between adds none.
        EXPECT_EQ(requested.size(), 2);
    }
}

TEST_F(PlaybackControlsTest, WithoutAFeedObjectEveryCommandOnlyWarns) {
    PlaybackControls controls(PlaybackViewMode::Preview);
    controls.show();
    QSignalSpy setIn(&controls, &PlaybackControls::setInpoint);
    QSignalSpy setOut(&controls, &PlaybackControls::setOutpoint);
    // The session's undo stack shows whether a command was carried out after all: it must stay
    // empty through every case.
    const QUndoStack* stack = session->getQUndoStack();
    struct Case {
        const char* name;
        std::function<void()> act;
        const char* warning;
    };
    // The actions hold the controls by reference and run inside this test, while the controls
    // still exist. The frame steps and the position seek have no button here and are called
    // directly.
    const std::vector<Case> cases = {
        {"seek in point",
         [&] { QTest::mouseClick(button(controls, "preview", "SeekInpoint"), Qt::LeftButton); },
         "Failed to init seek inpoint"},
        {"previous",
         [&] { QTest::mouseClick(button(controls, "preview", "Previous"), Qt::LeftButton); },
         "Failed to init prevMedia"},
        {"next", [&] { QTest::mouseClick(button(controls, "preview", "Next"), Qt::LeftButton); },
         "Failed to init nextMedia"},
        {"seek out point",
         [&] { QTest::mouseClick(button(controls, "preview", "SeekOutpoint"), Qt::LeftButton); },
         "Failed to init seekOutpoint"},
        {"frame back", [&] { controls.handlePrevFrame(); }, "Failed to init StepCommand"},
        {"frame on", [&] { controls.handleNextFrame(); }, "Failed to init StepCommand"},
        {"seek", [&] { controls.handleSeekPosition(1.5); }, "Failed to init SeekCommand"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        warnings.lines.clear();
        c.act();
        // Comparing the whole list demands exactly one such warning with exactly this text, so a
        // second failed command would show up too.
        EXPECT_EQ(warningsStartingWith(QStringLiteral("Failed to init")),
                  QStringList{QString::fromLatin1(c.warning)});
        EXPECT_EQ(stack->count(), 0);
    }
    // The set buttons need no feed object: they only emit a signal and leave the work to whoever
    // listens.
    QTest::mouseClick(button(controls, "preview", "SetInpoint"), Qt::LeftButton);
    QTest::mouseClick(button(controls, "preview", "SetOutpoint"), Qt::LeftButton);
    EXPECT_EQ(setIn.size(), 1);
    EXPECT_EQ(setOut.size(), 1);
}

} // namespace
} // namespace tessarine::test
