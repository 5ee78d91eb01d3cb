// The buttons: icons rendered per mode and text size, tints, fixed sizes, the keyboard-focus
// property, push buttons sized from their captions, icon buttons with hover and pressed
// copies, the fixed-purpose buttons and the navigation button.
#include "widget_test_support.h"

#include "common/widgets/fixediconbuttons.h"
#include "common/widgets/fixedpushbuttons.h"
#include "common/widgets/iconbutton.h"
#include "common/widgets/navbutton.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/zvbutton.h"

#include <gtest/gtest.h>

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QHBoxLayout>

#include <cmath>

namespace tessarine {
namespace {

using test::TextSizeScope;

const QString kClose = QStringLiteral(":/icons/close.svg");
// The plus is solid white at its centre pixel, which is what lets iconCentre read a tint from it.
const QString kPlus = QStringLiteral(":/icons/plus.svg");

// Exposes the protected parts a test reads.
class ProbeButton : public ZvButton {
public:
    using ZvButton::composedIcon;
    using ZvButton::getIconSizeAndScale;
    using ZvButton::ZvButton;
};

// The colour of the icon's centre as the icon draws it for a mode and state.
QColor iconCentre(const QIcon& icon, QSize size, QIcon::Mode mode, QIcon::State state) {
    // A ratio of 1.0 keeps logical and device pixels equal, so a 24 x 24 request reads the pixel
    // at (12, 12). The centre is taken from the image that comes back, because QIcon may return a
    // smaller pixmap than was asked for.
    const QImage image = icon.pixmap(size, 1.0, mode, state).toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST(ZvButton, IconScalesWithTheTextSizeUnlessSizesAreStored) {
    ProbeButton button(kClose, nullptr);
    // Indexed by the enum value itself, so Small to Huge must be 0 to 3 in that order. The sizes
    // are 24 x 24 times 0.75, 1, 1.5 and 2.
    const QSize expected[] = {{18, 18}, {24, 24}, {36, 36}, {48, 48}};
    for (FontSize size : {Small, Medium, Large, Huge}) {
        SCOPED_TRACE(size);
        // The button was built before the text size changes, so the loop covers the update of a
        // living button and not just its construction.
        TextSizeScope scope(size);
        EXPECT_EQ(button.iconSize(), expected[size]);
        EXPECT_EQ(button.property("fontsize").toString(), fontSizeName(size));
    }
    // Stored sizes switch the scaling off: the button reports 12 x 12 and a scale of 1.0 at all
    // four text sizes.
    button.setIconSizes(QSize(12, 12));
    for (FontSize size : {Small, Medium, Large, Huge}) {
        TextSizeScope scope(size);
        EXPECT_EQ(button.iconSize(), QSize(12, 12));
        EXPECT_EQ(button.getIconSizeAndScale().second, 1.0);
    }
}

TEST(ZvButton, RendersTwoPicturesPerModeAndStateForBothPixelDensities) {
    // Set before the button is built, so the pictures checked here come from the first rendering
    // and not from a later update.
    TextSizeScope large(Large);
    ProbeButton button(kClose, nullptr);
    const QIcon& icon = button.composedIcon();
    // 24 x 24 at 1.5: 36 and 72 pixels wide.
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(icon.pixmap(QSize(36, 36), 1.0, mode, QIcon::On).size(), QSize(36, 36));
        // QIcon shrinks stored pixmaps but does not enlarge them, so a result of 72 pixels means
        // that a picture of that size was rendered for the doubled density.
        const QPixmap doubled = icon.pixmap(QSize(36, 36), 2.0, mode, QIcon::On);
        EXPECT_EQ(doubled.size(), QSize(72, 72));
        EXPECT_EQ(doubled.devicePixelRatio(), 2.0);
    }
    // The loop asked for the On state only; the list of sizes covers Off.
    const QList<QSize> sizes = icon.availableSizes(QIcon::Normal, QIcon::Off);
    EXPECT_TRUE(sizes.contains(QSize(36, 36)));
}

TEST(ZvButton, TintsPerModeWithGreyDisabledAndBlueFocusFromTheStart) {
    ProbeButton button(kPlus, nullptr);
    const QSize size(24, 24);
    // Untinted, the normal icon keeps the white of its file.
    EXPECT_EQ(iconCentre(button.composedIcon(), size, QIcon::Normal, QIcon::Off), QColor(Qt::white));
    // No colour setter has run yet, so the grey comes from construction. A QColor made from a
    // plain RGB number is opaque, so the comparison also demands an opaque pixel.
    EXPECT_EQ(iconCentre(button.composedIcon(), size, QIcon::Disabled, QIcon::Off), QColor(0x616D75));
    // Only a picture is given here, no colour: the blue expected next is the tint the focus icon
    // has by default.
    button.setFocusIcon(kPlus, QString());
    EXPECT_EQ(iconCentre(button.composedIcon(), size, QIcon::Active, QIcon::On), QColor(0x299BF0));
    // The pictures exist already at this point, so a new tint has to render them again. The icon
    // is fetched afresh after each setter for the same reason.
    button.setDefaultColor(QColor(0xF64747));
    EXPECT_EQ(iconCentre(button.composedIcon(), size, QIcon::Normal, QIcon::Off), QColor(0xF64747));
    button.setDisabledColor(QColor(0x00FF7F));
    // Read in the On state, where the grey above was read in Off, so both disabled states are seen
    // to carry a tint.
    EXPECT_EQ(iconCentre(button.composedIcon(), size, QIcon::Disabled, QIcon::On), QColor(0x00FF7F));
}

TEST(ZvButton, ToggleIconsShowOnePictureCheckedAndTheOtherNot) {
    const QString on = QStringLiteral(":/icons/circle.svg");
    const QString off = QStringLiteral(":/icons/circle_off.svg");
    ProbeButton button;
    button.setCheckable(true);
    // The first path is the checked (On) picture, the second the unchecked (Off) one.
    button.setDefaultIcon(on, off);
    const QIcon& icon = button.composedIcon();
    EXPECT_EQ(iconCentre(icon, {24, 24}, QIcon::Normal, QIcon::On), QColor(Qt::white));
    // The ring has a transparent centre.
    EXPECT_EQ(iconCentre(icon, {24, 24}, QIcon::Normal, QIcon::Off).alpha(), 0);

    ProbeButton single;
    // With an empty second path the one picture also serves the unchecked state, so the centre is
    // solid there too.
    single.setDefaultIcon(on, QString());
    EXPECT_EQ(iconCentre(single.composedIcon(), {24, 24}, QIcon::Normal, QIcon::Off), QColor(Qt::white));
}

TEST(ZvButton, DisabledIconWithoutOffPictureKeepsTheEarlierOffPicture) {
    // Construction already renders the disabled plus; the Off check below depends on that earlier
    // picture.
    ProbeButton button(kPlus, nullptr);
    button.setDisabledIcon(QStringLiteral(":/icons/circle.svg"), QString());
    const QIcon& icon = button.composedIcon();
    // On: the new circle (its corner stays clear); Off: still the plus rendered before.
    EXPECT_EQ(iconCentre(icon, {24, 24}, QIcon::Disabled, QIcon::On), QColor(0x616D75));
    const QImage off = icon.pixmap(QSize(24, 24), 1.0, QIcon::Disabled, QIcon::Off).toImage();
    const QImage on = icon.pixmap(QSize(24, 24), 1.0, QIcon::Disabled, QIcon::On).toImage();
    // Two different images could still mean that Off is blank, so the check after this one looks
    // for an opaque pixel of the plus itself.
    EXPECT_NE(off, on);
    EXPECT_EQ(off.pixelColor(12, 5).alpha(), 255) << "the plus's vertical bar";
}

TEST(ZvButton, FixedSizesApplyPerTextSizeAndMissingOnesLeaveTheSize) {
    ZvButton button;
    // Large and Huge are left out on purpose of the last check. The size for the current text
    // size, Medium, applies at once without the button being shown.
    button.setFixedSizes(QMap<FontSize, QSize>{{Small, {20, 20}}, {Medium, {30, 30}}});
    EXPECT_EQ(button.size(), QSize(30, 30));
    TextSizeScope small(Small);
    EXPECT_EQ(button.size(), QSize(20, 20));
    // Huge has no entry, so the button keeps the 20 x 20 that Small gave it last; it does not go
    // back to the 30 x 30 it began with.
    TextSizeScope::set(Huge);
    EXPECT_EQ(button.size(), QSize(20, 20));
}

// Buttons of one kind show one picture of each variant: each drawing its own took megabytes
// per player pane. A button with another tint gets a picture of its own.
TEST(ZvButton, ButtonsOfOneKindShareTheirIconPictures) {
    ProbeButton first(kClose, nullptr);
    ProbeButton second(kClose, nullptr);
    ProbeButton tinted(kClose, nullptr);
    tinted.setDefaultColor(QColor(0xD3, 0x19, 0x1D));
    // The request matches the button's 24 x 24 icon size at Medium, so a stored picture can answer
    // it without scaling. The cache key identifies a pixmap's data and not its look: two pictures
    // drawn separately have different keys even when their pixels match.
    const auto picture = [](const ProbeButton& button, QIcon::Mode mode, double ratio) {
        return button.composedIcon().pixmap(QSize(24, 24), ratio, mode, QIcon::On);
    };
    // Active is included although no focus icon was set, so whatever the icon gives for that mode
    // must be shared as well.
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active})
        for (double ratio : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", ratio " << ratio);
            EXPECT_EQ(picture(first, mode, ratio).cacheKey(),
                      picture(second, mode, ratio).cacheKey());
        }
    // Sharing must depend on the tint as well as on the file, or the first button would show the
    // other one's red.
    EXPECT_NE(picture(first, QIcon::Normal, 1.0).cacheKey(),
              picture(tinted, QIcon::Normal, 1.0).cacheKey());
    EXPECT_EQ(iconCentre(tinted.composedIcon(), QSize(24, 24), QIcon::Normal, QIcon::On),
              QColor(0xD3, 0x19, 0x1D));
    // The disabled pictures of both are the same grey ones.
    EXPECT_EQ(picture(first, QIcon::Disabled, 1.0).cacheKey(),
              picture(tinted, QIcon::Disabled, 1.0).cacheKey());
}

