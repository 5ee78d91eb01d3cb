// The ZvCommon lists and scroll bars in real windows: when the bars show, the arrows and their
// repeat, the wheel over the horizontal bar, the header list's clicks and keys, and the cell
// background's colours.
#include "qml_test_support.h"

#include <QtCore/QAbstractItemModel>
#include <QtTest/QSignalSpy>

namespace tessarine {
namespace {

using test::centreOf;
using test::item;
using test::showWindow;

// Shows lists, scroll bars and header lists in real windows, sends them mouse, wheel and key
// events, and reads positions, colours and signals back. The scroll bar tests build on listOf,
// whose list is 200 x 100 with rows of 20 pixels, so more than five rows overflow it; extra goes
// inside the list's braces, after the delegate. The header list tests share kHeaderList, where the
// owner property decides whether a selection model is present. Hover states are waited for, while
// clicks and wheel turns are checked right after they are sent.
QByteArray listOf(int rows, const QByteArray& extra = {}) {
    return "  ZvListView { objectName: 'list'; width: 200; height: 100; model: " +
           QByteArray::number(rows) +
           "\n    delegate: Rectangle { width: 150; height: 20; color: 'grey' }\n" + extra +
           "  }\n";
}

TEST(ZvListView, BarsAndFlickingOnlyWhileTheContentOverflows) {
    // Both lists would be named list; the replace renames the second so that each can be looked
    // up, and x: 200 puts it beside the first. Three rows take 60 of the 100 pixels, fifty take
    // 1000.
    auto window = showWindow(listOf(3) + listOf(50, "    x: 200\n").replace("'list'", "'long'"));
    ASSERT_TRUE(window);
    QQuickItem* fits = item(window.get(), "list");
    QQuickItem* overflows = item(window.get(), "long");
    ASSERT_TRUE(fits && overflows);
    auto* fitsBar = fits->findChild<QQuickItem*>(QStringLiteral("verticalScrollBar"));
    auto* longBar = overflows->findChild<QQuickItem*>(QStringLiteral("verticalScrollBar"));
    ASSERT_TRUE(fitsBar && longBar);
    // Content that fits must not be flickable either, besides having no bar.
    EXPECT_FALSE(fits->property("interactive").toBool());
    EXPECT_FALSE(fitsBar->isVisible());
    EXPECT_TRUE(overflows->property("interactive").toBool());
    EXPECT_TRUE(longBar->isVisible());
    EXPECT_EQ(longBar->height(), 100);
    EXPECT_EQ(longBar->width(), 12);
    EXPECT_EQ(overflows->property("cacheBuffer").toInt(), 10000);
    EXPECT_EQ(overflows->property("flickDeceleration").toReal(), 10000);
    auto* horizontal = overflows->findChild<QQuickItem*>(QStringLiteral("horizontalScrollBar"));
    ASSERT_TRUE(horizontal);
    // The rows are 150 wide in a view of 200, so nothing overflows sideways.
    EXPECT_FALSE(horizontal->isVisible());
    // Arrows take the bar's ends; the track lies between them.
    EXPECT_EQ(longBar->property("topPadding").toReal(), 12);
    EXPECT_EQ(longBar->property("bottomPadding").toReal(), 12);
}

TEST(ZvScrollBar, HeldArrowScrollsAtThePressAndAgainOnTheRepeatUntilRelease) {
    // One hundred rows make 2000 pixels of content, so an arrow step of 0.02 is 40 pixels.
    auto window = showWindow(listOf(100));
    ASSERT_TRUE(window);
    QQuickItem* list = item(window.get(), "list");
    auto* bar = list->findChild<QQuickItem*>(QStringLiteral("verticalScrollBar"));
    auto* repeat = bar->findChild<QObject*>(QStringLiteral("arrowRepeat"));
    auto* second = bar->findChild<QQuickItem*>(QStringLiteral("secondArrow"));
    auto* track = bar->findChild<QQuickItem*>(QStringLiteral("track"));
    ASSERT_TRUE(repeat && second && track);
    EXPECT_EQ(repeat->property("interval").toInt(), 200);
    const QPoint down = centreOf(second);
    // The arrow is hovered first and the state waited for, so the track's hover colour is seen
    // before the press changes it.
    test::hoverAt(window.get(), down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->property("hovered").toBool(); }));
    EXPECT_EQ(test::colourOf(track, "color"), test::palette(colors::Zv_black_30));
    QTest::mousePress(window.get(), Qt::LeftButton, {}, down);
    // The first step comes with the press itself, not after the 200 ms interval.
    EXPECT_DOUBLE_EQ(bar->property("position").toReal(), 0.02);
    EXPECT_TRUE(second->property("pressed").toBool());
    EXPECT_TRUE(repeat->property("running").toBool());
    EXPECT_EQ(test::colourOf(track, "color"), test::palette(colors::Zv_black_80));
    EXPECT_EQ(test::colourOf(second, "color"), test::palette(colors::Zv_black_80));
    // One step is 0.02, so passing 0.03 proves that the timer added a second one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->property("position").toReal() > 0.03; }));
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, down);
    EXPECT_FALSE(repeat->property("running").toBool());
    EXPECT_FALSE(second->property("pressed").toBool());
    // Read after the release, when the repeat has stopped, so it can serve as the base for the
    // step back.
    const qreal stopped = bar->property("position").toReal();
    EXPECT_GT(list->property("contentY").toReal(), 0);

    // The up arrow steps back.
    auto* first = bar->findChild<QQuickItem*>(QStringLiteral("firstArrow"));
    // A click presses and releases at once, so it steps once and ends before the repeat is due.
    // The bar stands at 0.04 or more by then, so the step back is not cut off at 0.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(first));
    EXPECT_NEAR(bar->property("position").toReal(), stopped - 0.02, 1e-9);
}

