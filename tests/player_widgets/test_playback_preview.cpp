// The feed's picture: frames of its own source and stream only, fitted into the widget, the
// notice while the server has no rendering resources, the notice's text sizes, and drops.
#include "player_widgets_fixture.h"
#include "preview_frames.h"

#include "common/dragdrop/mediamimedata.h"
#include "common/media/guimediaslot.h"
#include "common/player/playbackpreview.h"

#include "glimvane/network/preview_client.h"

#include <QtCore/QMimeData>
#include <QtGui/QDropEvent>
#include <QtTest/QSignalSpy>

namespace tessarine::test {
namespace {

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 255, 0);

using PlaybackPreviewTest = PlayerWidgetTest;

// Pixels of another colour than the top-left one.
int pixelsUnlikeTheCorner(const QImage& image) {
    // Zero means the image has one flat colour, which the tests read as nothing painted. The image
    // must have at least one pixel, because the corner is read without a check.
    int count = 0;
    const QRgb corner = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) != corner;
    return count;
}

TEST_F(PlaybackPreviewTest, APictureFitsTheWidgetWithItsAspectKept) {
    struct Case {
        QSizeF picture;
        QSizeF widget;
        QRectF drawn;
    };
    // The smaller of the two scales wins and the rest is split evenly. For 1920 by 1080 in 400 by
    // 300 that is 400/1920, giving a height of 225 and (300 - 225) / 2 = 37.5 above. In 400 by 100
    // the height decides: the width is 177.778, with 111.111 on the left. Small pictures are
    // enlarged, as 640 by 360 is, and an empty picture or widget gives an empty rectangle.
    const Case cases[] = {
        {{1920, 1080}, {400, 300}, {0, 37.5, 400, 225}},
        {{1920, 1080}, {400, 100}, {111.111, 0, 177.778, 100}},
        {{640, 360}, {1280, 720}, {0, 0, 1280, 720}},
        {{100, 400}, {300, 300}, {112.5, 0, 75, 300}},
        {{0, 0}, {300, 300}, {}},
        {{100, 100}, {0, 300}, {}},
    };
    for (const Case& c : cases) {
        const QRectF drawn = PlaybackPreview::fittedRect(c.picture, c.widget);
        SCOPED_TRACE(::testing::Message()
                     << c.picture.width() << "x" << c.picture.height() << " in " << c.widget.width()
                     << "x" << c.widget.height());
        // The expected values are rounded to three decimals, so an exact comparison would fail for
        // 111.111.
        EXPECT_NEAR(drawn.x(), c.drawn.x(), 0.001);
        EXPECT_NEAR(drawn.y(), c.drawn.y(), 0.001);
        EXPECT_NEAR(drawn.width(), c.drawn.width(), 0.001);
        EXPECT_NEAR(drawn.height(), c.drawn.height(), 0.001);
    }
}

TEST_F(PlaybackPreviewTest, APreviewShowsOnlyItsOwnSourcesPicturesFitted) {
    REQUIRE_PROCESS_NETWORK_NAMESPACE();
    PreviewStream stream;
    ASSERT_TRUE(stream.listen());
    Ref<PreviewChannel> own = stream.channel("/device/players/0/preview", 2);
    Ref<PreviewChannel> other = stream.channel("/device/players/1/preview");
    PlaybackPreview preview;
    preview.setSource("/device/players/0/preview", 0);
    preview.resize(400, 300);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    // Before any frame nothing is painted.
    EXPECT_EQ(pixelsUnlikeTheCorner(preview.grab().toImage()), 0);
    // These two are never shown. They only collect pictures, which picture() returns whether or
    // not the widget was ever painted. One differs from the preview under test in its source, the
    // other only in its stream.
    PlaybackPreview otherPlayer;
    otherPlayer.setSource("/device/players/1/preview", 0);
    PlaybackPreview otherStream;
    otherStream.setSource("/device/players/0/preview", 1);
    stream.subscribe();

    ASSERT_TRUE(PreviewStream::sendUntil(*own, solidPicture(1920, 1080, kRed),
                                         [&] { return !preview.picture().isNull(); }));
    // Every preview sees every frame in the same delivery: once the others have theirs, ours
    // has seen them too.
    ASSERT_TRUE(PreviewStream::sendUntil(*other, solidPicture(1280, 720, kBlue),
                                         [&] { return !otherPlayer.picture().isNull(); }));
    ASSERT_TRUE(PreviewStream::sendUntil(*own, solidPicture(640, 480, kGreen, 1),
                                         [&] { return !otherStream.picture().isNull(); }));
    // The three pictures differ in size and colour, so a frame taken over from another source or
    // stream would show in both checks.
    EXPECT_EQ(preview.picture().size(), QSize(1920, 1080));
    EXPECT_TRUE(near(preview.picture().toImage().pixel(960, 540), kRed));
    EXPECT_TRUE(near(otherPlayer.picture().toImage().pixel(640, 360), kBlue));
    EXPECT_TRUE(near(otherStream.picture().toImage().pixel(320, 240), kGreen));

    // 400 by 225 at y 37.5: the rows just outside stay unpainted, those inside are red.
    const QImage shown = preview.grab().toImage();
    // The points below are pixels of the grabbed image, so it must be exactly as large as the
    // widget; on a screen scaled by two it would be 800 by 600 and they would miss.
    ASSERT_EQ(shown.size(), QSize(400, 300));
    // The picture covers y 37.5 to 262.5. Rows 36 and 263 lie outside it, 39 and 260 safely
    // inside, and the half covered rows at the edges are left out because their colour is a
    // mixture. The last two points show that the full width is used.
    for (const auto& [x, y, red] : {std::tuple{200, 36, false},
                                    {200, 39, true},
                                    {200, 260, true},
                                    {200, 263, false},
                                    {0, 150, true},
                                    {399, 150, true}}) {
        SCOPED_TRACE(::testing::Message() << "at " << x << "," << y);
        EXPECT_EQ(near(shown.pixel(x, y), kRed), red);
    }
}