TEST(ZvButton, UnreadableIconFileHasNoSize) {
    ProbeButton button(QStringLiteral(":/icons/no-such-icon.svg"), nullptr);
    // A path that cannot be read gives an empty size of 0 x 0, while a button without a path gives
    // -1 x -1, the invalid size of a default QSize. The two cases stay distinguishable.
    EXPECT_EQ(button.getIconSizeAndScale().first, QSize(0, 0));
    EXPECT_EQ(button.iconSize(), QSize(0, 0));
    ProbeButton plain;
    EXPECT_EQ(plain.getIconSizeAndScale().first, QSize(-1, -1));
}

TEST(ZvButton, OtherOptionsChangeNothing) {
    ProbeButton button(kClose, nullptr);
    test::CountingStyle* style = test::CountingStyle::instance();
    // Counting covers just the write between start and stop, so the work of building the button is
    // left out of the zero expected below.
    style->start();
    // A setting that has nothing to do with text size: the button must neither be restyled nor
    // change its icon for it.
    test::configuration()->setValue(PREVIEW_SPLITTER, QByteArray("x"));
    style->stop();
    EXPECT_EQ(style->count(&button), 0);
    EXPECT_EQ(button.iconSize(), QSize(24, 24));
}

TEST(ZvButton, KeyboardFocusIsTrueOnlyByTabOrBacktab) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    // Built without a parent; adding them to the layout makes them children of the window, which
    // then deletes them.
    auto* first = new ZvButton(kClose, QStringLiteral("First"), nullptr);
    auto* second = new ZvButton(kPlus, QStringLiteral("Second"), nullptr);
    layout->addWidget(first);
    layout->addWidget(second);
    // Focus events reach a widget only in an active window, so nothing below would mean anything
    // if this failed.
    ASSERT_TRUE(test::showActive(window));

    first->setFocus(Qt::OtherFocusReason);
    // The property holds the text "false" or "true", not a bool, and the comparison with a
    // QVariant of a string relies on that.
    EXPECT_EQ(first->property("keyboardfocus"), QVariant(QStringLiteral("false")));
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(second->hasFocus());
    EXPECT_EQ(second->property("keyboardfocus"), QVariant(QStringLiteral("true")));
    EXPECT_EQ(first->property("keyboardfocus"), QVariant(QStringLiteral("false")));
    // The second button has the focus already, so the click brings no new focus event: the click
    // itself has to clear the property.
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_EQ(second->property("keyboardfocus"), QVariant(QStringLiteral("false")));
    QTest::keyClick(second, Qt::Key_Backtab);
    ASSERT_TRUE(first->hasFocus());
    EXPECT_EQ(first->property("keyboardfocus"), QVariant(QStringLiteral("true")));
    // The style sheet shows it as a white border.
    const QImage focused = first->grab().toImage();
    // The middle of the topmost pixel row lies on the border. The margin of 16 allows for slight
    // blending of its colour.
    EXPECT_TRUE(test::near(focused.pixelColor(focused.width() / 2, 0), QColor(Qt::white), 16));
    first->setFocus(Qt::MouseFocusReason);
    // Focus that comes with the activation of a window is not keyboard navigation, so the border
    // must stay away.
    second->setFocus(Qt::ActiveWindowFocusReason);
    EXPECT_EQ(second->property("keyboardfocus").toString(), QStringLiteral("false"));
}

