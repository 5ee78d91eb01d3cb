// The loopback server's timecode, driven only through its sockets as the desktop program's
// timecode panel drives it: the internal generator runs at the show's timecode format once
// played, pauses, stops and jumps; the show's timecode fires the library's cues, whose actions
// play or stop media on the program feed and whose triggering the events and the library
// change stream tell; inactive cues and groups, and a show with cue triggering off, fire
// nothing.
#include "loopback_fixture.h"
#include "playback_clients.h"

#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_utils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

namespace tessarine::test {
namespace {

const std::string kTimecodes = "/device/timecodes";
const std::string kGenerator = "/device/timecodes/sources/internal0/properties/timecode";
const std::string kLtc = "/device/timecodes/sources/analog0/properties/";
const std::string kFormat = "/device/showConfiguration/properties/timecodeFormat";
const std::string kTriggering = "/device/showConfiguration/properties/triggeringEnabled";
const std::string kUptime = "/device/system/properties/uptime";
const std::string kProgram = "/device/players/0/program/properties/";
// 10:00:00 in seconds of the day.
constexpr double kTen = 36000.0;

struct Reading {
    long long frames = -1;
    double rate = -1.0;
    bool dropFrame = false;
};

// A timecode as the link carries it: [frames, rate, drop frame].
Reading readTimecode(const Json& value) {
    Reading reading;
    if (value.type() != JSON_ARRAY || value.asArray().size() != 3)
        return reading;
    reading.frames = static_cast<long long>(value[0u].asNumber());
    reading.rate = value[1u].asNumber();
    reading.dropFrame = value[2u].asBool();
    return reading;
}

std::string describe(const Reading& reading) {
    return std::to_string(reading.frames) + " frames at " + std::to_string(reading.rate) +
           (reading.dropFrame ? " drop frame" : "");
}

std::string cueJson(double seconds, const std::string& action, const std::string& media,
                    bool active) {
    return R"({"action":")" + action + R"(","active":)" + (active ? "true" : "false") +
           R"(,"label":"At )" + std::to_string(seconds) + R"(","mediaUrl":")" + media +
           R"(","state":"waiting","timecode":)" + std::to_string(seconds) +
           R"(,"transitionDuration":0,"transitionType":"crossfade"})";
}

// A library patch that adds a cue group with the given cues ("<id>":<cue JSON>, ...).
std::string cueGroupPatch(int group, bool active, const std::string& cues) {
    return R"([{"op":"add","path":"/cuegroups/)" + std::to_string(group) +
           R"(","value":{"name":"Group )" + std::to_string(group) + R"(","active":)" +
           (active ? "true" : "false") + R"(,"cues":{)" + cues + "}}}]";
}

std::string cueUrl(int group, int cue) {
    return "core://cuegroups/" + std::to_string(group) + "/cues/" + std::to_string(cue);
}

class LoopbackTimecodeTest : public LoopbackServerTest {
protected:
    void SetUp() override {
        LoopbackServerTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // The whole device: the generator's timecode and the machine's uptime come in the same
        // stream, each told at the tick that read its clock.
        ASSERT_TRUE(link.connect(server->linkPort(), "/device"));
    }

    // As the timecode panel invokes the generator's methods.
    void invoke(const std::string& method, const std::string& source,
                std::optional<double> seconds = {}) {
        std::string arguments = R"("timecodeSourceId":")" + source + R"(")";
        if (seconds) {
            char number[32];
            std::snprintf(number, sizeof number, "%.17g", *seconds);
            arguments += R"(,"currentTime":)" + std::string(number);
        }
        ASSERT_TRUE(link.send(R"({"op":"invoke","path":")" + kTimecodes + "/methods/" + method +
                              R"(","value":{)" + arguments + "}}"));
    }
    void replace(const std::string& path, const std::string& jsonValue) {
        ASSERT_TRUE(
            link.send(R"({"op":"replace","path":")" + path + R"(","value":)" + jsonValue + "}"));
    }
    Reading generator() { return readTimecode(link.current(kGenerator)); }
    // Asks until the generator's timecode accepts takes.
    bool generatorBecomes(const std::function<bool(const Reading&)>& accepts) {
        return link.becomes(kGenerator,
                            [&](const Json& value) { return accepts(readTimecode(value)); });
    }
    // The show's format, once the generator tells its timecode at the format's rate.
    void useFormat(const std::string& name, double rate) {
        replace(kFormat, "\"" + name + "\"");
        ASSERT_TRUE(generatorBecomes([&](const Reading& r) { return r.rate == rate; })) << name;
    }
    // Returns once the server's own clock has gone on by at least seconds (its uptime, told
    // once a second): what stands still must have stood that long.
    void letServerTimePass(int seconds) {
        const double start = link.current(kUptime).asNumber();
        ASSERT_TRUE(link.waitFor([&](const PatchOp& op) {
            return op.path.toString() == kUptime && op.value.asNumber() >= start + seconds;
        }));
    }

    PatchLink link;
};

