// The timecode panel against the loopback server's scene: the source and its status as the
// server reports them, the triggering switch, the offset typed and stepped, the internal
// generator's controls (shown only for that generator) reaching the server, and the heights
// the player page sizes the panel by.
#include "timecode_view_fixture.h"

#include "common/shell/qmlmanager.h"
#include "support/log_capture.h"

#include <QtGui/QGuiApplication>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>

namespace tessarine::test {
namespace {

using colors::ColorCode;

TEST_F(TimecodeViewTest, TheSourceAndItsStatusAreShownAndFollowed) {
    ASSERT_NO_FATAL_FAILURE(showView());
    // Made after the scene arrived: the status at once, the circle included.
    EXPECT_EQ(text("timecodeStatusLabel"), QStringLiteral("Synced, Internal"));
    EXPECT_EQ(colorOf("timecodeStatusIndicator"), palette(colors::Zv_green));
    EXPECT_TRUE(shown(item("internalTimecodeControls")));
    const QString running = runningTimecode();
    EXPECT_FALSE(running.contains(QLatin1Char('-'))) << running.toStdString();

    struct Step {
        const char* what;
        std::function<void()> change;
        const char* label;
        ColorCode indicator;
        bool generatorControls;
    };
    const Step steps[] = {
        {"the LTC input without a signal", [] { setShowSource("analog0"); }, "No signal, External",
         colors::Zv_black_80, false},
        // An intermittent signal keeps the colour the circle had.
        {"an intermittent LTC signal",
         [] {
             setSceneProperty("/device/timecodes/sources/analog0/properties/status",
                              Variant(std::string("intermittentSignal")));
         },
         "Intermittent signal, External", colors::Zv_black_80, false},
        {"an LTC error",
         [] {
             setSceneProperty("/device/timecodes/sources/analog0/properties/status",
                              Variant(std::string("error")));
         },
         "Error, External", colors::Zv_red, false},
        {"the LTC input synced",
         [] {
             setSceneProperty("/device/timecodes/sources/analog0/properties/status",
                              Variant(std::string("ok")));
         },
         "Synced, External", colors::Zv_green, false},
        {"the generator again, with an intermittent signal",
         [] {
             setSceneProperty("/device/timecodes/sources/internal0/properties/status",
                              Variant(std::string("intermittentSignal")));
             setShowSource("internal0");
         },
         "Intermittent signal, Internal", colors::Zv_green, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        ASSERT_TRUE(waitFor([&] {
            return text("timecodeStatusLabel") == QLatin1String(step.label);
        })) << text("timecodeStatusLabel").toStdString();
        EXPECT_EQ(colorOf("timecodeStatusIndicator"), palette(step.indicator));
        EXPECT_EQ(shown(item("internalTimecodeControls")), step.generatorControls);
    }
}

// Without a server no source status is known: the panel shows none, neither the last server's
// nor the default of an object no server described, also in a panel made meanwhile; the next
// connection shows the server's again.
TEST_F(TimecodeViewTest, WithoutAServerNoStatusIsShown) {
    ASSERT_NO_FATAL_FAILURE(showView());
    ASSERT_EQ(text("timecodeStatusLabel"), QStringLiteral("Synced, Internal"));
    QSignalSpy gone(session(), &Session::disconnected);
    session()->connectionProvider()->disconnectServer();
    ASSERT_TRUE(waitFor([&] { return !gone.isEmpty(); }));
    EXPECT_TRUE(waitFor([&] { return text("timecodeStatusLabel") == QStringLiteral("-"); }))
        << text("timecodeStatusLabel").toStdString();
    EXPECT_EQ(colorOf("timecodeStatusIndicator"), QColor(Qt::white));

    window_.reset();
    ASSERT_NO_FATAL_FAILURE(showView());
    EXPECT_EQ(text("timecodeStatusLabel"), QStringLiteral("-"));
    EXPECT_NE(colorOf("timecodeStatusIndicator"), palette(colors::Zv_green));

    QSignalSpy connected(session(), &Session::connected);
    session()->connectionProvider()->connectServer({QStringLiteral("127.0.0.1")});
    ASSERT_TRUE(waitFor([&] { return !connected.isEmpty(); }));
    EXPECT_TRUE(waitFor([&] {
        return text("timecodeStatusLabel") == QStringLiteral("Synced, Internal");
    })) << text("timecodeStatusLabel").toStdString();
    EXPECT_EQ(colorOf("timecodeStatusIndicator"), palette(colors::Zv_green));
}

TEST_F(TimecodeViewTest, TheInfoDialogShowsTheStatusTimecodeAndFormat) {
    ASSERT_NO_FATAL_FAILURE(showView());
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("timecodeInfoButton")));
    QQuickWindow* dialog = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (QWindow* window : QGuiApplication::topLevelWindows())
            if (window->isVisible() && window->title() == QStringLiteral("Timecode status"))
                dialog = qobject_cast<QQuickWindow*>(window);
        return dialog != nullptr;
    }));
    QQuickItem* format = search(dialog->contentItem(), QStringLiteral("infoFormatLabel"));
    QQuickItem* status = search(dialog->contentItem(), QStringLiteral("timecodeStatusLabel"));
    QQuickItem* timecode = search(dialog->contentItem(), QStringLiteral("infoTimecodeLabel"));
    ASSERT_TRUE(format && status && timecode);
    EXPECT_EQ(format->property("text").toString(), QStringLiteral("29.97 DF"));
    EXPECT_EQ(status->property("text").toString(), QStringLiteral("Synced, Internal"));
    // The running timecode is the panel's.
    ASSERT_TRUE(waitFor(
        [&] { return timecode->property("text") == runningTimecodeDisplay()->property("text"); }));
    ASSERT_NO_FATAL_FAILURE(formatIs("25", 25.0));
    ASSERT_TRUE(
        waitFor([&] { return format->property("text").toString() == QStringLiteral("25"); }));
    dialog->close();
}

