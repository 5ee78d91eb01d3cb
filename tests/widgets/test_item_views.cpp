// The toolkit's item views: grip scroll bars, the list view's drag start and row count, index
// rectangles of lists and tables, and the drop-down menu with its popup list.
#include "../framework/qt_message_capture.h"
#include "widget_test_support.h"

#include "common/widgets/zvdropdownlist.h"
#include "common/widgets/zvdropdownmenu.h"
#include "common/widgets/zvlistview.h"
#include "common/widgets/zvscrollbar.h"
#include "common/widgets/zvtableview.h"

#include <gtest/gtest.h>

#include <QtCore/QStringListModel>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QItemDelegate>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionSlider>
#include <QtWidgets/QStyledItemDelegate>

using namespace tessarine;

namespace {

// QScrollBar::initStyleOption is protected, so a subclass is needed to ask the style where the
// slider lies. Taking the rectangle from the style keeps the test free of a slider length worked
// out by hand.
class SliderRectScrollBar : public ZvScrollBar {
public:
    using ZvScrollBar::ZvScrollBar;
    QRect sliderRect() {
        // The option carries the bar's present orientation, range, page step and value, so the
        // rectangle holds only until one of these or the size changes.
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider,
                                       this);
    }
};

// A dot drawn with a 2 px pen covers a 2 x 2 block around its point.
bool dotAt(const QImage& image, QPoint point, QColor colour) {
    // The block reaches one pixel up and left of the point: (4, 10) gives columns 3 and 4 and rows
    // 9 and 10. One pixel near the colour is enough, which allows for soft edges.
    return test::countNear(image, QRect(point - QPoint(1, 1), QSize(2, 2)), colour, 4) > 0;
}

// The bar's translucent picture laid on black.
QImage opaque(const QImage& picture) {
    QImage image(picture.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the fill has to come before the painter blends the
    // picture over it.
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.drawImage(0, 0, picture);
    return image;
}

// Gives the same hint for whatever index is asked, so the list's items are uniform and their
// rectangles can be worked out by hand. A width of 0 serves to provoke the view's warning.
class FixedSizeDelegate : public QStyledItemDelegate {
public:
    explicit FixedSizeDelegate(QSize size) : size_(size) {}
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return size_; }

private:
    QSize size_;
};

// Items "0".."n-1"; the role that arms a drag holds the text given.
QStandardItemModel* listModel(int rows, const QString& dragText, QObject* parent) {
    // A view does not own the model set on it. The callers pass the view as parent, so the model
    // lives as long as the view and goes with it.
    auto* model = new QStandardItemModel(parent);
    for (int i = 0; i < rows; ++i) {
        auto* item = new QStandardItem(QString::number(i));
        item->setData(dragText, ZvListView::kDragTextRole);
        // The model takes ownership of the item here, which is why nothing deletes it.
        model->appendRow(item);
    }
    return model;
}

// The start drag distance belongs to the whole application. The destructor puts the old value back
// even when an ASSERT leaves the test early, so later tests see the distance they expect.
struct StartDragDistanceScope {
    // The old distance is read in the initialiser, before the body overwrites it; the other way
    // round the destructor would restore the new one.
    explicit StartDragDistanceScope(int distance) : saved(QApplication::startDragDistance()) {
        QApplication::setStartDragDistance(distance);
    }
    ~StartDragDistanceScope() { QApplication::setStartDragDistance(saved); }
    int saved;
};

} // namespace

