// Pictures of the lists' scroll bar, a slider with its neutral marker and a progress bar in a
// QQuickWidget on the shared engine, at text-size multipliers 1 and 2: the parts are drawn in
// their colours and scale with the text size. The same test runs under the software scene graph
// and under OpenGL (Xvfb with Mesa).
#include "qml_test_support.h"

#include <QtQuickWidgets/QQuickWidget>

namespace tessarine {
namespace {

const QByteArray kValues = R"(
import QtQuick
import ZvCommon
import Vey.Utils
Rectangle {
    color: colorHelper.color(Tessarine.Slate_grey_900)
    ZvListView { objectName: 'list'; x: 10; y: 10; width: 200; height: 160; model: 60
        delegate: Rectangle { width: 180; height: 20; color: index % 2 ? '#202a30' : '#28323a' } }
    ZvSlider { objectName: 'slider'; x: 230; y: 20; width: 360; from: -1; to: 1; neutral: 0; value: 0.5 }
    ZvProgressBar { objectName: 'progress'; x: 230; y: 120; barWidth: 200; value: 0.5 }
}
)";

class QmlValueGallery : public ::testing::TestWithParam<FontSize> {};

TEST_P(QmlValueGallery, PartsInTheirColoursAtTheTextSize) {
    test::TextSizeScope size(GetParam());
    QQuickWidget view(test::engine(), nullptr);
    view.setResizeMode(QQuickWidget::SizeRootObjectToView);
    QQmlComponent component(test::engine());
    component.setData(kValues, QUrl(QStringLiteral("qrc:/qmltest/values.qml")));
    QObject* root = component.create();
    ASSERT_TRUE(root) << component.errorString().toStdString();
    view.setContent(QUrl(), &component, root);
    view.resize(640, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto region = [&](QQuickItem* item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect();
    };
    auto* list = root->findChild<QQuickItem*>(QStringLiteral("list"));
    auto* bar = list->findChild<QQuickItem*>(QStringLiteral("verticalScrollBar"));
    auto* handle = bar->findChild<QQuickItem*>(QStringLiteral("handle"));
    auto* arrow = bar->findChild<QQuickItem*>(QStringLiteral("secondArrow"));
    auto* marker = root->findChild<QQuickItem*>(QStringLiteral("neutralMarker"));
    auto* fill = root->findChild<QQuickItem*>(QStringLiteral("progressFill"));
    ASSERT_TRUE(bar && handle && arrow && marker && fill);
    QImage picture;
    // Canvases draw on their own time: wait for the marker's colour.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        picture = view.grabFramebuffer();
        return test::countNear(picture, region(marker), test::palette(colors::Slate_grey_300), 12) > 4;
    }));
    const bool software = test::softwareSceneGraph();
    test::saveScreenshot(picture, QStringLiteral("values-%1-x%2")
                                      .arg(software ? QStringLiteral("software") : QStringLiteral("opengl"))
                                      .arg(GetParam() == Huge ? 2 : 1));
    // The handle at rest is white at 30 % over the track, which lies over the list's rows.
    const QRect handleArea = region(handle);
    EXPECT_GT(handleArea.height(), 10);
    EXPECT_GT(test::countNear(picture, handleArea, QColor(Qt::white), 200), 0);
    // The down arrow's icon is tinted white at 70 %: light pixels inside its square.
    int light = 0;
    const QRect arrowArea = region(arrow);
    for (int y = arrowArea.top(); y <= arrowArea.bottom(); ++y)
        for (int x = arrowArea.left(); x <= arrowArea.right(); ++x)
            if (picture.pixelColor(x, y).lightness() > 120)
                ++light;
    EXPECT_GT(light, 3);
    // The progress bar's fill is green for half its width.
    const QRect fillArea = region(fill);
    EXPECT_EQ(fillArea.width(), 100);
    EXPECT_GT(test::countNear(picture, fillArea, test::palette(colors::Green_green), 12),
              fillArea.width() * fillArea.height() / 2);
    // The marker scales with the text size.
    EXPECT_EQ(marker->width(), 9 * (GetParam() == Huge ? 2 : 1));
}

INSTANTIATE_TEST_SUITE_P(TextSizes, QmlValueGallery, ::testing::Values(Medium, Huge));

} // namespace
} // namespace tessarine