TEST_F(TimecodeViewTest, TheTriggeringSwitchAsksTheServerAndShowsWhatItHolds) {
    ASSERT_NO_FATAL_FAILURE(showView());
    const QString button = QStringLiteral("cueTriggeringButton");
    ASSERT_TRUE(show()->triggeringEnabled());
    EXPECT_EQ(text(button), QStringLiteral("Enabled"));
    EXPECT_TRUE(item(button)->property("checked").toBool());
    EXPECT_EQ(item(button)->property("currentIcon").toString(),
              QStringLiteral("qrc:/TimecodeView/icon/Volume.svg"));

    const std::string path = "/device/showConfiguration/properties/triggeringEnabled";
    ASSERT_NO_FATAL_FAILURE(click(button));
    ASSERT_TRUE(waitFor([&] { return !propertyWrites(path).empty(); }));
    EXPECT_NE(propertyWrites(path).back().find("false"), std::string::npos)
        << propertyWrites(path).back();
    ASSERT_TRUE(waitFor([&] { return text(button) == QStringLiteral("Disabled"); }));
    EXPECT_FALSE(show()->triggeringEnabled());
    EXPECT_FALSE(item(button)->property("checked").toBool());
    EXPECT_EQ(item(button)->property("currentIcon").toString(),
              QStringLiteral("qrc:/TimecodeView/icon/mute.svg"));

    // Switched back by another hand: the button follows the show, not its last click.
    setSceneProperty(path, Variant(true));
    ASSERT_TRUE(waitFor([&] { return text(button) == QStringLiteral("Enabled"); }));
    EXPECT_TRUE(item(button)->property("checked").toBool());
    // The click asks for the opposite of what the show holds.
    ASSERT_NO_FATAL_FAILURE(click(button));
    ASSERT_TRUE(waitFor([&] { return !show()->triggeringEnabled(); }));
    ASSERT_TRUE(waitFor([&] { return text(button) == QStringLiteral("Disabled"); }));
    EXPECT_FALSE(item(button)->property("checked").toBool());
}

