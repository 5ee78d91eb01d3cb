// The ZvCommon controls in real windows on the shared engine: the buttons' state colours and
// sizes, the switch, status icons, labels, the shrinkable frame, rounded frames and tabs,
// and the tinted icons.
#include "qml_test_support.h"

#include "common/shell/tintediconprovider.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace tessarine {
namespace {

using colors::ColorCode;

using test::centreOf;
using test::colourOf;
using test::item;
using test::showWindow;

// Scene shared by the two tests below. The buttons are stacked 50 pixels apart, so a click on one
// cannot land on another, and 'other' follows 'plain' so that Tab leads from the first to the
// second.
const QByteArray kButtons =
    "  ZvButton { objectName: 'plain'; x: 10; y: 10; text: 'Take'; checkable: true }\n"
    "  ZvButton { objectName: 'other'; x: 10; y: 60; text: 'Other' }\n"
    "  ZvButton { objectName: 'groupless'; x: 10; y: 110; text: 'None'; colorGroup: null }\n";

// Puts one button into overlapping states to pin down which wins: pressed beats checked, and
// checked beats disabled. colorState names the winner, and the colour properties must agree with
// it.
TEST(ZvButton, StateColoursFirstMatchWins) {
    auto window = showWindow(kButtons);
    ASSERT_TRUE(window);
    QQuickItem* button = item(window.get(), "plain");
    ASSERT_TRUE(button);
    const QColor white8 = test::palette(colors::Zv_white_8);
    EXPECT_EQ(button->property("colorState").toString(), QStringLiteral("default"));
    EXPECT_EQ(colourOf(button, "backgroundColor"), white8);
    EXPECT_EQ(colourOf(button, "textColor"), test::palette(colors::Zv_white_70));

    // Pressed and checked at once: the pressed colours.
    button->setProperty("checked", true);
    // Press and release are sent separately because the pressed state lasts only while the button
    // is held down.
    QTest::mousePress(window.get(), Qt::LeftButton, {}, centreOf(button));
    EXPECT_EQ(button->property("colorState").toString(), QStringLiteral("pressed"));
    EXPECT_EQ(colourOf(button, "borderColor"), test::palette(colors::Transparent));
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, centreOf(button));
    // The pointer leaves for the far corner of the 400 by 200 window, so that hovering cannot
    // affect the state read next.
    QTest::mouseMove(window.get(), QPoint(390, 190));

    // Disabled and checked: the checked colours.
    button->setProperty("checked", true);
    // Press and release together made a click, which can toggle a checkable button. That is why
    // checked is set afresh above instead of being carried over from before the press.
    button->setProperty("enabled", false);
    EXPECT_EQ(button->property("colorState").toString(), QStringLiteral("checked"));
    EXPECT_EQ(colourOf(button, "backgroundColor"), test::palette(colors::Zv_black_80));
    EXPECT_EQ(colourOf(button, "textColor"), test::palette(colors::White));
    // The button is still disabled here. Taking checked away is enough to bring out the disabled
    // colours it was hiding.
    button->setProperty("checked", false);
    EXPECT_EQ(button->property("colorState").toString(), QStringLiteral("disabled"));
    EXPECT_EQ(colourOf(button, "backgroundColor"), test::palette(colors::Zv_white_4));
    button->setProperty("enabled", true);

    // Without a colour group every colour is transparent.
    QQuickItem* groupless = item(window.get(), "groupless");
    // Only alpha is compared, since the red, green and blue of a fully transparent colour make no
    // visible difference.
    for (const char* role : {"backgroundColor", "textColor", "borderColor"})
        EXPECT_EQ(colourOf(groupless, role).alpha(), 0) << role;
}

