// The timecode cue group and cue objects: their setters and the order of their signals, the
// timecode text of a cue against the foundation's SMPTE timecode at the common rates, the
// derived status and media label, replaced and removed cues, and the SDK forms.
#include "media_test_support.h"

#include "framework/qt_message_capture.h"

#include "common/media/guimediaslot.h"
#include "common/media/guiplaylist.h"
#include "common/media/guitimecodecue.h"
#include "common/media/guitimecodecuegroup.h"
#include "util/smptetimecode.h"

#include "glimvane/media/cue_group.h"
#include "glimvane/media/media_slot.h"
#include "glimvane/media/playlist.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLoggingCategory>
#include <QtCore/QScopeGuard>
#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>

#include <cmath>

namespace tessarine::test {
namespace {

// Drives a cue group and its cues through their setters and compares stored values, derived texts
// and status, and the exact sequence of signals. Most tests put a cue into a known state, start a
// signal log or spy, make one change and compare what was recorded, so the log has to start after
// the preparation. Removed cues are destroyed through deferred deletion, which a plain
// processEvents call outside an event loop leaves queued; this helper delivers just those
// deletions and no other posted events. Tests use that split to look at a cue between its removal
// and its destruction, and the last one compares whole groups in their SDK form.
void runDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class CueValues : public ::testing::Test {
protected:
    // The group is declared before the cue, so it is already constructed when the initialiser asks
    // it for cue number 2.
    CueValues() : group(3), cue(group.createCue(2)) {}

    // The signals of the cue alone from here on.
    void watchCue() { log.watch(cue, QStringLiteral("cue")); }

    // The group owns its cues as child objects, so the cue is a plain pointer that goes stale once
    // the cue is removed or replaced and the deferred deletion has run.
    GuiTimecodeCueGroup group;
    GuiTimecodeCue* cue;
    SignalLog log;
};

// The cue's text is the SMPTE text of its frame, and the text reads back to the same frame, at
// every sampled frame of a day: the first minutes whole, every frame around each tenth minute
// (where drop-frame counting keeps its labels) and a stride through the rest.
TEST_F(CueValues, TimecodeTextAgreesWithSmpteTimecodeThroughTheDay) {
    // Drop-frame counting skips 2 labels in each minute except every tenth at nominal 30. A day
    // has 1440 - 144 = 1296 such minutes, so it holds 30 * 86400 - 2 * 1296 = 2589408 frames, and
    // twice that at nominal 60. The rounded rate 29.97 and the exact 30000/1001 must give the same
    // labels.
    const struct {
        const char* name;
        double rate;
        bool dropFrame;
        uint16_t nominal;
        int64_t framesPerDay;
    } rates[] = {
        {"25", 25.0, false, 25, 25 * 86400},
        {"30", 30.0, false, 30, 30 * 86400},
        {"29.97 DF", 29.97, true, 30, 2589408},
        {"30000/1001 DF", 30000.0 / 1001.0, true, 30, 2589408},
        {"59.94 DF", 59.94, true, 60, 2 * 2589408},
        {"60000/1001 DF", 60000.0 / 1001.0, true, 60, 2 * 2589408},
    };
    // Every text set writes a debug line: a million of them here.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    // The filter rules are global to the process, so the guard drops this one however the test
    // ends, and later tests log as usual.
    const auto restore = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    // A second cue parses the text, so the result cannot come from state left in the cue that
    // wrote it.
    GuiTimecodeCue* reader = group.createCue(9);
    for (const auto& rate : rates) {
        SCOPED_TRACE(rate.name);
        std::vector<int64_t> frames;
        // 130 seconds take in the first two label jumps. At nominal 30, frame 1800 is labelled
        // 00:01:00;02 and frame 3598 is labelled 00:02:00;02.
        for (int64_t frame = 0; frame < 130 * rate.nominal; ++frame)
            frames.push_back(frame);
        // A day has 144 blocks of ten minutes and the division is exact: 2589408 / 144 = 17982
        // frames, or 15000 at 25 fps.
        const int64_t tenMinutes = rate.framesPerDay / 144;
        // From two seconds before the boundary to 70 seconds after it, each window covers the
        // tenth minute, which keeps its labels, and the start of the next minute, which drops some
        // again.
        for (int64_t boundary = tenMinutes; boundary < rate.framesPerDay; boundary += tenMinutes)
            for (int64_t frame = boundary - 2 * rate.nominal; frame < boundary + 70 * rate.nominal;
                 ++frame)
                frames.push_back(frame);
        // 41 shares no factor with 25, 30 or 60, so the samples drift through all frame positions
        // within a second and do not keep hitting the same few.
        for (int64_t frame = 0; frame < rate.framesPerDay; frame += 41)
            frames.push_back(frame);
        // The last frame of the day is the highest label, and the stride need not land on it.
        frames.push_back(rate.framesPerDay - 1);
        int failures = 0;
        for (const int64_t frame : frames) {
            // Seconds from a division by a fractional rate may lie a hair below the frame they
            // stand for, so the text matches only if the cue tolerates that on the way back to a
            // frame number.
            cue->setTimecode(static_cast<double>(frame) / rate.rate, rate.rate, rate.dropFrame,
                             true);
            const std::string expected = SmpteTimecode(rate.dropFrame ? DropFrame : NonDropFrame,
                                                       static_cast<int>(frame), rate.nominal)
                                             .toString();
            const QString text = cue->timecodeString();
            // The reader needs a rate before it can interpret text. Clearing its time as well
            // keeps the previous frame's result from passing for this one.
            reader->setTimecode(0.0, rate.rate, rate.dropFrame, false);
            reader->setTimecodeString(text);
            const Timecode read = reader->getTimecode();
            if (text.toStdString() != expected || read.frameCount != frame ||
                read.dropFrame != rate.dropFrame) {
                ADD_FAILURE() << "frame " << frame << ": " << text.toStdString() << " (SMPTE "
                              << expected << "), read back as " << read.frameCount;
                // Five failures end the current rate only; the outer loop goes on with the next
                // one.
                if (++failures == 5)
                    break;
            }
        }
    }
}

TEST_F(CueValues, TimecodeTextFormsPlaceholdersAndClamps) {
    // Each row gives the rate and text to enter, then the expected state. Fields that are too
    // large are clamped and not carried over: at 25 fps, frame 30 becomes 24, which is 0.96 s, and
    // 25 hours become the last frame of the day, 2159999 / 25 = 86399.96 s. Text in another form,
    // such as a one-digit hour or a comma, leaves the cue unset at 0 seconds.
    const struct {
        double rate;
        bool dropFrame;
        const char* text;
        bool isSet;
        double seconds;
        double rateAfter;
        const char* shown;
    } cases[] = {
        {25.0, false, "01:02:03:04", true, 3723.0 + 4.0 / 25.0, 25.0, "01:02:03:04"},
        {25.0, false, "-00:00:01:00", true, -1.0, 25.0, "-00:00:01:00"},
        {25.0, false, "00:00:75:00", true, 59.0, 25.0, "00:00:59:00"},
        {25.0, false, "00:00:00:30", true, 24.0 / 25.0, 25.0, "00:00:00:24"},
        {25.0, false, "25:00:00:00", true, (25.0 * 86400 - 1) / 25.0, 25.0, "23:59:59:24"},
        // Milliseconds bring their own rate.
        {25.0, false, "00:00:01.500", true, 1.5, 1000.0, "00:00:01.500"},
        {29.97, true, "00:01:00;02", true, 1800 / 29.97, 29.97, "00:01:00;02"},
        {59.94, true, "00:10:00;00", true, 35964 / 59.94, 59.94, "00:10:00;00"},
        {25.0, false, "--:--:--:--", false, 0.0, 25.0, "--:--:--:--"},
        {29.97, true, "1:02:03:04", false, 0.0, 29.97, "--:--:--;--"},
        {25.0, false, "00:00:01,00", false, 0.0, 25.0, "--:--:--:--"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from a set time of 7 seconds means that refused text has to clear both the time
        // and the set flag to pass.
        cue->setTimecode(7.0, c.rate, c.dropFrame, true);
        cue->setTimecodeString(QString::fromLatin1(c.text));
        EXPECT_EQ(cue->isTimecodeSet(), c.isSet);
        EXPECT_NEAR(cue->getTimecodeSeconds(), c.seconds, 1e-9);
        // A cue without a time hands out a timecode with rate 0, although the cue still keeps its
        // own rate for later text.
        EXPECT_EQ(cue->getTimecode().frameRate, c.isSet ? c.rateAfter : 0.0);
        // Entering the time again with the expected rate ties the shown text to seconds and rate
        // and not to what was typed: 00:00:75:00 was stored as 59 seconds and shows as
        // 00:00:59:00.
        cue->setTimecode(cue->getTimecodeSeconds(), c.rateAfter, c.dropFrame, c.isSet);
        EXPECT_EQ(cue->timecodeString(), QString::fromLatin1(c.shown));
    }
}

TEST_F(CueValues, TextWithoutRateIsRefusedWithItsWarning) {
    // A set time with rate 0 is the state under test. Unlike malformed text, which clears the
    // time, text that meets no rate leaves the 4 seconds untouched and emits nothing.
    cue->setTimecode(4.0, 0.0, false, true);
    watchCue();
    QtMessageCapture messages;
    cue->setTimecodeString(QStringLiteral("00:00:01:00"));
    EXPECT_EQ(
        messages.count(QtWarningMsg,
                       QStringLiteral("Unable to interpret timecode without fps: \"00:00:01:00\"")),
        1);
    EXPECT_TRUE(log.names.isEmpty());
    EXPECT_EQ(cue->getTimecodeSeconds(), 4.0);
}

// The same text again changes nothing; a text that means the same time in another form makes
// an editor show the normalised text again, once, from the event loop, and never after the
// cue is gone.
TEST_F(CueValues, NormalisedTextIsAnnouncedAgainFromTheEventLoop) {
    // This supplies the 25 fps that the following texts need, without setting a time.
    cue->setTimecode(0.0, 25.0, false, false);
    cue->setTimecodeString(QStringLiteral("00:00:59:00"));
    ASSERT_EQ(cue->timecodeString(), QStringLiteral("00:00:59:00"));
    QSignalSpy text(cue, &GuiTimecodeCue::timecodeStringChanged);
    cue->setTimecodeString(QStringLiteral("00:00:59:00"));
    QCoreApplication::processEvents();
    EXPECT_EQ(text.count(), 0);
    // 99 seconds clamp to the 59 already stored, so the time does not change, yet an editor still
    // shows the typed 99. The signal has to come later, from the event loop, which is why the
    // count is still 0 right after the call.
    cue->setTimecodeString(QStringLiteral("00:00:99:00"));
    EXPECT_EQ(text.count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(text.count(), 1);

    // This leaves a second announcement pending while the cue is removed. The helper delivers only
    // the deletion, so the cue is gone before the event loop would get to the announcement.
    cue->setTimecodeString(QStringLiteral("00:00:99:00"));
    group.removeCue(cue);
    runDeferredDeletes();
    QCoreApplication::processEvents();
    EXPECT_EQ(text.count(), 1);
}

TEST_F(CueValues, SetTimecodeSignalsInOrder) {
    // The rows pin which signals belong to which change. A new rate at the same 5 seconds alters
    // only the text, a cleared cue keeps its seconds and so emits no timecodeChanged, and
    // repeating all four values emits nothing and returns false.
    const struct {
        const char* name;
        std::function<void(GuiTimecodeCue&)> before;
        double seconds;
        double rate;
        bool dropFrame;
        bool isSet;
        bool changed;
        QStringList signalNames;
    } cases[] = {
        {"first time",
         [](GuiTimecodeCue&) {},
         5.0,
         25.0,
         false,
         true,
         true,
         {"timecodeChanged", "isTimecodeSetChanged", "statusChanged", "timecodeStringChanged"}},
        {"a new time",
         [](GuiTimecodeCue& c) { c.setTimecode(5.0, 25.0, false, true); },
         6.0,
         25.0,
         false,
         true,
         true,
         {"timecodeChanged", "statusChanged", "timecodeStringChanged"}},
        {"a new rate",
         [](GuiTimecodeCue& c) { c.setTimecode(5.0, 25.0, false, true); },
         5.0,
         29.97,
         true,
         true,
         true,
         {"timecodeStringChanged"}},
        // The text of a cue without a time is the placeholder before and after.
        {"a new time while unset",
         [](GuiTimecodeCue& c) { c.setTimecode(5.0, 25.0, false, false); },
         6.0,
         25.0,
         false,
         false,
         true,
         {"timecodeChanged", "statusChanged"}},
        {"cleared",
         [](GuiTimecodeCue& c) { c.setTimecode(5.0, 25.0, false, true); },
         5.0,
         25.0,
         false,
         false,
         true,
         {"isTimecodeSetChanged", "statusChanged", "timecodeStringChanged"}},
        {"the same",
         [](GuiTimecodeCue& c) { c.setTimecode(5.0, 25.0, false, true); },
         5.0,
         25.0,
         false,
         true,
         false,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Creating number 50 again replaces the cue of the previous row, so each row starts from a
        // new cue with default values.
        GuiTimecodeCue* fresh = group.createCue(50);
        // The preparation runs before the log is attached, so its own signals stay out of the
        // comparison.
        c.before(*fresh);
        SignalLog freshLog;
        freshLog.watch(fresh, QStringLiteral("cue"));
        EXPECT_EQ(fresh->setTimecode(c.seconds, c.rate, c.dropFrame, c.isSet), c.changed);
        QStringList expected;
        for (const QString& name : c.signalNames)
            expected << QStringLiteral("cue.") + name;
        EXPECT_EQ(freshLog.names, expected);
    }
}

TEST_F(CueValues, StatusAndMediaLabelFollowActionTimeAndResolvedMedia) {
    auto intro = std::make_shared<GuiMediaSlot>(SlotIdentifier{2, 7},
                                                MediaSlot("Intro", "file:///intro.y4m"));
    auto unnumbered =
        std::make_shared<GuiMediaSlot>(SlotIdentifier{0, 7}, MediaSlot("Lost", "file:///lost.y4m"));
    // The GUI playlist is built from the address of this one, which is declared first and
    // therefore outlives it.
    Playlist show;
    show.setName("Show");
    auto playlist = std::make_shared<const GuiPlaylist>(4u, &show);
    // The rows separate two conditions. An action is valid if it is Stop, or Play with a usable
    // slot or playlist; the status is Normal only if a time is set as well. Stop shows an empty
    // label even with a slot resolved, while no action keeps the slot's label. A slot in
    // collection 0 counts as no media.
    const struct {
        const char* name;
        GuiTimecodeCue::CueAction action;
        std::shared_ptr<GuiMediaSlot> slot;
        std::shared_ptr<const GuiPlaylist> playlist;
        bool timeSet;
        GuiTimecodeCue::CueStatus status;
        bool actionValid;
        const char* label;
    } cases[] = {
        {"play, nothing resolved", GuiTimecodeCue::Play, nullptr, nullptr, true,
         GuiTimecodeCue::InvalidStatus, false, "No media"},
        {"play a slot", GuiTimecodeCue::Play, intro, nullptr, true, GuiTimecodeCue::Normal, true,
         "7. Intro"},
        {"play a slot without a time", GuiTimecodeCue::Play, intro, nullptr, false,
         GuiTimecodeCue::InvalidStatus, true, "7. Intro"},
        {"play a slot of collection 0", GuiTimecodeCue::Play, unnumbered, nullptr, true,
         GuiTimecodeCue::InvalidStatus, false, "No media"},
        {"play a playlist", GuiTimecodeCue::Play, nullptr, playlist, true, GuiTimecodeCue::Normal,
         true, "4. Show"},
        {"stop", GuiTimecodeCue::Stop, intro, nullptr, true, GuiTimecodeCue::Normal, true, ""},
        {"no action", GuiTimecodeCue::None, intro, nullptr, true, GuiTimecodeCue::InvalidStatus,
         false, "7. Intro"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One cue serves all rows, so every input is set each time to overwrite the row before.
        // The null playlist set after a slot must leave that slot in place, or the rows that play
        // a slot would read "No media".
        cue->setAction(c.action);
        cue->setSlot(c.slot);
        cue->setPlaylist(c.playlist);
        cue->setTimecode(1.0, 25.0, false, c.timeSet);
        EXPECT_EQ(cue->status(), c.status);
        EXPECT_EQ(cue->isActionValid(), c.actionValid);
        EXPECT_EQ(cue->mediaLabel(), QString::fromLatin1(c.label));
    }
}

TEST_F(CueValues, MediaIdChangeDropsResolvedMediaAndSignalsOnlyOnChange) {
    // The identifier goes in before the slot, because a changed identifier drops whatever media
    // was resolved.
    cue->setMediaId(SlotIdentifier{2, 7});
    cue->setSlot(
        std::make_shared<GuiMediaSlot>(SlotIdentifier{2, 7}, MediaSlot("Intro", "file:///i.y4m")));
    watchCue();
    // Setting an equal identifier must neither signal nor drop the slot, or an unchanged update
    // would lose the resolved media.
    cue->setMediaId(SlotIdentifier{2, 7});
    EXPECT_TRUE(log.names.isEmpty());
    EXPECT_TRUE(cue->getSlot());
    // Same numbers under another kind of identifier are another identifier.
    cue->setMediaId(EntryIdentifier(2, 7, 0));
    EXPECT_EQ(log.names, QStringList({"cue.mediaUrlChanged", "cue.statusChanged"}));
    EXPECT_FALSE(cue->getSlot());
    // The URL carries all three numbers of the entry, including the trailing 0.
    EXPECT_EQ(cue->mediaUrl(), QUrl(QStringLiteral("core://playlists/2/entries/7.0")));
    log.names.clear();
    // No playlist was set before, yet the signals are expected: setting resolved media announces
    // label, validity and status without comparing. The setters for the identifier and the action
    // do compare first.
    cue->setPlaylist(nullptr);
    EXPECT_EQ(log.names, QStringList({"cue.mediaLabelChanged", "cue.isActionValidChanged",
                                      "cue.statusChanged"}));
    log.names.clear();
    cue->setAction(GuiTimecodeCue::Stop);
    EXPECT_EQ(log.names,
              QStringList({"cue.actionChanged", "cue.isActionValidChanged", "cue.statusChanged"}));
    // A playlist numbered 0 is no valid target and yields an empty URL.
    cue->setMediaId(PlaylistIdentifier{0});
    EXPECT_EQ(cue->mediaUrl(), QUrl());
}

TEST_F(CueValues, SettersSignalOnlyOnChange) {
    watchCue();
    // These are the values a new cue already holds, so this block also fixes the defaults: empty
    // label, inactive, unknown trigger state, crossfade, duration 0 and no action.
    cue->setLabel(QString());
    cue->setIsActive(false);
    cue->setTriggeredState(GuiTimecodeCue::UnknownTriggeredState);
    cue->setTransitionType(GuiTimecodeCue::Crossfade);
    cue->setTransitionDuration(0.0);
    cue->setAction(GuiTimecodeCue::None);
    EXPECT_TRUE(log.names.isEmpty());
    cue->setTransitionDuration(1.5);
    // The two durations differ as doubles, but by too little to count as a change, so the log
    // below holds transitionDurationChanged once.
    cue->setTransitionDuration(1.5 + 1e-14);
    cue->setLabel(QStringLiteral("Doors"));
    cue->setTriggeredState(GuiTimecodeCue::Triggered);
    EXPECT_EQ(log.names, QStringList({"cue.transitionDurationChanged", "cue.labelChanged",
                                      "cue.triggeredStateChanged"}));
    // The same log now records the group too, with its own prefix; the names gathered so far are
    // cleared so that the next checks see only the group.
    log.watch(&group, QStringLiteral("group"));
    log.names.clear();
    group.setName(QString());
    group.setIsActive(false);
    group.setIsCollapsed(false);
    EXPECT_TRUE(log.names.isEmpty());
    group.setIsCollapsed(true);
    group.setName(QStringLiteral("Evening"));
    EXPECT_EQ(log.names, QStringList({"group.isCollapsedChanged", "group.nameChanged"}));
}

// A cue made under a taken number replaces the one there: the old one is announced removed and
// deleted once the event loop runs, so no view keeps a cue that the group no longer lists.
TEST_F(CueValues, CueCreatedUnderTakenNumberReplacesAndDeletesTheOldOne) {
    // The guarded pointer turns null when the cue is destroyed, which lets the test tell removed
    // from deleted.
    QPointer<GuiTimecodeCue> old = cue;
    QSignalSpy removed(&group, &GuiTimecodeCueGroup::cueRemoved);
    QSignalSpy added(&group, &GuiTimecodeCueGroup::cueAdded);
    SignalLog groupLog;
    groupLog.watch(&group, QStringLiteral("group"));
    GuiTimecodeCue* fresh = group.createCue(2);
    // Removal comes before addition, so a listener never sees two cues under one number, and the
    // list change is announced once, after both.
    EXPECT_EQ(groupLog.names,
              QStringList({"group.cueRemoved", "group.cueAdded", "group.cuesChanged"}));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).value<GuiTimecodeCue*>(), old.data());
    EXPECT_EQ(added.at(0).at(0).value<GuiTimecodeCue*>(), fresh);
    EXPECT_EQ(group.cues(), QList<GuiTimecodeCue*>({fresh}));
    EXPECT_EQ(group.findCue(2), fresh);
    // Still there for the listeners of the removal.
    EXPECT_TRUE(old);
    runDeferredDeletes();
    EXPECT_FALSE(old);
    // Cues are children of the group, so a single child shows that the replaced cue was really
    // destroyed and not just unlisted.
    EXPECT_EQ(group.children().size(), 1);
}

TEST_F(CueValues, RemovingCuesByNumber) {
    GuiTimecodeCue* seven = group.createCue(7);
    GuiTimecodeCue* one = group.createCue(1);
    // Cues were created as 2, 7, 1 and are listed by number, not by order of creation.
    EXPECT_EQ(group.cues(), QList<GuiTimecodeCue*>({one, cue, seven}));
    QPointer<GuiTimecodeCue> watched = seven;
    SignalLog groupLog;
    groupLog.watch(&group, QStringLiteral("group"));
    EXPECT_TRUE(group.removeCue(seven));
    EXPECT_EQ(groupLog.names, QStringList({"group.cueRemoved", "group.cuesChanged"}));
    // The deferred deletion has not run yet, so the pointer still refers to a live cue; the call
    // returns false because number 7 is no longer listed. Running the deletions earlier would
    // leave this pointer dangling.
    EXPECT_FALSE(group.removeCue(seven));
    EXPECT_FALSE(group.removeCue(nullptr));
    EXPECT_EQ(group.findCue(7), nullptr);
    EXPECT_EQ(group.cues(), QList<GuiTimecodeCue*>({one, cue}));
    runDeferredDeletes();
    EXPECT_FALSE(watched);
    // A cue of another group under a number this group holds takes this group's cue out.
    GuiTimecodeCueGroup other(4);
    // Removal goes by the cue's number and not by its address, so passing this cue removes the
    // group's own number 1 while the other group keeps its cue.
    GuiTimecodeCue* stranger = other.createCue(1);
    QPointer<GuiTimecodeCue> ownOne = one;
    EXPECT_TRUE(group.removeCue(stranger));
    runDeferredDeletes();
    EXPECT_FALSE(ownOne);
    EXPECT_EQ(other.findCue(1), stranger);
}

TEST_F(CueValues, SdkFormsCarryEveryField) {
    // Only the action of this cue is set, so it shows how the untouched defaults come out in the
    // SDK form.
    GuiTimecodeCue* three = group.createCue(3);
    // The accented letter checks that the name survives the conversion to a byte string and back
    // in comparison.
    group.setName(QStringLiteral("Évening"));
    group.setIsActive(true);
    group.setIsCollapsed(true);
    cue->setLabel(QStringLiteral("Doors"));
    cue->setTimecode(68400.0, 25.0, false, true);
    cue->setAction(GuiTimecodeCue::Play);
    cue->setMediaId(SlotIdentifier{1, 4});
    cue->setIsActive(true);
    cue->setTriggeredState(GuiTimecodeCue::Triggered);
    cue->setTransitionType(GuiTimecodeCue::DipToColor);
    cue->setTransitionDuration(0.5);
    three->setAction(GuiTimecodeCue::Stop);

    const CueGroup sdk = GuiTimecodeCueGroup::toSdkType(group);
    EXPECT_EQ(sdk.getName(), "Évening");
    EXPECT_TRUE(sdk.isActive());
    ASSERT_EQ(sdk.getCues().size(), 2u);
    // The SDK map is keyed by cue number, so its first and last keys are the lowest and highest
    // numbers.
    EXPECT_EQ(sdk.getCues().begin()->first, 2);
    EXPECT_EQ(sdk.getCues().rbegin()->first, 3);
    // 68400 seconds is 19:00:00. No slot was ever resolved for this cue, so the media address must
    // come from the identifier alone.
    Cue doors(68400.0, "Doors", CueAction::play, "core://collections/1/slots/4");
    doors.setActive(true);
    doors.setState(CueTriggerState::triggered);
    doors.setTransitionType(TransitionType::dipToColor);
    doors.setTransitionDuration(0.5);
    EXPECT_EQ(sdk.getCues().at(2), doors);
    // A cue without a time becomes an absent time and not 0 seconds, which would be midnight.
    // Active flag and state are spelled out so that the comparison does not lean on the defaults
    // of the SDK type.
    Cue stop(std::nullopt, "", CueAction::stop, "");
    stop.setActive(false);
    stop.setState(CueTriggerState::unknown);
    EXPECT_EQ(sdk.getCues().at(3), stop);
    group.setIsActive(false);
    EXPECT_FALSE(GuiTimecodeCueGroup::toSdkType(group).isActive());

    // Values 0 to 2 of each enumeration must survive the trip to the GUI enumerator and back. The
    // bound is fixed, so an enumerator with a higher value is not covered unless it is raised.
    for (int value = 0; value < 3; ++value) {
        EXPECT_EQ(GuiTimecodeCue::toSdkType(GuiTimecodeCue::fromSdk(static_cast<CueAction>(value))),
                  static_cast<CueAction>(value));
        EXPECT_EQ(
            GuiTimecodeCue::toSdkType(GuiTimecodeCue::fromSdk(static_cast<TransitionType>(value))),
            static_cast<TransitionType>(value));
        EXPECT_EQ(
            GuiTimecodeCue::toSdkType(GuiTimecodeCue::fromSdk(static_cast<CueTriggerState>(value))),
            static_cast<CueTriggerState>(value));
    }
}

} // namespace
} // namespace tessarine::test
