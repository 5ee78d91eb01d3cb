// A player's playback area against the loopback server: each player's area shows and drives
// that player (its feeds, its take), the columns split 500 : 200 until the operator moves them,
// and a pane too small for its columns scrolls instead of squeezing them.
#include "feed_widget_fixture.h"

#include "common/config/configuration.h"
#include "common/player/playbackpreview.h"
#include "common/player/playerwidget.h"
#include "common/player/takecontrols.h"
#include "common/playlists/playlistwidget.h"
#include "common/widgets/zvsplitter.h"

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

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

TEST_F(PlayerWidgetTest, ColumnsSplitAsDefaultAndScrollRatherThanSqueeze) {
    PlayerWidget widget;
    widget.resize(1600, 900);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    // Shown, the pane makes its columns a turn of the event loop later.
    ASSERT_TRUE(waitFor([&] {
        return widget.hasColumns() && widget.previewSplitter()->sizes().value(1) > 0 &&
               widget.programSplitter()->sizes().value(1) > 0;
    }));
    for (ZvSplitter* splitter : {widget.previewSplitter(), widget.programSplitter()}) {
        const QList<int> sizes = splitter->sizes();
        ASSERT_EQ(sizes.size(), 2);
        EXPECT_NEAR(double(sizes[0]) / double(sizes[1]), 500.0 / 200.0, 0.1)
            << sizes[0] << " : " << sizes[1];
    }
    auto* scroll = widget.findChild<QScrollArea*>(QStringLiteral("playerScrollArea"));
    ASSERT_NE(scroll, nullptr);
    // At each text size, in a pane wide enough and in one far too narrow: the columns keep
    // what their panels need and never reach under the take controls; the pane scrolls to
    // what it cannot show.
    for (FontSize size : {Small, Medium}) {
        session->configuration()->setValue(TEXT_SIZE, QVariant::fromValue(size));
        for (int width : {1600, 420}) {
            SCOPED_TRACE(std::to_string(size) + " at " + std::to_string(width));
            widget.resize(width, 900);
            QCoreApplication::processEvents();
            for (QWidget* column :
                 {static_cast<QWidget*>(widget.previewPlaylist()),
                  static_cast<QWidget*>(widget.previewFeed()),
                  static_cast<QWidget*>(widget.programPlaylist()),
                  static_cast<QWidget*>(widget.programFeed())})
                EXPECT_GE(column->width(), column->minimumSizeHint().width());
            const QWidget* content = scroll->widget();
            const int previewRight =
                widget.previewSplitter()->mapTo(content, QPoint(widget.previewSplitter()->width(), 0)).x();
            const int takeLeft = widget.takeControls()->mapTo(content, QPoint(0, 0)).x();
            const int programLeft = widget.programSplitter()->mapTo(content, QPoint(0, 0)).x();
            EXPECT_LE(previewRight, takeLeft);
            EXPECT_LE(takeLeft + widget.takeControls()->width(), programLeft);
            EXPECT_EQ(scroll->horizontalScrollBar()->maximum() > 0, width < 1000);
        }
    }
    session->configuration()->setValue(TEXT_SIZE, QVariant::fromValue(Medium));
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