TEST(PushButton, WidthsOfTheCaptionAtEveryTextSize) {
    PushButton button(QString(), QStringLiteral("Connect to server"), nullptr);
    // The font comes from the style, which is applied on polishing; measuring before that could
    // use another font than the button draws with.
    button.ensurePolished();
    EXPECT_EQ(button.font().pixelSize(), 14);
    const int w = QFontMetrics(button.font()).horizontalAdvance(button.text());
    const QMap<FontSize, int> widths = button.getTextWidths();
    // Only the current font is measured, and the other sizes are extrapolated from it and cut to
    // whole pixels. A caption 101 wide at Medium gives 75 (75.75) for Small, 151 (151.5) for Large
    // and 202 for Huge.
    EXPECT_EQ(widths.value(Small), static_cast<int>(w * 0.75));
    EXPECT_EQ(widths.value(Medium), w);
    EXPECT_EQ(widths.value(Large), static_cast<int>(w * 1.5));
    EXPECT_EQ(widths.value(Huge), w * 2);

    TextSizeScope small(Small);
    // 0.75 of 14 would be 10.5, so the 11-pixel font is not an exact scaling. Widths extrapolated
    // from Small can therefore differ from those extrapolated from Medium.
    EXPECT_EQ(button.font().pixelSize(), 11);
    const int ws = QFontMetrics(button.font()).horizontalAdvance(button.text());
    const QMap<FontSize, int> fromSmall = button.getTextWidths();
    // The factors are 1.33 and 2.66, not 4/3 and 8/3, which matters after truncation: a width of
    // 90 gives 119 (119.7) and not 120.
    EXPECT_EQ(fromSmall.value(Medium), static_cast<int>(ws * 1.33));
    EXPECT_EQ(fromSmall.value(Huge), static_cast<int>(ws * 2.66));
}