// The preview thread passes on only the streams some preview shows: a preview that takes
// another source, or is gone, no longer keeps its old stream passing, unless another preview
// still shows it.
TEST_F(PlaybackPreviewTest, OnlyTheStreamsOfLivePreviewsReachTheGuiThread) {
    REQUIRE_PROCESS_NETWORK_NAMESPACE();
    PreviewStream stream;
    ASSERT_TRUE(stream.listen());
    Ref<PreviewChannel> first = stream.channel("/device/players/0/preview");
    Ref<PreviewChannel> second = stream.channel("/device/players/1/preview");
    Ref<PreviewChannel> third = stream.channel("/device/players/2/preview");
    std::vector<std::string> delivered;
    // With the session as context, the function runs in the session's thread even when the signal
    // comes from another one, so the list needs no lock.
    QObject::connect(
        session->preview(), &PreviewThread::previewFrame, session,
        [&](const PreviewFrame& frame, const QPixmap&) { delivered.push_back(frame.channelName); });
    const auto deliveredOf = [&](const Ref<PreviewChannel>& channel) {
        return std::count(delivered.begin(), delivered.end(), channel->getName());
    };
    // Held by pointers so that the test can destroy each preview at a chosen moment.
    auto one = std::make_unique<PlaybackPreview>();
    one->setSource("/device/players/0/preview", 0);
    auto two = std::make_unique<PlaybackPreview>();
    two->setSource("/device/players/0/preview", 0);
    auto other = std::make_unique<PlaybackPreview>();
    other->setSource("/device/players/1/preview", 0);
    stream.subscribe();
    // Both streams must be seen to pass before anything changes; otherwise a count of zero later
    // could simply mean that nothing had ever arrived.
    ASSERT_TRUE(PreviewStream::sendUntil(*first, solidPicture(64, 36, kRed),
                                         [&] { return !one->picture().isNull(); }));
    ASSERT_TRUE(PreviewStream::sendUntil(*second, solidPicture(64, 36, kRed),
                                         [&] { return !other->picture().isNull(); }));

    // The second player's preview takes the third player's source; one of the first player's
    // two previews goes.
    other->setSource("/device/players/2/preview", 0);
    two.reset();
    // Cleared after the switch and the removal, so only frames delivered under the new arrangement
    // are counted.
    delivered.clear();
    // Blue, because the earlier frames were red: the colour then tells a new picture from the one
    // a preview already holds.
    second->sendFrame(solidPicture(64, 36, kBlue));
    first->sendFrame(solidPicture(64, 36, kBlue));
    // Frames come in order: once the third player's picture is there, the others have come.
    ASSERT_TRUE(PreviewStream::sendUntil(*third, solidPicture(64, 36, kGreen), [&] {
        // The colour is checked as well as the presence, since a picture left over from the old
        // source would satisfy a mere null check. The null check comes first because an empty
        // picture has no pixel to read.
        return !other->picture().isNull() && near(other->picture().toImage().pixel(1, 1), kGreen);
    }));
    EXPECT_EQ(deliveredOf(second), 0) << "a source no preview shows any more";
    // Exactly one, because one frame was sent after the list was cleared; losing one of its two
    // previews must not stop the stream.
    EXPECT_EQ(deliveredOf(first), 1) << "a source another preview still shows";
    EXPECT_TRUE(near(one->picture().toImage().pixel(1, 1), kBlue));

    // The last preview of the first player goes.
    one.reset();
    // The same proof again, now with no preview left for the first player. The third stream turns
    // from green to blue, so the wait ends only on a new frame.
    delivered.clear();
    first->sendFrame(solidPicture(64, 36, kRed));
    ASSERT_TRUE(PreviewStream::sendUntil(*third, solidPicture(64, 36, kBlue), [&] {
        return near(other->picture().toImage().pixel(1, 1), kBlue);
    }));
    EXPECT_EQ(deliveredOf(first), 0);
}