TEST_F(TimecodeViewTest, TheOffsetIsTypedAndSteppedInFramesAndReachesTheServer) {
    ASSERT_NO_FATAL_FAILURE(formatIs("25", 25.0));
    ASSERT_NO_FATAL_FAILURE(showView());
    const QString display = QStringLiteral("offsetDisplay");
    ASSERT_TRUE(waitFor([&] { return text(display) == QStringLiteral("00:00:00:00"); }))
        << text(display).toStdString();
    EXPECT_EQ(colorOf(display, "textcolor"), palette(colors::Zv_white_30));

    // Typed: five frames before, sent in seconds and shown as the server took it.
    ASSERT_NO_FATAL_FAILURE(typeTimecode(display, QStringLiteral("-00000005")));
    ASSERT_TRUE(waitFor([&] { return !invocations("setOffset").empty(); }));
    EXPECT_NE(invocations("setOffset").back().find(R"("offset":-0.2)"), std::string::npos)
        << invocations("setOffset").back();
    ASSERT_TRUE(waitFor([&] { return std::abs(generator()->offset() + 0.2) < 1e-9; }));
    ASSERT_TRUE(waitFor([&] { return text(display) == QStringLiteral("-00:00:00:05"); }))
        << text(display).toStdString();
    EXPECT_FALSE(item(display)->property("isError").toBool());
    EXPECT_EQ(colorOf(display, "textcolor"), palette(colors::Zv_white));

    // The buttons step one frame.
    const struct {
        const char* button;
        double offset;
        const char* shows;
    } steps[] = {
        {"offsetPlusButton", -0.16, "-00:00:00:04"},
        {"offsetMinusButton", -0.2, "-00:00:00:05"},
        {"offsetMinusButton", -0.24, "-00:00:00:06"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.button);
        const size_t before = invocations("setOffset").size();
        ASSERT_NO_FATAL_FAILURE(click(QLatin1String(step.button)));
        ASSERT_TRUE(waitFor([&] { return invocations("setOffset").size() == before + 1; }));
        ASSERT_TRUE(waitFor([&] { return std::abs(generator()->offset() - step.offset) < 1e-9; }))
            << generator()->offset();
        ASSERT_TRUE(waitFor([&] { return text(display) == QLatin1String(step.shows); }))
            << text(display).toStdString();
    }
}

TEST_F(TimecodeViewTest, AnOffsetWithoutAKnownRateIsMarkedAndTheNextChangeClearsTheMark) {
    ASSERT_NO_FATAL_FAILURE(showView());
    const QString display = QStringLiteral("offsetDisplay");
    // The LTC input has reported no timecode, and the show names no format: no rate at all.
    setShowSource("analog0");
    ASSERT_NO_FATAL_FAILURE(formatIs("Unknown", 0.0));
    ASSERT_TRUE(waitFor([&] { return text(display) == QStringLiteral("--:--:--:--"); }))
        << text(display).toStdString();

    ASSERT_NO_FATAL_FAILURE(typeTimecode(display, QStringLiteral("00000100")));
    EXPECT_TRUE(item(display)->property("isError").toBool());
    EXPECT_EQ(text(display), QStringLiteral("00:00:01:00"));

    // The next offset change of the model writes its text back and clears the mark.
    ASSERT_NO_FATAL_FAILURE(formatIs("25", 25.0));
    ASSERT_TRUE(waitFor([&] { return text(display) == QStringLiteral("00:00:00:00"); }))
        << text(display).toStdString();
    EXPECT_FALSE(item(display)->property("isError").toBool());
    EXPECT_TRUE(invocations("setOffset").empty()) << invocations("setOffset").front();
}

TEST_F(TimecodeViewTest, TheGeneratorControlsReachTheServer) {
    ASSERT_NO_FATAL_FAILURE(formatIs("25", 25.0));
    ASSERT_NO_FATAL_FAILURE(showView());
    for (const char* name : {"internalTimecodeStartButton", "internalTimecodePauseButton",
                             "internalTimecodeStopButton", "internalTimecodeJumpButton"})
        EXPECT_TRUE(shown(item(QLatin1String(name)))) << name;

    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("internalTimecodeStopButton")));
    ASSERT_TRUE(waitFor([&] { return invocations("stopTimecode").size() == 1; }));
    ASSERT_TRUE(waitFor([&] { return runningTimecode() == QStringLiteral("00:00:00:00"); }))
        << runningTimecode().toStdString();

    // Started: the running timecode moves on the panel.
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("internalTimecodeStartButton")));
    ASSERT_TRUE(waitFor([&] { return invocations("playTimecode").size() == 1; }));
    EXPECT_NE(invocations("playTimecode").front().find(R"("timecodeSourceId":"internal0")"),
              std::string::npos);
    ASSERT_TRUE(waitFor([&] { return runningTimecode() != QStringLiteral("00:00:00:00"); }));

    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("internalTimecodePauseButton")));
    ASSERT_TRUE(waitFor([&] { return invocations("pauseTimecode").size() == 1; }));

    // A jump to a typed timecode: sent in seconds, and the paused generator stands there.
    ASSERT_NO_FATAL_FAILURE(
        typeTimecode(QStringLiteral("internalTimecodeJumpEdit"), QStringLiteral("00001000")));
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("internalTimecodeJumpButton")));
    ASSERT_TRUE(waitFor([&] { return invocations("setTimecodeCurrentTime").size() == 1; }));
    const std::string jump = invocations("setTimecodeCurrentTime").front();
    EXPECT_NE(jump.find(R"("currentTime":10)"), std::string::npos) << jump;
    EXPECT_NE(jump.find(R"("timecodeSourceId":"internal0")"), std::string::npos) << jump;
    ASSERT_TRUE(waitFor([&] { return runningTimecode() == QStringLiteral("00:00:10:00"); }))
        << runningTimecode().toStdString();
    EXPECT_EQ(text("internalTimecodeJumpEdit"), QStringLiteral("00:00:10:00"));
}