TEST(ZvScrollBar, HandleDragsAndItsFlagsClearWhenTheBarsPressEnds) {
    auto window = showWindow(listOf(100));
    ASSERT_TRUE(window);
    QQuickItem* list = item(window.get(), "list");
    auto* bar = list->findChild<QQuickItem*>(QStringLiteral("verticalScrollBar"));
    auto* handle = bar->findChild<QQuickItem*>(QStringLiteral("handle"));
    auto* first = bar->findChild<QQuickItem*>(QStringLiteral("firstArrow"));
    ASSERT_TRUE(handle && first);
    // The arrow is hovered first so that moving on to the handle has a flag to clear.
    test::hoverAt(window.get(), centreOf(first));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->property("hovered").toBool(); }));
    const QPoint grip = centreOf(handle);
    test::hoverAt(window.get(), grip);
    ASSERT_TRUE(QTest::qWaitFor([&] { return handle->property("hovered").toBool(); }));
    EXPECT_FALSE(first->property("hovered").toBool());
    EXPECT_EQ(test::colourOf(handle, "color"), test::palette(colors::Zv_white_70));
    QTest::mousePress(window.get(), Qt::LeftButton, {}, grip);
    EXPECT_TRUE(handle->property("pressed").toBool());
    EXPECT_EQ(test::colourOf(handle, "color"), test::palette(colors::White));
    // Two moves with the button held, 30 and then 40 pixels down. Between its arrows the 100-pixel
    // bar has 76 pixels of track, so 40 pixels is about half of it and 0.1 is a loose lower bound.
    test::hoverAt(window.get(), grip + QPoint(0, 30));
    test::hoverAt(window.get(), grip + QPoint(0, 40));
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, grip + QPoint(0, 40));
    EXPECT_GT(bar->property("position").toReal(), 0.1);
    EXPECT_FALSE(handle->property("pressed").toBool());
    EXPECT_FALSE(bar->property("trackPressed").toBool());
    // A point below the list, which is 100 pixels high, so the mouse is no longer over the bar.
    test::hoverAt(window.get(), QPoint(20, 190));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !handle->property("hovered").toBool(); }));
    EXPECT_FALSE(bar->property("trackHovered").toBool());
}

