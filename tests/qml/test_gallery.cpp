// The controls together in a QQuickWidget on the shared engine, in Material Dark: the picture
// of each region shows its state colours and tints. The same test runs under the software
// scene graph (offscreen) and under OpenGL (Xvfb with Mesa): the tints must agree.
#include "qml_test_support.h"

#include "common/widgets/qmldialogwrapper.h"
#include "common/widgets/windowtranslucency.h"

#include <QtCore/QTemporaryDir>
#include <QtQuickWidgets/QQuickWidget>
#include <QtTest/QTest>

namespace tessarine {
namespace {

using colors::ColorCode;

const QByteArray kGallery = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZvCommon
import Vey.Utils

ZvQMLWidget {
    width: 640; height: 400
    Column {
        x: 10; y: 10; spacing: 10
        Row {
            spacing: 8
            ZvButton { objectName: "transparentButton"; text: "Take"; buttonWidth: 90 }
            ZvButton { objectName: "opaqueButton"; text: "Cue"; buttonWidth: 90
                       colorGroup: Styles.colors.buttonGroups.defaultOpaque }
            ZvButton { objectName: "orangeButton"; text: "Hold"; buttonWidth: 90
                       colorGroup: Styles.colors.buttonGroups.orange }
            ZvButton { objectName: "greenButton"; text: "Go"; buttonWidth: 90
                       colorGroup: Styles.colors.buttonGroups.green }
            ZvButton { objectName: "redButton"; text: "Stop"; buttonWidth: 90
                       colorGroup: Styles.colors.buttonGroups.red }
            ZvButton { objectName: "disabledButton"; text: "Off"; buttonWidth: 90; enabled: false }
        }
        Row {
            spacing: 8
            ZvFlatButton { objectName: "flatButton"; text: "Flat"; buttonWidth: 90 }
            ZvButton { objectName: "iconButton"; currentIcon: "qrc:/icons/close.svg"
                       iconBaseWidth: 16; iconBaseHeight: 16; buttonWidth: 40; buttonHeight: 40
                       colorGroup: Styles.colors.buttonGroups.red }
            ZvSwitch { objectName: "switchOn"; checked: true }
            ZvSwitch { objectName: "switchOff" }
            ZvRadioButton { text: "One"; checked: true }
            ZvRadioButton { text: "Two" }
        }
        ZvTabBar {
            width: 300
            ZvTabButton { text: "Media" }
            ZvTabButton { text: "Files" }
            ZvTabButton { text: "Cues" }
        }
        Row {
            spacing: 12
            ZvFrame { objectName: "frame"; width: 80; height: 60 }
            ZvRoundedFrame { objectName: "roundedFrame"; width: 80; height: 60; roundTopLeft: true; roundBottomRight: true }
            Column {
                spacing: 10
                width: 120
                HorizontalBorder { objectName: "border" }
                HorizontalBorder { objectName: "dashedBorder"; isDashed: true; isSelected: true }
            }
            VerticalBorder { height: 60 }
            ZvIcon { objectName: "blueIcon"; source: "qrc:/icons/media.svg"; baseWidth: 32; baseHeight: 32
                     color: Colors.zv_blue }
            ZvIcon { objectName: "orangeIcon"; source: "qrc:/icons/file.svg"; baseWidth: 32; baseHeight: 32
                     color: Colors.zv_orange }
            StatusIcon { objectName: "errorIcon"; status: StatusIcon.Status.Error; baseWidth: 40; baseHeight: 40 }
        }
    }
}
)";

class QmlGallery : public ::testing::Test {
protected:
    void SetUp() override {
        view_.setResizeMode(QQuickWidget::SizeRootObjectToView);
        QQmlComponent component(test::engine());
        component.setData(kGallery, QUrl(QStringLiteral("qrc:/qmltest/gallery.qml")));
        QObject* root = component.create();
        ASSERT_TRUE(root) << component.errorString().toStdString();
        view_.setContent(QUrl(), &component, root);
        view_.resize(640, 400);
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            picture_ = view_.grabFramebuffer();
            // The canvases draw on their own time: wait for the rounded frame's middle.
            const QRect rounded = region("roundedFrame");
            return !picture_.isNull() && !rounded.isEmpty() &&
                   test::near(picture_.pixelColor(rounded.center()),
                              test::over(test::palette(colors::Zv_white_8), ground()), 3);
        }));
    }

    static QColor ground() { return test::palette(colors::Slate_grey_900); }

    QQuickItem* item(const char* name) {
        auto* found = view_.rootObject()->findChild<QQuickItem*>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    QRect region(const char* name) {
        QQuickItem* found = item(name);
        return found ? found->mapRectToScene(QRectF(0, 0, found->width(), found->height()))
                           .toAlignedRect()
                     : QRect();
    }
    // Whether the colour (laid over the ground) covers at least the share of the region.
    bool covers(const char* name, QColor colour, double share, QColor under = ground()) {
        const QRect area = region(name);
        const int n = test::countNear(picture_, area, test::over(colour, under), 3);
        return n >= share * area.width() * area.height();
    }

    // Whether the pixel is the top colour laid over the ground at some coverage.
    static bool onBlend(QColor pixel, QColor top, QColor under) {
        const int spans[3] = {top.red() - under.red(), top.green() - under.green(),
                              top.blue() - under.blue()};
        const int offsets[3] = {pixel.red() - under.red(), pixel.green() - under.green(),
                                pixel.blue() - under.blue()};
        int widest = 0;
        for (int i = 1; i < 3; ++i)
            if (std::abs(spans[i]) > std::abs(spans[widest]))
                widest = i;
        const double coverage = double(offsets[widest]) / spans[widest];
        if (coverage < -0.05 || coverage > 1.05)
            return false;
        for (int i = 0; i < 3; ++i)
            if (std::abs(offsets[i] - coverage * spans[i]) > 8)
                return false;
        return true;
    }

    QQuickWidget view_{test::engine(), nullptr};
    QImage picture_;
};

