// The take choices: what a first start shows, what a settings file restores, what each click
// saves, that they survive a restart and that every bound player shares them.
#include "take_controls_fixture.h"

#include "common/widgets/zvedit.h"

#include "glimvane/media/transitiontype.h"
#include "glimvane/playback/playbackenums.h"

#include <QtWidgets/QApplication>

namespace tessarine::test {
namespace {

using Checked = std::vector<std::string>;

// SetUp removed the settings file, so everything shown here is a default. The choices are checked
// twice, as checked buttons and through the getters, where a mode of true stands for Swap.
TEST_F(TakeControlsTest, AFirstStartChecksInpointCrossfadeOneSecondAndSwap) {
    TakeControls controls;
    EXPECT_EQ(checkedButtons(controls), (Checked{kInpoint, kCrossfade, kSwap}));
    EXPECT_EQ(durationOf(controls)->value(), 1.0);
    EXPECT_FALSE(durationOf(controls)->isReadOnly());
    EXPECT_EQ(controls.startPoint(), TakeStartPoint::inpoint);
    EXPECT_EQ(controls.transitionType(), TransitionType::crossfade);
    EXPECT_TRUE(controls.mode());
    // Controls not bound to a player keep their choices in this group; the rows and file checks
    // below write and read the same name.
    EXPECT_EQ(controls.getConfigGroup(), QStringLiteral("Playback_default"));
    EXPECT_TRUE(warnings.lines.isEmpty()) << warnings.lines.join(QLatin1Char('\n')).toStdString();
}

// Each row writes a whole settings file, opens a session over it and then builds the controls,
// which read the choices while being constructed.
TEST_F(TakeControlsTest, TheSettingsFileRestoresTheChoicesAsWritten) {
    struct Case {
        const char* name;
        QByteArray file;
        Checked checked;
        double duration;
        bool readOnly;
    };
    // TAKE_TRANSITION 0 is crossfade, 1 dip and 2 direct cut; TAKE_FROM 1 is current; a false
    // toggle is Copy. A key left out falls back to its default, as TAKE_FROM does in the second
    // row. Text that is no number differs from a missing key: the duration "soon" reads as 0.0,
    // not as the default 1.0.
    const std::vector<Case> cases = {
        {"every choice away from its default",
         "[Playback_default]\nTAKE_FROM=1\nTAKE_TRANSITION=1\nTAKE_DURATION=2.5\n"
         "TAKE_PRESET_TOGGLE=false\n",
         {kCurrent, kDip, kCopy},
         2.5,
         false},
        {"direct cut leaves the duration read-only",
         "[Playback_default]\nTAKE_TRANSITION=2\nTAKE_DURATION=0\n",
         {kInpoint, kDirectCut, kSwap},
         0.0,
         true},
        {"another group's choices are not these",
         "[Playback_0]\nTAKE_FROM=1\nTAKE_TRANSITION=2\nTAKE_PRESET_TOGGLE=false\n",
         {kInpoint, kCrossfade, kSwap},
         1.0,
         false},
        // Values no button stands for check nothing; the editor refuses a duration beyond its
        // range and keeps the one it had.
        {"values out of range",
         "[Playback_default]\nTAKE_FROM=7\nTAKE_TRANSITION=-1\nTAKE_DURATION=12.5\n",
         {kSwap},
         0.0,
         false},
        {"text that is no number",
         "[Playback_default]\nTAKE_FROM=later\nTAKE_DURATION=soon\n",
         {kInpoint, kCrossfade, kSwap},
         0.0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the session, so no controls may be alive at this point; those of the row before
        // ended with its loop body. An ASSERT inside the helper only leaves the helper, hence the
        // wrapper that stops the test.
        ASSERT_NO_FATAL_FAILURE(startSession(c.file));
        TakeControls controls;
        EXPECT_EQ(checkedButtons(controls), c.checked);
        EXPECT_EQ(durationOf(controls)->value(), c.duration);
        EXPECT_EQ(durationOf(controls)->isReadOnly(), c.readOnly);
    }
}

TEST_F(TakeControlsTest, EachClickSavesEveryChoiceAtOnce) {
    TakeControls controls;
    controls.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&controls));
    Configuration* configuration = session->configuration();
    // Reads a choice through the session's live configuration. beginGroup and endGroup must stay
    // paired, or later reads and writes would land under the wrong group. The stored helper
    // instead opens the settings file on its own.
    const auto saved = [&](ConfigurationOption option) {
        configuration->beginGroup(QStringLiteral("Playback_default"));
        const QVariant value = configuration->value(option);
        configuration->endGroup();
        return value;
    };

