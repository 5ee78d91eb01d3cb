// Pictures of a program feed's strips and preview as the operator sees them, saved beside the
// test program for a person to look at (run under Xvfb with the program's style sheet):
// "Program", the address 2-14:, the duration or "Infinite", mute, the picture fitted, the
// transport buttons, the timecodes, the volume and end action buttons, and the busy notice.
#include "player_widgets_fixture.h"
#include "preview_frames.h"

#include "common/player/endactionwidget.h"
#include "common/player/endpointtimecodes.h"
#include "common/player/feedwidgetfooter.h"
#include "common/player/feedwidgetheader.h"
#include "common/player/playbackcontrols.h"
#include "common/player/playbackpreview.h"
#include "common/player/playbacktimecodes.h"
#include "common/player/timecodedisplay.h"

#include <QtCore/QFile>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

namespace tessarine::test {
namespace {

// Runs its test under the program's own style sheet, which is set on the whole application and
// therefore has to be taken off again afterwards.
class ScreenshotTest : public PlayerWidgetTest {
protected:
    void SetUp() override {
        PlayerWidgetTest::SetUp();
        QFile sheet(QStringLiteral(":/style/zvblue.qss"));
        // When the sheet cannot be opened the test goes on without it, and the pictures then show
        // the default look.
        if (sheet.open(QIODevice::ReadOnly))
            qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    }
    void TearDown() override {
        // The application object outlives this test, so a sheet left in place would change the
        // colours and sizes that later tests in the same program measure.
        qApp->setStyleSheet(QString());
        PlayerWidgetTest::TearDown();
    }
    // The directory is a string literal joined at compile time; "program" becomes
    // player_widgets_program.png inside it.
    static QString shotPath(const char* name) {
        return QStringLiteral(GLIM_TEST_BINARY_DIR "/player_widgets_%1.png")
            .arg(QLatin1String(name));
    }
};

TEST_F(ScreenshotTest, ProgramFeedScreenshot) {
    REQUIRE_PROCESS_NETWORK_NAMESPACE();
    PreviewStream stream;
    ASSERT_TRUE(stream.listen());
    Ref<PreviewChannel> channel = stream.channel("/device/players/0/program");

    // The window owns every part created below and deletes them when it goes out of scope, so none
    // is deleted by hand.
    QWidget window;
    window.setObjectName(QStringLiteral("screenshotWindow"));
    auto* layout = new QVBoxLayout(&window);
    auto* header = new FeedWidgetHeader(PlaybackViewMode::Program, &window);
    header->setMediaAddress(QStringLiteral("core://collections/2/slots/14"));
    header->setMediaName(QStringLiteral("Countdown"));
    header->duration()->setFps(25);
    header->duration()->setTime(12.5);
    auto* preview = new PlaybackPreview(&window);
    preview->setSource("/device/players/0/program", 0);
    preview->setMinimumSize(400, 300);
    auto* timecodes = new PlaybackTimecodes(&window);
    timecodes->setFps(25);
    timecodes->setPosition(3.2);
    timecodes->setOutpoint(12.5);
    auto* controls = new PlaybackControls(PlaybackViewMode::Program, &window);
    // This only marks the button as a server report would; no command is sent.
    controls->setState(QStringLiteral("play"));
    auto* points = new EndpointTimecodes(&window);
    points->inpoint()->setTime(0);
    points->outpoint()->setTime(12.5);
    auto* footer = new FeedWidgetFooter(PlaybackViewMode::Program, &window);
    footer->setObjectNames(QStringLiteral("program-FeedWidget-Footer"));
    footer->endAction()->setEndActionMode(FeedModel::SLOT);
    footer->endAction()->setEndAction(EndAction::repeat);
    // The order in this list is the order from top to bottom in the saved picture.
    for (QWidget* part :
         std::initializer_list<QWidget*>{header, preview, timecodes, controls, points, footer})
        layout->addWidget(part);
    window.resize(640, 620);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    stream.subscribe();
    // Waits for the picture before grabbing, as the shot would otherwise show an empty preview.
    ASSERT_TRUE(PreviewStream::sendUntil(*channel, solidPicture(1920, 1080, QColor(200, 40, 40)),
                                         [&] { return !preview->picture().isNull(); }));

    const QImage shot = window.grab().toImage();
    ASSERT_TRUE(shot.save(shotPath("program")));
    // The picture fills the preview's width at 16:9, centred in its height.
    const QPoint centre =
        preview->mapTo(&window, QPoint(preview->width() / 2, preview->height() / 2));
    EXPECT_TRUE(near(shot.pixel(centre), QColor(200, 40, 40)));
    const QPoint above = preview->mapTo(&window, QPoint(preview->width() / 2, 1));
    // The layout decides the preview's height, so the test works out what to expect near the top
    // edge. At a width of 600 the picture is 337.5 high: up to a height of 338 it reaches the top,
    // and above that a bare strip remains. The added 16 allows one row of difference.
    EXPECT_EQ(near(shot.pixel(above), QColor(200, 40, 40)),
              preview->height() * 16 <= preview->width() * 9 + 16);
    // isVisible() also requires all parents to be shown, so this holds only after the window is on
    // screen.
    for (const char* name :
         {"modeName", "mute", "program-FeedWidget-Footer-Volume",
          "program-FeedWidget-Footer-EndAction-repeat-button", "program-PlaybackControls-Play"})
        EXPECT_TRUE(window.findChild<QWidget*>(QString::fromLatin1(name))->isVisible()) << name;

    // The same window is reused for the second shot, with the long duration text and the notice in
    // place of the picture.
    header->setHasInfiniteDuration(true);
    preview->setResourceConstrained(true);
    ASSERT_TRUE(window.grab().toImage().save(shotPath("program_infinite_busy")));
    // The centre was red in the first shot, so another colour here shows that the notice covers
    // the picture still held.
    EXPECT_FALSE(near(window.grab().toImage().pixel(centre), QColor(200, 40, 40)));
}

} // namespace
} // namespace tessarine::test
