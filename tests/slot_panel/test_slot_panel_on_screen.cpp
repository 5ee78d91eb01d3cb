// Pictures of the slot panel: the side entries' icons in the tint of the QML base controls (the
// current entry in the lighter blue, the others in the buttons' white), the modified dot in the
// spot colour, saved for people to look at. Runs on the offscreen platform with the software
// scene graph and again under Xvfb on xcb.
#include "slot_panel_driver.h"

#include "qml/qml_test_support.h"

#include <QtGui/QGuiApplication>

namespace tessarine::test {
namespace {

class SlotPanelOnScreen : public SlotPanelShownTest {
protected:
    // The region of an item in the picture, which is taken at the device pixel ratio.
    QRect regionOf(QQuickItem* item, const QImage& picture) const {
        const qreal ratio = picture.devicePixelRatio();
        const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return QRect((scene.topLeft() * ratio).toPoint(), (scene.size() * ratio).toSize());
    }
    // Once the current entry's bar has slid to it.
    QImage picture() const {
        QQuickItem* bar = driver->item("single-media-side-panel-highlight");
        QQuickItem* list = driver->item("single-media-side-panel-list");
        EXPECT_TRUE(bar && list);
        if (bar && list) {
            EXPECT_TRUE(waitFor([&] {
                auto* current = list->property("currentItem").value<QQuickItem*>();
                return current && bar->y() == current->y();
            }));
        }
        return driver->widget()->grabFramebuffer();
    }
    static void save(const QImage& image, const QString& name) {
        saveScreenshot(image, name + QLatin1Char('-') + QGuiApplication::platformName());
    }
};

TEST_F(SlotPanelOnScreen, EntriesAreTintedAsTheBaseControlsAndTheDotShowsModified) {
    ASSERT_NO_FATAL_FAILURE(serverSetModifier(1, 2, "toneModifier", "contrast", 1.5));
    ASSERT_NO_FATAL_FAILURE(driver->openPage("color"));
    QQuickItem* dot = driver->item("single-media-side-panel-color-modified");
    ASSERT_TRUE(
        waitFor([&] { return dot->isVisible() && driver->sliderValue("contrastSlider") == 50; }));
    // Off the entries, so that no hover colours them.
    QTest::mouseMove(driver->widget(), QPoint(5, 5));
    const QImage image = picture();
    save(image, QStringLiteral("color-page"));

    const QColor lighterBlue = palette(colors::Zv_blue_lighter);
    const QColor ground = palette(colors::Opaque_frame_1);
    const QColor buttonWhite = over(palette(colors::Zv_white_70), ground);
    QQuickItem* current = driver->item("single-media-side-panel-color");
    QQuickItem* other = driver->item("single-media-side-panel-volume");
    ASSERT_TRUE(current && other);
    // The current entry: icon and name in the lighter blue, no button white.
    EXPECT_GT(countNear(image, regionOf(current, image), lighterBlue, 24), 20);
    EXPECT_EQ(countNear(image, regionOf(current, image), buttonWhite, 6), 0);
    // Another entry: in the buttons' white, no blue.
    EXPECT_GT(countNear(image, regionOf(other, image), buttonWhite, 24), 20);
    EXPECT_EQ(countNear(image, regionOf(other, image), lighterBlue, 24), 0);
    // The dot in the spot colour, only on the modified entry.
    const QColor spot = palette(colors::Zv_spot_color);
    EXPECT_GT(countNear(image, regionOf(dot, image), spot, 24), 4);
    EXPECT_EQ(countNear(image, regionOf(other, image), spot, 24), 0);
}

TEST_F(SlotPanelOnScreen, GeometryAndVolumePages) {
    // +5 dB, kept by the server as a gain.
    ASSERT_NO_FATAL_FAILURE(
        serverSetModifier(1, 2, "volumeModifier", "level", std::pow(10.0, 0.25)));
    ASSERT_NO_FATAL_FAILURE(driver->openPage("geometry"));
    ASSERT_TRUE(waitFor([&] { return driver->rootProperty("selectedPage").toInt() == 2; }));
    save(picture(), QStringLiteral("geometry-page"));
    ASSERT_NO_FATAL_FAILURE(driver->openPage("volume"));
    ASSERT_TRUE(waitFor(
        [&] { return driver->item("volumeLevelText")->property("text").toString() == "+5 dB"; }));
    save(picture(), QStringLiteral("volume-page"));
    ASSERT_NO_FATAL_FAILURE(driver->openPage("properties"));
    ASSERT_TRUE(waitFor(
        [&] { return driver->item("singleMediaPropertiesList")->property("count").toInt() > 0; }));
    save(picture(), QStringLiteral("properties-page"));
}

} // namespace
} // namespace tessarine::test
