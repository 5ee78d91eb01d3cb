// A player's playback area against the loopback server: each player's area shows and drives
// that player (its feeds, its take), the columns split 500 : 200 until the operator moves them,
// and the playlist panels follow the text size.
#include "feed_widget_fixture.h"

#include "common/config/configuration.h"
#include "common/player/playbackpreview.h"
#include "common/player/playerwidget.h"
#include "common/player/takecontrols.h"
#include "common/playlists/playlistwidget.h"
#include "common/widgets/zvsplitter.h"

namespace tessarine::test {
namespace {

using PlayerWidgetTest = FeedWidgetTest;

TEST_F(PlayerWidgetTest, EachPlayersAreaShowsAndTakesOnThatPlayer) {
    ASSERT_NO_FATAL_FAILURE(play(0, PlaybackViewMode::Preview, 1, 1));
    ASSERT_NO_FATAL_FAILURE(play(1, PlaybackViewMode::Preview, 1, 4));
    ASSERT_NO_FATAL_FAILURE(play(1, PlaybackViewMode::Program, 1, 2));
    PlayerWidget main;
    main.setObject(scene->findObject("/device/players/0"), scene);
    PlayerWidget backup;
    backup.setObject(scene->findObject("/device/players/1"), scene);
    EXPECT_TRUE(waitFor([&] {
        return nameText(*main.previewFeed()) == QLatin1String("Countdown") &&
               nameText(*backup.previewFeed()) == QLatin1String("Loop") &&
               nameText(*backup.programFeed()) == QLatin1String("Colour bars");
    })) << nameText(*backup.previewFeed()).toStdString();
    EXPECT_EQ(backup.previewFeed()->preview()->sourceName(), "/device/players/1/preview");
    EXPECT_EQ(backup.programFeed()->playerIndex(), 1);

    // TAKE on the second player's area takes on that player: its program feed changes.
    backup.show();
    QAbstractButton* take = backup.takeControls()->findChild<QAbstractButton*>(
        QStringLiteral("takeControls-Take-Button"));
    ASSERT_NE(take, nullptr);
    markLines();
    QTest::mouseClick(take, Qt::LeftButton);
    const std::vector<std::string> lines = waitForLines(1);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().rfind(R"([{"op":"invoke","path":"/device/players/1/methods/take")", 0),
              0u)
        << lines.front();
    EXPECT_TRUE(waitFor([&] {
        return property("/device/players/1/program/properties/media").asString() ==
                   "core://collections/1/slots/4" &&
               nameText(*backup.programFeed()) == QLatin1String("Loop");
    })) << property("/device/players/1/program/properties/media").asString();
    EXPECT_EQ(property("/device/players/0/preview/properties/media").asString(),
              "core://collections/1/slots/1");
}

TEST_F(PlayerWidgetTest, ColumnsSplitAsDefaultAndPlaylistPanelsFollowTheTextSize) {
    PlayerWidget widget;
    widget.resize(1600, 900);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    for (ZvSplitter* splitter : {widget.previewSplitter(), widget.programSplitter()}) {
        const QList<int> sizes = splitter->sizes();
        ASSERT_EQ(sizes.size(), 2);
        EXPECT_NEAR(double(sizes[0]) / double(sizes[1]), 500.0 / 200.0, 0.1)
            << sizes[0] << " : " << sizes[1];
    }
    struct Case {
        QVariant size;
        int width;
    };
    const Case cases[] = {{QVariant::fromValue(Huge), 790},
                          {QVariant::fromValue(Small), 400},
                          // Outside the sizes: the widths stay.
                          {QVariant::fromValue(static_cast<FontSize>(7)), 400},
                          {QVariant::fromValue(Large), 630},
                          {QVariant::fromValue(Medium), 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.toInt());
        session->configuration()->setValue(TEXT_SIZE, c.size);
        EXPECT_EQ(widget.previewPlaylist()->minimumWidth(), c.width);
        EXPECT_EQ(widget.programPlaylist()->minimumWidth(), c.width);
    }
}

TEST_F(PlayerWidgetTest, APlayerWithoutFeedsLeavesItsPanelsEmpty) {
    PlayerWidget widget;
    // An object with no "preview" or "program" child.
    widget.setObject(scene->findObject("/device/system"), scene);
    for (FeedWidget* feed : {widget.previewFeed(), widget.programFeed()}) {
        EXPECT_EQ(feed->playerIndex(), -1);
        EXPECT_TRUE(nameText(*feed).isEmpty());
        EXPECT_FALSE(feed->hasValidMedia());
    }
}

} // namespace
} // namespace tessarine::test