TEST(ZvListView, WheelOverTheHorizontalBarScrollsItSideways) {
    // Content 800 wide in a view of 200 brings up the horizontal bar, while three 20-pixel rows
    // leave nothing to scroll vertically.
    auto window = showWindow(
        "  ZvListView { objectName: 'list'; width: 200; height: 100; model: 3; contentWidth: 800\n"
        "    delegate: Rectangle { width: 800; height: 20; color: 'grey' } }\n");
    ASSERT_TRUE(window);
    QQuickItem* list = item(window.get(), "list");
    auto* bar = list->findChild<QQuickItem*>(QStringLiteral("horizontalScrollBar"));
    ASSERT_TRUE(bar);
    ASSERT_TRUE(bar->isVisible());
    const QPointF at = bar->mapToScene(QPointF(bar->width() / 2, bar->height() / 2));
    // Sends an up-and-down turn at the bar's centre, 120 being one notch. sendEvent delivers it
    // before returning, so the position can be read at once.
    auto turn = [&](int delta) {
        QWheelEvent wheel(at, window->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window.get(), &wheel);
    };
    turn(-120);
    EXPECT_NEAR(bar->property("position").toReal(), 0.02, 1e-9);
    // On to 0.04 and back to 0.02: both directions step by the same amount.
    turn(-120);
    turn(120);
    EXPECT_NEAR(bar->property("position").toReal(), 0.02, 1e-9);
    // The wheel went to the bar, not to the list: it did not scroll vertically.
    EXPECT_EQ(list->property("contentY").toReal(), 0);
}