TEST(ZvScrollBar, GripDotsDarkenWhileTheSliderIsHeld) {
    SliderRectScrollBar bar;
    bar.setOrientation(Qt::Vertical);
    bar.setRange(0, 100);
    bar.setPageStep(20);
    bar.resize(14, 300);
    ASSERT_TRUE(test::showActive(bar));
    const QRect slider = bar.sliderRect();
    const int cx = (slider.left() + slider.right()) / 2;
    const int cy = (slider.top() + slider.bottom()) / 2;
    // The grip is two columns, 4 and 8 px from the slider's left edge, by three rows 6 px apart
    // around its middle.
    const QPoint dots[] = {{slider.left() + 4, cy - 6}, {slider.left() + 8, cy - 6},
                           {slider.left() + 4, cy},     {slider.left() + 8, cy},
                           {slider.left() + 4, cy + 6}, {slider.left() + 8, cy + 6}};
    // Grabs the bar afresh at each call, so the same checks serve before, during and after the
    // press. It returns the picture so that the one saved is the one checked.
    const auto checkDots = [&](int alpha) {
        const QImage image = opaque(bar.grab().toImage());
        // The face of the slider beside the grip, where no dot falls.
        const QColor face = image.pixelColor(slider.left() + 6, cy - 10);
        // The expected colour is black at the given alpha over the face found in the picture. A
        // face channel of 200 gives about 100 at alpha 127 and 40 at 204, so the two states are
        // well apart.
        const QColor dot = test::over(QColor(0, 0, 0, alpha), face);
        for (const QPoint& point : dots)
            EXPECT_TRUE(dotAt(image, point, dot)) << point.x() << "," << point.y();
        // This block covers columns 5 and 6 from the left edge and lies between two rows, where no
        // dot reaches. It would fail if the grip were one solid patch.
        EXPECT_FALSE(dotAt(image, QPoint(slider.left() + 6, cy + 3), dot));
        return image;
    };
    checkDots(127);
    // The press must land on the slider itself: one in the groove would page the bar and leave the
    // slider up.
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(cx, cy));
    ASSERT_TRUE(bar.isSliderDown());
    test::saveScreenshot(checkDots(204), QStringLiteral("scrollbar-held"));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(cx, cy));
    checkDots(127);

    SliderRectScrollBar horizontal;
    horizontal.setOrientation(Qt::Horizontal);
    horizontal.setRange(0, 100);
    horizontal.setPageStep(20);
    // Turned on its side the grip swaps its axes: three columns 6 px apart around the middle, by
    // two rows 4 and 8 px below the slider's top.
    horizontal.resize(300, 14);
    ASSERT_TRUE(test::showActive(horizontal));
    const QRect hs = horizontal.sliderRect();
    const int hx = (hs.left() + hs.right()) / 2;
    const QImage image = opaque(horizontal.grab().toImage());
    const QColor dot = test::over(QColor(0, 0, 0, 127), image.pixelColor(hx - 10, hs.top() + 6));
    for (int dx : {-6, 0, 6})
        for (int dy : {4, 8})
            EXPECT_TRUE(dotAt(image, QPoint(hx + dx, hs.top() + dy), dot)) << dx << "," << dy;
}

TEST(ZvListView, OnePressStartsOneDragOnceThePointerHasMovedFarEnough) {
    // The distance is pinned because the moves below are measured against it: 9 px must fall short
    // and 11 must pass.
    StartDragDistanceScope distance(10);
    ZvListView view;
    view.setModel(listModel(3, QStringLiteral("file:///a.mov"), &view));
    view.resize(200, 200);
    ASSERT_TRUE(test::showActive(view));
    int starts = 0;
    QModelIndex started;
    // The signal hands out a non-const reference, so the lambda has to take one too. The index is
    // copied out to be looked at after the signal has returned.
    QObject::connect(&view, &ZvListView::dragStarted, [&](QModelIndex& index) {
        ++starts;
        started = index;
    });
    // Two pixels inside the item's corner, in viewport coordinates, which is why the mouse events
    // go to the viewport and not to the view.
    const QPoint press = view.visualRect(view.model()->index(1, 0)).topLeft() + QPoint(2, 2);
    QWidget* viewport = view.viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, press);
    QTest::mouseMove(viewport, press + QPoint(4, 5));
    EXPECT_EQ(starts, 0) << "9 px is short of the distance";
    // 6 + 5 = 11 passes the distance of 10, while the straight line is only about 7.8 px long. The
    // drag start therefore proves that the Manhattan length is measured.
    QTest::mouseMove(viewport, press + QPoint(6, 5));
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(started.row(), 1);
    // The button is still down and the pointer is far beyond the distance, so a view that did not
    // disarm after its first signal would count up here.
    QTest::mouseMove(viewport, press + QPoint(30, 20));
    QTest::mouseMove(viewport, press + QPoint(40, 30));
    EXPECT_EQ(starts, 1) << "one drag start per press";
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, press + QPoint(40, 30));
    // The pointer went back to the old spot with the button up, so the second start can come only
    // from this new press.
    QTest::mousePress(viewport, Qt::LeftButton, {}, press);
    QTest::mouseMove(viewport, press + QPoint(20, 0));
    EXPECT_EQ(starts, 2) << "the next press arms again";
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, press + QPoint(20, 0));
}