// Gives one button focus by mouse and the next by Tab. Both end up with active focus, but only the
// second may report the focused state.
TEST(ZvButton, FocusColoursOnlyWhenFocusCameByTab) {
    auto window = showWindow(kButtons);
    ASSERT_TRUE(window);
    // An item has active focus only in an active window, and the Tab key needs that focus to start
    // from, so the test waits for activation first.
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QQuickItem* plain = item(window.get(), "plain");
    QQuickItem* other = item(window.get(), "other");
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(plain));
    QTest::mouseMove(window.get(), QPoint(390, 190));
    // The click that gave focus may also have checked the button. Checked would then show instead
    // of the default state expected below.
    plain->setProperty("checked", false);
    ASSERT_TRUE(plain->hasActiveFocus());
    EXPECT_EQ(plain->property("colorState").toString(), QStringLiteral("default"));

    QTest::keyClick(window.get(), Qt::Key_Tab);
    ASSERT_TRUE(other->hasActiveFocus());
    EXPECT_EQ(other->property("colorState").toString(), QStringLiteral("focused"));
    EXPECT_EQ(colourOf(other, "borderColor"), test::palette(colors::Zv_blue));
    EXPECT_EQ(colourOf(other, "backgroundColor"), test::palette(colors::Zv_white_16));
}

// Expected widths are built from the measured caption: text alone is the caption plus 2 * 8, and
// an icon adds 12 and one more 8, making that button 20 wider. A set buttonWidth of 77 overrides
// even a longer caption.
TEST(ZvButton, ImplicitWidth) {
    auto window = showWindow(
        "  ZvButton { objectName: 'iconOnly'; currentIcon: 'qrc:/icons/close.svg' }\n"
        "  ZvButton { objectName: 'fixed'; buttonWidth: 77; text: 'A long caption' }\n"
        "  ZvButton { objectName: 'both'; text: 'Play'; currentIcon: 'qrc:/icons/mc_play.svg' }\n"
        "  ZvButton { objectName: 'textOnly'; text: 'Play' }\n"
        "  TextMetrics { id: metrics; objectName: 'metrics'; font: Styles.zv_button.font; text: "
        "'Play' }\n");
    ASSERT_TRUE(window);
    EXPECT_GE(item(window.get(), "iconOnly")->implicitWidth(), 24);
    EXPECT_EQ(item(window.get(), "iconOnly")->implicitHeight(), 24);
    EXPECT_EQ(item(window.get(), "fixed")->implicitWidth(), 77);
    // TextMetrics is a plain QObject and not an item, so the item() helper would not find it. It
    // measures with the button's own font, which keeps the expected widths right whatever font is
    // loaded.
    auto* metrics = window->findChild<QObject*>(QStringLiteral("metrics"));
    ASSERT_TRUE(metrics);
    const double text = metrics->property("advanceWidth").toDouble();
    EXPECT_NEAR(item(window.get(), "textOnly")->implicitWidth(), text + 2 * 8, 0.01);
    EXPECT_NEAR(item(window.get(), "both")->implicitWidth(), text + 12 + 3 * 8, 0.01);
}

// Follows the knob through a full round trip, from x = 1 to the far end and back, and checks that
// each click sends toggled once with the new value.
TEST(ZvSwitch, ClicksToggleAndTheKnobReturns) {
    auto window = showWindow("  ZvSwitch { objectName: 'switch'; x: 10; y: 10 }\n");
    ASSERT_TRUE(window);
    QQuickItem* zvSwitch = item(window.get(), "switch");
    QQuickItem* knob = zvSwitch->findChild<QQuickItem*>(QStringLiteral("knob"));
    ASSERT_TRUE(knob);
    EXPECT_EQ(zvSwitch->width(), 48);
    EXPECT_EQ(knob->x(), 1);
    // The spy is attached before the first click so that both signals are counted. The signal is
    // looked up by its text at run time, so a changed signature in the QML shows up here and not
    // when compiling.
    QSignalSpy toggled(zvSwitch, SIGNAL(toggled(bool)));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(zvSwitch));
    // The resting place is the track width less the knob and a margin of 1: 48 - 28 - 1 = 19. The
    // position is polled because the knob need not be there as soon as the click returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return knob->x() == 48 - 28 - 1; })) << knob->x();
    EXPECT_EQ(colourOf(knob, "color"), test::palette(colors::Zv_green));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(zvSwitch));
    ASSERT_TRUE(QTest::qWaitFor([&] { return knob->x() == 1; })) << knob->x();
    ASSERT_EQ(toggled.count(), 2);
    EXPECT_TRUE(toggled.at(0).at(0).toBool());
    EXPECT_FALSE(toggled.at(1).at(0).toBool());
}