// The scene the program builds on connecting takes every property of the timecode objects, and
// START and STOP reach the generator from there.
TEST_F(TimecodeViewTest, TheProgramsSceneTakesTheTimecodeObjectsAndStartsTheGenerator) {
    QSignalSpy gone(session(), &Session::disconnected);
    session()->connectionProvider()->disconnectServer();
    ASSERT_TRUE(waitFor([&] { return !gone.isEmpty(); }));
    std::vector<std::string> complaints;
    {
        LogCapture log(LogLevel::WARNING);
        QSignalSpy loaded(session()->connectionProvider(),
                          &ConnectionProvider::sceneLoadingFinished);
        session()->connectionProvider()->connectServer({QStringLiteral("127.0.0.1")});
        ASSERT_TRUE(waitFor([&] { return !loaded.isEmpty(); })) << "no scene";
        for (const std::string& message : log.messages())
            if (message.find("/device/timecodes") != std::string::npos)
                complaints.push_back(message);
    }
    EXPECT_TRUE(complaints.empty()) << complaints.front();
    ASSERT_TRUE(waitFor([&] { return generator()->timecode().frameRate != 0.0; }));

    ASSERT_NO_FATAL_FAILURE(showView());
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("internalTimecodeStopButton")));
    ASSERT_TRUE(waitFor([&] { return invocations("stopTimecode").size() == 1; }));
    // Stopped at midnight, in the show's format (29.97 drop-frame).
    ASSERT_TRUE(waitFor([&] { return runningTimecode() == QStringLiteral("00:00:00;00"); }))
        << runningTimecode().toStdString();
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("internalTimecodeStartButton")));
    ASSERT_TRUE(waitFor([&] { return invocations("playTimecode").size() == 1; }));
    ASSERT_TRUE(waitFor([&] { return runningTimecode() != QStringLiteral("00:00:00;00"); }))
        << "the running timecode stands";
    EXPECT_EQ(text("timecodeStatusLabel"), QStringLiteral("Synced, Internal"));
}

TEST_F(TimecodeViewTest, TheJumpFieldIsReExpressedInTheGeneratorsFormat) {
    // Made while the generator runs at drop-frame: the field is in that format from the start.
    ASSERT_NO_FATAL_FAILURE(showView());
    const QString field = QStringLiteral("internalTimecodeJumpEdit");
    EXPECT_EQ(text(field), QStringLiteral("00:00:00;00"));
    ASSERT_NO_FATAL_FAILURE(formatIs("25", 25.0));
    ASSERT_TRUE(waitFor([&] { return text(field) == QStringLiteral("00:00:00:00"); }))
        << text(field).toStdString();
    ASSERT_NO_FATAL_FAILURE(typeTimecode(field, QStringLiteral("00001000")));
    EXPECT_EQ(text(field), QStringLiteral("00:00:10:00"));

    // A change of the generator's format rewrites the field in the new one.
    ASSERT_NO_FATAL_FAILURE(formatIs("29.97 DF", 29.97));
    ASSERT_TRUE(waitFor([&] { return text(field) == QStringLiteral("00:00:10;00"); }))
        << text(field).toStdString();
    ASSERT_NO_FATAL_FAILURE(formatIs("Realtime", 1000.0));
    ASSERT_TRUE(waitFor([&] { return text(field) == QStringLiteral("00:00:10.000"); }))
        << text(field).toStdString();

    // Back from milliseconds to frames: the field's frames are two digits again, so that what
    // is typed over them reads as a timecode.
    ASSERT_NO_FATAL_FAILURE(formatIs("29.97 DF", 29.97));
    ASSERT_TRUE(waitFor([&] { return text(field).contains(QLatin1Char(';')); }))
        << text(field).toStdString();
    QQuickItem* frames = item(QStringLiteral("segment4"), item(field));
    ASSERT_TRUE(frames);
    EXPECT_EQ(frames->property("text").toString(), QStringLiteral("00"));
    // After a jump, the field is the text of what was sent, in the generator's format.
    ASSERT_NO_FATAL_FAILURE(typeTimecode(field, QStringLiteral("00000500")));
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("internalTimecodeJumpButton")));
    ASSERT_TRUE(waitFor([&] { return invocations("setTimecodeCurrentTime").size() == 1; }));
    EXPECT_EQ(text(field), QStringLiteral("00:00:05;00"));
}