TEST_F(LoopbackTimecodeTest, AClientConnectingAtOnceFindsTheGeneratorAtTheShowsRate) {
    // Connected as soon as the server was ready, before its first tick: the scene it was sent
    // already holds the generator at 29.97 drop frame, not a timecode without a rate.
    const Reading first = generator();
    EXPECT_EQ(first.rate, 29.97) << describe(first);
    EXPECT_TRUE(first.dropFrame) << describe(first);
}

TEST_F(LoopbackTimecodeTest, TheGeneratorTellsTheTimeOfDayAtTheShowsFormat) {
    // Stopped, it stands at the start of the day in the show's format (29.97 drop frame).
    EXPECT_TRUE(generatorBecomes([](const Reading& r) {
        return r.frames == 0 && r.rate == 29.97 && r.dropFrame;
    })) << describe(generator());
    // A jump to 10 s, then each format tells the same time of day in its own frames; the last
    // row jumps to the first frame of 10 s as the panel sends it (frames ÷ rate).
    invoke("setTimecodeCurrentTime", "internal0", 10.0);
    const struct {
        const char* format;
        double rate;
        bool dropFrame;
        long long frames;
    } rows[] = {
        {"25", 25.0, false, 250},
        {"24", 24.0, false, 240},
        {"30", 30.0, false, 300},
        {"23.976", 23.976, false, 239},
        {"29.97 NDF", 29.97, false, 299},
        {"Realtime", 1000.0, false, 10000},
        // A format without a rate tells no timecode; the time of day is kept for the next.
        {"Unknown", 0.0, false, 0},
        {"29.97 DF", 29.97, true, 299},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.format);
        replace(kFormat, std::string("\"") + row.format + "\"");
        EXPECT_TRUE(generatorBecomes([&](const Reading& r) {
            return r.rate == row.rate && r.dropFrame == row.dropFrame && r.frames == row.frames;
        })) << describe(generator());
    }
    invoke("setTimecodeCurrentTime", "internal0", 300 / 29.97);
    EXPECT_TRUE(generatorBecomes([](const Reading& r) { return r.frames == 300; }))
        << describe(generator());

    // Times outside the day wrap into it; whole numbers are times too.
    useFormat("25", 25.0);
    const struct {
        const char* currentTime;
        long long frames;
    } jumps[] = {{"-1", 2159975}, {"86402", 50}, {"3600", 90000}, {"0.5", 12}};
    for (const auto& jump : jumps) {
        SCOPED_TRACE(jump.currentTime);
        ASSERT_TRUE(link.send(
            R"({"op":"invoke","path":"/device/timecodes/methods/setTimecodeCurrentTime","value":)"
            R"({"timecodeSourceId":"internal0","currentTime":)" +
            std::string(jump.currentTime) + "}}"));
        EXPECT_TRUE(generatorBecomes([&](const Reading& r) { return r.frames == jump.frames; }))
            << describe(generator());
    }
    // The offset moves what the source reads, not the generator's time.
    replace("/device/timecodes/sources/internal0/properties/offset", "1.0");
    EXPECT_TRUE(generatorBecomes([](const Reading& r) { return r.frames == 12 + 25; }))
        << describe(generator());
}