TEST(ZvListView, ItemsWithoutDragTextNeverStartADrag) {
    // A null text and one of blanks must behave alike: having data under the role is not enough to
    // arm a drag.
    for (const QString& text : {QString(), QStringLiteral("  ")}) {
        ZvListView view;
        view.setModel(listModel(2, text, &view));
        view.resize(200, 200);
        ASSERT_TRUE(test::showActive(view));
        int starts = 0;
        QObject::connect(&view, &ZvListView::dragStarted, [&](QModelIndex&) { ++starts; });
        const QPoint press = view.visualRect(view.model()->index(0, 0)).center();
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, press);
        // This test leaves the start distance as it is, so the move is made long, 60 + 60 = 120
        // px, to rule out that the distance alone held the drag back.
        QTest::mouseMove(view.viewport(), press + QPoint(60, 60));
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, press + QPoint(60, 60));
        EXPECT_EQ(starts, 0) << "drag text \"" << text.toStdString() << '"';
    }
}

TEST(ZvListView, RowCountFollowsTheModelItWatches) {
    ZvListView view;
    // The spy is connected before the first setModel, so the counts below run on from 0 through
    // the whole test.
    QSignalSpy changed(&view, &ZvListView::rowCountChanged);
    view.setModel(nullptr);
    EXPECT_EQ(changed.count(), 0) << "no model before, none now";
    EXPECT_EQ(view.property("rowCount").value<qsizetype>(), 0);
    auto* first = listModel(2, QString(), &view);
    // The tester checks the model's own consistency as rows come and go, and reports as warnings.
    // A wrong count is then the view's doing and not the model's.
    QAbstractItemModelTester tester(first, QAbstractItemModelTester::FailureReportingMode::Warning);
    view.setModel(first);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(view.rowCount(), 2);
    // One row added and one removed give one signal each, 1 + 2 = 3, and leave 2 + 1 - 1 = 2 rows.
    first->appendRow(new QStandardItem(QStringLiteral("2")));
    first->removeRow(0);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(view.property("rowCount").value<qsizetype>(), 2);
    auto* second = listModel(5, QString(), &view);
    view.setModel(second);
    EXPECT_EQ(changed.count(), 4);
    // The old model is still alive, as the view is its parent, so only a cut connection keeps this
    // row from being counted.
    first->appendRow(new QStandardItem(QStringLiteral("x")));
    EXPECT_EQ(changed.count(), 4) << "the replaced model no longer reaches the view";
    EXPECT_EQ(view.rowCount(), 5);
    // Taking the model away is a change as well: the count falls from 5 to 0 and is reported once,
    // unlike the first call, which went from no model to none.
    view.setModel(nullptr);
    EXPECT_EQ(changed.count(), 5);
    EXPECT_EQ(view.rowCount(), 0);
}

TEST(ZvListView, IndexRectanglesOfUniformItemsRowByRow) {
    ZvListView view;
    view.setModel(listModel(12, QString(), &view));
    view.setItemDelegate(new FixedSizeDelegate(QSize(100, 40)));
    // Without scroll bars and frame the viewport is as wide as the view. With either of them the
    // 350 px that the rectangles are worked out from would shrink.
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setFrameShape(QFrame::NoFrame);
    view.resize(350, 300);
    ASSERT_TRUE(test::showActive(view));
    // The numbers below rest on this width: 350 / 100 = 3.5 is taken as 4 items in a row. Index 5
    // is then column 5 % 4 = 1 and row 5 / 4 = 1, so its corner is at (100, 40).
    ASSERT_EQ(view.viewport()->width(), 350);
    // 3.5 items fit a row: rounded to 4.
    EXPECT_EQ(view.getIndexRect(view.model()->index(5, 0)), QRect(100, 40, 100, 40));
    EXPECT_EQ(view.getIndexRect(view.model()->index(0, 0)), QRect(0, 0, 100, 40));
    EXPECT_EQ(view.getIndexRect(QModelIndex()), QRect());

    test::QtMessageCapture capture;
    // With a width of 0 no number of items per row can be worked out. The view must answer with an
    // empty rectangle and one warning.
    view.setItemDelegate(new FixedSizeDelegate(QSize(0, 40)));
    EXPECT_EQ(view.getIndexRect(view.model()->index(1, 0)), QRect());
    EXPECT_EQ(capture.count(QtWarningMsg, QStringLiteral("Invalid delegate dimensions")), 1);
    // QItemDelegate and QStyledItemDelegate are siblings under QAbstractItemDelegate, so this
    // delegate is a valid one for the view but not of the kind getIndexRect works with.
    view.setItemDelegate(new QItemDelegate(&view));
    EXPECT_EQ(view.getIndexRect(view.model()->index(1, 0)), QRect());
    EXPECT_EQ(capture.count(QtWarningMsg, QStringLiteral("Works only with styleditemdelegates")), 1);
}

