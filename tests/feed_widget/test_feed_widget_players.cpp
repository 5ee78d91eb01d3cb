// Each player's feed panels against the loopback server: the second player's panels show that
// player's media, address and timecodes and act on its own feeds; the first player's keep the
// session's models; transport, seeks and drops reach the server on the feed they belong to.
#include "feed_widget_fixture.h"
#include "support/feed_picture_drop.h"

#include "common/dragdrop/mediamimedata.h"
#include "common/media/guiplaylistentry.h"
#include "common/models/feedmodel.h"
#include "common/player/endactionwidget.h"
#include "common/player/endpointtimecodes.h"
#include "common/player/feedwidgetfooter.h"
#include "common/player/playbackcontrols.h"
#include "common/player/playbackpreview.h"
#include "common/player/playbacktimecodes.h"
#include "common/player/timecodedisplay.h"
#include "common/session/signalrelay.h"
#include "common/widgets/seekslider.h"
#include "common/widgets/fixedpushbuttons.h"
#include "common/widgets/seekslidermarkers.h"

#include <QtCore/QJsonObject>
#include <QtCore/QMimeData>
#include <QtGui/QDropEvent>
#include <QtTest/QSignalSpy>

namespace tessarine::test {
namespace {

// Builds the exact JSON text the server is expected to receive for one method call, so tests can
// compare whole lines. The value goes in as raw JSON, unquoted and unescaped, so callers pass a
// complete object: path "/device/players/1/preview", method "seekInpoint" and value "{}" give
// [{"op":"invoke","path":"/device/players/1/preview/methods/seekInpoint","value":{}}]. Key order
// and spacing matter, since the comparison is by string.
std::string invokeLine(const std::string& path, const std::string& method,
                       const std::string& value) {
    return R"([{"op":"invoke","path":")" + path + "/methods/" + method + R"(","value":)" + value +
           "}]";
}

// Puts a different slot on each of the four feeds, so a panel bound to the wrong player or the
// wrong mode would show an address and name belonging to another case.
TEST_F(FeedWidgetTest, EachPlayersPanelsShowThatPlayersMedia) {
    ASSERT_NO_FATAL_FAILURE(play(0, kPreview, 1, 1));
    ASSERT_NO_FATAL_FAILURE(play(0, kProgram, 1, 2));
    ASSERT_NO_FATAL_FAILURE(play(1, kPreview, 1, 4));
    // A panel made after the media started shows it at once.
    auto mainPreview = panel(0, kPreview);
    auto mainProgram = panel(0, kProgram);
    auto backupPreview = panel(1, kPreview);
    auto backupProgram = panel(1, kProgram);
    // This feed starts only after its panel exists, while the other three were already playing
    // when theirs were made. The table below therefore covers both the first reading at binding
    // and a later change.
    ASSERT_NO_FATAL_FAILURE(play(1, kProgram, 1, 3));
    struct Case {
        const char* name;
        FeedWidget* widget;
        const char* address;
        const char* media;
        const char* source;
    };
    const Case cases[] = {
        {"main preview", mainPreview.get(), "1-1:", "Countdown", "/device/players/0/preview"},
        {"main program", mainProgram.get(), "1-2:", "Colour bars", "/device/players/0/program"},
        {"backup preview", backupPreview.get(), "1-4:", "Loop", "/device/players/1/preview"},
        {"backup program", backupProgram.get(), "1-3:", "Tone 1 kHz", "/device/players/1/program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Address and name are awaited together, because a panel that has the new address but not
        // yet the matching name must not pass.
        EXPECT_TRUE(waitFor([&] {
            return addressText(*c.widget) == QLatin1String(c.address) &&
                   nameText(*c.widget) == QLatin1String(c.media);
        })) << addressText(*c.widget).toStdString()
            << " " << nameText(*c.widget).toStdString();
        // The panel's full address is compared with the replica's property rather than with a
        // literal, which ties the short label, such as "1-4:", to the feed named in the case's
        // source.
        EXPECT_EQ(c.widget->mediaAddress().toStdString(),
                  property(std::string(c.source) + "/properties/media").asString());
        EXPECT_EQ(c.widget->preview()->sourceName(), c.source);
        EXPECT_TRUE(c.widget->hasValidMedia());
    }
    // The first player's panels read the session's models, the second's models of their own.
    EXPECT_EQ(mainPreview->feedModel(), session->previewFeedModel());
    EXPECT_EQ(mainProgram->feedModel(), session->programFeedModel());
    // Were a second player's panel to share a session model, binding it would move everything else
    // that reads that model to the other player. The media check at the end of the test looks for
    // the same mistake from the session's side.
    EXPECT_NE(backupPreview->feedModel(), session->previewFeedModel());
    EXPECT_NE(backupProgram->feedModel(), session->programFeedModel());
    EXPECT_EQ(mainPreview->playerIndex(), 0);
    EXPECT_EQ(backupProgram->playerIndex(), 1);
    // Their own models are item models like the session's.
    QAbstractItemModelTester tester(backupPreview->feedModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The session's models still follow the first player.
    EXPECT_EQ(cell(session->previewFeedModel(), FeedModel::MediaColumn).toString(),
              QLatin1String("core://collections/1/slots/1"));
}

// Runs two preview panels side by side with different clips and different positions, so that each
// value read from one panel can be told apart from the other's.
TEST_F(FeedWidgetTest, TheSecondPlayersTimecodesFollowItsOwnFeed) {
    ASSERT_NO_FATAL_FAILURE(play(0, kPreview, 1, 2));
    ASSERT_NO_FATAL_FAILURE(play(1, kPreview, 1, 1));
    auto main = panel(0, kPreview);
    auto backup = panel(1, kPreview);
    // Paused at different places, each panel shows its own feed's position.
    main->playbackControls()->handlePause();
    backup->playbackControls()->handlePause();
    // Both feeds must report the pause before the seeks go out. A feed still playing would run on
    // past the position sought, and the comparisons below allow only 0.05 seconds either way.
    ASSERT_TRUE(waitFor([&] {
        return property("/device/players/0/preview/properties/state").asString() == "pause" &&
               property("/device/players/1/preview/properties/state").asString() == "pause";
    }));
    main->playbackControls()->handleSeekPosition(0.5);
    backup->playbackControls()->handleSeekPosition(1.5);
    const auto near = [](double a, double b) {
        return std::abs(a - b) < 0.05;
    };
    // First the replica must hold both positions, then the panels are checked. A failure here
    // means that the seek did not arrive or did not come back, a failure in the next wait that a
    // panel did not follow its feed.
    ASSERT_TRUE(waitFor([&] {
        return near(property("/device/players/1/preview/properties/mediaPosition").as<double>(),
                    1.5) &&
               near(property("/device/players/0/preview/properties/mediaPosition").as<double>(),
                    0.5);
    })) << property("/device/players/1/preview/properties/mediaPosition").asString();
    // The timecode displays count in nanoseconds and the slider in seconds, hence the division:
    // 1500000000 / 1e9 is 1.5.
    EXPECT_TRUE(waitFor([&] {
        return near(backup->playbackTimecodes()->playhead()->clockTime() / 1e9, 1.5) &&
               near(backup->seekSlider()->position(), 1.5) &&
               near(main->playbackTimecodes()->playhead()->clockTime() / 1e9, 0.5);
    })) << backup->playbackTimecodes()->playhead()->text().toStdString()
        << " / " << main->playbackTimecodes()->playhead()->text().toStdString();
    // Its duration and out point are those of its own clip.
    const double countdown = libraryProvider()->slot(SlotIdentifier{1, 1})->getDuration();
    EXPECT_NEAR(backup->seekSlider()->duration(), countdown, 0.001);
    EXPECT_NEAR(backup->endpointTimecodes()->outpoint()->clockTime() / 1e9, countdown, 0.001);
    // Guards the two checks above: if both clips had the same length, a panel showing the first
    // player's duration would pass them unnoticed.
    EXPECT_NE(countdown, libraryProvider()->slot(SlotIdentifier{1, 2})->getDuration());
}

// Each case acts on one panel and names the single line the server must then receive. The feed's
// path is part of that line, so an action sent to the first player's feed fails even if the method
// is right.
TEST_F(FeedWidgetTest, TheSecondPlayersTransportReachesItsOwnFeeds) {
    ASSERT_NO_FATAL_FAILURE(play(1, kPreview, 1, 4));
    ASSERT_NO_FATAL_FAILURE(play(1, kProgram, 1, 2));
    auto backupPreview = panel(1, kPreview);
    auto backupProgram = panel(1, kProgram);
    struct Case {
        const char* name;
        FeedWidget* widget;
        std::function<void(FeedWidget&)> act;
        std::string line;
    };
    // Makes an action that clicks the button with the given object name. The button has to be
    // enabled, because a click on a disabled one does nothing and would show up only as a missing
    // line. The name is kept as a pointer, so pass string literals.
    const auto click = [](const char* name) {
        return [name](FeedWidget& widget) {
            QAbstractButton* found = button(widget, QLatin1String(name));
            ASSERT_NE(found, nullptr) << name;
            ASSERT_TRUE(found->isEnabled()) << name;
            QTest::mouseClick(found, Qt::LeftButton);
        };
    };
    const std::string preview = "/device/players/1/preview";
    const std::string program = "/device/players/1/program";
    const std::vector<Case> cases = {
        {"seek to in point", backupPreview.get(), click("preview-PlaybackControls-SeekInpoint"),
         invokeLine(preview, "seekInpoint", "{}")},
        {"next", backupPreview.get(), click("preview-PlaybackControls-Next"),
         invokeLine(preview, "nextMedia", "{}")},
        {"program's previous", backupProgram.get(), click("program-PlaybackControls-Previous"),
         invokeLine(program, "prevMedia", "{}")},
        {"program's seek to out point", backupProgram.get(),
         click("program-PlaybackControls-SeekOutpoint"), invokeLine(program, "seekOutpoint", "{}")},
        // The slider's seek goes through the transport buttons.
        {"slider seek", backupPreview.get(),
         [](FeedWidget& widget) { Q_EMIT widget.seekSlider()->seekPosition(0.75); },
         invokeLine(preview, "seekMedia", R"({"mediaPosition":0.75})")},
        {"frame on", backupProgram.get(),
         [](FeedWidget& widget) { widget.playbackControls()->handleNextFrame(); },
         invokeLine(program, "step", R"({"frameCount":1})")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.widget->show();
        // Marked after the panel is shown and just before the action, so that the lines compared
        // are those that follow from the action itself.
        markLines();
        ASSERT_NO_FATAL_FAILURE(c.act(*c.widget));
        EXPECT_EQ(waitForLines(1), std::vector<std::string>{c.line});
    }
    // Play state travels as the feed's "state".
    const std::string mainState = property("/device/players/0/program/properties/state").asString();
    QTest::mouseClick(button(*backupProgram, QStringLiteral("program-PlaybackControls-Pause")),
                      Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] {
        return property(program + "/properties/state").asString() == "pause";
    })) << property(program + "/properties/state").asString();
    EXPECT_EQ(property("/device/players/0/program/properties/state").asString(), mainState);
    // The fixture empties the warnings at set-up, so this covers the whole test, from the first
    // play to the pause.
    for (const QString& line : warnings.lines)
        EXPECT_FALSE(line.startsWith(QLatin1String("Failed to init"))) << line.toStdString();
}

// A swap from the preview's in point with a crossfade of that many seconds, as TAKE sends it.
void take(int player, double seconds) {
    // A free function has no fixture members at hand, so it goes through the global session. A
    // failed assertion returns from this function alone, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    Scene* scene = Session::instance()->getScene();
    auto* command = new InvokeMethodCommand();
    ASSERT_TRUE(command->init(scene->findObject("/device/players/" + std::to_string(player)),
                              QStringLiteral("take"),
                              VariantMap{{"mode", Variant(true)},
                                         {"startPoint", Variant(std::string("inpoint"))},
                                         {"transitionType", Variant(std::string("crossfade"))},
                                         {"transitionDuration", Variant(seconds)}}));
    Session::instance()->executeCommand(command);
}

QJsonObject slotJson(int collection, int slot) {
    return QJsonObject{
        {QStringLiteral("id"),
         QStringLiteral("core://collections/%1/slots/%2").arg(collection).arg(slot)},
        {QStringLiteral("name"), QStringLiteral("Slot %1").arg(slot)},
        {QStringLiteral("contentUrl"), QStringLiteral("file:///clip%1.y4m").arg(slot)},
        {QStringLiteral("inpoint"), 0.0},
        {QStringLiteral("outpoint"), QJsonValue()},
        {QStringLiteral("duration"), 4.0},
        {QStringLiteral("isPlayable"), true},
        {QStringLiteral("durationType"), QStringLiteral("manual")}};
}

// The drops cover both players and both modes, each with a slot of its own, so the expected line
// differs from case to case in feed path as well as in address.
TEST_F(FeedWidgetTest, ADroppedSlotPlaysOnThePlayerItLandsOn) {
    QSignalSpy navBar(session->signalRelay(), &SignalRelay::setNavBar);
    struct Case {
        const char* name;
        int player;
        PlaybackViewMode mode;
        int slot;
        int navBarSignals;
    };
    const Case cases[] = {
        {"backup preview", 1, kPreview, 2, 1},
        {"backup program", 1, kProgram, 4, 0},
        {"main preview", 0, kPreview, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The panel lives for one case only, so each drop meets a single panel made by this test.
        auto widget = panel(c.player, c.mode);
        navBar.clear();
        markLines();
        testing::dropOnFeedPicture(*widget, createMimeData({slotJson(1, c.slot)},
                                                           MimeItemCategory::MediaItems,
                                                           MediaItemType::Slot));
        const std::string url = "core://collections/1/slots/" + std::to_string(c.slot);
        // The dropped slot's id must arrive unchanged as the mediaUrl, on the feed of the panel
        // that took the drop.
        EXPECT_EQ(waitForLines(1),
                  std::vector<std::string>{invokeLine(feedPath(c.player, c.mode), "playMedia",
                                                      R"({"mediaUrl":")" + url + R"("})")});
        EXPECT_TRUE(waitFor([&] {
            return property(feedPath(c.player, c.mode) + "/properties/media").asString() == url;
        }));
        // Only a preview drop switches the preview playlist panel to "Single media".
        ASSERT_EQ(navBar.size(), c.navBarSignals);
        // The program case expects no signal at all, and then there is no first one to read.
        if (c.navBarSignals)
            EXPECT_EQ(navBar.first().first().toUInt(), 1u);
    }
}

TEST_F(FeedWidgetTest, ADroppedEntryPlaysOnThePlayerItLandsOn) {
    auto widget = panel(1, kProgram);
    markLines();
    // The entry as the playlist views drag it.
    const auto entry = playlists()->entry(1, EntryAddress(2, 0));
    ASSERT_NE(entry, nullptr);
    testing::dropOnFeedPicture(*widget,
                               createMimeData({entry->toJson()}, MimeItemCategory::MediaItems,
                                              MediaItemType::PlaylistEntry));
    EXPECT_EQ(waitForLines(1), std::vector<std::string>{
                                   invokeLine("/device/players/1/program", "playMedia",
                                              R"({"mediaUrl":"core://playlists/1/entries/2.0"})")});
}

TEST_F(FeedWidgetTest, ADropWhileResourceConstrainedPlaysNothing) {
    ASSERT_NO_FATAL_FAILURE(play(1, kPreview, 1, 4));
    ASSERT_NO_FATAL_FAILURE(play(1, kProgram, 1, 2));
    auto widget = panel(1, kPreview);
    // The server constrains the preview while a take's crossfade runs.
    ASSERT_NO_FATAL_FAILURE(take(1, 3.0));
    // The drop counts only once the panel itself knows of the constraint; the three-second
    // crossfade leaves time for it.
    ASSERT_TRUE(waitFor([&] { return widget->isResourceConstrained(); }));
    // Marked after the take, whose own line would otherwise be counted with those that follow the
    // drop.
    markLines();
    testing::dropOnFeedPicture(
        *widget,
        createMimeData({slotJson(1, 2)}, MimeItemCategory::MediaItems, MediaItemType::Slot));
    // A step sent after the drop: once the server has it, it has all sent before.
    widget->playbackControls()->handleNextFrame();
    // Lines arrive in the order sent, so had the drop played anything, a playMedia line would
    // stand before the step and the comparison would fail.
    EXPECT_EQ(waitForLines(1), std::vector<std::string>{invokeLine(
                                   "/device/players/1/preview", "step", R"({"frameCount":1})")});
}

TEST_F(FeedWidgetTest, AServerTakeConstrainsOnlyThatPlayersPreviewPanel) {
    ASSERT_NO_FATAL_FAILURE(play(1, kPreview, 1, 4));
    ASSERT_NO_FATAL_FAILURE(play(1, kProgram, 1, 2));
    auto backupPreview = panel(1, kPreview);
    auto backupProgram = panel(1, kProgram);
    auto mainPreview = panel(0, kPreview);
    // Watches from before the take, so that both changes of the flag are counted.
    QSignalSpy constrained(backupPreview.get(), &FeedWidget::isResourceConstrainedChanged);
    ASSERT_NO_FATAL_FAILURE(take(1, 3.0));
    // While the crossfade runs the server has no resources for the player's preview.
    ASSERT_TRUE(waitFor([&] { return backupPreview->isResourceConstrained(); }))
        << "the preview never became constrained";
    EXPECT_TRUE(backupPreview->preview()->isResourceConstrained());
    EXPECT_FALSE(mainPreview->isResourceConstrained());
    // A program panel never is, whatever its feed says.
    EXPECT_FALSE(backupProgram->isResourceConstrained());
    EXPECT_FALSE(backupProgram->preview()->isResourceConstrained());
    // The limit is well above the three seconds of the crossfade, so a slow machine does not fail
    // the test.
    ASSERT_TRUE(
        waitFor([&] { return !backupPreview->isResourceConstrained(); }, std::chrono::seconds(30)))
        << "the take never ended";
    EXPECT_FALSE(backupPreview->preview()->isResourceConstrained());
    // Two signals: one when the constraint begins and one when it ends. More would mean that the
    // panel announces a state it already had.
    EXPECT_EQ(constrained.size(), 2);
    // The take swapped the player's feeds.
    EXPECT_EQ(property("/device/players/1/program/properties/media").asString(),
              "core://collections/1/slots/4");
}

TEST_F(FeedWidgetTest, OnlyThePreviewPanelsInAndOutPointsCanBeSet) {
    ASSERT_NO_FATAL_FAILURE(play(1, kPreview, 1, 4));
    ASSERT_NO_FATAL_FAILURE(play(1, kProgram, 1, 2));
    for (PlaybackViewMode mode : {kPreview, kProgram}) {
        SCOPED_TRACE(feedName(mode));
        auto widget = panel(1, mode);
        // A video: not a still image, not infinite. The refresh after every change keeps the
        // program's markers shut.
        ASSERT_TRUE(waitFor([&] { return widget->hasValidMedia(); }));
        widget->refreshPlaybackControls();
        // The focus policy stands for whether a marker can be set: a preview's markers take the
        // focus, a program's do not.
        const Qt::FocusPolicy expected = mode == kPreview ? Qt::StrongFocus : Qt::NoFocus;
        EXPECT_EQ(widget->seekSlider()->inMarker()->focusPolicy(), expected);
        EXPECT_EQ(widget->seekSlider()->outMarker()->focusPolicy(), expected);
    }
}

TEST_F(FeedWidgetTest, ASlotOnTheFeedOffersEveryEndActionButNext) {
    ASSERT_NO_FATAL_FAILURE(play(1, kProgram, 1, 2));
    auto widget = panel(1, kProgram);
    EndActionWidget* endAction = widget->footer()->endAction();
    // The mode has to be known before the refresh below, or the refresh would be tested against a
    // choice not yet made.
    ASSERT_TRUE(waitFor([&] { return endAction->endActionMode() == FeedModel::SLOT; }));
    // Every refresh (each change of the feed's media or slot) keeps the mode's choice.
    widget->refreshPlaybackControls();
    EXPECT_FALSE(endAction->button(EndAction::next)->isEnabled());
    for (EndAction action : {EndAction::pause, EndAction::stop, EndAction::repeat})
        EXPECT_TRUE(endAction->button(action)->isEnabled()) << static_cast<int>(action);
}

// Follows one mute button through a click, an undo, a redo and a change by another client. The
// first three must each send one line, while the last must send none and leave the undo stack
// alone.
TEST_F(FeedWidgetTest, MuteGoesOutOnceAndTheServersMuteIsOnlyShown) {
    ASSERT_NO_FATAL_FAILURE(play(1, kProgram, 1, 2));
    auto widget = panel(1, kProgram);
    widget->show();
    MuteButton* mute = widget->header()->muteButton();
    ASSERT_NE(mute, nullptr);
    EXPECT_EQ(panel(1, kPreview)->header()->muteButton(), nullptr);
    // Taken as a base, so that the checks count only the steps this test adds.
    const int steps = stack->count();
    markLines();
    QTest::mouseClick(mute, Qt::LeftButton);
    EXPECT_EQ(
        waitForLines(1),
        std::vector<std::string>{
            R"([{"op":"replace","path":"/device/players/1/program/properties/muted","value":true}])"});
    EXPECT_TRUE(
        waitFor([&] { return property("/device/players/1/program/properties/muted").asBool(); }));
    // The click adds one undo step, and the server's confirmation of the change must not add a
    // second.
    EXPECT_EQ(stack->count(), steps + 1);
    EXPECT_FALSE(property("/device/players/0/program/properties/muted").asBool());
    // Undone, the server's feed is unmuted again, and the button follows.
    const std::string mutedLine =
        R"([{"op":"replace","path":"/device/players/1/program/properties/muted","value":)";
    markLines();
    stack->undo();
    EXPECT_EQ(waitForLines(1), std::vector<std::string>{mutedLine + "false}]"});
    // The server's answers to the earlier changes may still come in: its last one stays.
    EXPECT_TRUE(waitFor([&] {
        return !mute->isChecked() &&
               !property("/device/players/1/program/properties/muted").asBool();
    }));
    markLines();
    stack->redo();
    EXPECT_EQ(waitForLines(1), std::vector<std::string>{mutedLine + "true}]"});
    EXPECT_TRUE(waitFor([&] {
        return mute->isChecked() && property("/device/players/1/program/properties/muted").asBool();
    }));

    // Another client unmutes: the button follows, and nothing goes back.
    markLines();
    // A connection of its own to the same server, so that the session hears of this change from
    // outside, as it would from another client.
    SceneReplica peer;
    ASSERT_TRUE(peer.connect(kLinkPort));
    ASSERT_TRUE(peer.send(
        R"([{"op":"replace","path":"/device/players/1/program/properties/muted","value":false}])"));
    ASSERT_TRUE(waitFor([&] { return !mute->isChecked() && !mute->muted(); }));
    // A step sent afterwards is the session's next line.
    widget->playbackControls()->handleNextFrame();
    // The two lines expected are the other client's replace and the session's step. Had the button
    // sent the change back, that line would come before the step and take its place as the second.
    const std::vector<std::string> lines = waitForLines(2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines.back(), invokeLine("/device/players/1/program", "step", R"({"frameCount":1})"));
    // Undo and redo only move within the stack, so the count is still one above the base unless
    // the other client's change was pushed as a step too.
    EXPECT_EQ(stack->count(), steps + 1);
}

} // namespace
} // namespace tessarine::test