// The sideways wheel over the rows (buttons 6 and 7 of a tilting wheel) scrolls a view wider
// than itself, whether or not it scrolls up and down; the up-and-down wheel stays the view's.
TEST(ZvListView, SidewaysWheelOverTheRowsScrollsAViewWiderThanItself) {
    struct Case {
        const char* view;
        QByteArray qml;
        bool wide;
        bool tall; // scrolls up and down too
    };
    // The flags state what the snippet makes overflow: 800 against 200 sideways for wide, 50 rows
    // of 20 against 100 for tall. The last view checks that a sideways wheel leaves a list without
    // sideways content alone.
    const Case cases[] = {
        {"a wide list that does not scroll up and down",
         "  ZvListView { objectName: 'view'; width: 200; height: 100; model: 3; contentWidth: 800\n"
         "    delegate: Rectangle { width: 800; height: 20; color: 'grey' } }\n",
         true, false},
        {"a wide and tall list",
         "  ZvListView { objectName: 'view'; width: 200; height: 100; model: 50; contentWidth: 800\n"
         "    delegate: Rectangle { width: 800; height: 20; color: 'grey' } }\n",
         true, true},
        {"a wide page",
         "  ZvFlickable { objectName: 'view'; width: 200; height: 100; contentWidth: 800\n"
         "    contentHeight: 100; Rectangle { width: 800; height: 100; color: 'grey' } }\n",
         true, false},
        {"a list as wide as itself",
         "  ZvListView { objectName: 'view'; width: 200; height: 100; model: 3\n"
         "    delegate: Rectangle { width: 200; height: 20; color: 'grey' } }\n",
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        auto window = showWindow(c.qml);
        ASSERT_TRUE(window);
        QQuickItem* view = item(window.get(), "view");
        ASSERT_TRUE(view);
        // Over the rows, clear of the bars.
        const QPointF at = view->mapToScene(QPointF(60, 40));
        // Answers whether anything took the wheel.
        const auto turn = [&](QPoint delta) {
            // The angle delta carries the direction: negative x scrolls right, negative y down.
            // The pixel delta stays empty, as from an ordinary notched wheel.
            QWheelEvent wheel(at, window->mapToGlobal(at), QPoint(), delta, Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(window.get(), &wheel);
            // Delivery is synchronous, so the accepted flag already holds the outcome here.
            return wheel.isAccepted();
        };
        // Read anew at each call, so x and y show the view after the latest turn.
        const auto x = [&] { return view->property("contentX").toReal(); };
        const auto y = [&] { return view->property("contentY").toReal(); };
        // Button 7 scrolls right, button 6 back; at the left end button 6 does nothing.
        turn(QPoint(120, 0));
        EXPECT_EQ(x(), 0);
        turn(QPoint(-120, 0));
        // Both directions must leave the narrow view at 0; the remaining checks need a view that
        // scrolls sideways.
        if (!c.wide) {
            EXPECT_EQ(x(), 0);
            continue;
        }
        // The size of a notch is measured, not fixed, and used below for the step back from the
        // right end.
        const qreal notch = x();
        EXPECT_GT(notch, 0);
        EXPECT_EQ(y(), 0) << "the sideways wheel scrolled up and down";
        for (int i = 0; i < 100; ++i)
            turn(QPoint(-120, 0));
        // 800 of content less the 200 shown leaves 600, and the surplus notches must not go past
        // it.
        EXPECT_EQ(x(), 600) << "the wheel stops at the right end";
        // One notch back has to count at once: if the surplus notches had been stored up, x would
        // still stand at 600.
        turn(QPoint(120, 0));
        EXPECT_EQ(x(), 600 - notch);
        // The up-and-down wheel is not the sideways one's: over a list that does not scroll up
        // and down it goes on to the views around.
        if (!c.tall)
            EXPECT_FALSE(turn(QPoint(0, -120)));
        EXPECT_EQ(x(), 600 - notch);
    }
}

// The window's owner property starts as null and is bound to selectionModel, so a test gives the
// list a selection model by setting it on the window. The header takes 24 pixels and the three
// rows 60, so from y = 84 down the list is empty space.
const QByteArray kHeaderList =
    "  property var owner: null\n"
    "  ZvHeaderListView { objectName: 'list'; width: 300; height: 200; focus: true\n"
    "    headerWidth: 280; contentModel: 3; selectionModel: owner\n"
    "    headerDelegate: Component { Rectangle { objectName: 'header'; width: 280; height: 24 } }\n"
    "    contentDelegate: Rectangle { width: 280; height: 20; color: 'grey' } }\n";

TEST(ZvHeaderListView, LeftClickOnEmptySpaceClearsTheRowOrAsksTheOwner) {
    // A new window for each pass keeps the owner, index and focus of one case out of the other.
    for (const bool owned : {false, true}) {
        SCOPED_TRACE(owned ? "with a selection model" : "without one");
        auto window = showWindow(kHeaderList, 400, 260);
        ASSERT_TRUE(window);
        QQuickItem* list = item(window.get(), "list");
        ASSERT_TRUE(list);
        if (owned)
            window->setProperty("owner", QVariant::fromValue<QObject*>(window.get()));
        EXPECT_EQ(list->property("headerHeight").toReal(), 24);
        // The vertical bar starts below the header.
        auto* bar = list->findChild<QQuickItem*>(QStringLiteral("verticalScrollBar"));
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->y(), 24);
        // The header's 24 pixels come off the bar's length: 176 remain.
        EXPECT_EQ(bar->height(), 200 - 24);
        // Set before the spies exist, so a signal from this change is not counted. Row 1 gives the
        // click something to clear.
        list->setProperty("currentIndex", 1);
        QSignalSpy selected(list, SIGNAL(rowSelected(int)));
        QSignalSpy cleared(list, SIGNAL(selectionCleared()));
        // Below the three rows, under the header.
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(100, 24 + 60 + 50));
        // With a selection model the list asks for clearing and leaves its own index at 1. Without
        // one it drops the index to -1 and reports -1 as the selected row.
        if (owned) {
            EXPECT_EQ(cleared.count(), 1);
            EXPECT_EQ(list->property("currentIndex").toInt(), 1);
            EXPECT_EQ(selected.count(), 0);
        } else {
            EXPECT_EQ(cleared.count(), 0);
            EXPECT_EQ(list->property("currentIndex").toInt(), -1);
            ASSERT_EQ(selected.count(), 1);
            EXPECT_EQ(selected.at(0).at(0).toInt(), -1);
        }
        // In both cases the click also takes the keyboard focus, which keys such as Ctrl+A need to
        // reach the list.
        EXPECT_TRUE(list->hasActiveFocus());
    }
}

TEST(ZvHeaderListView, RightClickReportsTheGlobalPoint) {
    auto window = showWindow(kHeaderList, 400, 260);
    ASSERT_TRUE(window);
    QQuickItem* list = item(window.get(), "list");
    QSignalSpy clicked(list, SIGNAL(rightClicked(QPointF)));
    // Below the rows, which end at y = 84.
    const QPoint at(100, 150);
    QTest::mouseClick(window.get(), Qt::RightButton, {}, at);
    ASSERT_EQ(clicked.count(), 1);
    // The signal carries screen coordinates as a QPointF, rounded here to compare with the mapped
    // QPoint.
    EXPECT_EQ(clicked.at(0).at(0).toPointF().toPoint(), window->mapToGlobal(at));
}