TEST_F(PlaybackPreviewTest, TheNoticeReplacesThePictureWhileResourcesAreBusy) {
    REQUIRE_PROCESS_NETWORK_NAMESPACE();
    PreviewStream stream;
    ASSERT_TRUE(stream.listen());
    Ref<PreviewChannel> own = stream.channel("/device/players/0/program");
    PlaybackPreview preview;
    preview.setSource("/device/players/0/program", 0);
    preview.resize(400, 300);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    stream.subscribe();
    ASSERT_TRUE(PreviewStream::sendUntil(*own, solidPicture(1920, 1080, kRed),
                                         [&] { return !preview.picture().isNull(); }));
    // Makes sure the picture really was painted, so that its absence below is the notice's doing.
    ASSERT_TRUE(near(preview.grab().toImage().pixel(200, 150), kRed));

    // Set by its property name and read through the getter, which checks that both reach the same
    // flag.
    preview.setProperty("resourceConstrained", true);
    EXPECT_TRUE(preview.isResourceConstrained());
    const QImage notice = preview.grab().toImage();
    // Counted over the whole widget, because the notice must leave no strip of the picture at the
    // edges.
    int redPixels = 0;
    for (int y = 0; y < notice.height(); ++y)
        for (int x = 0; x < notice.width(); ++x)
            redPixels += near(notice.pixel(x, y), kRed);
    EXPECT_EQ(redPixels, 0);
    // The two lines of text.
    EXPECT_GT(pixelsUnlikeTheCorner(notice), 100);

    // A frame that arrives meanwhile is kept for later.
    ASSERT_TRUE(PreviewStream::sendUntil(*own, solidPicture(1280, 720, kBlue),
                                         [&] { return preview.picture().width() == 1280; }));
    // The new picture is already stored, known by its width of 1280, but the notice must still
    // cover it.
    EXPECT_FALSE(near(preview.grab().toImage().pixel(200, 150), kBlue));
    // Lifting the notice must paint the stored picture at once; no further frame is sent here.
    preview.setResourceConstrained(false);
    EXPECT_TRUE(near(preview.grab().toImage().pixel(200, 150), kBlue));
}

TEST_F(PlaybackPreviewTest, ANewPreviewPaintsTheNoticeOnlyWhenConstrained) {
    PlaybackPreview preview;
    // The widget is never shown: grab() renders it all the same, so this test needs neither a
    // window nor the network.
    preview.resize(400, 300);
    EXPECT_EQ(pixelsUnlikeTheCorner(preview.grab().toImage()), 0);
    preview.setResourceConstrained(true);
    EXPECT_GT(pixelsUnlikeTheCorner(preview.grab().toImage()), 100);
    EXPECT_GE(preview.sizeHint().height(), PlaybackPreview::kMinimumHeight);
    // With the minimum size taken away, the hint must still leave room for the notice, at least 40
    // pixels in height.
    preview.setMinimumSize(0, 0);
    EXPECT_GE(preview.sizeHint().height(), 40);
}

TEST_F(PlaybackPreviewTest, TheNoticesTextSizesFollowTheOption) {
    PlaybackPreview preview;
    // The sizes before the option is touched are those that value 1 gives below.
    EXPECT_EQ(std::pair(preview.mainTextSize(), preview.secondTextSize()), std::pair(24, 18));
    struct Case {
        int size;
        int main;
        int second;
    };
    // The first case differs from the starting sizes, so a preview that ignored the option would
    // fail at once. The value 9 is expected to give the same sizes as 2.
    for (const Case& c :
         {Case{3, 44, 32}, Case{0, 16, 14}, Case{2, 32, 24}, Case{9, 32, 24}, Case{1, 24, 18}}) {
        SCOPED_TRACE(c.size);
        // The preview already exists, so it must follow the change without being built anew.
        configuration()->setValue(TEXT_SIZE, QVariant::fromValue(static_cast<FontSize>(c.size)));
        EXPECT_EQ(preview.mainTextSize(), c.main);
        EXPECT_EQ(preview.secondTextSize(), c.second);
    }
    configuration()->setValue(TEXT_SIZE, QVariant::fromValue(Huge));
    // A preview built after the change must read the option from the start rather than wait for
    // the next change.
    PlaybackPreview bigger;
    EXPECT_EQ(bigger.mainTextSize(), 44);
}

