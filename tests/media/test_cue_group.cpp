/*
 * Steps a timecode clock over cue groups and checks which cue states change, then checks ids, JSON
 * and patches. getTriggeredCues compares the previous and current timecode and returns a list of
 * changes without touching the group; applyChanges puts them into effect. Successive steps need
 * applyChanges in between, or the next call still sees the old states. Cue times are seconds while
 * the clock counts frames, so expected results depend on rounding to a frame and on the length of
 * the day in frames.
 */
#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/core/variant.h"
#include "glimvane/media/cue_group.h"
#include "glimvane/timecode/timecode.h"
#include "media/timecode_at25.h"
#include "support/json_text.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tessarine {
namespace {

using test::parsed;
using test::patchOf;

// Passed to getTriggeredCues, which is expected to repeat it in each change it returns.
constexpr int group = 3;

using test::at25;

// Frames become a fraction of a second: 10:00:00:05 gives 36000 + 5 / 25 = 36000.2.
double seconds25(int hours, int minutes, int seconds, int frames) {
    return (hours * 60 + minutes) * 60 + seconds + frames / 25.0;
}

// std::nullopt makes a cue without a time. The other members are fixed, so the cues in a test
// differ by time and by what the test sets afterwards.
Cue cueAt(std::optional<double> seconds) {
    return Cue(seconds, "", CueAction::play, "core://collections/1/slots/1");
}

// Applies state changes as the cue library would.
void applyChanges(CueGroup& cues, const std::vector<CueStateChange>& changes) {
    for (const auto& [number, id, state] : changes) {
        // A copy, because the cue in the group is removed before the changed one goes in: addCue
        // refuses an id that is already taken.
        Cue cue = cues.getCues().at(id);
        cue.setState(state);
        cues.removeCue(id);
        cues.addCue(id, cue);
    }
}

TEST(CueTriggering, FiresOnceInTheWindowThatHoldsIt) {
    CueGroup cues("g", {{1, cueAt(36000.1)}});
    // 36000.1 * 25 is 900002.5, halfway between two frames, and rounds up to 900003. The clock
    // steps from frame 900000 to 900005, so the cue lies inside the first window.
    EXPECT_EQ(std::lround(36000.1 * 25), 900003);
    auto changes = cues.getTriggeredCues(group, at25(10, 0, 0, 0), at25(10, 0, 0, 5));
    EXPECT_EQ(changes, (std::vector<CueStateChange>{CueStateChange{group, 1, CueTriggerState::triggered}}));
    applyChanges(cues, changes);
    // The second window starts after frame 900005 and no longer holds the cue, so its triggered
    // state goes back to waiting.
    changes = cues.getTriggeredCues(group, at25(10, 0, 0, 5), at25(10, 0, 0, 10));
    EXPECT_EQ(changes, (std::vector<CueStateChange>{CueStateChange{group, 1, CueTriggerState::waiting}}));
    applyChanges(cues, changes);
    // A waiting cue outside the window is already in the right state and yields no entry: the list
    // holds changes, not the states of the cues.
    EXPECT_TRUE(cues.getTriggeredCues(group, at25(10, 0, 0, 10), at25(10, 0, 0, 15)).empty());
}

TEST(CueTriggering, WindowEdgesJumpsAndWraps) {
    // The window excludes previous and includes current, so adjoining windows share no frame. A
    // step over midnight is a short step forward: from 23:59:59:20 to 00:00:00:05 is 10 frames. A
    // step of a whole second or more, or one backwards, counts as a jump, where just a cue exactly
    // at current fires. In the last row 36000 * 50 frames at 50 a second is also 10:00:00:00, so
    // frame 3 at 25 a second lies inside the window.
    const struct {
        const char* what;
        Timecode previous, current;
        double cue;
        bool fires;
    } cases[] = {
        {"at previous: excluded", at25(10, 0, 0, 0), at25(10, 0, 0, 5), seconds25(10, 0, 0, 0), false},
        {"at current: included", at25(10, 0, 0, 0), at25(10, 0, 0, 5), seconds25(10, 0, 0, 5), true},
        {"before previous", at25(10, 0, 0, 0), at25(10, 0, 0, 5), seconds25(9, 59, 59, 24), false},
        {"after current", at25(10, 0, 0, 0), at25(10, 0, 0, 5), seconds25(10, 0, 0, 6), false},
        {"wrap: before midnight", at25(23, 59, 59, 20), at25(0, 0, 0, 5), seconds25(23, 59, 59, 22), true},
        {"wrap: after midnight", at25(23, 59, 59, 20), at25(0, 0, 0, 5), seconds25(0, 0, 0, 2), true},
        {"wrap: at midnight", at25(23, 59, 59, 20), at25(0, 0, 0, 5), 0.0, true},
        {"wrap: beyond current", at25(23, 59, 59, 20), at25(0, 0, 0, 5), seconds25(0, 0, 0, 6), false},
        {"one whole second passes nothing", at25(10, 0, 0, 0), at25(10, 0, 1, 0), seconds25(10, 0, 0, 12), false},
        {"one whole second: current still fires", at25(10, 0, 0, 0), at25(10, 0, 1, 0), seconds25(10, 0, 1, 0), true},
        {"a jump back", at25(10, 0, 0, 10), at25(10, 0, 0, 5), seconds25(10, 0, 0, 7), false},
        {"standing still fires current", at25(10, 0, 0, 5), at25(10, 0, 0, 5), seconds25(10, 0, 0, 5), true},
        {"invalid previous: only current", Timecode{}, at25(10, 0, 0, 5), seconds25(10, 0, 0, 4), false},
        {"invalid previous: current fires", Timecode{}, at25(10, 0, 0, 5), seconds25(10, 0, 0, 5), true},
        {"previous at another rate", Timecode{36000 * 50, 50.0, false}, at25(10, 0, 0, 5), seconds25(10, 0, 0, 3), true},
    };
    for (const auto& c : cases) {
        // A new group for each row, so the cue starts out waiting and a row that does not fire
        // gives an empty list.
        const CueGroup cues("g", {{7, cueAt(c.cue)}});
        const auto changes = cues.getTriggeredCues(group, c.previous, c.current);
        EXPECT_EQ(changes.size(), c.fires ? 1u : 0u) << c.what;
        // EXPECT_EQ does not end the test on failure, so the list may still be empty here and must
        // not be indexed unchecked.
        if (c.fires && !changes.empty())
            EXPECT_EQ(changes[0], CueStateChange(group, 7, CueTriggerState::triggered)) << c.what;
    }
}

TEST(CueTriggering, StatesOfOtherCues) {
    Cue triggered = cueAt(seconds25(11, 0, 0, 0));
    triggered.setState(CueTriggerState::triggered);
    Cue unknown = cueAt(seconds25(12, 0, 0, 0));
    unknown.setState(CueTriggerState::unknown);
    Cue inactive = cueAt(seconds25(10, 0, 0, 5));
    inactive.setActive(false);
    inactive.setState(CueTriggerState::triggered);
    Cue timeless = cueAt(std::nullopt);
    // Both calls below start from these states, since nothing is applied between them. In the
    // first, cues 1 and 2 lie elsewhere and go to waiting, cue 5 fires, the inactive cue 3 is
    // passed over although it sits at the current frame, and cue 4 without a time stays waiting.
    // In the second, cue 2 is missing because it is unknown already.
    CueGroup cues("g", {{1, triggered}, {2, unknown}, {3, inactive}, {4, timeless}, {5, cueAt(seconds25(10, 0, 0, 5))}});
    EXPECT_EQ(cues.getTriggeredCues(group, Timecode{}, at25(10, 0, 0, 5)),
              (std::vector<CueStateChange>{CueStateChange{group, 1, CueTriggerState::waiting},
                                           {group, 2, CueTriggerState::waiting},
                                           {group, 5, CueTriggerState::triggered}}));
    // An invalid current timecode turns every known state to unknown, inactive cues included.
    EXPECT_EQ(cues.getTriggeredCues(group, at25(10, 0, 0, 0), Timecode{}),
              (std::vector<CueStateChange>{CueStateChange{group, 1, CueTriggerState::unknown},
                                           {group, 3, CueTriggerState::unknown},
                                           {group, 4, CueTriggerState::unknown},
                                           {group, 5, CueTriggerState::unknown}}));
    // An inactive group reports nothing, not even the change to unknown that inactive cues of an
    // active group receive.
    cues.setActive(false);
    EXPECT_TRUE(cues.getTriggeredCues(group, at25(10, 0, 0, 0), Timecode{}).empty());
    EXPECT_TRUE(cues.getTriggeredCues(group, Timecode{}, at25(10, 0, 0, 5)).empty());
}

// Frames of a day counted minute by minute: drop-frame timecode skips the first frame numbers
// of every minute but each tenth, 2 of them at 29.97 and 4 at 59.94.
int64_t dayByMinutes(int nominal, bool dropFrame) {
    // Adding up minutes keeps this count apart from any closed formula, so the two can check each
    // other. nominal / 15 gives the skipped numbers: 2 for 30 and 4 for 60.
    int64_t frames = 0;
    for (int minute = 0; minute < 24 * 60; ++minute)
        frames += nominal * 60 - (dropFrame && minute % 10 != 0 ? nominal / 15 : 0);
    return frames;
}

TEST(CueTriggering, MidnightWrapAtEveryRate) {
    // nominal is the whole number of frames that the timecode text counts in a second, so 23.976
    // goes with 24. The rate alone does not decide the length of a day: 29.97 is listed with and
    // without drop-frame.
    const struct {
        double rate;
        bool dropFrame;
        int nominal;
    } rates[] = {
        {24, false, 24},    {25, false, 25},      {29.97, true, 30}, {30000.0 / 1001.0, true, 30},
        {30, false, 30},    {50, false, 50},      {59.94, true, 60}, {60000.0 / 1001.0, true, 60},
        {60, false, 60},    {23.976, false, 24},  {29.97, false, 30},
    };
    // Of the 1440 minutes, 144 are tenths and 1296 skip numbers: 1440 * 1800 - 1296 * 2 = 2589408,
    // and 1440 * 3600 - 1296 * 4 = 5178816.
    EXPECT_EQ(dayByMinutes(30, true), 2'589'408);
    EXPECT_EQ(dayByMinutes(60, true), 5'178'816);
    for (const auto& r : rates) {
        const int64_t day = dayByMinutes(r.nominal, r.dropFrame);
        const std::string what = std::to_string(r.rate) + (r.dropFrame ? " DF" : "");
        // The cue day ends where the timecode text reaches midnight.
        EXPECT_EQ(formatTimecode(day, r.dropFrame, true, r.rate).substr(0, 9),
                  "24:00:00" + std::string(r.dropFrame ? ";" : ":"))
            << what;
        // The frame before must still read 23:59:59. Together with the check above, this pins the
        // day to the exact frame.
        EXPECT_EQ(formatTimecode(day - 1, r.dropFrame, true, r.rate).substr(0, 8), "23:59:59")
            << what;
        // The step from day - 3 to 2 passes the frames day - 2, day - 1, 0, 1 and 2. Cues 1 and 2
        // lie on day - 1 and 1 and fire; cue 3 on day - 5 is too early and cue 4 on 3 too late.
        // Dividing by the real rate matters: at 29.97 without drop-frame the day has 2592000
        // frames, about 86486.5 seconds, so a cue time may exceed 86400.
        const Timecode previous{day - 3, r.rate, r.dropFrame};
        const Timecode current{2, r.rate, r.dropFrame};
        // Cues given in seconds of the clock's own frame count.
        const CueGroup cues("g", {{1, cueAt((day - 1) / r.rate)},
                                  {2, cueAt(1 / r.rate)},
                                  {3, cueAt((day - 5) / r.rate)},
                                  {4, cueAt(3 / r.rate)}});
        EXPECT_EQ(cues.getTriggeredCues(group, previous, current),
                  (std::vector<CueStateChange>{CueStateChange{group, 1, CueTriggerState::triggered},
                                               {group, 2, CueTriggerState::triggered}}))
            << what;
        // The next cue after the last frame of the day is the one just after midnight.
        EXPECT_NEAR(*cues.nextTriggerTime({day - 1, r.rate, r.dropFrame}), 2 / r.rate, 1e-9) << what;
    }
}

TEST(CueTriggering, NextTriggerTime) {
    const CueGroup both("g", {{1, cueAt(seconds25(9, 59, 59, 0))}, {2, cueAt(seconds25(10, 0, 10, 0))}});
    // The cue at 9:59:59 has just passed and is nearly a day away, so the one ten seconds ahead is
    // nearer.
    EXPECT_EQ(both.nextTriggerTime(at25(10, 0, 0, 0)), 10.0);
    const CueGroup early("g", {{1, cueAt(seconds25(9, 59, 59, 0))}});
    // The wait goes on past midnight: 86400 - 1 seconds.
    EXPECT_EQ(early.nextTriggerTime(at25(10, 0, 0, 0)), 86'399.0);
    const CueGroup now("g", {{1, cueAt(seconds25(10, 0, 0, 0))}});
    // A cue at the current position counts neither as 0 seconds away nor as a full day away.
    EXPECT_FALSE(now.nextTriggerTime(at25(10, 0, 0, 0)));
    EXPECT_FALSE(CueGroup().nextTriggerTime(at25(10, 0, 0, 0)));
    EXPECT_FALSE(both.nextTriggerTime(Timecode{}));
    // Cue times from JSON may be anything; no undefined conversion.
    const CueGroup odd("g", {{1, cueAt(std::numeric_limits<double>::quiet_NaN())},
                             {2, cueAt(1e300)},
                             {3, cueAt(-1e300)}});
    // Converting NaN or 1e300 to an integer type is undefined in C++. These calls check that such
    // cues do not throw; what they return is left open.
    EXPECT_NO_THROW(odd.nextTriggerTime(at25(10, 0, 0, 0)));
    EXPECT_NO_THROW(odd.getTriggeredCues(group, at25(10, 0, 0, 0), at25(10, 0, 0, 5)));
}

TEST(CueGroup, CueIds) {
    CueGroup cues;
    test::LogCapture capture;
    // Ids start at 1: adding 0 is refused, as is adding an id that is in use.
    EXPECT_TRUE(cues.addCue(1, Cue()));
    EXPECT_FALSE(cues.addCue(1, Cue()));
    EXPECT_FALSE(cues.addCue(0, Cue()));
    EXPECT_FALSE(cues.hasCue(-1));
    EXPECT_FALSE(cues.removeCue(0));
    EXPECT_FALSE(cues.removeCue(5));
    EXPECT_TRUE(cues.hasCue(1));
    EXPECT_TRUE(cues.removeCue(1));
    // The whole list is compared in order, so a call that starts or stops warning fails the test
    // even if its result stays right.
    EXPECT_EQ(capture.messagesAt(LogLevel::WARNING),
              (std::vector<std::string>{"Cue with id 1 already exists", "Invalid cue index", "Invalid cue index",
                                        "Invalid cue index"}));
}

TEST(Cue, Json) {
    Cue cue(12.5, "Go", CueAction::play, "core://collections/1/slots/2");
    cue.setTransitionType(TransitionType::dipToColor);
    cue.setTransitionDuration(0.75);
    EXPECT_EQ(cue.toJson().toString(),
              R"({"action":"play","active":true,"label":"Go","mediaUrl":"core://collections/1/slots/2",)"
              R"("state":"waiting","timecode":12.5,"transitionDuration":0.75,"transitionType":"dipToColor"})");
    Cue read;
    ASSERT_TRUE(read.parseJson(cue.toJson()));
    EXPECT_EQ(read, cue);
    // A cue without a time keeps the key and writes null, which is distinct from a time of 0.
    EXPECT_EQ(Cue().toJson()["timecode"].type(), JSON_NULL);

    test::LogCapture capture;
    // Values that do not fit fall back without a warning: an unknown transition becomes directCut
    // and an unknown state unknown. The text "x" gives a time of 0, whereas null below gives no
    // time. The number 1 is not a boolean and reads as false, and a negative duration is kept.
    ASSERT_TRUE(read.parseJson(parsed(R"({"transitionType":"fade","state":"done","timecode":"x","active":1,)"
                                      R"("transitionDuration":-2})")));
    EXPECT_EQ(read.getTransitionType(), TransitionType::directCut);
    EXPECT_EQ(read.getState(), CueTriggerState::unknown);
    EXPECT_EQ(read.getTimecode(), 0.0);
    EXPECT_FALSE(read.isActive());
    EXPECT_EQ(read.getTransitionDuration(), -2.0);
    ASSERT_TRUE(read.parseJson(parsed(R"({"timecode":null})")));
    EXPECT_FALSE(read.getTimecode());
    const Cue before = read;
    // An unknown action fails the whole read, and the label beside it must not get through.
    EXPECT_FALSE(read.parseJson(parsed(R"({"action":"jump","label":"changed"})")));
    EXPECT_EQ(read, before);
    EXPECT_TRUE(capture.messages().empty());
    // The setter turns NaN into 0. JSON has no way to write NaN as a number.
    read.setTransitionDuration(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(read.getTransitionDuration(), 0.0);
}

TEST(Cue, EnumerationNames) {
    test::LogCapture capture;
    // asOptional answers an unknown name with nullopt and no warning, while as, further down,
    // gives the default and warns. Case counts, so "Stop" is unknown.
    EXPECT_EQ(Variant("stop").asOptional<CueAction>(), CueAction::stop);
    EXPECT_EQ(Variant("Stop").asOptional<CueAction>(), std::nullopt);
    EXPECT_EQ(Variant::from(CueTriggerState::triggered).asString(), "triggered");
    EXPECT_TRUE(capture.messages().empty());
    EXPECT_EQ(Variant("fired").as<CueTriggerState>(), CueTriggerState::unknown);
    // The number 3 and the -1 below lie outside the name tables, so toStr gives the default name
    // and warns.
    EXPECT_STREQ(toStr(CueAction(3)), "none");
    EXPECT_STREQ(toStr(CueTriggerState(-1)), "unknown");
    EXPECT_EQ(capture.messagesAt(LogLevel::WARNING),
              (std::vector<std::string>{"Invalid cue trigger state: fired", "Missing enum mapping. Defaulting to 'none'",
                                        "Missing enum mapping. Defaulting to 'unknown'"}));
}

TEST(CueGroup, Json) {
    CueGroup cues("Act 1", {{1, cueAt(10)}, {12, cueAt(20)}});
    cues.setActive(false);
    const Json json = cues.toJson();
    EXPECT_EQ(json["name"].asString(), "Act 1");
    EXPECT_EQ(json["active"].toString(), "false");
    EXPECT_TRUE(json["cues"].hasKey("12"));
    CueGroup read;
    // Goes through text rather than handing over the Json object, so what is compared has survived
    // both writing and parsing.
    ASSERT_TRUE(read.parseJson(parsed(json.toString())));
    EXPECT_EQ(read, cues);

    // Ids are read as stoi reads them, skipping leading spaces and stopping at the first character
    // that is no digit: " 2x" gives 2, and "01" and "1" both give 1, where the later label "b"
    // stays. A missing name empties the old one.
    ASSERT_TRUE(read.parseJson(parsed(R"({"cues":{"01":{"label":"a"},"1":{"label":"b"}," 2x":{}}})")));
    EXPECT_EQ(read.getCues().at(1).getLabel(), "b");
    EXPECT_TRUE(read.getCues().contains(2));
    EXPECT_EQ(read.getName(), "");

    // Four ways for a cue entry to fail: an id below 1, a key that is no number, an unknown action
    // and a value that is no object. The active and name members are valid in each, which shows
    // what a failed read has applied by then.
    const struct {
        const char* json;
        const char* message;
    } failures[] = {
        {R"({"active":true,"name":"New","cues":{"0":{}}})", "Invalid cue index"},
        {R"({"active":true,"name":"New","cues":{"x":{}}})", "Failed to parse Cue ID 'x' from JSON: stoi"},
        {R"({"active":true,"name":"New","cues":{"3":{"action":"jump"}}})", "Failed to parse Cue from JSON"},
        {R"({"active":true,"name":"New","cues":{"3":5}})", "Failed to parse Cue from JSON"},
    };
    for (const auto& f : failures) {
        test::LogCapture capture;
        // A new copy of the inactive group for each case. It must start inactive, or the check for
        // active below would prove nothing.
        CueGroup kept = cues;
        EXPECT_FALSE(kept.parseJson(parsed(f.json))) << f.json;
        EXPECT_EQ(kept.getName(), "Act 1");
        EXPECT_EQ(kept.getCues(), cues.getCues());
        EXPECT_TRUE(kept.isActive()) << "the active member is applied at once";
        EXPECT_TRUE(capture.contains(f.message)) << f.json;
    }
}

TEST(CueGroup, Patches) {
    CueGroup cues("g", {{1, cueAt(10)}});
    Patch patch;
    // The path follows the group's JSON form, where the cue id is a key as text, so
    // "/cues/1/state" means the cue with id 1 and not a position in a list.
    ASSERT_TRUE(patch.parseJson(parsed(R"([{"op":"replace","path":"/cues/1/state","value":"triggered"}])")));
    EXPECT_TRUE(cues.patch(patch));
    EXPECT_EQ(cues.getCues().at(1).getState(), CueTriggerState::triggered);
    Cue cue = cueAt(1);
    Patch cuePatch;
    // For a single cue the path starts at the cue itself.
    ASSERT_TRUE(cuePatch.parseJson(parsed(R"([{"op":"replace","path":"/label","value":"L"}])")));
    EXPECT_TRUE(cue.patch(cuePatch));
    EXPECT_EQ(cue.getLabel(), "L");

    // A result that does not read leaves the group whole, its active flag included.
    const CueGroup before = cues;
    Patch failing;
    // The first operation alone would succeed and switch the group off; the second adds a cue with
    // id 0, which the group refuses to read. This differs from a failed parseJson, after which the
    // active member has already changed.
    ASSERT_TRUE(failing.parseJson(parsed(R"([{"op":"replace","path":"/active","value":false},)"
                                         R"({"op":"add","path":"/cues/0","value":{}}])")));
    test::LogCapture capture;
    EXPECT_FALSE(cues.patch(failing));
    EXPECT_EQ(cues, before);
    EXPECT_TRUE(cues.isActive());
}

} // namespace
} // namespace tessarine