TEST_F(LoopbackTimecodeTest, ThePlayedGeneratorRunsAtItsRateByTheServersClock) {
    useFormat("25", 25.0);
    invoke("playTimecode", "internal0");
    // Each uptime change is told at the tick that read the machine's clock, with the timecode
    // of that tick told before it: over whole seconds of the server's clock the generator has
    // run that long, give or take the second the uptime counts in.
    long long frames = -1;
    double firstUptime = -1.0;
    long long firstFrames = -1;
    double uptime = -1.0;
    long long span = -1;
    ASSERT_TRUE(link.waitFor([&](const PatchOp& op) {
        const std::string path = op.path.toString();
        if (path == kGenerator) {
            frames = readTimecode(op.value).frames;
        } else if (path == kUptime && frames > 0) {
            uptime = op.value.asNumber();
            if (firstUptime < 0) {
                firstUptime = uptime;
                firstFrames = frames;
            }
            span = frames - firstFrames;
        }
        return uptime >= firstUptime + 4 && firstUptime >= 0;
    }));
    const double seconds = uptime - firstUptime;
    EXPECT_GE(span, 25 * (seconds - 1) - 1) << span << " frames in " << seconds << " s of uptime";
    EXPECT_LE(span, 25 * (seconds + 1) + 1) << span << " frames in " << seconds << " s of uptime";
}

TEST_F(LoopbackTimecodeTest, TheGeneratorPausesStopsAndJumps) {
    useFormat("25", 25.0);
    invoke("playTimecode", "internal0");
    ASSERT_TRUE(generatorBecomes([](const Reading& r) { return r.frames > 25; }))
        << describe(generator());

    // Paused, it stands; played again, it goes on from there.
    invoke("pauseTimecode", "internal0");
    const Reading paused = generator();
    letServerTimePass(2);
    EXPECT_EQ(generator().frames, paused.frames);
    invoke("playTimecode", "internal0");
    EXPECT_TRUE(generatorBecomes([&](const Reading& r) { return r.frames > paused.frames; }));
    EXPECT_GT(generator().frames, paused.frames)
        << "the generator started again from the beginning";

    // Stopped, it goes back to the start of the day and stands there.
    invoke("stopTimecode", "internal0");
    EXPECT_TRUE(generatorBecomes([](const Reading& r) { return r.frames == 0; }))
        << describe(generator());
    letServerTimePass(2);
    EXPECT_EQ(generator().frames, 0);

    // A jump of the stopped generator stands where it lands, and it runs from there.
    invoke("setTimecodeCurrentTime", "internal0", 3600.0);
    EXPECT_TRUE(generatorBecomes([](const Reading& r) { return r.frames == 90000; }))
        << describe(generator());
    invoke("playTimecode", "internal0");
    EXPECT_TRUE(generatorBecomes([](const Reading& r) { return r.frames > 90000 + 25; }))
        << describe(generator());
    // A jump while it plays keeps it playing.
    invoke("setTimecodeCurrentTime", "internal0", 7200.0);
    EXPECT_TRUE(generatorBecomes([](const Reading& r) {
        return r.frames > 180000 + 25 && r.frames < 190000;
    })) << describe(generator());
}

TEST_F(LoopbackTimecodeTest, TheLtcInputIsNoGenerator) {
    EXPECT_EQ(link.current(kLtc + "status").asString(), "noSignal");
    for (const char* method : {"playTimecode", "stopTimecode", "pauseTimecode"})
        invoke(method, "analog0");
    invoke("setTimecodeCurrentTime", "analog0", 10.0);
    // A source that does not exist is refused alike.
    invoke("playTimecode", "internal7");
    invoke("setTimecodeCurrentTime", "internal0", 20.0);
    // Everything before the last jump was done by then.
    ASSERT_TRUE(generatorBecomes([](const Reading& r) { return r.frames == 599; }))
        << describe(generator());
    const Reading ltc = readTimecode(link.current(kLtc + "timecode"));
    EXPECT_EQ(ltc.rate, 0.0) << describe(ltc);
    EXPECT_EQ(ltc.frames, 0) << describe(ltc);
    EXPECT_EQ(link.current(kLtc + "status").asString(), "noSignal");
}

