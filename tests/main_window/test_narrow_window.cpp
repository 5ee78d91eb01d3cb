// On a window 1700 pixels wide or less the Units drawer and the PLAYER page's first pane are not
// open together: opening one closes the other, and a tab change or a resize closes the drawer.
// At 1701 pixels both stay open.
#include "main_window_fixture.h"

#include "common/widgets/collapse.h"
#include "common/widgets/pushbutton.h"
#include "support/patience.h"

#include <QtCore/QSignalBlocker>

#include <functional>

namespace tessarine::test {
namespace {

// The PLAYER page's first pane folds against the pane of a player: the server gives it some.
class NarrowWindow : public MainWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MainWindowTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(startServer());
        ASSERT_NO_FATAL_FAILURE(connectServer());
    }
    void makeWindowWithPlayers(const Stored& stored) {
        ASSERT_NO_FATAL_FAILURE(makeWindow(stored));
        ASSERT_TRUE(QTest::qWaitFor([&] { return player()->count() >= 2; },
                                    tessarine::testing::patienceMs(20000)))
            << "no player pane beside the library";
    }
};

TEST_F(NarrowWindow, OpeningOneSideClosesTheOtherAtUpTo1700Pixels) {
    struct Case {
        const char* trigger;
        // From a window of that width with the drawer closed and the PLAYER pane open.
        std::function<void(int width)> act;
        // What stays open at 1700 pixels; at 1701 both sides are open.
        bool drawerOpenWhenNarrow;
        bool playerPaneOpenWhenNarrow;
    };
    // Both sides open on a narrow window, past the rule: the state a trigger then finds.
    const auto openBothQuietly = [this] {
        setDrawerOpen(true);
        const QSignalBlocker quiet(player());
        player()->expandFirstWidget();
    };
    const std::vector<Case> cases = {
        {"the drawer opens", [this](int) { setDrawerOpen(true); }, true, false},
        {"the PLAYER pane opens",
         [this](int) {
             player()->collapseFirstWidget();
             setDrawerOpen(true);
             player()->expandFirstWidget();
         },
         false, true},
        {"another tab is selected",
         [&](int) {
             openBothQuietly();
             QTest::mouseClick(window->findChild<PushButton*>("mainNavigationBar-files-button"),
                               Qt::LeftButton);
         },
         false, true},
        {"the active tab is selected again",
         [&](int) {
             openBothQuietly();
             QTest::mouseClick(window->findChild<PushButton*>("mainNavigationBar-player-button"),
                               Qt::LeftButton);
         },
         false, true},
        {"the window is resized",
         [&](int width) {
             openBothQuietly();
             window->resize(width, 850);
             ASSERT_TRUE(QTest::qWaitFor([&] { return window->height() == 850; },
                                         tessarine::testing::patienceMs(5000)));
         },
         false, true},
    };
    for (const Case& c : cases) {
        for (int width : {1700, 1701}) {
            SCOPED_TRACE(std::string(c.trigger) + " at " + std::to_string(width));
            window.reset();
            ASSERT_NO_FATAL_FAILURE(
                makeWindowWithPlayers({QSize(width, 900), QPoint(0, 0), false}));
            ASSERT_EQ(window->width(), width);
            ASSERT_FALSE(drawer()->isExpanded());
            // On the narrow window the library starts closed, making way for the two players'
            // panes: the operator opens it, so that each case starts from an open pane.
            if (player()->isFirstCollapsed())
                player()->expandFirstWidget();
            ASSERT_FALSE(player()->isFirstCollapsed());
            ASSERT_NO_FATAL_FAILURE(c.act(width));
            const bool narrow = width <= 1700;
            EXPECT_EQ(drawer()->isExpanded(), narrow ? c.drawerOpenWhenNarrow : true);
            EXPECT_EQ(!player()->isFirstCollapsed(), narrow ? c.playerPaneOpenWhenNarrow : true);
        }
    }
}

// At start-up a narrow window keeps the PLAYER pane: a drawer stored open closes at once. The
// library then stays open only where two whole players fit beside it; where it would push a
// feed out it folds as well, the drawer having closed before the players came.
TEST_F(NarrowWindow, AStoredOpenDrawerOnANarrowWindowKeepsOneSide) {
    struct Case {
        int width;
        bool libraryOpen;
    };
    // With the drawer closed the page is 68 px narrower than the window; two players whole at
    // the default text size and the open library need about 1560 px of it.
    const std::vector<Case> cases = {{1700, true}, {1600, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("a window " + std::to_string(c.width) + " px wide");
        window.reset();
        ASSERT_NO_FATAL_FAILURE(makeWindowWithPlayers({QSize(c.width, 900), QPoint(0, 0), true}));
        ASSERT_EQ(window->width(), c.width);
        // The drawer shrinks to its closed width in steps, the page fitting its panes to each.
        ASSERT_TRUE(QTest::qWaitFor([&] { return drawer()->width() == 52; },
                                    tessarine::testing::patienceMs(10000)))
            << "the drawer is " << drawer()->width() << " px wide";
        EXPECT_FALSE(drawer()->isExpanded());
        EXPECT_TRUE(QTest::qWaitFor([&] { return player()->isFirstCollapsed() != c.libraryOpen; },
                                    tessarine::testing::patienceMs(10000)))
            << "the library is " << (player()->isFirstCollapsed() ? "folded" : "open");
        // The feeds came first: both players' panes are open whatever the library does.
        for (int i = 1; i < player()->count(); ++i) {
            auto* pane = qobject_cast<Collapse*>(player()->widget(i));
            ASSERT_NE(pane, nullptr);
            EXPECT_TRUE(pane->isExpanded()) << "player pane " << i << " is folded";
        }
    }
}

} // namespace
} // namespace tessarine::test
