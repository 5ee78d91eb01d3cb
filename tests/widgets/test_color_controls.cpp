// The colour picker (square, hue and opacity strips, hexadecimal and percentage fields), the
// colour box that opens it, the item list and the list item delegate.
#include "widget_test_support.h"

#include "common/widgets/colorbox.h"
#include "common/widgets/coloredits.h"
#include "common/widgets/colorpicker.h"
#include "common/widgets/colorstrips.h"
#include "common/widgets/itemlist.h"
#include "common/widgets/listitem.h"
#include "common/widgets/zvedit.h"

#include <gtest/gtest.h>

#include <QtGui/QMouseEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QScrollBar>

using namespace tessarine;

namespace {

// The picker's fields, strips and colour agree.
void expectPickerShows(ColorPicker& picker, const QColor& colour) {
    EXPECT_EQ(picker.color(), colour);
    // name() gives "#rrggbb" without the opacity, so the hash is cut off and the digits raised to
    // match the field: QColor(0x1A, 0x2B, 0x3C, 51) must read "1A2B3C".
    EXPECT_EQ(picker.svEdit()->text(), colour.name().mid(1).toUpper());
    // The field holds whole percent, rounded to the nearest: alpha 51 is 51 / 255 = 0.2 and reads
    // "20".
    EXPECT_EQ(picker.alphaEdit()->text(), QString::number(std::lround(colour.alphaF() * 100)));
    EXPECT_EQ(picker.svPicker()->saturation(), colour.hsvSaturation());
    EXPECT_EQ(picker.svPicker()->value(), colour.value());
    EXPECT_EQ(picker.alphaPicker()->color().alpha(), colour.alpha());
}

// Selecting everything first makes the typed keys replace the old text instead of adding to it.
// The closing Return matters: the hexadecimal field hands its text to the picker on that key.
void typeInto(ZvEdit* field, const QString& text) {
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// The result is (column, row), so x counts columns. The cast is unchecked: the widget must sit
// directly in a parent whose layout is a QGridLayout.
QPoint gridPosition(QWidget* widget) {
    auto* grid = static_cast<QGridLayout*>(widget->parentWidget()->layout());
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(widget), &row, &column, &rows, &columns);
    return QPoint(column, row);
}

} // namespace

TEST(ColorPicker, FieldsAndStripsShowOneColour) {
    ColorPicker picker;
    // A new picker starts on opaque red, with its fields and strips already filled in to match
    // before setColor() is ever called.
    expectPickerShows(picker, QColor(Qt::red));
    QSignalSpy changed(&picker, &ColorPicker::colorChanged);
    const QColor colour(0x1A, 0x2B, 0x3C, 51);
    picker.setColor(colour);
    EXPECT_EQ(changed.count(), 1);
    expectPickerShows(picker, colour);
    EXPECT_EQ(picker.svEdit()->text(), QStringLiteral("1A2B3C"));
    EXPECT_EQ(picker.alphaEdit()->text(), QStringLiteral("20"));
    // The square shows the colour's hue: saturation across, value upwards.
    const QImage& square = picker.svPicker()->image();
    EXPECT_EQ(square.size(), QSize(255, 255));
    // Column x is the saturation and row y counts down from full value: (200, 30) is saturation
    // 200, value 225. The corners (0, 0) and (254, 254) catch an image that is mirrored or shifted
    // by one.
    for (const QPoint& p : {QPoint(0, 0), QPoint(200, 30), QPoint(254, 254)})
        EXPECT_EQ(square.pixelColor(p).rgb(),
                  QColor::fromHsv(colour.hsvHue(), p.x(), 255 - p.y()).rgb());
}

TEST(ColorPicker, HexFieldSetsTheWholePickerOnReturn) {
    ColorPicker picker;
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    QSignalSpy changed(&picker, &ColorPicker::colorChanged);
    // An incomplete entry followed by Return must leave the picker silent. The spy's count is
    // never reset, so the count of 1 further down also shows that only the second entry took
    // effect.
    typeInto(picker.svEdit()->lineEdit(), QStringLiteral("00FF0"));
    EXPECT_EQ(changed.count(), 0) << "five digits are not a colour";
    // Lower case digits are accepted, while expectPickerShows() expects the field to show them in
    // upper case afterwards.
    typeInto(picker.svEdit()->lineEdit(), QStringLiteral("00ff00"));
    EXPECT_EQ(changed.count(), 1);
    expectPickerShows(picker, QColor(Qt::green));
    EXPECT_NEAR(picker.huePicker()->hue(), 120.0 / 360.0, 1e-3);
}