// An operator clicks into the hours of the jump field (on the right half of the first digit,
// as likely as the left) and types six digits: they fill hours, minutes and seconds in order.
// Digits that make no timecode are read as the jump reads them, and the field shows that at
// once, before the jump sends it.
TEST_F(TimecodeViewTest, JumpDigitsFillTheSegmentsInOrderAndOutOfRangeValuesAreClamped) {
    ASSERT_NO_FATAL_FAILURE(formatIs("25", 25.0));
    ASSERT_NO_FATAL_FAILURE(showView());
    // Paused, the generator stands where it is sent.
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("internalTimecodePauseButton")));
    ASSERT_TRUE(waitFor([&] { return invocations("pauseTimecode").size() == 1; }));
    const QString field = QStringLiteral("internalTimecodeJumpEdit");
    QQuickItem* display = item(field);
    ASSERT_TRUE(shown(display));
    ASSERT_TRUE(waitFor([&] { return text(field) == QStringLiteral("00:00:00:00"); }))
        << text(field).toStdString();
    QTest::mouseClick(quick(), Qt::LeftButton, Qt::NoModifier, centreOf(display));
    ASSERT_TRUE(waitFor([&] { return display->hasActiveFocus(); }));
    QQuickItem* hours = item(QStringLiteral("segment1"), display);
    ASSERT_TRUE(hours);
    QRectF first, second;
    ASSERT_TRUE(QMetaObject::invokeMethod(hours, "positionToRectangle", Q_RETURN_ARG(QRectF, first),
                                          Q_ARG(int, 0)));
    ASSERT_TRUE(QMetaObject::invokeMethod(hours, "positionToRectangle",
                                          Q_RETURN_ARG(QRectF, second), Q_ARG(int, 1)));
    const QPointF onFirstDigit(first.x() + 0.75 * (second.x() - first.x()), hours->height() / 2);
    QTest::mouseClick(quick(), Qt::LeftButton, Qt::NoModifier,
                      hours->mapToScene(onFirstDigit).toPoint());
    ASSERT_TRUE(waitFor([&] { return display->property("isEditing").toBool(); }));
    for (const Qt::Key key : {Qt::Key_1, Qt::Key_8, Qt::Key_5, Qt::Key_9, Qt::Key_5, Qt::Key_6})
        QTest::keyClick(quick(), key);
    QTest::keyClick(quick(), Qt::Key_Return);
    ASSERT_FALSE(display->property("isEditing").toBool());
    EXPECT_EQ(text(field).toStdString(), "18:59:56:00");
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("internalTimecodeJumpButton")));
    ASSERT_TRUE(waitFor([&] { return invocations("setTimecodeCurrentTime").size() == 1; }));
    std::string jump = invocations("setTimecodeCurrentTime").back();
    EXPECT_NE(jump.find(R"("currentTime":68396)"), std::string::npos) << jump;
    EXPECT_TRUE(waitFor([&] { return runningTimecode() == QStringLiteral("18:59:56:00"); }))
        << runningTimecode().toStdString();

    // Minutes 85, seconds 95 and frame 60 at 25 frames a second: 59, 59 and 24.
    ASSERT_NO_FATAL_FAILURE(typeTimecode(field, QStringLiteral("00859560")));
    EXPECT_EQ(text(field).toStdString(), "00:59:59:24");
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("internalTimecodeJumpButton")));
    ASSERT_TRUE(waitFor([&] { return invocations("setTimecodeCurrentTime").size() == 2; }));
    jump = invocations("setTimecodeCurrentTime").back();
    EXPECT_NE(jump.find(R"("currentTime":3599.96)"), std::string::npos) << jump;
    EXPECT_EQ(text(field).toStdString(), "00:59:59:24");
    ASSERT_TRUE(waitFor([&] { return runningTimecode() == QStringLiteral("00:59:59:24"); }))
        << runningTimecode().toStdString();
}

