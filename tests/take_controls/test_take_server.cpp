// TAKE against the loopback server: the take goes out with the chosen start point, transition,
// duration and mode, the server's program feed takes the preview's media, the button follows
// the running take, and every bound player shares the choices.
#include "take_controls_fixture.h"

#include "common/commands/invokecommands.h"
#include "common/player/takebutton.h"

#include "glimvane/core/object.h"

#include <nlohmann/json.hpp>

namespace tessarine::test {
namespace {

const char* const kCountdown = "core://collections/1/slots/1";
const char* const kBars = "core://collections/1/slots/2";

class TakeServerTest : public CommandTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(writeSettingsFile(""));
        CommandTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        session->configuration()->setValue(TEXT_SIZE, QVariant::fromValue(Medium));
        warnings.lines.clear();
    }
    Object* player(int index) {
        return scene->findObject("/device/players/" + std::to_string(index));
    }
    std::string media(int player, const char* feed) {
        return property("/device/players/" + std::to_string(player) + "/" + feed +
                        "/properties/media")
            .asString();
    }
    void play(const char* feed, int slot, const char* url) {
        auto* command = new PlayMediaCommand();
        ASSERT_TRUE(command->initialize(std::string(feed) == "preview", 0, 1, slot));
        session->executeCommand(command);
        ASSERT_TRUE(waitFor([&] { return media(0, feed) == url; }))
            << feed << " never played " << url;
    }
    // The one take the server received since markLines, as JSON: path and arguments.
    nlohmann::json receivedTake() {
        const std::vector<std::string> lines = waitForLines(1);
        EXPECT_EQ(lines.size(), 1u);
        if (lines.empty())
            return {};
        const nlohmann::json patch = nlohmann::json::parse(lines.front(), nullptr, false);
        if (!patch.is_array() || patch.size() != 1 || patch[0].value("op", "") != "invoke")
            return {{"line", lines.front()}};
        return {{"path", patch[0]["path"]}, {"value", patch[0]["value"]}};
    }
    std::vector<QString> warningsStartWith(const char* text) const {
        std::vector<QString> found;
        for (const QString& line : warnings.lines)
            if (line.startsWith(QLatin1String(text)))
                found.push_back(line);
        return found;
    }
    static nlohmann::json take(int player, bool mode, const char* start, const char* transition,
                               double duration) {
        return {{"path", "/device/players/" + std::to_string(player) + "/methods/take"},
                {"value",
                 {{"mode", mode},
                  {"startPoint", start},
                  {"transitionType", transition},
                  {"transitionDuration", duration}}}};
    }
};

TEST_F(TakeServerTest, TakeSendsTheChosenStartTransitionDurationAndMode) {
    struct Case {
        const char* name;
        std::vector<const char*> clicks;
        QString duration;
        nlohmann::json expected;
    };
    // Each row starts from the choices the row before left.
    const std::vector<Case> cases = {
        {"first start", {}, {}, take(0, true, "inpoint", "crossfade", 1.0)},
        {"from current, dip, 2.5 s, copy",
         {kCurrent, kDip, kCopy},
         QStringLiteral("2.5"),
         take(0, false, "position", "dipToColor", 2.5)},
        // The duration still goes along; the server ignores it for a cut.
        {"direct cut and swap",
         {kDirectCut, kSwap, kInpoint},
         {},
         take(0, true, "inpoint", "directCut", 2.5)},
    };
    TakeControls controls;
    controls.setObject(player(0), scene);
    controls.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&controls));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : c.clicks)
            ASSERT_NO_FATAL_FAILURE(click(controls, name));
        if (!c.duration.isEmpty())
            ASSERT_NO_FATAL_FAILURE(typeDuration(controls, c.duration));
        markLines();
        QTest::mouseClick(controls.takeButton(), Qt::LeftButton);
        EXPECT_EQ(receivedTake(), c.expected);
    }
    EXPECT_TRUE(warningsStartWith("Failed to init").empty());
}

