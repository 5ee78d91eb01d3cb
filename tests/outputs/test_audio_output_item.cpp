// The audio section against the loopback server: switches live only while connected, the
// operator's choice reaches the feed on the server, the physical outputs are never offered to
// both feeds, the Dante reminder stays while either feed uses Dante, and the server's own
// changes move the switches without sending anything back.
#include "feed_audio_model.h"
#include "outputs_fixture.h"

#include "common/outputs/audiooutputitem.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/switchselect.h"
#include "common/widgets/zvlabel.h"
#include "framework/qt_message_capture.h"
#include "support/patience.h"

#include <QtGui/QUndoStack>

namespace tessarine::test {
namespace {

enum Device { Off = 0, Embedded = 1, Xlr = 2, Dante = 3 };

// The segment of a switch that holds the device (the switch lists Embedded, XLR, Dante, Off).
PushButton* segment(SwitchSelect* select, Device device) {
    static constexpr int order[] = {3, 0, 1, 2};
    return select->buttons().at(order[device]);
}

class AudioOutputTest : public OutputsServerTest {
protected:
    void SetUp() override {
        OutputsServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(
            QTest::qWaitFor([] { return objects()->previewFeed() && objects()->programFeed(); },
                            tessarine::testing::patienceMs(10000)));
        previewModel = std::make_unique<FeedAudioModel>(objects()->previewFeed());
        programModel = std::make_unique<FeedAudioModel>(objects()->programFeed());
        previewPath = pathOf(*objects()->previewFeed());
        programPath = pathOf(*objects()->programFeed());
    }
    void TearDown() override {
        previewModel.reset();
        programModel.reset();
        OutputsServerTest::TearDown();
    }
    // Clicks a segment as the operator does and waits for the server to take it.
    void choose(SwitchSelect* select, Device device, const std::string& feedPath,
                const char* name) {
        // A click on the item already checked sends nothing: step aside first.
        if (select->value().toInt() == device) {
            const Device aside = device == Embedded ? Off : Embedded;
            QTest::mouseClick(segment(select, aside), Qt::LeftButton);
            ASSERT_TRUE(serverReaches(feedPath, "audioDevice", aside == Off ? "off" : "embedded"));
        }
        QTest::mouseClick(segment(select, device), Qt::LeftButton);
        ASSERT_TRUE(serverReaches(feedPath, "audioDevice", name))
            << name << " switch " << select->value().toInt() << " server "
            << serverValue(feedPath, "audioDevice").asString();
    }

    std::unique_ptr<FeedAudioModel> previewModel;
    std::unique_ptr<FeedAudioModel> programModel;
    std::string previewPath;
    std::string programPath;
};

TEST_F(AudioOutputTest, ChoicesReachTheFeedsAndKeepXlrAndDanteExclusive) {
    AudioOutputItem item(previewModel.get(), programModel.get());
    EXPECT_TRUE(item.previewSwitch()->isEnabled()) << "made while connected";
    EXPECT_EQ(item.previewSwitch()->objectName(), "previewAudioOutputSwitch");
    EXPECT_EQ(item.programSwitch()->objectName(), "programAudioOutputSwitch");
    // From a state the server states: its feeds start on a device it does not announce.
    choose(item.programSwitch(), Off, programPath, "off");
    choose(item.previewSwitch(), Off, previewPath, "off");
    choose(item.programSwitch(), Embedded, programPath, "embedded");
    choose(item.previewSwitch(), Embedded, previewPath, "embedded");

    choose(item.programSwitch(), Xlr, programPath, "xlr");
    EXPECT_FALSE(segment(item.previewSwitch(), Xlr)->isEnabled());
    EXPECT_TRUE(segment(item.previewSwitch(), Dante)->isEnabled());
    EXPECT_TRUE(segment(item.previewSwitch(), Embedded)->isEnabled());
    EXPECT_TRUE(item.danteEnabledMessage()->isHidden());

    choose(item.previewSwitch(), Dante, previewPath, "dante");
    EXPECT_FALSE(segment(item.programSwitch(), Dante)->isEnabled());
    EXPECT_FALSE(item.danteEnabledMessage()->isHidden());

    // The program feed leaves XLR; preview still uses Dante, so the reminder stays.
    choose(item.programSwitch(), Embedded, programPath, "embedded");
    EXPECT_TRUE(segment(item.previewSwitch(), Xlr)->isEnabled());
    EXPECT_FALSE(item.danteEnabledMessage()->isHidden())
        << "the reminder shows while either feed uses Dante";

    choose(item.previewSwitch(), Off, previewPath, "off");
    EXPECT_TRUE(item.danteEnabledMessage()->isHidden());
    EXPECT_TRUE(segment(item.programSwitch(), Dante)->isEnabled());
}

TEST_F(AudioOutputTest, ServerChangesMoveTheSwitchWithoutSendingBack) {
    AudioOutputItem item(previewModel.get(), programModel.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return item.previewSwitch()->isEnabled(); },
                                tessarine::testing::patienceMs(10000)));
    choose(item.previewSwitch(), Off, previewPath, "off");
    const int commands = session()->getQUndoStack()->count();

    ASSERT_TRUE(peer.send(R"({"op":"invoke","path":")" + previewPath +
                          R"(/methods/selectAudioDevice","value":{"device":"xlr"}})"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return item.previewSwitch()->value().toInt() == Xlr; },
                                tessarine::testing::patienceMs(10000)));
    EXPECT_FALSE(segment(item.programSwitch(), Xlr)->isEnabled()) << "the exclusion follows";
    EXPECT_EQ(session()->getQUndoStack()->count(), commands) << "nothing was sent back";
}

TEST_F(AudioOutputTest, SwitchesAreLiveOnlyWhileConnected) {
    AudioOutputItem item(previewModel.get(), programModel.get());
    ASSERT_TRUE(item.previewSwitch()->isEnabled());
    provider()->disconnectServer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !item.previewSwitch()->isEnabled(); },
                                tessarine::testing::patienceMs(10000)));
    EXPECT_FALSE(item.programSwitch()->isEnabled());
    const int commands = session()->getQUndoStack()->count();
    QTest::mouseClick(segment(item.previewSwitch(), Dante), Qt::LeftButton);
    EXPECT_EQ(session()->getQUndoStack()->count(), commands);

    provider()->connectServer({QStringLiteral("127.0.0.1")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return item.previewSwitch()->isEnabled(); },
                                tessarine::testing::patienceMs(20000)));
    EXPECT_EQ(item.serverLabel()->text(), "127.0.0.1");
    ASSERT_TRUE(peer.connect(kLinkPort));
    choose(item.previewSwitch(), Off, previewPath, "off");
}

} // namespace
} // namespace tessarine::test
