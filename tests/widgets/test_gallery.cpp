// A gallery of the toolkit's widgets restyles at once when the text size changes: the
// "fontsize" property, the style sheet's font sizes, the per-size tables, and the hover,
// pressed and disabled looks, checked on screenshots at all four text sizes.
#include "widget_test_support.h"

#include "common/widgets/fixediconbuttons.h"
#include "common/widgets/iconbutton.h"
#include "common/widgets/iconwidget.h"
#include "common/widgets/propertygroup.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/switchbutton.h"
#include "common/widgets/zvcheckbox.h"
#include "common/widgets/zvframe.h"

#include <gtest/gtest.h>

#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>

namespace tessarine {
namespace {

using test::kGround;
using test::TextSizeScope;
// The hover and pressed tints are handed to the buttons and then looked for in the screenshots.
// The disabled tint is never set here, so it has to match the colour the icon button uses by
// itself.
const QColor kHoverTint(0x00FF7F);
const QColor kPressedTint(0xF64747);
const QColor kDisabledTint(0x616D75);
// The width is room added to the caption's width, while the height is the button's whole height.
// At Medium a caption 50 px wide gives a button of 74 x 24.
const QMap<FontSize, QSize> kDimensions{
    {Small, {16, 18}}, {Medium, {24, 24}}, {Large, {36, 36}}, {Huge, {48, 48}}};

// Holds one window with a separate widget for each look, so hovering or pressing one button leaves
// the others at rest for comparison. The layouts give the widgets to the window or its children,
// which delete them, so the pointers are valid only as long as the window.
struct Gallery {
    QDialog window;
    ZvFrame* frame;
    PropertyGroup* group;
    ZvCheckBox* checked;
    ZvCheckBox* unchecked;
    ZvCheckBox* disabledBox;
    IconWidget* icon;
    IconButton* hoverButton;
    IconButton* pressButton;
    IconButton* disabledIconButton;
    CloseButton* close;
    PushButton* push;
    PushButton* pushHover;
    PushButton* pushPressed;
    PushButton* pushDisabled;
    PushButton* green;
    SwitchButton* switchOn;
    SwitchButton* switchOff;

    Gallery() {
        auto* outer = new QHBoxLayout(&window);
        frame = new ZvFrame;
        outer->addWidget(frame);
        auto* grid = new QGridLayout(frame);
        group = new PropertyGroup;
        checked = new ZvCheckBox;
        checked->setChecked(true);
        unchecked = new ZvCheckBox;
        disabledBox = new ZvCheckBox;
        disabledBox->setChecked(true);
        disabledBox->setEnabled(false);
        group->addWidget(QStringLiteral("On"), checked);
        group->addWidget(QStringLiteral("Off"), unchecked);
        group->addWidget(QStringLiteral("Disabled"), disabledBox);
        grid->addWidget(group, 0, 0, 1, 4);

        // These sizes are repeated in the test's iconSizes table, so the two must change together.
        icon = new IconWidget(QStringLiteral("info-18.svg"),
                              QMap<FontSize, QSize>{{Small, {12, 12}}, {Medium, {15, 15}},
                                                    {Large, {21, 21}}, {Huge, {27, 27}}});
        icon->setColor(QColor(33, 133, 208));
        hoverButton = iconButton(QStringLiteral(":/icons/plus.svg"));
        hoverButton->setHoverEnabled(kHoverTint);
        pressButton = iconButton(QStringLiteral(":/icons/minus.svg"));
        pressButton->setPressedEnabled(kPressedTint);
        disabledIconButton = iconButton(QStringLiteral(":/icons/reload.svg"));
        disabledIconButton->setEnabled(false);
        close = new CloseButton;
        auto* icons = new QHBoxLayout;
        // The list type is spelled out because the pointers have different classes, from which no
        // common element type can be deduced.
        for (QWidget* w : std::initializer_list<QWidget*>{icon, hoverButton, pressButton,
                                                          disabledIconButton, close})
            icons->addWidget(w);
        icons->addStretch();
        grid->addLayout(icons, 1, 0, 1, 4);

        push = pushButton(QStringLiteral("Connect"));
        pushHover = pushButton(QStringLiteral("Hover"));
        pushPressed = pushButton(QStringLiteral("Pressed"));
        pushDisabled = pushButton(QStringLiteral("Disabled"));
        pushDisabled->setEnabled(false);
        green = pushButton(QStringLiteral("Apply"));
        // The property is set before the window is first shown, so a style sheet rule that selects
        // on it applies when the button is polished. A later change would need the button to be
        // polished again.
        green->setProperty("class", QStringLiteral("green"));
        auto* pushes = new QHBoxLayout;
        for (QWidget* w : std::initializer_list<QWidget*>{push, pushHover, pushPressed, pushDisabled, green})
            pushes->addWidget(w);
        pushes->addStretch();
        grid->addLayout(pushes, 2, 0, 1, 4);

        switchOn = new SwitchButton;
        // Animation is turned off before the switch is checked, so that a screenshot cannot catch
        // the change halfway.
        switchOn->setAnimationEnabled(false);
        switchOn->setChecked(true);
        switchOff = new SwitchButton;
        auto* switches = new QHBoxLayout;
        switches->addWidget(switchOn);
        switches->addWidget(switchOff);
        switches->addStretch();
        grid->addLayout(switches, 3, 0, 1, 4);
        // The empty fifth row takes the spare height and keeps the four filled rows together at
        // the top.
        grid->setRowStretch(4, 1);
        window.resize(720, 420);
    }