TEST_F(QmlGallery, ShowsEachControlInItsColours) {
    const QString backEnd =
        test::softwareSceneGraph() ? QStringLiteral("software") : QStringLiteral("opengl");
    test::saveScreenshot(picture_, QStringLiteral("gallery-") + backEnd);
    // Buttons at rest: their group's default background fills most of them.
    const struct {
        const char* name;
        QColor background;
    } buttons[] = {
        {"transparentButton", test::palette(colors::Zv_white_8)},
        {"opaqueButton", QColor(0x2D373D)},
        {"orangeButton", test::palette(colors::Zv_orange_10)},
        {"greenButton", test::palette(colors::Zv_green_10)},
        {"redButton", QColor(Qt::transparent)},
        {"disabledButton", test::palette(colors::Zv_white_4)},
        {"flatButton", QColor(Qt::transparent)},
    };
    for (const auto& row : buttons) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(covers(row.name, row.background, 0.5));
    }
    // The green group's text, the switch's green knob, the grey of the one that is off.
    EXPECT_GT(
        test::countNear(picture_, region("greenButton"), test::palette(colors::Green_green), 40),
        5);
    EXPECT_TRUE(covers("switchOn", test::palette(colors::Zv_green), 0.3));
    EXPECT_FALSE(covers("switchOff", test::palette(colors::Zv_green), 0.05));
    EXPECT_TRUE(covers("frame", test::palette(colors::Zv_white_4), 0.9));
    // Rounded only where flagged: the top-right corner is square, the top-left is not.
    const QRect rounded = region("roundedFrame");
    const QColor fill = test::over(test::palette(colors::Zv_white_8), ground());
    EXPECT_TRUE(test::near(picture_.pixelColor(rounded.topRight()), fill, 3));
    EXPECT_TRUE(test::near(picture_.pixelColor(rounded.topLeft()), ground(), 3));
    // The dashed, selected border is blue where it is drawn.
    EXPECT_GT(test::countNear(picture_, region("dashedBorder"), test::palette(colors::Zv_blue), 30),
              20);
}

