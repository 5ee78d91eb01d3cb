// The feed pictures of the loopback server: with its demo clips playing on both feeds of the
// first player, each feed's preview widget receives pictures of its own feed, and a preview of
// a feed that plays nothing stays empty meanwhile.
#include "commands/command_fixture.h"

#include "common/commands/invokecommands.h"
#include "common/player/playbackpreview.h"

#include "glimvane/playback/playbackenums.h"

#include <QtTest/QTest>

namespace tessarine::test {
namespace {

class PreviewServerTest : public CommandTest {
protected:
    void play(bool preview, int slot) {
        auto* command = new PlayMediaCommand();
        ASSERT_TRUE(command->initialize(preview, 0, 1, slot));
        session->executeCommand(command);
        const std::string url = "core://collections/1/slots/" + std::to_string(slot);
        ASSERT_TRUE(waitFor([&] {
            return property(std::string("/device/players/0/") + (preview ? "preview" : "program") +
                            "/properties/media")
                       .asString() == url;
        }));
    }
};

TEST_F(PreviewServerTest, EachFeedsPreviewShowsThePicturesOfThatFeed) {
    PlaybackPreview preview;
    preview.setSource("/device/players/0/preview", 0);
    PlaybackPreview program;
    program.setSource("/device/players/0/program", 0);
    PlaybackPreview idle;
    idle.setSource("/device/players/0/nothing", 0);
    // As the main window does once the link is up.
    session->subscribePreview(QStringLiteral("127.0.0.1"));
    for (PlaybackPreview* widget : {&preview, &program}) {
        widget->resize(400, 300);
        widget->show();
    }
    ASSERT_NO_FATAL_FAILURE(play(true, 1));
    ASSERT_NO_FATAL_FAILURE(play(false, 2));
    ASSERT_TRUE(waitFor([&] { return !preview.picture().isNull() && !program.picture().isNull(); }))
        << "preview " << !preview.picture().isNull() << ", program " << !program.picture().isNull();
    EXPECT_TRUE(idle.picture().isNull());
    // The server's pictures fit 320 by 180 by default.
    EXPECT_EQ(preview.picture().size(), QSize(320, 180));
    // Painted fitted: 400 by 225 at y 37.5 leaves the top rows alone.
    const QImage shown = preview.grab().toImage();
    EXPECT_EQ(shown.pixel(200, 20), shown.pixel(0, 0));
    // Stopped, the preview thread thins the feed's frames out; the widget keeps its picture.
    preview.setPlayState(SourcePlayState::stop);
    EXPECT_FALSE(preview.picture().isNull());
}

} // namespace
} // namespace tessarine::test
