// The timecode source models against the loopback server's scene, whose internal generator
// runs at the show's timecode format: what a panel made after the scene arrived shows at once,
// the frame format texts, the offset in frames of the current format, and the commands that
// reach the server (offset, triggering switch, generator start, pause, stop and jump), with
// the texts that are no timecode refused.
#include "timecode_panel_fixture.h"

#include "common/timecode/internalsourcemodel.h"
#include "common/timecode/timecodemodel.h"

#include <QtCore/QLocale>

namespace tessarine::test {
namespace {

class SourceModelsTest : public TimecodePanelTest {
protected:
    void SetUp() override {
        TimecodePanelTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The demo show: the generator selected, at 29.97 drop-frame.
        ASSERT_TRUE(waitFor([&] {
            return show()->timecodeSource() == QStringLiteral("internal0") &&
                   generator()->timecode().frameRate != 0.0;
        }));
    }
    void formatIs(const std::string& format, double rate) {
        setShowFormat(format);
        ASSERT_TRUE(waitFor([&] {
            return std::abs(generator()->timecode().frameRate - rate) < 1e-6;
        })) << format
            << " " << generator()->timecode().frameRate;
    }
    static std::string text(const QString& value) { return value.toStdString(); }
};

TEST_F(SourceModelsTest, APanelMadeAfterTheSceneShowsItAtOnce) {
    TimecodeModel timecode;
    InternalSourceModel internal;
    EXPECT_EQ(text(timecode.timecodeSourceStatusText() + ", " + timecode.timecodeSource()),
              "Synced, Internal");
    EXPECT_TRUE(timecode.timecodeSourceOk());
    EXPECT_TRUE(internal.internalTimecodeSource());
    EXPECT_EQ(text(timecode.timecodeFormat()), "29.97 DF");
    EXPECT_NE(text(timecode.timecode()), "--:--:--;--");
    EXPECT_TRUE(timecode.triggeringEnabled());
    EXPECT_EQ(text(timecode.offset()), "00:00:00;00");
    EXPECT_TRUE(timecode.offsetZero());

    // The LTC input, which no signal reaches: the generator's status is no longer shown.
    QSignalSpy status(&timecode, &TimecodeModel::timecodeSourceStatusTextChanged);
    setShowSource("analog0");
    ASSERT_TRUE(waitFor([&] { return timecode.timecodeSource() == QStringLiteral("External"); }));
    EXPECT_EQ(text(timecode.timecodeSourceStatusText()), "No signal");
    EXPECT_FALSE(timecode.timecodeSourceOk());
    EXPECT_FALSE(internal.internalTimecodeSource());
    EXPECT_FALSE(status.isEmpty());
}

TEST_F(SourceModelsTest, TheGeneratorsRunningTimecodeAndStatusAreFollowed) {
    TimecodeModel timecode;
    InternalSourceModel internal;
    internal.sendPlay();
    ASSERT_TRUE(waitFor([&] { return invocations("playTimecode").size() == 1; }));
    EXPECT_NE(invocations("playTimecode").front().find(R"("timecodeSourceId":"internal0")"),
              std::string::npos);
    const QString first = timecode.timecode();
    ASSERT_TRUE(waitFor([&] { return timecode.timecode() != first; })) << "the timecode stands";
    internal.sendPause();
    internal.sendStop();
    ASSERT_TRUE(waitFor([&] {
        return invocations("pauseTimecode").size() == 1 && invocations("stopTimecode").size() == 1;
    }));
    // The generator's status is followed while it is selected.
    setSceneProperty("/device/timecodes/sources/internal0/properties/status",
                     Variant(std::string("intermittentSignal")));
    ASSERT_TRUE(waitFor([&] {
        return timecode.timecodeSourceStatus() ==
               GUITimecodeSource::TimecodeSourceStatus::IntermittentSignal;
    }));
    EXPECT_EQ(text(timecode.timecodeSourceStatusText()), "Intermittent signal");
    EXPECT_FALSE(timecode.timecodeSourceOk());
}

TEST_F(SourceModelsTest, FormatTextsFollowTheRateAndTheLocale) {
    TimecodeModel timecode;
    const struct {
        const char* format;
        double rate;
        const char* text;
        const char* offset;
    } rows[] = {
        {"29.97 NDF", 29.97, "29.97 NDF", "00:00:00:00"},
        {"23.976", 23.976, "23.976", "00:00:00:00"},
        {"25", 25.0, "25", "00:00:00:00"},
        {"Realtime", 1000.0, "Realtime", "00:00:00.000"},
        {"29.97 DF", 29.97, "29.97 DF", "00:00:00;00"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.format);
        QSignalSpy order(&timecode, &TimecodeModel::timecodeFormatChanged);
        ASSERT_NO_FATAL_FAILURE(formatIs(row.format, row.rate));
        ASSERT_TRUE(waitFor([&] { return timecode.timecodeFormat() == QLatin1String(row.text); }))
            << text(timecode.timecodeFormat());
        EXPECT_EQ(text(timecode.offset()), row.offset);
    }
    // The decimal separator is the locale's.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_NO_FATAL_FAILURE(formatIs("29.97 NDF", 29.97));
    ASSERT_TRUE(waitFor([&] { return timecode.timecodeFormat() == QStringLiteral("29,97 NDF"); }))
        << text(timecode.timecodeFormat());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

TEST_F(SourceModelsTest, TheOffsetIsShownAndSentInFramesOfTheFormat) {
    TimecodeModel timecode;
    ASSERT_NO_FATAL_FAILURE(formatIs("25", 25.0));
    ASSERT_TRUE(waitFor([&] { return timecode.timecodeFormat() == QStringLiteral("25"); }));
    // A change of rate re-expresses the offset before the timecode changes.
    QStringList order;
    QObject::connect(&timecode, &TimecodeModel::offsetChanged, [&] { order << "offset"; });
    QObject::connect(&timecode, &TimecodeModel::timecodeChanged, [&] { order << "timecode"; });

    // −0.04 s at 25 frames a second is one frame before.
    timecode.sendOffset(QStringLiteral("-00:00:00:01"));
    ASSERT_TRUE(waitFor([&] { return timecode.offset() == QStringLiteral("-00:00:00:01"); }))
        << text(timecode.offset());
    EXPECT_FALSE(timecode.offsetZero());
    const std::string sent = invocations("setOffset").back();
    EXPECT_NE(sent.find(R"("path":"/device/timecodes/sources/internal0/methods/setOffset")"),
              std::string::npos)
        << sent;
    EXPECT_NE(sent.find(R"("offset":-0.04)"), std::string::npos) << sent;
    EXPECT_DOUBLE_EQ(generator()->offset(), -0.04);
    EXPECT_EQ(text(timecode.offsetIncremented(1)), "00:00:00:00");
    EXPECT_EQ(text(timecode.offsetDecremented(1)), "-00:00:00:02");

    // Texts that are no timecode are refused and send nothing.
    const size_t before = invocations("setOffset").size();
    for (const char* bad : {"abc", "", "--:--:--:--"}) {
        EXPECT_FALSE(timecode.isValidOffset(QString::fromLatin1(bad))) << bad;
        timecode.sendOffset(QString::fromLatin1(bad));
    }
    EXPECT_TRUE(timecode.isValidOffset(QStringLiteral("00:00:01:00")));
    timecode.sendOffset(QStringLiteral("00:00:01:00"));
    ASSERT_TRUE(waitFor([&] { return timecode.offset() == QStringLiteral("00:00:01:00"); }));
    EXPECT_EQ(invocations("setOffset").size(), before + 1);

    // At 30 frames a second the same offset is 30 frames.
    order.clear();
    ASSERT_NO_FATAL_FAILURE(formatIs("30", 30.0));
    ASSERT_TRUE(waitFor([&] { return timecode.timecodeFormat() == QStringLiteral("30"); }));
    EXPECT_EQ(text(timecode.offset()), "00:00:01:00");
    ASSERT_TRUE(order.contains("timecode"));
    EXPECT_EQ(order.first(), "offset");
}

TEST_F(SourceModelsTest, JumpsAreReadInTheGeneratorsFormatAndBadTextsSendNothing) {
    InternalSourceModel internal;
    ASSERT_NO_FATAL_FAILURE(formatIs("25", 25.0));
    internal.sendJumpTo(QStringLiteral("00:00:10:00"));
    ASSERT_TRUE(waitFor([&] { return invocations("setTimecodeCurrentTime").size() == 1; }));
    const std::string jump = invocations("setTimecodeCurrentTime").front();
    EXPECT_NE(jump.find(R"("currentTime":10)"), std::string::npos) << jump;
    EXPECT_NE(jump.find(R"("timecodeSourceId":"internal0")"), std::string::npos) << jump;
    // The generator stands where it was sent.
    ASSERT_TRUE(waitFor([&] { return generator()->timecode().frameCount == 250; }))
        << generator()->timecode().frameCount;

    for (const char* bad : {"abc", "", "12:xx:00:00"}) {
        internal.sendJumpTo(QString::fromLatin1(bad));
        EXPECT_EQ(text(internal.updateTimecode(QString::fromLatin1(bad))), bad);
    }
    // A good jump after the bad ones shows that none of them was merely late.
    internal.sendJumpTo(QStringLiteral("00:00:20:00"));
    ASSERT_TRUE(waitFor([&] { return invocations("setTimecodeCurrentTime").size() >= 2; }));
    EXPECT_EQ(invocations("setTimecodeCurrentTime").size(), 2u);
    EXPECT_NE(invocations("setTimecodeCurrentTime").back().find(R"("currentTime":20)"),
              std::string::npos);

    // The jump field's text is re-expressed in the generator's format after a format change.
    QSignalSpy formats(&internal, &InternalSourceModel::internalTimecodeFormatChanged);
    ASSERT_NO_FATAL_FAILURE(formatIs("29.97 DF", 29.97));
    ASSERT_TRUE(waitFor([&] { return !formats.isEmpty(); }));
    EXPECT_EQ(text(internal.updateTimecode(QStringLiteral("00:00:10:00"))), "00:00:10;00");
}

// The switch set to the value it has changes nothing: nothing is sent and no step is left. A
// change is sent, and undone.
TEST_F(SourceModelsTest, TheTriggeringSwitchSendsOnlyAChangeAndIsUndone) {
    TimecodeModel timecode;
    ASSERT_TRUE(timecode.triggeringEnabled());
    const std::string path = "/device/showConfiguration/properties/triggeringEnabled";
    const auto writes = [&] {
        std::vector<std::string> lines;
        for (const std::string& line : received("link "))
            if (line.find(path) != std::string::npos)
                lines.push_back(line.substr(line.find(R"("value":)")));
        return lines;
    };
    const size_t before = writes().size();
    const int steps = session()->getQUndoStack()->count();
    timecode.sendTriggeringEnabled(true);
    EXPECT_EQ(session()->getQUndoStack()->count(), steps);
    timecode.sendTriggeringEnabled(false);
    EXPECT_EQ(session()->getQUndoStack()->count(), steps + 1);
    ASSERT_TRUE(waitFor([&] { return !timecode.triggeringEnabled(); }));
    session()->getQUndoStack()->undo();
    ASSERT_TRUE(waitFor([&] { return timecode.triggeringEnabled(); }));
    ASSERT_TRUE(waitFor([&] { return writes().size() >= before + 2; }));
    const std::vector<std::string> sent = writes();
    EXPECT_EQ(
        std::vector<std::string>(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end()),
        (std::vector<std::string>{R"("value":false}])", R"("value":true}])"}));
}

} // namespace
} // namespace tessarine::test