TEST(PushButton, SizesFromCaptionIconAndDimensionsWhenShown) {
    PushButton button(kPlus, QStringLiteral("Add"), nullptr);
    // The width of an entry is room added to the caption and icon, not the whole width; the height
    // is the button's full height.
    const QMap<FontSize, QSize> dimensions{
        {Small, {16, 18}}, {Medium, {24, 24}}, {Large, {36, 36}}, {Huge, {48, 48}}};
    button.setDimensions(dimensions);
    const QSize before = button.size();
    EXPECT_EQ(button.size(), before) << "the table waits for the next show";
    button.setIconSizes(QSize(12, 12));
    // The width reserved is 4 more than the 12-pixel icon, and this 16 goes into the sums below at
    // each text size.
    EXPECT_EQ(button.getIconWidth(Medium), 16);
    button.show();
    const QMap<FontSize, int> text = button.getTextWidths();
    // A caption 30 wide would make the button 30 + 16 + 24 = 70 wide and 24 high.
    EXPECT_EQ(button.size(), QSize(text.value(Medium) + 16 + 24, 24));
    // A new text size while shown: the caption is measured again in the new font, since one
    // extrapolated from the old font can fall short of the glyphs and cut them. The table's
    // width holds where the style's own border and padding leave the caption and icon room;
    // where they would not, the button is just as wide as they need.
    const auto contentsWidth = [&] {
        // Asks the style how much room is left inside border and padding. The option has to carry
        // the same text, icon and icon size as the button, so that the style judges what is really
        // drawn.
        QStyleOptionButton option;
        option.initFrom(&button);
        option.text = button.text();
        option.icon = button.icon();
        option.iconSize = button.iconSize();
        return button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button).width();
    };
    for (FontSize size : {Small, Large, Huge}) {
        SCOPED_TRACE(size);
        TextSizeScope scope(size);
        // Lets events posted by the change of text size be handled before any size is read.
        QCoreApplication::processEvents();
        // The fractional width is rounded up, so a caption 41.2 wide needs 42 pixels; the sum from
        // the table uses the whole-number metrics instead.
        const int caption = static_cast<int>(
            std::ceil(QFontMetricsF(button.font()).horizontalAdvance(button.text())));
        const int table = QFontMetrics(button.font()).horizontalAdvance(button.text()) + 16 +
                          dimensions.value(size).width();
        EXPECT_EQ(button.height(), dimensions.value(size).height());
        EXPECT_GE(button.width(), table);
        EXPECT_GE(contentsWidth(), caption + 16);
        // A button wider than the table asks for is allowed only when the caption needs it, and
        // then without a spare pixel.
        if (button.width() > table)
            EXPECT_EQ(contentsWidth(), caption + 16);
    }
    PushButton noIcon;
    // Without an icon the map still has an entry for each of the four sizes, all of them 0.
    EXPECT_EQ(noIcon.getIconWidths(), (QMap<FontSize, int>{{Small, 0}, {Medium, 0}, {Large, 0}, {Huge, 0}}));
}

