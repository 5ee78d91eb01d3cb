// The flow layout: items left to right at their preferred sizes, wrapping at the right edge,
// with the height the items need for a width.
#include "widget_test_support.h"

#include "common/widgets/flowlayout.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QSpacerItem>

using namespace tessarine;

namespace {

// Reports one fixed size as both its preferred and its minimum size, so the expected positions
// follow from the numbers in each test and not from fonts or the style.
class FixedHintWidget : public QWidget {
public:
    explicit FixedHintWidget(QSize hint) : hint_(hint) {}
    QSize sizeHint() const override { return hint_; }
    QSize minimumSizeHint() const override { return hint_; }

private:
    QSize hint_;
};

} // namespace

TEST(FlowLayout, ItemsFlowAndWrapAtTheLastPixelColumn) {
    struct Case {
        int width;
        QList<QPoint> positions;
        int height;
    };
    // An item stays on its line while its x plus its width is no more than the area's last column.
    // At width 321 the third item gives 220 + 100 = 320, equal to the last column, and stays; at
    // 320 the last column is 319. Line gaps count only between lines, so three lines take 3 * 30 +
    // 2 * 10 = 110.
    const Case cases[] = {
        {321, {{0, 0}, {110, 0}, {220, 0}}, 30},
        // The third would end exactly on the last column, so it wraps.
        {320, {{0, 0}, {110, 0}, {0, 40}}, 70},
        {215, {{0, 0}, {110, 0}, {0, 40}}, 70},
        {150, {{0, 0}, {0, 40}, {0, 80}}, 110},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.width);
        QWidget window;
        auto* layout = new FlowLayout(&window, 0, 10, 10);
        QList<QWidget*> items;
        for (int i = 0; i < 3; ++i) {
            items << new FixedHintWidget(QSize(100, 30));
            layout->addWidget(items.last());
        }
        EXPECT_EQ(layout->heightForWidth(row.width), row.height);
        // Setting the geometry by hand places the items without the window being shown.
        layout->setGeometry(QRect(0, 0, row.width, row.height));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(items[i]->geometry(), QRect(row.positions[i], QSize(100, 30))) << i;
    }
}

TEST(FlowLayout, LinesAreAsHighAsTheirTallestItemAndMarginsCount) {
    QWidget window;
    auto* layout = new FlowLayout(&window, 5, 4, 6);
    QWidget* a = new FixedHintWidget(QSize(50, 20));
    QWidget* b = new FixedHintWidget(QSize(50, 45));
    QWidget* c = new FixedHintWidget(QSize(50, 10));
    for (QWidget* w : {a, b, c})
        layout->addWidget(w);
    // Area 5..114: a at 5, b at 59 (ends 109), c would end at 163 and wraps.
    layout->setGeometry(QRect(0, 0, 120, 200));
    EXPECT_EQ(a->geometry().topLeft(), QPoint(5, 5));
    EXPECT_EQ(b->geometry().topLeft(), QPoint(59, 5));
    EXPECT_EQ(c->geometry().topLeft(), QPoint(5, 5 + 45 + 6));
    EXPECT_EQ(layout->heightForWidth(120), 5 + 45 + 6 + 10 + 5);

    // A single item wider than the area stays on the first line.
    QWidget other;
    auto* wide = new FlowLayout(&other, 2, 4, 4);
    QWidget* huge = new FixedHintWidget(QSize(500, 33));
    wide->addWidget(huge);
    // The 4 is the top and bottom margins of 2 each. A single line adds no line gap, though that
    // spacing happens to be 4 as well.
    EXPECT_EQ(wide->heightForWidth(100), 33 + 4);
    wide->setGeometry(QRect(0, 0, 100, 50));
    EXPECT_EQ(huge->geometry(), QRect(2, 2, 500, 33));
}

TEST(FlowLayout, EmptyLayoutAndOutOfRangeIndexes) {
    FlowLayout layout(3, 1, 1);
    EXPECT_EQ(layout.heightForWidth(10), 6);
    EXPECT_EQ(layout.heightForWidth(1000), 6);
    // The result is 5 and not 6, which matches a default QSize of (-1, -1) grown by a margin of 3
    // on each side.
    EXPECT_EQ(layout.minimumSize(), QSize(5, 5));
    EXPECT_EQ(layout.sizeHint(), layout.minimumSize());
    EXPECT_TRUE(layout.hasHeightForWidth());
    EXPECT_EQ(layout.expandingDirections(), Qt::Orientations());
    layout.addItem(new QSpacerItem(10, 10));
    // With one item only index 0 is valid, and 1 is the first index past the end. The count check
    // after the loop shows that takeAt removed nothing.
    for (int index : {-1, 1}) {
        EXPECT_EQ(layout.itemAt(index), nullptr);
        EXPECT_EQ(layout.takeAt(index), nullptr);
    }
    EXPECT_EQ(layout.count(), 1);
}

TEST(FlowLayout, InsertWidgetPutsTheWidgetAtItsPlace) {
    QWidget window;
    auto* layout = new FlowLayout(&window, 0, 0, 0);
    QWidget* a = new FixedHintWidget(QSize(10, 10));
    QWidget* b = new FixedHintWidget(QSize(10, 10));
    layout->addWidget(a);
    layout->addWidget(b);
    QWidget* first = new FixedHintWidget(QSize(10, 10));
    layout->insertWidget(0, first);
    QWidget* last = new FixedHintWidget(QSize(10, 10));
    // The layout holds three items by now, so index 3 equals the count and appends.
    layout->insertWidget(3, last);
    ASSERT_EQ(layout->count(), 4);
    EXPECT_EQ(layout->itemAt(0)->widget(), first);
    EXPECT_EQ(layout->itemAt(1)->widget(), a);
    EXPECT_EQ(layout->itemAt(2)->widget(), b);
    EXPECT_EQ(layout->itemAt(3)->widget(), last);
    // The widget was created without a parent, so inserting it must also hand it to the layout's
    // window.
    EXPECT_EQ(first->parentWidget(), &window);
}

TEST(FlowLayout, NegativeSpacingComesFromTheStyle) {
    QWidget window;
    auto* layout = new FlowLayout(&window);
    // Compared with the style's own metric, because the number differs between styles.
    EXPECT_EQ(layout->horizontalSpacing(),
              window.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &window));
    EXPECT_EQ(layout->verticalSpacing(),
              window.style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, &window));
    FlowLayout orphan;
    // Without a parent widget there is no style to ask, and the spacing stays -1.
    EXPECT_EQ(orphan.horizontalSpacing(), -1);
}

// A widget under a flow layout grows in height as its width shrinks.
TEST(FlowLayout, WindowHeightFollowsItsWidth) {
    QWidget window;
    auto* layout = new FlowLayout(&window, 0, 10, 10);
    for (int i = 0; i < 6; ++i)
        layout->addWidget(new FixedHintWidget(QSize(100, 30)));
    window.resize(321, 10);
    ASSERT_TRUE(test::showActive(window));
    EXPECT_EQ(window.heightForWidth(321), 70);
    // Two items give 110 + 100 = 210, equal to the last column, so three lines take 110. One pixel
    // less leaves one item per line: 6 * 30 + 5 * 10 = 230.
    EXPECT_EQ(window.heightForWidth(211), 110);
    EXPECT_EQ(window.heightForWidth(210), 230) << "two items need 211 px";
}