// Walks one radio button through default, pressed and disabled. Unlike ZvButton, a radio button
// that is both checked and disabled reports disabled: it is still checked from the click when
// enabled is taken away.
TEST(ZvRadioButton, StateColours) {
    auto window = showWindow("  ZvRadioButton { objectName: 'radio'; x: 10; y: 10; text: 'One' }\n");
    ASSERT_TRUE(window);
    QQuickItem* radio = item(window.get(), "radio");
    EXPECT_EQ(radio->property("colorState").toString(), QStringLiteral("default"));
    EXPECT_EQ(colourOf(radio, "indicatorBackground").alpha(), 0);
    QTest::mousePress(window.get(), Qt::LeftButton, {}, centreOf(radio));
    EXPECT_EQ(radio->property("colorState").toString(), QStringLiteral("pressed"));
    EXPECT_EQ(colourOf(radio, "indicatorBackground"), test::palette(colors::Zv_black_80));
    EXPECT_EQ(colourOf(radio, "ringColor"), test::palette(colors::Notification_info));
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, centreOf(radio));
    EXPECT_TRUE(radio->property("checked").toBool());
    QTest::mouseMove(window.get(), QPoint(390, 190));
    radio->setProperty("enabled", false);
    EXPECT_EQ(radio->property("colorState").toString(), QStringLiteral("disabled"));
    EXPECT_DOUBLE_EQ(radio->property("stateOpacity").toDouble(), 0.3);
    EXPECT_EQ(colourOf(radio, "ringColor"), test::palette(colors::White));
}

// The handle takes its length from its parent and its thickness from itself. In the 200 by 100
// parent, a horizontal split gives 4 by 100 with the default thickness, and a vertical one gives
// 200 by 6.
TEST(ZvSplitViewHandle, SizeFollowsTheOrientation) {
    auto probe = test::createQml(
        "import QtQuick\nimport ZvCommon\n"
        "Item {\n  width: 200; height: 100\n"
        "  ZvSplitViewHandle { objectName: 'upright'; orientation: Qt.Horizontal }\n"
        "  ZvSplitViewHandle { objectName: 'flat'; orientation: Qt.Vertical; handleThickness: 6 }\n"
        "}\n");
    // Implicit sizes come from bindings alone, so no window is shown and the handles are found
    // directly under the root object.
    ASSERT_TRUE(probe);
    auto* upright = probe->findChild<QQuickItem*>(QStringLiteral("upright"));
    auto* flat = probe->findChild<QQuickItem*>(QStringLiteral("flat"));
    ASSERT_TRUE(upright && flat);
    EXPECT_EQ(QSizeF(upright->implicitWidth(), upright->implicitHeight()), QSizeF(4, 100));
    EXPECT_EQ(QSizeF(flat->implicitWidth(), flat->implicitHeight()), QSizeF(200, 6));
}

TEST(StatusIcon, FileBySizeAndStatus) {
    // The chosen file is smaller than the base width in these rows: 18 takes the 14 file, 19 takes
    // 18, 14 takes 12 and 40 takes 36. A width of 12 still gets the 12 file. Rows that name no
    // status expect the success icon.
    const struct {
        const char* properties;
        const char* source;
        ColorCode tint;
    } rows[] = {
        {"baseWidth: 18", "qrc:/icons/success-14.svg", colors::Zv_green},
        {"baseWidth: 12", "qrc:/icons/success-12.svg", colors::Zv_green},
        {"baseWidth: 40", "qrc:/icons/success-36.svg", colors::Zv_green},
        {"baseWidth: 19; status: StatusIcon.Status.Warning", "qrc:/icons/warning-18.svg",
         colors::Zv_orange},
        {"baseWidth: 14; status: StatusIcon.Status.Error", "qrc:/icons/error-12.svg",
         colors::Zv_red},
        {"status: null", "", colors::Zv_green},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.properties);
        auto icon = test::createQml(QByteArray("import QtQuick\nimport ZvCommon\nStatusIcon { ") +
                                    row.properties + " }\n");
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->property("source").toUrl().toString(), QLatin1String(row.source));
        // A null status yields an empty source, so there is no icon to tint and the colour in that
        // row is not checked.
        if (*row.source)
            EXPECT_EQ(colourOf(icon.get(), "color"), test::palette(row.tint));
    }
}