TEST(ZvHeaderListView, OnlyControlAWithAnOwnerSelectsAll) {
    auto window = showWindow(kHeaderList, 400, 260);
    ASSERT_TRUE(window);
    QQuickItem* list = item(window.get(), "list");
    // Key clicks go to the window's focus item, so the list must hold the focus for the zero
    // counts to mean anything.
    list->forceActiveFocus();
    QSignalSpy all(list, SIGNAL(selectedAll()));
    QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(all.count(), 0); // no selection model
    // The window itself serves as the object: this test needs an owner that is not null, not a
    // working selection.
    window->setProperty("owner", QVariant::fromValue<QObject*>(window.get()));
    // With the owner in place, an added Shift or a missing Ctrl must still not match.
    QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(window.get(), Qt::Key_A);
    EXPECT_EQ(all.count(), 0);
    QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(all.count(), 1);
}

TEST(ZvHeaderListView, DisabledListIsCovered) {
    auto window = showWindow(kHeaderList, 400, 260);
    ASSERT_TRUE(window);
    QQuickItem* list = item(window.get(), "list");
    auto* cover = list->findChild<QQuickItem*>(QStringLiteral("disabledCover"));
    ASSERT_TRUE(cover);
    EXPECT_FALSE(cover->isVisible());
    list->setEnabled(false);
    EXPECT_TRUE(cover->isVisible());
    // Black at an alpha of 64 out of 255, about a quarter.
    EXPECT_EQ(test::colourOf(cover, "color").rgba(), qRgba(0, 0, 0, 64));
}

TEST(ZvListCellBackground, FillByRowState) {
    struct Case {
        bool selected, hovered, odd;
        QString colour;
    };
    // Selected rows use blue tints and the others white ones, with a tint of its own for hovering.
    // Without hovering, odd and even rows differ: a selected odd row gets zv_blue_10, a selected
    // even one zv_blue_15.
    const Case cases[] = {
        {false, false, true, "zv_white_4"}, {false, false, false, "zv_white_8"},
        {false, true, true, "zv_white_16"}, {true, false, true, "zv_blue_10"},
        {true, false, false, "zv_blue_15"}, {true, true, true, "zv_blue_20"},
    };
    auto window = showWindow(
        "  ZvListCellBackground { objectName: 'cell'; width: 100; height: 20; isFirstCell: true }\n"
        "  property var palette: Colors\n");
    ASSERT_TRUE(window);
    QQuickItem* cell = item(window.get(), "cell");
    auto* fill = cell->findChild<QQuickItem*>(QStringLiteral("fill"));
    auto* left = cell->findChild<QQuickItem*>(QStringLiteral("leftBorder"));
    auto* top = cell->findChild<QQuickItem*>(QStringLiteral("topBorder"));
    // The snippet exposes the Colors object as a window property, so the expected colours are
    // looked up by the names in the table and the test holds no colour values of its own for the
    // fills.
    auto* colours = window->property("palette").value<QObject*>();
    ASSERT_TRUE(fill && left && top && colours);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour.toStdString());
        // One cell goes through the cases in turn, so all three flags are set each time.
        cell->setProperty("isRowSelected", c.selected);
        cell->setProperty("isHovered", c.hovered);
        cell->setProperty("isOdd", c.odd);
        const QColor expected = test::colourOf(colours, c.colour.toUtf8().constData());
        EXPECT_EQ(test::colourOf(fill, "color"), expected);
        // The first cell's left edge: blue on a selected row, the fill otherwise.
        EXPECT_EQ(test::colourOf(left, "color"),
                  c.selected ? test::colourOf(colours, "zv_blue") : expected);
        // The top border is opaque on a selected row and fully transparent otherwise; its hue is
        // not checked.
        EXPECT_EQ(test::colourOf(top, "color").alpha(), c.selected ? 255 : 0);
    }
    // The last row's fill reaches one pixel below the cell.
    cell->setProperty("isLastRow", true);
    EXPECT_EQ(fill->height(), 20);
    // The usual height is 19, one short of the 20-pixel cell. Turning the flag off again shows
    // that the height follows it both ways.
    cell->setProperty("isLastRow", false);
    EXPECT_EQ(fill->height(), 19);
}

} // namespace
} // namespace tessarine
