// Slots dragged out of the listing: the payload of the selected slots that exist (type 2, the
// slots' JSON forms), and the drag that a press and a move on a tile or a row prepares. The
// drag's exec would block offscreen: each prepared drag is looked at and deleted before the
// event loop turns, which cancels it.
#include "media_panel_fixture.h"

#include "common/dragdrop/mediamimedata.h"
#include "common/widgets/zvdrag.h"
#include "support/patience.h"

#include <QtCore/QMimeData>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>

namespace tessarine::test {
namespace {

class MediaDragTest : public MediaPanelTest {
protected:
    // A press on the point and a move the start-drag distance away, sent straight to the
    // widget: the event loop does not turn, so the drag they prepare has not started.
    static void pressAndMove(QWidget* widget, QPoint at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        const QPoint to = at + QPoint(QApplication::startDragDistance() + 2, 0);
        QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    // The prepared drag, taken out of the listing before it can start.
    std::unique_ptr<ZvDrag> takeDrag() const {
        return std::unique_ptr<ZvDrag>(listing()->findChild<ZvDrag*>());
    }
    static std::string ids(const QList<QJsonObject>& items) {
        std::string text;
        for (const QJsonObject& item : items)
            text += (text.empty() ? "" : " ") + item.value("id").toString().toStdString() + "=" +
                    item.value("name").toString().toStdString();
        return text;
    }
};

TEST_F(MediaDragTest, ThePayloadHoldsTheSelectedSlotsThatExistAsSlotItems) {
    ASSERT_NO_FATAL_FAILURE(showPanel());
    struct Case {
        const char* name;
        std::vector<int> slots;
        std::string items;
    };
    const Case cases[] = {
        {"two slots and an empty position",
         {2, kEmptySlot, kInfiniteSlot},
         "core://collections/1/slots/2=Colour bars core://collections/1/slots/6=Loop forever"},
        {"in selection order",
         {4, 1},
         "core://collections/1/slots/4=Loop core://collections/1/slots/1=Countdown"},
        {"an empty position alone", {kEmptySlot}, ""},
        {"nothing", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listing()->clearSelection();
        for (int s : c.slots)
            ASSERT_TRUE(listing()->selectSlotNumber(s));
        const std::unique_ptr<QMimeData> data(listing()->createDragData());
        if (c.items.empty()) {
            EXPECT_EQ(data, nullptr);
            continue;
        }
        ASSERT_TRUE(data);
        EXPECT_EQ(mediaItemFromMimeData(data.get()), MediaItemType::Slot);
        EXPECT_EQ(data->data("application/category"), "1");
        const QList<QJsonObject> items = jsonFromMimeData(data.get());
        EXPECT_EQ(ids(items), c.items);
    }
    // The slot's whole JSON form travels.
    ASSERT_NO_FATAL_FAILURE(selectSlots({kInfiniteSlot}));
    const std::unique_ptr<QMimeData> data(listing()->createDragData());
    ASSERT_TRUE(data);
    const QJsonObject loop = jsonFromMimeData(data.get()).value(0);
    EXPECT_EQ(loop.value("contentUrl").toString(), "file:///loop.y4m");
    EXPECT_TRUE(loop.contains("durationType"));
    EXPECT_TRUE(loop.contains("isPlayable"));
}

TEST_F(MediaDragTest, APressAndMoveOnATileOrARowPreparesADragOfTheSelection) {
    ASSERT_NO_FATAL_FAILURE(showPanel());
    gridView()->doItemsLayout();

    // On a tile: the press selects it, the move prepares its drag.
    const QRect tile = gridView()->visualRect(shownSlot(2));
    pressAndMove(gridView()->viewport(), tile.center());
    std::unique_ptr<ZvDrag> drag = takeDrag();
    ASSERT_TRUE(drag);
    EXPECT_EQ(selectedText(), "1/2");
    EXPECT_EQ(mediaItemFromMimeData(drag->mimeData()), MediaItemType::Slot);
    EXPECT_EQ(ids(jsonFromMimeData(drag->mimeData())), "core://collections/1/slots/2=Colour bars");
    EXPECT_EQ(drag->pixmap().size(), tile.size());
    EXPECT_EQ(drag->hotSpot(), QPoint(25, 5));
    drag.reset();

    // On an empty position nothing is prepared.
    const QRect empty = gridView()->visualRect(shownSlot(kEmptySlot));
    pressAndMove(gridView()->viewport(), empty.center());
    EXPECT_EQ(takeDrag(), nullptr);

    // On a row of the table: the pixmap is a strip of the row.
    QTest::mouseClick(listing()->header()->listButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    const QRect row = listView()->visualRect(shownSlot(3, 4));
    pressAndMove(listView()->viewport(), row.center());
    drag = takeDrag();
    ASSERT_TRUE(drag);
    EXPECT_EQ(ids(jsonFromMimeData(drag->mimeData())), "core://collections/1/slots/3=Tone 1 kHz");
    EXPECT_EQ(drag->pixmap().width(), 50);
}

TEST_F(MediaDragTest, AListingWithoutDragsPreparesNone) {
    ASSERT_NO_FATAL_FAILURE(showListing({true, true, true, true, false}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listing()->currentCollectionNumber() == 1; },
                                tessarine::testing::patienceMs(10000)));
    gridView()->doItemsLayout();
    const QRect tile = gridView()->visualRect(shownSlot(2));
    pressAndMove(gridView()->viewport(), tile.center());
    EXPECT_EQ(takeDrag(), nullptr);
    EXPECT_EQ(selectedText(), "1/2");
}

} // namespace
} // namespace tessarine::test