// Tinted icons come out wholly in their tint, whatever draws the scene.
TEST_F(QmlGallery, IconsAreWhollyInTheirTint) {
    const struct {
        const char* name;
        QColor tint;
    } icons[] = {
        {"blueIcon", test::palette(colors::Zv_blue)},
        {"orangeIcon", test::palette(colors::Zv_orange)},
        {"errorIcon", test::palette(colors::Zv_red)},
        {"iconButton", test::palette(colors::Red_red)},
    };
    for (const auto& row : icons) {
        SCOPED_TRACE(row.name);
        const QRect area = region(row.name);
        ASSERT_FALSE(area.isEmpty());
        const QImage crop = picture_.copy(area);
        test::saveScreenshot(crop, QStringLiteral("icon-%1-%2")
                                       .arg(QLatin1String(row.name),
                                            test::softwareSceneGraph() ? QStringLiteral("software")
                                                                       : QStringLiteral("opengl")));
        // Every pixel is the tint laid over the ground at some coverage (anti-aliased edges
        // included); any other colour means the icon's own colours or a failed tint show.
        int tinted = 0, foreign = 0;
        for (int y = 0; y < crop.height(); ++y)
            for (int x = 0; x < crop.width(); ++x) {
                const QColor pixel = crop.pixelColor(x, y);
                if (test::near(pixel, row.tint, 6))
                    ++tinted;
                else if (!onBlend(pixel, row.tint, ground()))
                    ++foreign;
            }
        EXPECT_GT(tinted, 10);
        EXPECT_EQ(foreign, 0);
    }
}

// The dialog card and its drop shadow through the effects module: under OpenGL the shadow
// darkens the window below the card; the software scene graph draws the card alone.
TEST(QmlDialogPicture, CardCastsItsShadowWhereShadersDraw) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("PictureDialog.qml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("import QtQuick\nimport ZvCommon\n"
               "ZvDialog { title: 'Remove media'; width: 360; height: 200\n"
               "  buttonModel: [ { text: 'Remove', accept: true, colorGroup: 2 }, { text: "
               "'Cancel', accept: false } ] }\n");
    file.close();
    QmlDialogWrapper wrapper(QUrl::fromLocalFile(file.fileName()));
    wrapper.show();
    auto* window = qobject_cast<QQuickWindow*>(wrapper.activeDialog());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QImage picture;
    const QColor card = test::palette(colors::Zv_slate_grey_800);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        picture = window->grabWindow();
        return !picture.isNull() && test::near(picture.pixelColor(180, 100), card, 2);
    }));
    const bool software = test::softwareSceneGraph();
    test::saveScreenshot(picture, software ? QStringLiteral("dialog-software")
                                           : QStringLiteral("dialog-opengl"));
    // The card spans the window's width and is 40 pixels lower, centred.
    EXPECT_TRUE(test::near(picture.pixelColor(180, 22), card, 2));
    if (!translucentWindowsShow()) {
        // No compositor blends the window (the test's X server): a transparent band would show
        // black there, so the card fills the window and casts no shadow.
        EXPECT_TRUE(test::near(picture.pixelColor(180, 5), card, 8));
        EXPECT_TRUE(test::near(picture.pixelColor(180, 196), card, 8));
        return;
    }
    // Above the card the window is bare (the software back end grabs it opaque); below it,
    // 20 pixels down, lies the shadow where shaders draw.
    const QColor bare = picture.pixelColor(180, 5);
    const QColor below = picture.pixelColor(180, 196);
    EXPECT_FALSE(test::near(bare, card, 8));
    if (software) {
        EXPECT_EQ(below, bare);
    } else {
        EXPECT_EQ(bare.alpha(), 0);
        EXPECT_GT(below.alpha(), 0);
    }
}

} // namespace
} // namespace tessarine