class LoopbackTimecodeCueTest : public LoopbackTimecodeTest {
protected:
    void SetUp() override {
        // Written before the server starts, which describes them before it says it is ready:
        // their slots play from the moment they are added.
        const std::string media = dataFolder() + "/media";
        std::filesystem::create_directories(media);
        ASSERT_TRUE(writeSolidClip(media + "/red.y4m", kRed, 60));
        ASSERT_TRUE(writeSolidClip(media + "/blue.y4m", kBlue, 60));
        LoopbackTimecodeTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(
            patchLibrary(
                R"([{"op":"add","path":"/collections/9","value":{"name":"Colours","slots":{}}},)"
                R"({"op":"add","path":"/collections/9/slots/1","value":)" +
                slotJson("Red", "red.y4m") +
                R"(},{"op":"add","path":"/collections/9/slots/2","value":)" +
                slotJson("Blue", "blue.y4m") + "}]")
                .status,
            204);
        ASSERT_TRUE(playable(kRedSlot) && playable(kBlueSlot));
        useFormat("25", 25.0);
        invoke("setTimecodeCurrentTime", "internal0", kTen);
        ASSERT_TRUE(generatorBecomes([](const Reading& r) { return r.frames == 900000; }));
        events = std::make_unique<EventStreamReader>(server->httpPort(), "/api/core/dev/events");
        changes = std::make_unique<EventStreamReader>(server->httpPort(),
                                                      "/api/core/dev/sse?topic=cuegroups");
    }

    // The cue URLs of the cueTrigger events up to the one of until (included).
    std::vector<std::string> cueTriggersUntil(const std::string& until) {
        std::vector<std::string> urls;
        EXPECT_TRUE(events->waitFor([&](const Json& event) {
            if (event["type"].asString() != "cueTrigger")
                return false;
            urls.push_back(event["body"]["cueUrl"].asString());
            return urls.back() == until;
        })) << "no cueTrigger event of "
            << until;
        return urls;
    }
    // The trigger states the change stream tells of the cue, up to state until (included).
    std::vector<std::string> cueStatesUntil(int group, int cue, const std::string& until) {
        const std::string path =
            "/cuegroups/" + std::to_string(group) + "/cues/" + std::to_string(cue) + "/state";
        std::vector<std::string> states;
        EXPECT_TRUE(changes->waitFor([&](const Json& event) {
            Patch patch;
            if (!patch.parseJson(event))
                return false;
            for (const PatchOp& op : patch)
                if (op.op == PatchOpType::replace && op.path.toString() == path)
                    states.push_back(op.value.asString());
            return !states.empty() && states.back() == until;
        })) << "the state of "
            << path << " never became " << until;
        return states;
    }
    // The program feed's media values told up to the given one (included).
    std::vector<std::string> programMediaUntil(const std::string& until) {
        std::vector<std::string> media;
        EXPECT_TRUE(link.waitFor([&](const PatchOp& op) {
            if (op.op != PatchOpType::replace || op.path.toString() != kProgram + "media")
                return false;
            media.push_back(op.value.asString());
            return media.back() == until;
        })) << "the program feed never played "
            << until;
        return media;
    }
    // Whether the server's library, as a client reads it, holds the media as playable.
    bool playable(const std::string& url) {
        Ref<MediaLibrary> library(new MediaLibrary);
        Json json;
        return Json::parseString(curlRequest(libraryUrl()).body, json) &&
               library->parseJson(json) && MediaLibraryUtils::isMediaPlayable(*library, url);
    }
    std::string cueState(int group, int cue) {
        Json groups;
        if (!Json::parseString(curlRequest(server->url("/api/core/dev/cuegroups")).body, groups))
            return {};
        return groups[std::to_string(group)]["cues"][std::to_string(cue)]["state"].asString();
    }

    std::unique_ptr<EventStreamReader> events;
    std::unique_ptr<EventStreamReader> changes;
};