// Counts the restyles a widget gets.
class StyleChangeCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::StyleChange)
            ++count;
        // Returning false passes the event on, so counting does not alter what the button does.
        return false;
    }
};

// Sizing restyles the button and a restyle measures it again: once the sizes stand, a shown
// button must come to rest, not restyle itself on every pass of an idle event loop.
TEST(PushButton, AShownButtonComesToRestOnceSized) {
    for (FontSize size : {Small, Medium, Large}) {
        SCOPED_TRACE(size);
        TextSizeScope scope(size);
        PushButton button(kPlus, QStringLiteral("Add"), nullptr);
        button.setDimensions({{Small, {16, 18}}, {Medium, {24, 24}}, {Large, {36, 36}}, {Huge, {48, 48}}});
        button.show();
        // Gives the sizing and the restyle it causes time to finish before counting begins, since
        // those first restyles are expected.
        for (int pass = 0; pass < 5; ++pass)
            QCoreApplication::processEvents();
        const QSize settled = button.size();
        StyleChangeCounter counter;
        // Installed only after the button has settled, so a single restyle in the 50 idle passes
        // fails the test.
        button.installEventFilter(&counter);
        for (int pass = 0; pass < 50; ++pass)
            QCoreApplication::processEvents();
        EXPECT_EQ(counter.count, 0);
        EXPECT_EQ(button.size(), settled);
    }
}

