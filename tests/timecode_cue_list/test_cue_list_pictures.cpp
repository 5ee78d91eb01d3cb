// A card as people see it: its frame, shadow and table sizes and colours pinned, and a picture
// saved for people to look at. Runs on the offscreen platform with the software scene graph
// (where shader effects draw nothing) and again under Xvfb on xcb, where the shadow draws.
#include "cue_list_fixture.h"

#include "qml/qml_test_support.h"

#include <QtGui/QGuiApplication>

namespace tessarine::test {
namespace {

class CueListPictures : public CueListTest {
protected:
    QRect regionOf(QQuickItem* shown, const QImage& picture) const {
        const qreal ratio = picture.devicePixelRatio();
        const QRectF scene = shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height()));
        return QRect((scene.topLeft() * ratio).toPoint(), (scene.size() * ratio).toSize());
    }
    static QVariant styleValue(QQuickItem* from, const char* path) {
        QVariant value = QVariant::fromValue(from);
        for (const QByteArray& part : QByteArray(path).split('.'))
            value = value.value<QObject*>()->property(part.constData());
        return value;
    }
};

TEST_F(CueListPictures, CardFrameShadowAndTableSizes) {
    QQuickItem* group = card(1);
    QQuickItem* background = inCard(1, "cardBackground");
    QQuickItem* shadow = inCard(1, "cardShadow");
    ASSERT_TRUE(group && background && shadow);
    // The shadow goes through the effects shim: the frame's size, 2 down, the frame's shadow
    // colour, the whole blur.
    EXPECT_EQ(shadow->property("blur").toDouble(), 1.0);
    EXPECT_EQ(shadow->property("offsetY").toDouble(), 2.0);
    EXPECT_EQ(shadow->property("offsetX").toDouble(), 0.0);
    EXPECT_EQ(shadow->property("color").value<QColor>(), palette(colors::Zv_black_30));
    EXPECT_EQ(shadow->property("source").value<QQuickItem*>(), background);
    EXPECT_EQ(shadow->size(), background->size());
    EXPECT_EQ(shadow->position(), background->position());
    // The frame: 4 narrower than the card, centred, above the shadow's 2 pixels.
    EXPECT_EQ(background->width(), group->width() - 4);
    EXPECT_EQ(background->x(), 2);
    EXPECT_EQ(background->height(), group->height() - 2);
    EXPECT_EQ(background->property("color").value<QColor>(), palette(colors::Zv_white_4));
    // The card: header and margins, and when unfolded the table, a spacing and the shadow.
    const qreal margin = styleValue(root(), "margin").toDouble();
    const qreal spacing = styleValue(root(), "spacing").toDouble();
    QQuickItem* header = inCard(1, "cueGroupHeader");
    QQuickItem* content = inCard(1, "cueGroupContent");
    ASSERT_TRUE(waitFor([&] {
        return group->height() == header->height() + 2 * margin + content->height() + spacing + 2;
    })) << group->height();
    // The table: its header row and 26 per cue, 1 for the bottom border; no bar at this width.
    QQuickItem* table = inCard(1, "cueListView");
    EXPECT_EQ(table->height(), table->property("headerHeight").toDouble() + 3 * 26 + 1);
    EXPECT_EQ(row(1, 0)->height(), 26);
    EXPECT_EQ(row(1, 2)->height(), 27); // the last row is a pixel taller
    // A group without cues: one placeholder row.
    QQuickItem* emptyTable = inCard(5, "cueListView");
    EXPECT_EQ(emptyTable->height(), emptyTable->property("headerHeight").toDouble() + 26 + 1);
    // The columns fill the row by the same rule in the header and the rows: the two filling
    // columns share what is left 1 : 2, and no narrower than their minimum.
    const QVariantList widths = row(1, 0)->property("widths").toList();
    ASSERT_EQ(widths.size(), 6);
    double sum = 0;
    for (const QVariant& width : widths)
        sum += width.toDouble();
    EXPECT_DOUBLE_EQ(sum, row(1, 0)->width());
    // Label, start time and action lead (#, Label, Start TC, Action, Status, Trigger).
    EXPECT_EQ(widths[0].toDouble(), 24);
    EXPECT_EQ(widths[2].toDouble(), 105);
    EXPECT_NEAR(widths[3].toDouble(), 2 * widths[1].toDouble(), 0.01);

    // Off the cards, so that no hover colours a row.
    QTest::mouseMove(view(), QPoint(2, view()->height() - 2));
    QCoreApplication::processEvents();
    const QImage picture = view()->grabFramebuffer();
    saveScreenshot(picture, QStringLiteral("cue-list-") + QGuiApplication::platformName());
    saveScreenshot(picture.copy(regionOf(group, picture).adjusted(0, 0, 0, 8)),
                   QStringLiteral("card-") + QGuiApplication::platformName());
    // The placeholder row: its text lighter than its ground, but far from white.
    QQuickItem* placeholder = inCard(5, "noCuesPlaceholder");
    ASSERT_TRUE(placeholder && placeholder->isVisible());
    const QRect region = regionOf(placeholder, picture);
    const QImage rgb = picture.convertToFormat(QImage::Format_ARGB32);
    const int ground = QColor::fromRgba(rgb.pixel(region.left() + 2, region.top() + 2)).lightness();
    int text = 0, white = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const int lightness = QColor::fromRgba(rgb.pixel(x, y)).lightness();
            text += lightness > ground + 30;
            white += lightness > 200;
        }
    EXPECT_GT(text, 20);
    EXPECT_EQ(white, 0);
}

TEST_F(CueListPictures, AFlashingRowIsPaintedInTheCheckedColour) {
    QQuickItem* flashRow = row(1, 0);
    ASSERT_NO_FATAL_FAILURE(click(inRow(1, 0, "cueRunButton")));
    QQuickItem* flash = inRow(1, 0, "triggerFlash");
    // At the flash's peak the row is mostly the checked colour over the cells.
    ASSERT_TRUE(waitFor([&] { return flash->isVisible() && flash->opacity() > 0.6; }));
    const QImage picture = view()->grabFramebuffer();
    saveScreenshot(picture.copy(regionOf(flashRow, picture)),
                   QStringLiteral("flash-") + QGuiApplication::platformName());
    const QColor checked = palette(colors::Notification_checked);
    const QRect region = regionOf(flashRow, picture);
    int greenish = 0;
    const QImage rgb = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const QColor pixel = QColor::fromRgba(rgb.pixel(x, y));
            if (pixel.green() > pixel.red() + 60 && pixel.green() > pixel.blue() + 20)
                ++greenish;
        }
    EXPECT_GT(greenish, region.width() * region.height() / 2) << checked.name().toStdString();
}

} // namespace
} // namespace tessarine::test