// The root's body property hands the style's font to C++, so the default label is compared with
// the style itself. The disabled label shows that disabling changes the colour and leaves the
// chosen style's 22 pixel font alone.
TEST(ZvLabel, BodyStyleByDefaultAndDimmedWhenDisabled) {
    auto probe = test::createQml(
        "import QtQuick\nimport ZvCommon\n"
        "Item {\n"
        "  property font body: Styles.zv_body_1.font\n"
        "  ZvLabel { objectName: 'plain'; text: 'a' }\n"
        "  ZvLabel { objectName: 'disabled'; text: 'b'; enabled: false; style: Styles.zv_h2 }\n"
        "}\n");
    ASSERT_TRUE(probe);
    auto* plain = probe->findChild<QObject*>(QStringLiteral("plain"));
    auto* disabled = probe->findChild<QObject*>(QStringLiteral("disabled"));
    ASSERT_TRUE(plain && disabled);
    EXPECT_EQ(plain->property("font").value<QFont>(), probe->property("body").value<QFont>());
    EXPECT_DOUBLE_EQ(plain->property("lineHeight").toDouble(), 18);
    EXPECT_EQ(colourOf(plain, "color"), test::palette(colors::Zv_white));
    EXPECT_EQ(colourOf(disabled, "color"), test::palette(colors::Zv_white_50));
    EXPECT_EQ(disabled->property("font").value<QFont>().pixelSize(), 22);
}

// Each announcement comes after the state has changed, on the next turn of the event loop.
TEST(ShrinkableFrame, AnnouncesEachCollapseAfterTheStateChanged) {
    // The handler notes the flag together with the state at the moment of the signal. An
    // announcement sent too early would record the old state, for example 'true:' instead of
    // 'true:minimized'.
    auto window = showWindow(
        "  ShrinkableFrame {\n"
        "    objectName: 'frame'; width: 300; height: 180; name: 'Library'\n"
        "    property var seen: []\n"
        "    onCollapseChanged: isCollapsed => seen = seen.concat([isCollapsed + ':' + state])\n"
        "    Rectangle { width: 50; height: 50 }\n"
        "  }\n");
    ASSERT_TRUE(window);
    QQuickItem* frame = item(window.get(), "frame");
    QQuickItem* shrink = frame->findChild<QQuickItem*>(QStringLiteral("shrinkButton"));
    ASSERT_TRUE(shrink);
    QSignalSpy collapse(frame, SIGNAL(collapseChanged(bool)));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(shrink));
    // The signal arrives on a later turn of the event loop, so the count is waited for. The width
    // is read only after that, when the frame has collapsed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return collapse.count() == 1; })) << collapse.count();
    EXPECT_LT(frame->width(), 300);
    // The button's centre is worked out again because collapsing the frame may have moved it.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(shrink));
    ASSERT_TRUE(QTest::qWaitFor([&] { return collapse.count() == 2; })) << collapse.count();
    // The text after the colon is empty for the second entry because an expanded frame is back in
    // its base state, whose name is the empty string.
    EXPECT_EQ(frame->property("seen").toStringList(),
              QStringList({QStringLiteral("true:minimized"), QStringLiteral("false:")}));
}

// Compares corner pixels of a red frame with the window's ground. The frame covers x 10 to 109 and
// y 10 to 69, and only its two top corners are flagged.
TEST(ZvRoundedFrame, OnlyFlaggedCornersAreRounded) {
    auto window =
        showWindow("  ZvRoundedFrame { x: 10; y: 10; width: 100; height: 60; radius: 12\n"
                   "    roundTopLeft: true; roundTopRight: true; backgroundColor: '#FF0000' }\n");
    ASSERT_TRUE(window);
    QImage picture;
    // Grabs until the frame's middle is red, since the first pictures may come before it is drawn.
    // The last grab is kept and serves all the checks that follow.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        picture = window->grabWindow();
        return picture.pixelColor(60, 40) == QColor(Qt::red);
    }));
    test::saveScreenshot(picture, QStringLiteral("rounded-frame"));
    const QColor ground(0x08141B);
    // With radius 12 the top left arc is centred on (22, 22). The middle of pixel (11, 11) lies
    // about 14.8 away from it, outside the arc, so the ground shows. The tolerance of 8 allows for
    // smoothed edges.
    EXPECT_TRUE(test::near(picture.pixelColor(11, 11), ground, 8));
    EXPECT_TRUE(test::near(picture.pixelColor(108, 11), ground, 8));
    // The bottom corners are not flagged, so even their outermost pixels must be exactly red.
    EXPECT_EQ(picture.pixelColor(10, 69), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(109, 69), QColor(Qt::red));
}