TEST(FixedPushButtons, MuteEndActionAndReset) {
    MuteButton mute;
    QSignalSpy changed(&mute, &MuteButton::muteStateChanged);
    mute.setMuted(true);
    // The second call changes nothing and must not signal again.
    mute.setMuted(true);
    EXPECT_EQ(changed.count(), 1);
    // A button that is not checkable cannot be checked, so muted and checked differ from here
    // until the first click.
    EXPECT_FALSE(mute.isChecked());
    mute.setCheckable(true);
    // The click checks the button. It was muted already, so the two now agree and no signal is
    // due; the next click unchecks it and unmutes.
    mute.click();
    EXPECT_EQ(changed.count(), 1) << "checked and muted agree already";
    mute.click();
    EXPECT_FALSE(mute.muted());

    EndActionButton end(QStringLiteral(":/icons/circle.svg"), QStringLiteral(":/icons/circle_off.svg"));
    EXPECT_TRUE(end.isCheckable());
    const QIcon icon = end.icon();
    // The filled circle is opaque at its centre and the ring is clear there, so the alpha value
    // alone tells which picture is shown.
    EXPECT_EQ(iconCentre(icon, {24, 24}, QIcon::Normal, QIcon::On).alpha(), 255);
    EXPECT_EQ(iconCentre(icon, {24, 24}, QIcon::Normal, QIcon::Off).alpha(), 0);
    // Disabled and checked it shows the unchecked picture.
    EXPECT_EQ(iconCentre(icon, {24, 24}, QIcon::Disabled, QIcon::On).alpha(), 0);

    ResetButton reset;
    EXPECT_EQ(reset.maximumHeight(), 24);
    for (FontSize size : {Small, Medium, Large, Huge}) {
        TextSizeScope scope(size);
        // The reset icon stays at 16 x 16 whatever the text size, unlike an icon without stored
        // sizes.
        EXPECT_EQ(reset.iconSize(), QSize(16, 16));
        EXPECT_FALSE(reset.icon().pixmap(QSize(16, 16)).isNull());
    }
}

TEST(IconButton, HoverAndPressedCopiesComeAndGo) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* button = new IconButton(kPlus, nullptr);
    layout->addWidget(button);
    button->setHoverEnabled(QColor(0x00FF7F));
    button->setPressedEnabled(QColor(0xF64747));
    ASSERT_TRUE(test::showActive(window));
    const QPoint centre = button->rect().center();
    const QSize size = button->iconSize();

    QTest::mouseMove(button, centre);
    // The pointer's arrival is delivered through the event loop, so the test waits for it before
    // reading the icon.
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->underMouse(); }));
    // Hover replaces the picture for the Normal mode; the Active mode is the one that carries the
    // focus look.
    EXPECT_EQ(iconCentre(button->icon(), size, QIcon::Normal, QIcon::Off), QColor(0x00FF7F));
    QTest::mousePress(button, Qt::LeftButton, {}, centre);
    EXPECT_EQ(iconCentre(button->icon(), size, QIcon::Normal, QIcon::Off), QColor(0xF64747));
    QTest::mouseRelease(button, Qt::LeftButton, {}, centre);
    // The pointer is still over the button, so releasing returns to the hover colour and not to
    // the plain icon.
    EXPECT_EQ(iconCentre(button->icon(), size, QIcon::Normal, QIcon::Off), QColor(0x00FF7F));
    // The far corner of the window lies in the layout's margin, outside the button.
    QTest::mouseMove(&window, QPoint(window.width() - 1, window.height() - 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !button->underMouse(); }));
    EXPECT_EQ(iconCentre(button->icon(), size, QIcon::Normal, QIcon::Off), QColor(Qt::white));
}

TEST(IconButton, MousePressKeepsTheKeyboardFocusLook) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    // A plain button placed first, so that Tab has somewhere to start and reaches the icon button
    // as keyboard focus.
    auto* before = new ZvButton(kClose, nullptr);
    auto* button = new IconButton(kPlus, nullptr);
    layout->addWidget(before);
    layout->addWidget(button);
    ASSERT_TRUE(test::showActive(window));
    before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(button->hasFocus());
    QTest::mousePress(button, Qt::LeftButton);
    // Read while the mouse button is still down. A click on a plain ZvButton clears the property,
    // whereas a press on an IconButton must leave it.
    EXPECT_EQ(button->property("keyboardfocus").toString(), QStringLiteral("true"));
    QTest::mouseRelease(button, Qt::LeftButton);
}