TEST_F(LoopbackTimecodeCueTest, CuesFireAtTheirTimeAndPerformTheirActions) {
    ASSERT_EQ(patchLibrary(cueGroupPatch(5, true,
                                         R"("1":)" + cueJson(kTen + 1, "play", kRedSlot, true) +
                                             R"(,"2":)" + cueJson(kTen + 2, "stop", "", true)))
                  .status,
              204);
    invoke("playTimecode", "internal0");

    // The play cue: its event, its state triggered for one change of the clock, and the
    // program feed playing its media.
    EXPECT_EQ(cueTriggersUntil(cueUrl(5, 1)), std::vector<std::string>{cueUrl(5, 1)});
    EXPECT_EQ(cueStatesUntil(5, 1, "waiting"), (std::vector<std::string>{"triggered", "waiting"}));
    bool playing = false, played = false;
    EXPECT_TRUE(link.waitFor([&](const PatchOp& op) {
        const std::string path = op.path.toString();
        if (path == kProgram + "media")
            played = op.value.asString() == kRedSlot;
        else if (path == kProgram + "state")
            playing = op.value.asString() == "play";
        return played && playing;
    })) << "media "
        << played << ", playing " << playing;

    // The stop cue stops the program feed.
    EXPECT_EQ(cueTriggersUntil(cueUrl(5, 2)), std::vector<std::string>{cueUrl(5, 2)});
    EXPECT_TRUE(link.waitFor([&](const PatchOp& op) {
        return op.path.toString() == kProgram + "state" && op.value.asString() == "stop";
    }));
    EXPECT_EQ(cueStatesUntil(5, 2, "waiting"), (std::vector<std::string>{"triggered", "waiting"}));
}

TEST_F(LoopbackTimecodeCueTest, InactiveCuesAndGroupsDoNotFire) {
    // Before the one cue that fires (3 of group 5), an inactive cue of an active group and an
    // active cue of an inactive group lie in the clock's way.
    ASSERT_EQ(
        patchLibrary(cueGroupPatch(5, true,
                                   R"("1":)" + cueJson(kTen + 1, "play", kRedSlot, false) +
                                       R"(,"3":)" + cueJson(kTen + 2, "play", kBlueSlot, true)))
            .status,
        204);
    ASSERT_EQ(patchLibrary(
                  cueGroupPatch(6, false, R"("1":)" + cueJson(kTen + 1.5, "play", kRedSlot, true)))
                  .status,
              204);
    invoke("playTimecode", "internal0");

    EXPECT_EQ(cueTriggersUntil(cueUrl(5, 3)), std::vector<std::string>{cueUrl(5, 3)});
    EXPECT_EQ(programMediaUntil(kBlueSlot), std::vector<std::string>{kBlueSlot});
    EXPECT_EQ(cueState(5, 1), "waiting");
    EXPECT_EQ(cueState(6, 1), "waiting");
}

TEST_F(LoopbackTimecodeCueTest, NoCueFiresWhileTheShowsCueTriggeringIsOff) {
    ASSERT_EQ(
        patchLibrary(cueGroupPatch(5, true,
                                   R"("1":)" + cueJson(kTen + 1, "play", kRedSlot, true) +
                                       R"(,"2":)" + cueJson(kTen + 5, "play", kBlueSlot, true)))
            .status,
        204);
    // As the panel's switch sends it.
    replace(kTriggering, "false");
    invoke("playTimecode", "internal0");
    // Cue 1 has been passed with the switch off: the server looked at that time before it told it.
    ASSERT_TRUE(generatorBecomes([](const Reading& r) { return r.frames > 900000 + 25 + 5; }));
    // The switch goes on with the generator standing between the cues, so that on a loaded
    // machine the generator cannot run past cue 2 before the server has taken the switch.
    invoke("pauseTimecode", "internal0");
    replace(kTriggering, "true");
    invoke("setTimecodeCurrentTime", "internal0", kTen + 3);
    ASSERT_TRUE(generatorBecomes([](const Reading& r) { return r.frames == 900000 + 75; }))
        << describe(generator());
    ASSERT_TRUE(link.current(kTriggering).asBool());
    invoke("playTimecode", "internal0");

    EXPECT_EQ(cueTriggersUntil(cueUrl(5, 2)), std::vector<std::string>{cueUrl(5, 2)});
    EXPECT_EQ(programMediaUntil(kBlueSlot), std::vector<std::string>{kBlueSlot});
    EXPECT_EQ(cueState(5, 1), "waiting");
}

} // namespace
} // namespace tessarine::test