// A lone tab is first and last at once and is checked without a click, so it must carry both
// rounded corners and the highlight line.
TEST(ZvTabBar, ASingleTabRoundsBothTopCorners) {
    auto window = showWindow("  ZvTabBar { objectName: 'bar'; x: 10; y: 10\n"
                             "    ZvTabButton { objectName: 'only'; text: 'Files'; width: 120 }\n"
                             "  }\n");
    ASSERT_TRUE(window);
    QQuickItem* tab = item(window.get(), "only");
    EXPECT_TRUE(tab->property("isFirstTab").toBool());
    EXPECT_TRUE(tab->property("isLastTab").toBool());
    EXPECT_TRUE(tab->property("checked").toBool());
    QImage picture;
    const QPoint topLeft = tab->mapToScene(QPointF(0, 0)).toPoint();
    // The tab's fill is translucent and a grabbed picture holds only the blended result, so the
    // expected colour is worked out by laying the fill over the window's ground.
    const QColor fill = test::over(test::palette(colors::Zv_white_4), QColor(0x08141B));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        picture = window->grabWindow();
        return test::near(picture.pixelColor(topLeft + QPoint(60, 30)), fill, 2);
    })) << picture.pixelColor(topLeft + QPoint(60, 30)).name().toStdString();
    test::saveScreenshot(picture, QStringLiteral("tab-bar-single"));
    const QColor ground(0x08141B);
    // Columns 0 and 119 are the outer edges of the 120 wide tab. They show the ground in the top
    // row and the fill in row 39, so only the top is rounded.
    EXPECT_TRUE(test::near(picture.pixelColor(topLeft + QPoint(0, 0)), ground, 1));
    EXPECT_TRUE(test::near(picture.pixelColor(topLeft + QPoint(119, 0)), ground, 1));
    EXPECT_TRUE(test::near(picture.pixelColor(topLeft + QPoint(0, 39)), fill, 2));
    EXPECT_TRUE(test::near(picture.pixelColor(topLeft + QPoint(119, 39)), fill, 2));
    // The highlight line under the current tab, 18 pixels narrower.
    EXPECT_TRUE(test::near(picture.pixelColor(topLeft + QPoint(60, 39)),
                           test::palette(colors::Zv_blue), 2));
    // A centred line of 120 - 18 = 102 pixels leaves 9 free on each side, so column 5 still shows
    // the fill in the row where column 60 is blue.
    EXPECT_TRUE(test::near(picture.pixelColor(topLeft + QPoint(5, 39)), fill, 2));
}

// Calls the provider directly, without an engine. An id is the colour as six hex digits, a slash
// and the icon's path.
TEST(TintedIconProvider, PaintsTheIconWhollyInTheColour) {
    TintedIconProvider provider;
    QSize size;
    const QImage image =
        provider.requestImage(QStringLiteral("f64747/icons/close.svg"), &size, QSize(24, 24));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(size, QSize(24, 24));
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Partly transparent edge pixels are left out, because rounding with their alpha can
            // shift the colour slightly. Fully opaque ones must match exactly.
            if (pixel.alpha() == 255) {
                ++opaque;
                EXPECT_EQ(pixel, QColor(0xF64747));
            }
        }
    // Without this count, an image with no opaque pixel would pass the loop without a single
    // comparison.
    EXPECT_GT(opaque, 10);
    // Each id breaks one part of the form: nothing at all, no path, a colour that is not hex, an
    // icon that does not exist, an empty path and an empty colour. Each must give a null image,
    // also when the caller passes no size pointer.
    for (const char* id : {"", "f64747", "zzzzzz/icons/close.svg", "f64747/icons/none.svg",
                           "f64747/", "/icons/close.svg"}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(provider.requestImage(QLatin1String(id), nullptr, QSize(24, 24)).isNull());
    }
}

} // namespace
} // namespace tessarine