TEST_F(TakeServerTest, TheProgramFeedTakesThePreviewsMediaAndTheButtonFollowsTheTake) {
    ASSERT_NO_FATAL_FAILURE(play("program", 1, kCountdown));
    ASSERT_NO_FATAL_FAILURE(play("preview", 2, kBars));
    TakeControls controls;
    controls.setObject(player(0), scene);
    controls.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&controls));
    TakeButton* button = controls.takeButton();
    ASSERT_FALSE(button->progressBar()->isVisible());
    ASSERT_NO_FATAL_FAILURE(click(controls, kCopy));
    ASSERT_NO_FATAL_FAILURE(typeDuration(controls, QStringLiteral("3")));

    double highest = 0.0;
    bool partway = false;
    markLines();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(receivedTake(), take(0, false, "inpoint", "crossfade", 3.0));
    // The bar shows the running take, part of the button wide.
    ASSERT_TRUE(waitFor([&] {
        const double progress = button->takeProgress();
        highest = std::max(highest, progress);
        partway =
            partway || (progress > 0.0 && progress < 1.0 && button->progressBar()->isVisible() &&
                        button->progressBar()->mask().boundingRect().width() < button->width());
        return partway;
    })) << "the button never showed a running take; highest "
        << highest;
    EXPECT_TRUE(waitFor([&] { return media(0, "program") == kBars; })) << media(0, "program");
    // Over, the server reports no take and the bar goes.
    EXPECT_TRUE(waitFor([&] {
        return button->takeProgress() == 0.0 && !button->progressBar()->isVisible();
    })) << button->takeProgress();
    // A copy leaves the preview as it was.
    EXPECT_EQ(media(0, "preview"), kBars);

    // Focus leaving the button sends nothing: the progress is the server's alone.
    controls.takeButton()->setFocus(Qt::TabFocusReason);
    markLines();
    durationOf(controls)->lineEdit()->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(controls.takeButton(), Qt::LeftButton);
    const std::vector<std::string> lines = waitForLines(1);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find("/methods/take"), std::string::npos) << lines.front();
}

TEST_F(TakeServerTest, EveryBoundPlayerSharesTheChoices) {
    TakeControls first;
    TakeControls second;
    first.show();
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    // Unbound, the controls keep their own group.
    ASSERT_NO_FATAL_FAILURE(click(second, kDip));
    first.setObject(player(0), scene);
    second.setObject(player(1), scene);
    EXPECT_EQ(first.getConfigGroup(), QStringLiteral("Playback_0"));
    EXPECT_EQ(second.getConfigGroup(), QStringLiteral("Playback_0"));
    EXPECT_EQ(stored(QStringLiteral("Playback_default"), TAKE_TRANSITION).toInt(), 1);

    ASSERT_NO_FATAL_FAILURE(click(first, kCurrent));
    ASSERT_NO_FATAL_FAILURE(click(first, kDirectCut));
    ASSERT_NO_FATAL_FAILURE(click(first, kCopy));
    EXPECT_EQ(stored(QStringLiteral("Playback_0"), TAKE_TRANSITION).toInt(), 2);
    // The other player's controls show what its take will send.
    ASSERT_TRUE(waitFor([&] {
        return checkedButtons(second) == std::vector<std::string>{kCurrent, kDirectCut, kCopy};
    }));
    EXPECT_TRUE(durationOf(second)->isReadOnly());
    markLines();
    QTest::mouseClick(second.takeButton(), Qt::LeftButton);
    EXPECT_EQ(receivedTake(), take(1, false, "position", "directCut", 1.0));

    // Controls bound later start from the shared choices.
    TakeControls third;
    third.setObject(player(1), scene);
    EXPECT_EQ(checkedButtons(third), (std::vector<std::string>{kCurrent, kDirectCut, kCopy}));
}

// Binding writes only choices that are not stored as they are: each write makes every other
// player's controls read the choices back, so a page binding many players did work that grew
// with the square of their number.
TEST_F(TakeServerTest, BindingMorePlayersWritesNoChoiceAlreadyStored) {
    std::vector<std::unique_ptr<TakeControls>> controls;
    for (int i = 0; i < 3; ++i)
        controls.push_back(std::make_unique<TakeControls>());
    controls[0]->setObject(player(0), scene);
    QList<ConfigurationOption> written;
    QObject::connect(session->configuration(), &Configuration::optionChanged, controls[0].get(),
                     [&](ConfigurationOption option) { written << option; });
    controls[1]->setObject(player(1), scene);
    controls[2]->setObject(player(1), scene);
    EXPECT_TRUE(written.isEmpty()) << written.size() << " options written";

    // A choice that differs is still written, and the others follow it. The bound players'
    // group has nothing stored yet: its first save writes every choice.
    ASSERT_NO_FATAL_FAILURE(click(*controls[2], kDip));
    EXPECT_EQ(written.size(), 4);
    EXPECT_EQ(stored(QStringLiteral("Playback_0"), TAKE_TRANSITION).toInt(), 1);
    written.clear();
    ASSERT_NO_FATAL_FAILURE(click(*controls[2], kCurrent));
    EXPECT_EQ(written, QList<ConfigurationOption>{TAKE_FROM});
    ASSERT_TRUE(waitFor([&] {
        return checkedButtons(*controls[0]) == std::vector<std::string>{kCurrent, kDip, kSwap};
    }));
}

TEST_F(TakeServerTest, WithoutAPlayerTakeSendsNothing) {
    TakeControls unbound;
    TakeControls bound;
    bound.setObject(player(0), scene);
    markLines();
    QTest::mouseClick(unbound.takeButton(), Qt::LeftButton);
    EXPECT_EQ(warningsStartWith("Failed to init take command").size(), 1u);
    // The next take is the first line the server received.
    QTest::mouseClick(bound.takeButton(), Qt::LeftButton);
    EXPECT_EQ(receivedTake(), take(0, true, "inpoint", "crossfade", 1.0));
}

} // namespace
} // namespace tessarine::test
