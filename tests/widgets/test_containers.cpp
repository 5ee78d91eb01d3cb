// The frame and the small containers: frame size behaviour and drops, the clickable row, the
// check box that follows the text size, the property rows, and the icon widget.
#include "widget_test_support.h"

#include "common/widgets/clickablelayoutwidget.h"
#include "common/widgets/iconwidget.h"
#include "common/widgets/propertygroup.h"
#include "common/widgets/stackedtabwidget.h"
#include "common/widgets/zvcheckbox.h"
#include "common/widgets/zvframe.h"

#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtGui/QDragEnterEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace tessarine {
namespace {

using test::TextSizeScope;

TEST(ZvFrame, GrowsBothWaysAndLeavesDropsToSubclasses) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* frame = new ZvFrame;
    layout->addWidget(frame);
    window.resize(300, 200);
    window.show();
    EXPECT_TRUE(frame->acceptDrops());
    EXPECT_EQ(frame->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(frame->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    // The frame has to take up the 300 by 200 window apart from the layout's margins, so the
    // limits of 250 and 150 leave room for those without depending on the style's exact numbers.
    EXPECT_GT(frame->width(), 250);
    EXPECT_GT(frame->height(), 150);

    QMimeData data;
    data.setText(QStringLiteral("x"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Clearing the flag first means that only the frame itself could set it. The frame accepts
    // drops as a widget, yet leaves the event unaccepted, so a subclass must accept the data it
    // wants.
    enter.setAccepted(false);
    QCoreApplication::sendEvent(frame, &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_EQ(StackedTabWidget().count(), 0);
}

// The count runs on through the test: a release on the label, a click on the button and a right
// click each add exactly one. A button click must not be counted a second time as a release on the
// area.
TEST(ClickableLayoutWidget, OneClickPerReleaseOrButtonClick) {
    ClickableLayoutWidget area(new QHBoxLayout, nullptr);
    auto* label = new QLabel(QStringLiteral("Server"));
    auto* button = new QPushButton(QStringLiteral("Go"));
    area.addWidget(label);
    area.addButtonWidget(button);
    area.show();
    EXPECT_EQ(area.layout()->contentsMargins(), QMargins());
    QSignalSpy clicked(&area, &ClickableLayoutWidget::clicked);

    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 2);
    QTest::mouseClick(label, Qt::RightButton);
    EXPECT_EQ(clicked.count(), 3);
}

TEST(ClickableLayoutWidget, ShowsAPointingHandWhileHovered) {
    QWidget parent;
    // The parent gets a cursor of its own so that, after the leave event, the test can tell an
    // inherited cursor from the default arrow.
    parent.setCursor(Qt::CrossCursor);
    auto* area = new ClickableLayoutWidget(new QHBoxLayout, &parent);
    area->addWidget(new QLabel(QStringLiteral("Server")));
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(area, &enter);
    EXPECT_EQ(area->cursor().shape(), Qt::PointingHandCursor);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(area, &leave);
    // Leaving has to unset the cursor and not set another one: with WA_SetCursor still on, the
    // area would hide its parent's cursor.
    EXPECT_FALSE(area->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(area->cursor().shape(), Qt::CrossCursor);
}

TEST(ZvCheckBox, BoxFollowsTheTextSize) {
    // The text size is set before the box exists, so the first checks show that the constructor
    // reads the current size; the change to Huge then shows that a living box follows it.
    TextSizeScope large(Large);
    ZvCheckBox box;
    EXPECT_EQ(box.size(), QSize(36, 36));
    EXPECT_EQ(box.property("fontsize"), QVariant(QStringLiteral("large")));
    TextSizeScope::set(Huge);
    EXPECT_EQ(box.size(), QSize(48, 48));
    EXPECT_EQ(box.property("fontsize").toString(), QStringLiteral("huge"));
    // A change to an unrelated setting must not disturb the size.
    test::configuration()->setValue(KEYMAP, QVariantMap());
    EXPECT_EQ(box.size(), QSize(48, 48));
}

TEST(ZvCheckBox, KeyboardFocusIsTheStringTrueOnlyForTabbing) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* before = new QPushButton(QStringLiteral("before"));
    auto* box = new ZvCheckBox;
    layout->addWidget(before);
    layout->addWidget(box);
    ASSERT_TRUE(test::showActive(window));
    before->setFocus(Qt::OtherFocusReason);
    // The property does not exist until the box first gets the focus. Setting it from code on the
    // other widget leaves it that way.
    EXPECT_FALSE(box->property("keyboardfocus").isValid());

    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(box->hasFocus());
    EXPECT_EQ(box->property("keyboardfocus"), QVariant(QStringLiteral("true")));
    // The box already has the focus from Tab, so this click brings no focus change of its own, yet
    // it must still end the keyboard look as well as toggle the check mark.
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(box->property("keyboardfocus"), QVariant(QStringLiteral("false")));
    EXPECT_TRUE(box->isChecked());
    // Backtab away and back again.
    QTest::keyClick(box, Qt::Key_Backtab);
    EXPECT_EQ(box->property("keyboardfocus").toString(), QStringLiteral("false"));
    // The window has two widgets that take the focus, so going back from the first one wraps round
    // to the box. Backtab counts as keyboard focus just like Tab.
    QTest::keyClick(before, Qt::Key_Backtab);
    ASSERT_TRUE(box->hasFocus());
    EXPECT_EQ(box->property("keyboardfocus").toString(), QStringLiteral("true"));
}

TEST(PropertyGroup, PairsFillRowsOneUnderTheOther) {
    PropertyGroup group;
    auto* a = new QLabel(QStringLiteral("a"));
    auto* b = new QLabel(QStringLiteral("b"));
    auto* c = new QLabel(QStringLiteral("c"));
    group.addWidget(QStringLiteral("First"), a);
    group.addWidget(QStringLiteral("Second"), b);
    group.nextRow();
    group.addWidget(QStringLiteral("Third"), c);
    group.show();

    auto* main = qobject_cast<QVBoxLayout*>(group.layout());
    ASSERT_TRUE(main);
    // nextRow() splits the pairs over two row layouts: "First" and "Second" with their stretches
    // make four items in row 0, "Third" with its stretch two in row 1.
    ASSERT_EQ(main->count(), 2);
    for (int row = 0; row < 2; ++row) {
        auto* rowLayout = qobject_cast<QHBoxLayout*>(main->itemAt(row)->layout());
        ASSERT_TRUE(rowLayout);
        EXPECT_EQ(rowLayout->contentsMargins(), QMargins(15, 15, 15, 15));
        EXPECT_EQ(rowLayout->spacing(), 15);
        // Each pair is followed by its own stretch.
        EXPECT_EQ(rowLayout->count(), row == 0 ? 4 : 2);
    }
    EXPECT_EQ(a->y(), b->y());
    EXPECT_LT(a->x(), b->x());
    EXPECT_GT(c->y(), a->y());
    EXPECT_EQ(group.sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
}

TEST(IconWidget, TintsTheIconAndNeverGrowsBeyondIt) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* icon = new IconWidget(QStringLiteral("circle.svg"), QSize(15, 15));
    layout->addWidget(icon);
    icon->setColor(QColor(0x00FF7F));
    // The window is far larger than the icon, so only the icon's maximum size keeps the layout
    // from stretching it.
    window.resize(200, 100);
    window.show();
    EXPECT_EQ(icon->maximumSize(), QSize(15, 15));
    EXPECT_LE(icon->width(), 15);
    const QImage picture = icon->pixmap().toImage();
    ASSERT_EQ(picture.size(), QSize(15, 15));
    // The middle of the circle must have exactly the tint, with tolerance 0, while the corner
    // outside it stays transparent: the tint colours the shape and not the whole square.
    EXPECT_TRUE(test::near(picture.pixelColor(7, 7), QColor(0x00FF7F), 0));
    EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(icon->color(), QColor(0x00FF7F));

    // A new size shows only once the icon is rendered again.
    icon->setIconSize(QSize(12, 12));
    EXPECT_EQ(icon->pixmap().size(), QSize(15, 15));
    icon->resetIcon();
    EXPECT_EQ(icon->pixmap().size(), QSize(12, 12));
    EXPECT_EQ(IconWidget(QStringLiteral("close.svg"), IconSize24).pixmap().size(), QSize(24, 24));
    EXPECT_EQ(IconWidget(QStringLiteral("close.svg"), IconSize12).pixmap().size(), QSize(12, 12));
}

TEST(IconWidget, OnlyTheTextSizeKindFollowsTheTextSize) {
    // One entry for each text size. The sizes of the two widgets agree at Medium, 15 by 15, so
    // only a change of text size tells them apart.
    const QMap<FontSize, QSize> sizes{{Small, {12, 12}}, {Medium, {15, 15}}, {Large, {21, 21}},
                                      {Huge, {27, 27}}};
    IconWidget following(QStringLiteral("info-18.svg"), sizes);
    IconWidget fixed(QStringLiteral("info-18.svg"), QSize(15, 15));
    EXPECT_EQ(following.pixmap().size(), QSize(15, 15));
    // The icon built from the map is rendered again at once, without resetIcon(), and its maximum
    // size grows along with it; the icon with a single size keeps 15 by 15.
    TextSizeScope huge(Huge);
    EXPECT_EQ(following.pixmap().size(), QSize(27, 27));
    EXPECT_EQ(following.maximumSize(), QSize(27, 27));
    EXPECT_EQ(fixed.pixmap().size(), QSize(15, 15));
}

} // namespace
} // namespace tessarine