TEST(ColorPicker, StripsChangeTheirPartAndKeepTheRest) {
    ColorPicker picker;
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    // Saturation, value and opacity get three different numbers, none at the end of its range, so
    // a strip that overwrites or mixes up another part shows in the checks below.
    picker.setColor(QColor::fromHsv(0, 200, 150, 128));

    // Hue: x = 6 and left of it give 0, the far end 1; saturation, value and opacity stay.
    HuePicker* hue = picker.huePicker();
    QTest::mouseClick(hue, Qt::LeftButton, {}, QPoint(hue->width() / 2, 6));
    EXPECT_NEAR(picker.color().hsvHueF(), hue->hue(), 1e-3);
    EXPECT_GT(picker.color().hsvHue(), 150);
    EXPECT_EQ(picker.color().hsvSaturation(), 200);
    EXPECT_EQ(picker.color().value(), 150);
    EXPECT_EQ(picker.color().alpha(), 128);
    QTest::mouseClick(hue, Qt::LeftButton, {}, QPoint(2, 6));
    EXPECT_EQ(hue->hue(), 0.0F);
    QTest::mouseClick(hue, Qt::LeftButton, {}, QPoint(hue->width() - 2, 6));
    EXPECT_EQ(hue->hue(), 1.0F);

    // Square: saturation and value from the pointer, limited to the square; opacity stays.
    SVPicker* square = picker.svPicker();
    // The press alone already picks: x = 40 is saturation 40, and y = 55 is value 255 - 55 = 200.
    // The button stays down so that the next move is a drag.
    QTest::mousePress(square, Qt::LeftButton, {}, QPoint(40, 55));
    EXPECT_EQ(picker.color().hsvSaturation(), 40);
    EXPECT_EQ(picker.color().value(), 200);
    EXPECT_EQ(picker.color().alpha(), 128);
    // Outside the square on two sides: x = 400 is cut to saturation 255, and y = -30, which would
    // give 285, is cut to value 255.
    QTest::mouseMove(square, QPoint(400, -30));
    EXPECT_EQ(square->saturation(), 255);
    EXPECT_EQ(square->value(), 255);
    QTest::mouseRelease(square, Qt::LeftButton, {}, QPoint(400, -30));
    // The far end of the hue strip is hue 0 again for the square.
    EXPECT_EQ(square->hue(), 0);
    // The arrow keys move one step from the corner the drag ended in: Down lowers the value from
    // 255 to 254, Left the saturation from 255 to 254.
    QTest::keyClick(square, Qt::Key_Down);
    QTest::keyClick(square, Qt::Key_Left);
    EXPECT_TRUE(picker.color().isValid());
    EXPECT_EQ(picker.color().hsvSaturation(), 254);
    EXPECT_EQ(picker.color().value(), 254);

    // Opacity strip: from 0 at x = 6 to 1 at the far end.
    AlphaPicker* alpha = picker.alphaPicker();
    // x = 3 lies left of the strip's zero point, so it must be limited to opacity 0 and not give a
    // negative one.
    QTest::mouseClick(alpha, Qt::LeftButton, {}, QPoint(3, 6));
    EXPECT_EQ(picker.color().alpha(), 0);
    EXPECT_EQ(picker.alphaEdit()->text(), QStringLiteral("0"));
    QTest::mouseClick(alpha, Qt::LeftButton, {}, QPoint(alpha->width() - 6, 6));
    EXPECT_EQ(picker.color().alpha(), 255);
    EXPECT_EQ(picker.alphaEdit()->text(), QStringLiteral("100"));
}