QJsonObject slotJson(int collection, int slot) {
    return QJsonObject{
        {QStringLiteral("id"),
         QStringLiteral("core://collections/%1/slots/%2").arg(collection).arg(slot)},
        {QStringLiteral("name"), QStringLiteral("Slot %1").arg(slot)},
        {QStringLiteral("contentUrl"), QStringLiteral("file:///clip%1.y4m").arg(slot)},
        {QStringLiteral("inpoint"), 0.0},
        {QStringLiteral("outpoint"), QJsonValue()},
        {QStringLiteral("duration"), 4.0},
        {QStringLiteral("isPlayable"), true},
        {QStringLiteral("durationType"), QStringLiteral("manual")}};
}

// The drop's acceptance and the items it handed on.
std::pair<bool, QList<std::shared_ptr<GuiMediaItem>>> drop(PlaybackPreview& preview,
                                                           QMimeData* data) {
    QList<std::shared_ptr<GuiMediaItem>> items;
    const auto connection = QObject::connect(
        &preview, &PlaybackPreview::dragAndDropEntry,
        [&](std::shared_ptr<GuiMediaItem> item) { items.append(std::move(item)); });
    // A drop reaches the widget that took the drag's entry.
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&preview, &enter);
    // The entry is accepted whatever the data holds, even plain text; only the drop itself tells a
    // usable payload from another.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent event(QPointF(50, 50), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    // Starts as refused, so an accepted event afterwards can only be the preview's own answer.
    event.setAccepted(false);
    QCoreApplication::sendEvent(&preview, &event);
    // The function writes to a local list by reference. Left connected, it would write to a dead
    // list on the next drop, since the callers reuse one preview.
    QObject::disconnect(connection);
    // This helper takes over the data, and the events merely point to it. Callers must pass a heap
    // object and not touch it again.
    delete data;
    return {event.isAccepted(), items};
}

TEST_F(PlaybackPreviewTest, ADropHandsOnTheFirstDraggedItem) {
    PlaybackPreview preview;
    preview.resize(200, 200);
    {
        SCOPED_TRACE("three slots");
        const auto [accepted, items] =
            drop(preview, createMimeData({slotJson(1, 5), slotJson(1, 6), slotJson(2, 1)},
                                         MimeItemCategory::MediaItems, MediaItemType::Slot));
        EXPECT_TRUE(accepted);
        ASSERT_EQ(items.size(), 1);
        // The signal carries the base type, so the cast proves that a slot was made, and the id
        // proves that it was the first of the three.
        auto slot = std::dynamic_pointer_cast<GuiMediaSlot>(items.first());
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->getId().collection, 1);
        EXPECT_EQ(slot->getId().slot, 5);
    }
    {
        SCOPED_TRACE("nothing dragged");
        // The payload has the right kind but no entries, so there is no first item: the drop is
        // refused and no signal is sent.
        const auto [accepted, items] =
            drop(preview, createMimeData({}, MimeItemCategory::MediaItems, MediaItemType::Slot));
        EXPECT_FALSE(accepted);
        EXPECT_TRUE(items.isEmpty());
    }
    {
        SCOPED_TRACE("no drag payload");
        auto* text = new QMimeData;
        // The text reads like a slot's id, yet plain text is not a drag payload and must not be
        // taken for one.
        text->setText(QStringLiteral("core://collections/1/slots/5"));
        const auto [accepted, items] = drop(preview, text);
        EXPECT_FALSE(accepted);
        EXPECT_TRUE(items.isEmpty());
    }
    {
        // The owner learns of the drop and finds no item in it.
        SCOPED_TRACE("a kind nobody makes");
        const auto [accepted, items] =
            drop(preview, createMimeData({slotJson(1, 5)}, MimeItemCategory::MediaItems,
                                         static_cast<MediaItemType>(42)));
        EXPECT_TRUE(accepted);
        // One entry that is null, not an empty list: the signal is sent even when no item could be
        // made, so whoever receives it must check the pointer.
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items.first(), nullptr);
    }
}

} // namespace
} // namespace tessarine::test
