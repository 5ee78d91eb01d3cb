// A player's playback area against the loopback server: each player's area shows and drives
// that player (its feeds, its take), the columns split 500 : 200 until the operator moves them,
// and a pane too small for its columns scrolls instead of squeezing them. A shown pane makes
// its columns a panel per turn of the event loop, so that the window answers between them.
#include "feed_widget_fixture.h"

#include "common/config/configuration.h"
#include "common/player/playbackpreview.h"
#include "common/player/playerwidget.h"
#include "common/player/takecontrols.h"
#include "common/playlists/playlistwidget.h"
#include "common/widgets/zvsplitter.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace tessarine::test {
namespace {

using PlayerWidgetTest = FeedWidgetTest;

// The heavy panels made so far under a widget: feeds and playlists.
int panelsMade(const QWidget& under) {
    return int(under.findChildren<FeedWidget*>().size() +
               under.findChildren<PlaylistWidget*>().size());
}

// One pass of the events posted so far (what one turn of the event loop delivers), and how
// many panels it made under the widget.
int panelsMadeInOneTurn(const QWidget& under) {
    const int before = panelsMade(under);
    QCoreApplication::sendPostedEvents();
    return panelsMade(under) - before;
}

void expectDefaultSplit(const PlayerWidget& pane) {
    for (ZvSplitter* splitter : {pane.previewSplitter(), pane.programSplitter()}) {
        const QList<int> sizes = splitter->sizes();
        ASSERT_EQ(sizes.size(), 2);
        ASSERT_GT(sizes[1], 0);
        EXPECT_NEAR(double(sizes[0]) / double(sizes[1]), 500.0 / 200.0, 0.1)
            << sizes[0] << " : " << sizes[1];
    }
}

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

// Two panes shown together: no turn of the event loop makes more than one of their panels
// (made in one turn, one pane's four panels held the window a quarter of a second on a loaded
// machine), and both end whole, bound to their players and split as default.
TEST_F(PlayerWidgetTest, PanesShownTogetherMakeTheirColumnsAPanelPerTurn) {
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* main = new PlayerWidget(&window);
    auto* backup = new PlayerWidget(&window);
    row->addWidget(main);
    row->addWidget(backup);
    main->setObject(scene->findObject("/device/players/0"), scene);
    backup->setObject(scene->findObject("/device/players/1"), scene);
    window.resize(3200, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int turns = 0;
    while (!(main->hasColumns() && backup->hasColumns()) && turns < 1000) {
        ++turns;
        EXPECT_LE(panelsMadeInOneTurn(window), 1) << "turn " << turns;
    }
    ASSERT_TRUE(main->hasColumns() && backup->hasColumns()) << turns << " turns";
    EXPECT_EQ(panelsMade(window), 8);
    EXPECT_EQ(main->previewFeed()->playerIndex(), 0);
    EXPECT_EQ(backup->programFeed()->playerIndex(), 1);
    EXPECT_EQ(backup->takeControls()->player(), scene->findObject("/device/players/1"));
    ASSERT_TRUE(waitFor([&] {
        return main->previewSplitter()->sizes().value(1) > 0 &&
               backup->programSplitter()->sizes().value(1) > 0;
    }));
    expectDefaultSplit(*main);
    expectDefaultSplit(*backup);
}

// Half made, a pane asked for a panel hands out its whole columns, bound and split as default,
// and makes none twice; folded half made, it makes nothing more until it shows again.
TEST_F(PlayerWidgetTest, AHalfMadePaneIsMadeWholeOnUseAndWaitsWhileFolded) {
    for (const bool foldFirst : {false, true}) {
        SCOPED_TRACE(foldFirst ? "folded half made" : "used half made");
        PlayerWidget pane;
        pane.setObject(scene->findObject("/device/players/1"), scene);
        pane.resize(1600, 900);
        pane.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
        for (int turn = 0; turn < 1000 && panelsMade(pane) == 0; ++turn)
            QCoreApplication::sendPostedEvents();
        ASSERT_FALSE(pane.hasColumns()) << "made whole before a turn could be seen";
        const int half = panelsMade(pane);
        ASSERT_GE(half, 1);
        if (foldFirst) {
            pane.hide();
            for (int turn = 0; turn < 20; ++turn)
                QCoreApplication::sendPostedEvents();
            EXPECT_EQ(panelsMade(pane), half);
            EXPECT_FALSE(pane.hasColumns());
            pane.show();
            ASSERT_TRUE(waitFor([&] { return pane.hasColumns(); }));
        } else {
            EXPECT_EQ(pane.previewPlaylist()->parentWidget(), pane.previewSplitter());
            EXPECT_TRUE(pane.hasColumns());
            EXPECT_EQ(pane.previewSplitter()->widget(0), pane.previewFeed());
            EXPECT_EQ(pane.programSplitter()->widget(1), pane.programPlaylist());
        }
        EXPECT_EQ(pane.programFeed()->playerIndex(), 1);
        EXPECT_EQ(pane.takeControls()->player(), scene->findObject("/device/players/1"));
        ASSERT_TRUE(waitFor([&] {
            return pane.previewFeed()->isVisible() && pane.programSplitter()->sizes().value(1) > 0;
        }));
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::sendPostedEvents();
        EXPECT_EQ(panelsMade(pane), 4);
        expectDefaultSplit(pane);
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