TEST(ColorPicker, GreyKeepsHueZeroWhileSaturationIsPicked) {
    ColorPicker picker;
    // QColor reports hue -1 for a grey, which has no hue. The picker has to turn that into 0, or
    // the square and the hue strip would work with a value outside their range.
    picker.setColor(QColor(128, 128, 128));
    EXPECT_EQ(picker.svPicker()->hue(), 0);
    EXPECT_EQ(picker.huePicker()->hue(), 0.0F);
    // Saturation 100 and value 155 make this a real colour, so its hue is now defined and must be
    // the 0 that the square kept.
    QTest::mouseClick(picker.svPicker(), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(picker.svPicker()->hue(), 0);
    EXPECT_EQ(picker.color().hsvHue(), 0);
}

// The opacity field sets the colour's opacity as the strip does.
TEST(ColorPicker, OpacityFieldChangesTheColour) {
    ColorPicker picker;
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    picker.setColor(QColor(10, 20, 30, 255));
    // The spy is attached after setColor(), so it counts only what the field's keys cause.
    QSignalSpy changed(&picker, &ColorPicker::colorChanged);
    ZvEdit* field = picker.alphaEdit()->lineEdit();
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_EQ(field->text(), QStringLiteral("100")) << "Up at 100 stays at 100";
    EXPECT_EQ(picker.color().alpha(), 255);
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(field->text(), QStringLiteral("99"));
    // Percent is turned into the 0 to 255 range by rounding: 99 percent is 252.45, so alpha 252,
    // and 40 percent further down is exactly 102.
    EXPECT_EQ(picker.color().alpha(), std::lround(0.99 * 255));
    EXPECT_EQ(picker.alphaPicker()->color().alpha(), picker.color().alpha());
    typeInto(field, QStringLiteral("40"));
    EXPECT_EQ(picker.color().alpha(), std::lround(0.4 * 255));
    // Building a QColor from rgb() gives an opaque colour, so this compares red, green and blue
    // while leaving the changed opacity out.
    EXPECT_EQ(QColor(picker.color().rgb()), QColor(10, 20, 30)) << "only the opacity changes";
    // A lower bound only: the test does not pin down how many signals stepping and typing give.
    EXPECT_GE(changed.count(), 3);
}

TEST(ColorPicker, WithoutAlphaTheHexFieldTakesTheRowBelowTheHueStrip) {
    // The second argument leaves the opacity controls hidden and moves the hexadecimal field from
    // column 0, row 3 to column 1, row 2, as gridPosition() gives the column first.
    ColorPicker plain(nullptr, true);
    EXPECT_TRUE(plain.alphaPicker()->isHidden());
    EXPECT_TRUE(plain.alphaEdit()->isHidden());
    EXPECT_EQ(gridPosition(plain.svEdit()), QPoint(1, 2));
    ColorPicker full;
    EXPECT_EQ(gridPosition(full.svEdit()), QPoint(0, 3));
    EXPECT_EQ(gridPosition(full.alphaEdit()), QPoint(7, 3));
}

TEST(ColorBox, PaintsItsColourInADarkerRimThatTabFocusTurnsWhite) {
    QWidget window;
    // A second widget gives the focus somewhere to start from, so that the box receives it through
    // a real Tab key press and sees that reason for the focus change.
    auto* before = new QWidget(&window);
    before->setFocusPolicy(Qt::StrongFocus);
    auto* box = new ColorBox(&window);
    box->move(20, 0);
    window.resize(60, 30);
    ASSERT_TRUE(test::showActive(window));
    EXPECT_EQ(box->size(), QSize(16, 16));
    QImage image = box->grab().toImage();
    EXPECT_TRUE(test::near(image.pixelColor(8, 8), QColor(0, 255, 0), 1));
    // darker(200) halves the value, so a channel of 255 becomes 127. Pixel (0, 8) is on the left
    // edge of the 16 by 16 box, while (8, 8) is in its middle.
    EXPECT_TRUE(test::near(image.pixelColor(0, 8), QColor(0, 255, 0).darker(200), 1));

    box->setColor(QColor(0xFF0000));
    // rgb() compares 8 bits a channel. QColor's own comparison uses 16 bits, where half of full
    // red is 0x7FFF but 0x7F0000 is stored as 0x7F7F, so equal looking colours would differ.
    EXPECT_EQ(box->rimColor().rgb(), QColor(0x7F0000).rgb());
    before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(box->hasFocus());
    EXPECT_EQ(box->rimColor(), QColor(0xFFFFFF));
    image = box->grab().toImage();
    EXPECT_TRUE(test::near(image.pixelColor(0, 8), Qt::white, 1));
    before->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(box->rimColor().rgb(), QColor(0x7F0000).rgb());
    box->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(box->rimColor().rgb(), QColor(0x7F0000).rgb()) << "a click does not show the keyboard look";
}

TEST(ColorBox, ReturnOpensThePickerBelowRightAndPicksAreReported) {
    QWidget window;
    auto* box = new ColorBox(&window);
    box->move(10, 10);
    box->setColor(QColor(0x336699));
    window.resize(100, 100);
    ASSERT_TRUE(test::showActive(window));
    box->setFocus(Qt::OtherFocusReason);
    // Space must leave the box closed, which is why picker() is still null here; Return is the key
    // that opens it.
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_EQ(box->picker(), nullptr);
    QTest::keyClick(box, Qt::Key_Return);
    ColorPicker* picker = box->picker();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->isVisible());
    // The box is 16 by 16, so its local point (16, 16) lies just past its bottom right corner, and
    // the picker's top left corner goes there.
    EXPECT_EQ(picker->pos(), box->mapToGlobal(QPoint(16, 16)));
    EXPECT_EQ(picker->color(), QColor(0x336699));
    EXPECT_TRUE(picker->alphaPicker()->isHidden());

    QSignalSpy changed(box, &ColorBox::colorChanged);
    // A pick travels through the picker to the box's colorChanged signal, but the box keeps its
    // old colour until its owner calls setColor().
    picker->setColor(QColor(0x00FF00));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QColor>(), QColor(0x00FF00));
    EXPECT_EQ(box->color(), QColor(0x336699)) << "the owner sets the new colour";
    picker->close();
    // picker() need not be null right after close(), so the event loop has to run before the box
    // is seen without a picker.
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->picker() == nullptr; }));
}