TEST(ZvTableView, IndexRectanglesFollowTheHeadersAndTheirOrder) {
    ZvTableView view;
    QStandardItemModel model(40, 3);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    view.setModel(&model);
    view.horizontalHeader()->resizeSection(0, 100);
    view.horizontalHeader()->resizeSection(1, 50);
    view.horizontalHeader()->resizeSection(2, 70);
    // The row height is fixed here, since the y values below are the row times 25.
    view.updateRowHeight(25);
    view.resize(400, 300);
    ASSERT_TRUE(test::showActive(view));
    // Column 2 starts after 100 + 50 = 150 px and row 3 after 3 * 25 = 75.
    EXPECT_EQ(view.getIndexRect(model.index(3, 2)), QRect(150, 75, 70, 25));
    // Only the corners are compared: QTableView leaves the grid line out of visualRect, so the two
    // sizes may differ by a pixel.
    EXPECT_EQ(view.getIndexRect(model.index(3, 2)).topLeft(),
              view.visualRect(model.index(3, 2)).topLeft());
    // Column 0 moved to the end: column 2 now shows second, column 0 third.
    view.horizontalHeader()->moveSection(0, 2);
    // The visual order is now 1, 2, 0, so column 0 starts at 50 + 70 = 120 although its logical
    // index is still 0.
    EXPECT_EQ(view.getIndexRect(model.index(0, 0)), QRect(120, 0, 100, 25));
    EXPECT_EQ(view.getIndexRect(model.index(0, 2)), QRect(50, 0, 70, 25));
    // 40 rows of 25 px make 1000 px in a view 300 high, so there is room to scroll. The expected
    // corner now comes from visualRect, which takes the scrolling into account.
    view.verticalScrollBar()->setValue(4);
    EXPECT_EQ(view.getIndexRect(model.index(6, 1)).topLeft(),
              view.visualRect(model.index(6, 1)).topLeft());
    // Row 0 and column 0 exist in both models, so only a look at the index's model can tell that
    // it does not belong to this view.
    QStandardItemModel other(1, 1);
    EXPECT_EQ(view.getIndexRect(other.index(0, 0)), QRect());
    EXPECT_EQ(view.getIndexRect(QModelIndex()), QRect());
    EXPECT_TRUE(qobject_cast<ZvScrollBar*>(view.verticalScrollBar()));
}

TEST(ZvTableView, TextSizeReachesTheViewAndItsHeader) {
    ZvTableView view;
    {
        test::TextSizeScope scope(Large);
        EXPECT_EQ(view.property("fontsize").toString(), QStringLiteral("large"));
        // The header is a widget of its own, and a style sheet selector on the property matches it
        // only if it carries the property itself.
        EXPECT_EQ(view.horizontalHeader()->property("fontsize").toString(), QStringLiteral("large"));
        EXPECT_EQ(view.textSize(), Large);
    }
    EXPECT_EQ(view.property("fontsize").toString(), QStringLiteral("medium"));
}