    static IconButton* iconButton(const QString& path) {
        auto* button = new IconButton(path, nullptr);
        button->setFixedSizes(QMap<FontSize, QSize>{{Small, {27, 27}}, {Medium, {36, 36}},
                                                    {Large, {54, 54}}, {Huge, {72, 72}}});
        return button;
    }

    static PushButton* pushButton(const QString& caption) {
        auto* button = new PushButton(QString(), caption, nullptr);
        button->setDimensions(kDimensions);
        return button;
    }

    // Renders the window's widgets into an image, so their current state is captured without
    // reading the screen. Positions from rectIn match its pixels when the device pixel ratio is 1.
    QImage grab() { return window.grab().toImage().convertToFormat(QImage::Format_ARGB32); }
};

// The widget's rectangle in window coordinates; the window must be an ancestor of the widget.
QRect rectIn(QWidget* widget, QWidget* window) {
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// A pixel of a push button's face that no glyph covers.
QColor faceOf(const QImage& image, QWidget* button, QWidget* window) {
    return image.pixelColor(rectIn(button, window).topLeft() + QPoint(4, 3));
}

// All sizes run in one window, so each pass must undo its hover and presses before the next.
// Within a pass the order is direct reads, a new show, the picture at rest, then hover and pressed
// pictures.
TEST(Gallery, RestylesAtOnceWithHoverPressedAndDisabledLooksAtEveryTextSize) {
    Gallery gallery;
    ASSERT_TRUE(test::showActive(gallery.window));
    QWidget* window = &gallery.window;

    // The tables are indexed by the FontSize value, so their entries must stay in the order Small,
    // Medium, Large, Huge.
    const int pushFont[] = {11, 14, 21, 28};
    const int box[] = {18, 24, 36, 48};
    const QSize iconSizes[] = {{12, 12}, {15, 15}, {21, 21}, {27, 27}};
    const QSize switchSizes[] = {{36, 18}, {48, 24}, {72, 36}, {96, 48}};
    for (FontSize size : {Small, Medium, Large, Huge}) {
        SCOPED_TRACE(fontSizeName(size).toStdString());
        // Lives until the end of the loop body, so every check and picture of this pass is made at
        // this text size.
        TextSizeScope scope(size);
        // At once: no event loop turn between the change and these reads.
        for (QWidget* w : std::initializer_list<QWidget*>{gallery.checked, gallery.hoverButton,
                                                          gallery.close, gallery.push, gallery.green})
            EXPECT_EQ(w->property("fontsize").toString(), fontSizeName(size));
        EXPECT_EQ(gallery.push->font().pixelSize(), pushFont[size]);
        EXPECT_EQ(gallery.checked->size(), QSize(box[size], box[size]));
        EXPECT_EQ(gallery.icon->pixmap().size(), iconSizes[size]);
        EXPECT_EQ(gallery.switchOn->sizeHint(), switchSizes[size]);
        // The close button is twice the check box's side, for example 48 x 48 at Medium.
        EXPECT_EQ(gallery.close->size(), QSize(box[size] * 2, box[size] * 2));

        // Push buttons size themselves from their captions when shown.
        gallery.window.hide();
        // The window was already visible, and showing a visible window again sends no show event,
        // hence the hide before it.
        ASSERT_TRUE(test::showActive(gallery.window));
        const QMap<FontSize, int> text = gallery.push->getTextWidths();
        EXPECT_EQ(gallery.push->size(),
                  QSize(text.value(size) + kDimensions.value(size).width(), kDimensions.value(size).height()));
        // Lets pending layout and paint work finish before the picture that the later ones are
        // compared with.
        QCoreApplication::processEvents();

        const QImage rest = gallery.grab();
        // Disabled: the icon in the disabled grey, the push button dimmed.
        EXPECT_GT(test::countNear(rest, rectIn(gallery.disabledIconButton, window), kDisabledTint, 8), 4);
        // No hover colour may be present at rest; otherwise the count after the mouse move would
        // prove nothing.
        EXPECT_EQ(test::countNear(rest, rectIn(gallery.hoverButton, window), kHoverTint, 8), 0);
        // The faces are translucent white over the ground. Alpha 20 at rest and 10 when disabled
        // differ by at most 10 levels a channel, so the tolerance has to stay small to tell them
        // apart.
        EXPECT_TRUE(test::near(faceOf(rest, gallery.push, window),
                               test::over(QColor(255, 255, 255, 20), kGround), 3));
        EXPECT_TRUE(test::near(faceOf(rest, gallery.pushDisabled, window),
                               test::over(QColor(255, 255, 255, 10), kGround), 3));
        EXPECT_TRUE(test::near(faceOf(rest, gallery.green, window),
                               test::over(QColor(0, 255, 127, 23), kGround), 3));
        // More than a third of the box must be blue. At Medium that is over 192 of 576 pixels,
        // which a one-pixel outline of 92 could not reach.
        EXPECT_GT(test::countNear(rest, rectIn(gallery.checked, window), QColor(0x2185D0), 8),
                  box[size] * box[size] / 3);

        // Hover: the icon button's hover copy, the push button's lighter face.
        QTest::mouseMove(gallery.hoverButton, gallery.hoverButton->rect().center());
        // The hover state follows from events that may arrive later, so the picture waits for it.
        // A timeout ends the test.
        ASSERT_TRUE(QTest::qWaitFor([&] { return gallery.hoverButton->underMouse(); }));
        const QImage iconHovered = gallery.grab();
        // The copies are drawn scaled, so their edges blend with the ground.
        EXPECT_GT(test::countNear(iconHovered, rectIn(gallery.hoverButton, window), kHoverTint, 48), 4);
        // The pointer goes to the same offset that faceOf samples, away from the caption.
        QTest::mouseMove(gallery.pushHover, QPoint(4, 3));
        ASSERT_TRUE(QTest::qWaitFor([&] { return gallery.pushHover->underMouse(); }));
        const QImage pushHovered = gallery.grab();
        EXPECT_TRUE(test::near(faceOf(pushHovered, gallery.pushHover, window),
                               test::over(QColor(255, 255, 255, 41), kGround), 3));

        // Pressed: the icon button's pressed copy, the push button's dark face.
        QTest::mouseMove(gallery.pressButton, gallery.pressButton->rect().center());
        // Waits for the previous button to lose its hover, so the pressed picture does not show it
        // lit.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !gallery.pushHover->underMouse(); }));
        // The button is held down while the picture is taken, because the release would end the
        // pressed look.
        QTest::mousePress(gallery.pressButton, Qt::LeftButton, {}, gallery.pressButton->rect().center());
        const QImage iconPressed = gallery.grab();
        EXPECT_GT(test::countNear(iconPressed, rectIn(gallery.pressButton, window), kPressedTint, 48), 4);
        QTest::mouseRelease(gallery.pressButton, Qt::LeftButton, {}, gallery.pressButton->rect().center());
        QTest::mousePress(gallery.pushPressed, Qt::LeftButton, {}, QPoint(4, 3));
        const QImage pushPressed = gallery.grab();
        // Black at alpha 204 covers 80 percent, leaving a fifth of the ground: a channel of 40
        // becomes 8.
        EXPECT_TRUE(test::near(faceOf(pushPressed, gallery.pushPressed, window),
                               test::over(QColor(0, 0, 0, 204), kGround), 3));
        QTest::mouseRelease(gallery.pushPressed, Qt::LeftButton, {}, QPoint(4, 3));
        // Parks the pointer in the window's corner, away from the buttons, so the next text size
        // starts with nothing hovered.
        QTest::mouseMove(window, QPoint(window->width() - 2, window->height() - 2));

        // One picture per text size: at rest, icon hovered, push hovered, pressed.
        QImage sheet(rest.width(), rest.height() * 4, QImage::Format_ARGB32);
        QPainter painter(&sheet);
        int y = 0;
        for (const QImage* image : {&rest, &iconHovered, &pushHovered, &iconPressed}) {
            painter.drawImage(0, y, *image);
            y += rest.height();
        }
        // The icon button was released before the push button was pressed, so no single picture
        // shows both. The pressed push button is copied into the fourth picture, three heights
        // down, at its own place.
        painter.drawImage(rectIn(gallery.pushPressed, window).topLeft() + QPoint(0, rest.height() * 3),
                          pushPressed.copy(rectIn(gallery.pushPressed, window)));
        // Painting must be finished before the sheet is saved.
        painter.end();
        test::saveScreenshot(sheet, QStringLiteral("gallery-") + fontSizeName(size));
    }
}

} // namespace
} // namespace tessarine