TEST_F(TimecodeViewTest, TheHeightsKeepTheTimecodeInSightAndCountTheGeneratorControls) {
    ASSERT_NO_FATAL_FAILURE(showView());
    const int minimized = view_->minimizedHeight();
    const int preferred = view_->preferredHeight();
    EXPECT_EQ(view_->minimumHeight(), minimized);
    EXPECT_EQ(view_->minimumWidth(), 360);
    EXPECT_EQ(view_->minimizedWidth(), 360);
    ASSERT_GT(minimized, 0);
    ASSERT_LT(minimized, preferred);

    // The generator's controls hidden: the preferred height still counts them.
    setShowSource("analog0");
    ASSERT_TRUE(waitFor([&] { return !shown(item("internalTimecodeControls")); }));
    EXPECT_EQ(view_->preferredHeight(), preferred);
    EXPECT_EQ(view_->minimizedHeight(), minimized);
    setShowSource("internal0");
    ASSERT_TRUE(waitFor([&] { return shown(item("internalTimecodeControls")); }));

    // Squeezed to its least height, the panel still shows the title and the running timecode.
    const int chrome = window_->height() - view_->height();
    window_->resize(window_->width(), 1);
    ASSERT_TRUE(waitFor([&] { return view_->height() == minimized; })) << view_->height();
    ASSERT_TRUE(waitFor([&] { return quick()->height() == static_cast<int>(root()->height()); }));
    QQuickItem* timecode = runningTimecodeDisplay();
    const QRectF onScreen =
        timecode->mapRectToScene(QRectF(0, 0, timecode->width(), timecode->height()));
    EXPECT_GE(onScreen.top(), 0);
    EXPECT_LE(onScreen.bottom(), quick()->height())
        << onScreen.bottom() << " of " << quick()->height();

    // At the preferred height, the generator's controls fit below the cue list's header.
    window_->resize(window_->width(), preferred + chrome);
    ASSERT_TRUE(waitFor([&] { return view_->height() == preferred; })) << view_->height();
    ASSERT_TRUE(waitFor([&] { return quick()->height() == static_cast<int>(root()->height()); }));
    QQuickItem* controls = item("internalTimecodeControls");
    const QRectF controlsOnScreen =
        controls->mapRectToScene(QRectF(0, 0, controls->width(), controls->height()));
    EXPECT_LE(controlsOnScreen.bottom(), quick()->height() + 1);
    QQuickItem* cueList = item("cueView");
    EXPECT_GE(cueList->height() + 0.5, root()->property("cueListHeaderHeight").toReal());
}

TEST_F(TimecodeViewTest, ThePanelNamesItsMainWindowAndLoadsWithoutOne) {
    ASSERT_NO_FATAL_FAILURE(showView());
    QQmlContext* context = QMLManager::instance()->engine()->rootContext();
    EXPECT_EQ(context->contextProperty(QStringLiteral("mainWindow")).value<QObject*>(),
              window_.get());
    EXPECT_EQ(quick()->objectName(), QStringLiteral("timecodeView"));
    EXPECT_EQ(root()->objectName(), QStringLiteral("timecode-view"));
    window_.reset();

    WarningLines warnings;
    TimecodeView alone;
    EXPECT_TRUE(warnings.contains(QStringLiteral("Unable to read main window")));
    EXPECT_EQ(context->contextProperty(QStringLiteral("mainWindow")).value<QObject*>(), nullptr);
    ASSERT_TRUE(alone.quickWidget()->rootObject());
    EXPECT_EQ(alone.minimizedWidth(), 360);
}

} // namespace
} // namespace tessarine::test