TEST(ZvDropdownMenu, SizeHintComesFromTheMapForTheTextSize) {
    // Inside a window: a window of its own would keep the width of a new window.
    QWidget window;
    // The window is the parent and deletes the menu, so the reference stays good until the window
    // goes and nothing is deleted by hand.
    ZvDropdownMenu& menu = *new ZvDropdownMenu(&window);
    EXPECT_EQ(menu.sizeHint(), QSize(100, 24));
    test::TextSizeScope scope(Large);
    // Large is in force before the map arrives, so setSizes has to apply the entry for the present
    // size at once and cannot wait for the next change.
    menu.setSizes({{Large, QSize(160, 36)}, {Medium, QSize(120, 28)}});
    EXPECT_EQ(menu.sizeHint(), QSize(160, 36));
    EXPECT_EQ(menu.size(), QSize(160, 36));
    // No setSizes call follows: the menu has to look up 120 x 28 in the map it kept and resize
    // itself.
    test::TextSizeScope::set(Medium);
    EXPECT_EQ(menu.size(), QSize(120, 28));
}

TEST(ZvDropdownMenu, HeadingsAreBoldAndCannotBeChosen) {
    ZvDropdownMenu menu;
    menu.addHeading(QStringLiteral("Transitions"));
    menu.addItem(QStringLiteral("Cut"));
    // QComboBox starts with a QStandardItemModel of its own, and that is what lets a heading get
    // flags and a font per item.
    auto* model = qobject_cast<QStandardItemModel*>(menu.model());
    ASSERT_TRUE(model);
    const QStandardItem* heading = model->item(0);
    EXPECT_FALSE(heading->flags() & Qt::ItemIsSelectable);
    EXPECT_FALSE(heading->flags() & Qt::ItemIsEnabled);
    EXPECT_EQ(heading->data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("parent"));
    EXPECT_EQ(heading->data(Qt::FontRole).value<QFont>().weight(), QFont::Bold);

    // QStringListModel is no QStandardItemModel, so addHeading must leave it alone; a plain insert
    // would make the count 2.
    QStringListModel names({QStringLiteral("a")});
    ZvDropdownMenu other(&names);
    other.addHeading(QStringLiteral("ignored"));
    EXPECT_EQ(names.rowCount(), 1) << "only a standard item model takes headings";
}

TEST(ZvDropdownMenu, PopupNamesAndCancellationThroughTheList) {
    ZvDropdownMenu menu;
    menu.addItems({QStringLiteral("Cut"), QStringLiteral("Fade"), QStringLiteral("Wipe")});
    menu.setObjectNames(QStringLiteral("transition"));
    EXPECT_EQ(menu.view()->objectName(), QStringLiteral("transition-list"));
    auto* list = new ZvDropdownList;
    list->setObjectName(QStringLiteral("own"));
    // The combo box takes ownership of the view it is given, so the list needs no parent and is
    // not deleted here.
    menu.setView(list);
    EXPECT_EQ(menu.view()->objectName(), QStringLiteral("own"));
    // The list's signal is passed on as the menu's. A second connection between the two would make
    // the counts below rise by two for each cancellation.
    QObject::connect(list, &ZvDropdownList::cancelled, &menu, &ZvDropdownMenu::cancelled);
    QSignalSpy cancelled(&menu, &ZvDropdownMenu::cancelled);
    menu.resize(160, 30);
    ASSERT_TRUE(test::showActive(menu));

    // Escape closes the popup without a choice.
    menu.showPopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
    QTest::keyClick(list, Qt::Key_Escape);
    // Opening and closing may take a few turns of the event loop, so the visibility is waited for
    // before the signals are counted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }));
    EXPECT_EQ(cancelled.count(), 1);

    // Return on an item chooses it.
    menu.showPopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
    // This moves only the list's own cursor; the menu's index changes when Return accepts the
    // item.
    list->setCurrentIndex(menu.model()->index(2, 0));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }));
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_EQ(menu.currentIndex(), 2);

    // A click on an item chooses it too; the next Escape cancels again.
    menu.showPopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
    // visualRect gives viewport coordinates, so the click is sent to the viewport.
    const QPoint fade = list->visualRect(menu.model()->index(1, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, fade);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }));
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_EQ(menu.currentIndex(), 1);
    menu.showPopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
    // A choice was made just before. If the list remembered it across popups, this Escape would be
    // taken for a choice and the count would stay at 1.
    QTest::keyClick(list, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }));
    EXPECT_EQ(cancelled.count(), 2);
}