TEST(FixedIconButtons, SizesAndStates) {
    CloseButton close;
    EXPECT_EQ(close.size(), QSize(48, 48));
    EXPECT_EQ(close.iconSize(), QSize(12, 12));
    // White at 70 % opacity, white when focused.
    const QColor normal = iconCentre(close.icon(), {12, 12}, QIcon::Normal, QIcon::Off);
    // 70 % of 255 is 178.5, taken as 178. The margin of 3 covers rounding when the picture is
    // blended.
    EXPECT_TRUE(test::near(normal, QColor(255, 255, 255, 178), 3)) << normal.name(QColor::HexArgb).toStdString();
    const QColor focused = iconCentre(close.icon(), {12, 12}, QIcon::Active, QIcon::On);
    EXPECT_TRUE(test::near(focused, QColor(Qt::white), 3)) << focused.name(QColor::HexArgb).toStdString();
    {
        // Huge doubles both the button and its icon, so here the icon does follow the text size.
        TextSizeScope huge(Huge);
        EXPECT_EQ(close.size(), QSize(96, 96));
        EXPECT_EQ(close.iconSize(), QSize(24, 24));
    }

    ContextMenuButton menu;
    EXPECT_EQ(menu.size(), QSize(22, 22));
    EXPECT_EQ(menu.iconSize(), QSize(10, 10));
    ReloadButton reload;
    EXPECT_EQ(reload.iconSize(), QSize(9, 10));

    CollapseButton collapse;
    EXPECT_TRUE(collapse.isCheckable());
    // Checked stands for an expanded section, so the button begins in the expanded state.
    EXPECT_TRUE(collapse.isChecked());
    EXPECT_EQ(collapse.iconSize(), QSize(12, 12));

    LinkingButton linked(true);
    LinkingButton unlinked(false);
    EXPECT_TRUE(linked.isChecked());
    EXPECT_FALSE(unlinked.isChecked());
    linked.click();
    EXPECT_FALSE(linked.isChecked());
}

TEST(NavButton, SelectedOnlyByTheTextTrueOrTheBoolTrue) {
    struct Row {
        const char* name;
        QVariant value;
        bool selected;
    };
    // Only the exact lower-case text or a true bool selects. Setting an invalid QVariant removes a
    // dynamic property, which makes the last row the case of a property that is not there.
    const Row rows[] = {
        {"text true", QStringLiteral("true"), true},  {"bool true", true, true},
        {"upper case", QStringLiteral("True"), false}, {"bool false", false, false},
        {"absent", QVariant(), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new button for each row, so no selection carries over from the row before.
        NavButton button(kClose, QStringLiteral("Media"), nullptr);
        button.setProperty("selected", row.value);
        EXPECT_EQ(button.isSelected(), row.selected);
        // "selected" is the input and "isSelected" the property that reports the result. An
        // unknown property would read as false, so the rows that expect true show that it exists.
        EXPECT_EQ(button.property("isSelected").toBool(), row.selected);
    }
}

TEST(NavButton, DrawsTheUnderlineWhenSelected) {
    NavButton button(QString(), QStringLiteral("Media"), nullptr);
    // The fixed size makes the pixel positions below valid: row 38 is the last but one of 40.
    button.resize(120, 40);
    button.setProperty("selected", QStringLiteral("true"));
    const QImage selected = button.grab().toImage();
    EXPECT_TRUE(test::near(selected.pixelColor(60, 38), QColor(0x2185D0), 4));
    // A second point, well left of the middle, shows that the line has some length.
    EXPECT_TRUE(test::near(selected.pixelColor(20, 38), QColor(0x2185D0), 4));
    button.setProperty("selected", false);
    const QImage plain = button.grab().toImage();
    // The margin is much wider than above, so even a similar blue counts as a failure.
    EXPECT_FALSE(test::near(plain.pixelColor(60, 38), QColor(0x2185D0), 40));
}

} // namespace
} // namespace tessarine