TEST(ItemList, HoldsUniqueTexts) {
    ItemList list(QStringLiteral("names"));
    EXPECT_EQ(list.sizeHint(), QSize(152, 126));
    list.addListItem(QStringLiteral("alpha"));
    list.addListItem(QStringLiteral("beta"));
    // Adding a text that is already there does nothing, so two rows remain. The comparison is case
    // sensitive: "Alpha" then becomes a third row.
    list.addListItem(QStringLiteral("alpha"));
    ASSERT_EQ(list.count(), 2);
    list.addListItem(QStringLiteral("Alpha"));
    EXPECT_EQ(list.count(), 3) << "texts match exactly";
    list.removeListItem(QStringLiteral("alpha"));
    // Removing a text that is not in the list is allowed and leaves the rows as they are.
    list.removeListItem(QStringLiteral("gamma"));
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("beta"));
    EXPECT_EQ(list.item(1)->text(), QStringLiteral("Alpha"));
}

TEST(ListItem, ReleaseOnTheCloseButtonAsksToDeleteTheRow) {
    ItemList list(QStringLiteral("names"));
    auto* delegate = new ListItem(&list);
    list.setItemDelegate(delegate);
    list.addListItem(QStringLiteral("first"));
    QSignalSpy deleted(delegate, &ListItem::itemDeleted);
    QStyleOptionViewItem option;
    // The delegate is called directly and works from this rectangle, not from where the view would
    // draw row 0. Starting at y = 18 shows that the button's place is measured from the row and
    // not from the viewport.
    option.rect = QRect(0, 18, 124, 18);
    const QModelIndex index = list.model()->index(0, 0);
    EXPECT_EQ(delegate->sizeHint(option, index), QSize(124, 18));
    // The button spans x 107 to 121 and y 19 to 33 of the row at (0, 18).
    const auto release = [&](QPoint at) {
        // The position is in the same coordinates as option.rect. The value returned by
        // editorEvent() says whether the delegate used the event.
        QMouseEvent event(QEvent::MouseButtonRelease, at, list.viewport()->mapToGlobal(at),
                          Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        return delegate->editorEvent(&event, list.model(), option, index);
    };
    EXPECT_FALSE(release(QPoint(106, 25))) << "one pixel left of the button";
    EXPECT_EQ(deleted.count(), 0);
    EXPECT_TRUE(release(QPoint(107, 25)));
    ASSERT_EQ(deleted.count(), 1);
    EXPECT_EQ(deleted.at(0).at(0).toString(), QStringLiteral("first"));
    // y = 34 is one pixel below the button's last row, 33.
    EXPECT_FALSE(release(QPoint(110, 34)));
    // Only the release deletes: a press at a point inside the button is left unhandled.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(110, 25), QPointF(110, 25), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(delegate->editorEvent(&press, list.model(), option, index));
}