    ASSERT_NO_FATAL_FAILURE(click(controls, kDirectCut));
    EXPECT_TRUE(durationOf(controls)->isReadOnly());
    EXPECT_EQ(saved(TAKE_TRANSITION).toInt(), 2);
    // The other choices were written with it, as shown.
    EXPECT_EQ(stored(QStringLiteral("Playback_default"), TAKE_FROM).toInt(), 0);
    // Nobody touched the duration, the start point or the mode; they are in the file because the
    // first click saved the shown defaults along with the transition.
    EXPECT_EQ(stored(QStringLiteral("Playback_default"), TAKE_DURATION).toDouble(), 1.0);
    EXPECT_EQ(stored(QStringLiteral("Playback_default"), TAKE_PRESET_TOGGLE).toBool(), true);

    ASSERT_NO_FATAL_FAILURE(click(controls, kCrossfade));
    // Leaving direct cut must make the duration editable again, otherwise the typing further down
    // would have no effect.
    EXPECT_FALSE(durationOf(controls)->isReadOnly());
    EXPECT_EQ(saved(TAKE_TRANSITION).toInt(), 0);

    ASSERT_NO_FATAL_FAILURE(click(controls, kCurrent));
    EXPECT_EQ(saved(TAKE_FROM).toInt(), 1);
    ASSERT_NO_FATAL_FAILURE(click(controls, kCopy));
    EXPECT_EQ(saved(TAKE_PRESET_TOGGLE).toBool(), false);
    ASSERT_NO_FATAL_FAILURE(click(controls, kDip));
    EXPECT_EQ(saved(TAKE_TRANSITION).toInt(), 1);

    ASSERT_NO_FATAL_FAILURE(typeDuration(controls, QStringLiteral("2.5")));
    EXPECT_EQ(durationOf(controls)->value(), 2.5);
    EXPECT_EQ(saved(TAKE_DURATION).toDouble(), 2.5);
    // Choices within a set exclude each other: after clicks on DirectCut, Crossfade and Dip only
    // the last one remains checked.
    EXPECT_EQ(checkedButtons(controls), (Checked{kCurrent, kDip, kCopy}));
}

TEST_F(TakeControlsTest, ReturnInTheDurationTakesTheKeyboardFocusAway) {
    TakeControls controls;
    controls.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&controls));
    // Focus belongs to the active window, so without this the final check could pass merely
    // because nothing had focus.
    controls.activateWindow();
    ASSERT_NO_FATAL_FAILURE(typeDuration(controls, QStringLiteral("3")));
    EXPECT_EQ(durationOf(controls)->value(), 3.0);
    QWidget* focused = QApplication::focusWidget();
    // No focus at all is fine, and so is focus on some other widget. The editor's inner line edit
    // is what typeDuration focuses, so the editor's descendants are ruled out as well as the
    // editor.
    EXPECT_FALSE(focused &&
                 (focused == durationOf(controls) || durationOf(controls)->isAncestorOf(focused)))
        << (focused ? focused->metaObject()->className() : "none");
}

TEST_F(TakeControlsTest, TheChoicesSurviveARestart) {
    {
        // The inner scope ends these controls before restartSession deletes the session they work
        // with. All three clicks move away from the defaults, so a choice that was lost would show
        // up as Inpoint, Crossfade or Swap.
        TakeControls controls;
        controls.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&controls));
        ASSERT_NO_FATAL_FAILURE(click(controls, kCurrent));
        ASSERT_NO_FATAL_FAILURE(click(controls, kDirectCut));
        ASSERT_NO_FATAL_FAILURE(click(controls, kCopy));
    }
    // Unlike startSession, this leaves the settings file alone, so the new session sees just what
    // the old one wrote.
    restartSession();
    TakeControls controls;
    EXPECT_EQ(checkedButtons(controls), (Checked{kCurrent, kDirectCut, kCopy}));
    // The read-only state has no key of its own; it has to be derived again from the restored
    // direct cut.
    EXPECT_TRUE(durationOf(controls)->isReadOnly());
    // In the file itself, where the next start reads them.
    const QByteArray file = readSettingsFile();
    EXPECT_TRUE(file.contains("[Playback_default]")) << file.toStdString();
    EXPECT_TRUE(file.contains("TAKE_TRANSITION=2")) << file.toStdString();
}

} // namespace
} // namespace tessarine::test
