/*
 * Sends media library events through the form they take on the wire and back: an event is printed
 * as a JSON envelope, parsed, and recreated by the event factory from its type name. The factory
 * finds only registered types, so the fixture registers them before each test. Further tables fix
 * which patch operations turn into a cue trigger, and which bodies the factory answers with null,
 * with or without an error in the log.
 */
#include "glimvane/core/json.h"
#include "glimvane/core/patch_op.h"
#include "glimvane/event/event_factory.h"
#include "glimvane/media/media_library_events.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace tessarine {
namespace {

// GoogleTest builds a new fixture for each test, but the factory is one shared instance. When the
// tests run in one process the registrations are therefore repeated, and they must tolerate that.
class MediaLibraryEvents : public ::testing::Test {
protected:
    MediaLibraryEvents() {
        registerMetadataEvents();
        registerMedialibraryEvents();
        registerCueLibraryEvents();
    }

    // Printing to text and parsing again, instead of passing the JSON object on, also covers what
    // serialization does to the values. The result is null if the factory refuses the envelope.
    static std::shared_ptr<Event> throughFactory(const Event& event) {
        // As on the wire: printed and read back.
        return EventFactory::getInstance().create(nlohmann::json::parse(event.toJson().dump()));
    }
};

// T is a metadata event built from a URL. The body holds the URL alone, with %20 left as it is;
// type and timestamp travel in the envelope around it.
template <typename T>
void expectMetadataRoundTrip(const std::string& type) {
    const T event("file://shows/intro%20loop.mp4");
    EXPECT_EQ(T::getClassType(), type);
    EXPECT_EQ(event.getInstanceType(), type);
    EXPECT_EQ(event.serializeBody().dump(), R"({"url":"file://shows/intro%20loop.mp4"})");
    const auto read = EventFactory::getInstance().create(nlohmann::json::parse(event.toJson().dump()));
    // The cast gives null both when nothing was created and when the factory built another type,
    // so one check covers both. A failed ASSERT leaves only this helper, and the caller goes on
    // with the next event type.
    const auto* typed = dynamic_cast<const T*>(read.get());
    ASSERT_NE(typed, nullptr) << type;
    EXPECT_EQ(typed->getMediaUrl(), event.getMediaUrl());
    // The timestamp has been through decimal text, so the comparison allows a few units in the
    // last place.
    EXPECT_DOUBLE_EQ(typed->getTimestamp(), event.getTimestamp());
}

// The slot counterpart of the helper above: the address travels as the single string "2/7", the
// text form of MediaAddress, and not as two numbers.
template <typename T>
void expectSlotRoundTrip(const std::string& type) {
    const T event(MediaAddress{2, 7});
    EXPECT_EQ(T::getClassType(), type);
    EXPECT_EQ(event.getInstanceType(), type);
    EXPECT_EQ(event.serializeBody().dump(), R"({"address":"2/7"})");
    const auto read = EventFactory::getInstance().create(nlohmann::json::parse(event.toJson().dump()));
    const auto* typed = dynamic_cast<const T*>(read.get());
    ASSERT_NE(typed, nullptr) << type;
    EXPECT_EQ(typed->getAddress(), (MediaAddress{2, 7}));
}

TEST_F(MediaLibraryEvents, AllSevenRoundTripThroughTheFactory) {
    expectMetadataRoundTrip<MetadataAddedEvent>("metadata-added");
    expectMetadataRoundTrip<MetadataChangedEvent>("metadata-changed");
    expectMetadataRoundTrip<MetadataRemovedEvent>("metadata-removed");
    expectSlotRoundTrip<SlotPopulatedEvent>("slot-populated");
    expectSlotRoundTrip<SlotChangedEvent>("slot-changed");
    expectSlotRoundTrip<SlotClearedEvent>("slot-cleared");
    const CueTriggerEvent cue("core://cuegroups/1/cues/4");
    EXPECT_EQ(cue.getInstanceType(), "cueTrigger");
    EXPECT_EQ(cue.serializeBody().dump(), R"({"cueUrl":"core://cuegroups/1/cues/4"})");
    const auto read = throughFactory(cue);
    const auto* typed = dynamic_cast<const CueTriggerEvent*>(read.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->getCueUrl(), "core://cuegroups/1/cues/4");
}

TEST_F(MediaLibraryEvents, CueTriggersFromPatchOperations) {
    // Only a replace of exactly the state of a cue, with the string "triggered", gives an event;
    // an add of the same value does not. The URL is built from the numbers read, so group 01 comes
    // out as 1, and group 0 is refused as in any cue URL.
    const struct {
        PatchOp op;
        std::optional<std::string> url;
    } cases[] = {
        {PatchOp::replace("/cuegroups/1/cues/4/state", Json("triggered")), "core://cuegroups/1/cues/4"},
        {PatchOp::replace("/cuegroups/01/cues/4/state", Json("triggered")), "core://cuegroups/1/cues/4"},
        {PatchOp::replace("/cuegroups/1/cues/4/state", Json("waiting")), std::nullopt},
        {PatchOp::add("/cuegroups/1/cues/4/state", Json("triggered")), std::nullopt},
        {PatchOp::replace("/cuegroups/0/cues/4/state", Json("triggered")), std::nullopt},
        {PatchOp::replace("/cuegroups/1/cues/4/state/extra", Json("triggered")), std::nullopt},
        {PatchOp::replace("/cuegroups/1/cues/x/state", Json("triggered")), std::nullopt},
        {PatchOp::replace("/cuegroups/1/cues/4/state", Json(2)), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto event = CueTriggerEvent::fromPatchOp(c.op);
        EXPECT_EQ(event.has_value(), c.url.has_value()) << c.op.path.toString();
        if (event && c.url)
            EXPECT_EQ(event->getCueUrl(), *c.url);
    }
}

TEST_F(MediaLibraryEvents, BodiesThatDoNotRead) {
    // A slot or metadata field that is missing or has the wrong type logs an error, while an
    // address that is a string but does not parse is refused silently. The "2/\\" row reaches the
    // parser as 2 and a slash with one trailing backslash. Cue triggers differ: a missing cueUrl
    // or a body that is no object is silent, and only a cueUrl of the wrong type logs.
    const struct {
        const char* envelope;
        const char* error; // start of the ERROR line, or none
    } cases[] = {
        {R"({"type":"slot-changed","timestamp":1,"body":{"address":12}})", "Couldn't parse MediaSlot event: "},
        {R"({"type":"slot-changed","timestamp":1,"body":{}})", "Couldn't parse MediaSlot event: "},
        {R"({"type":"slot-changed","timestamp":1,"body":{"address":"2/\\"}})", nullptr},
        {R"({"type":"slot-changed","timestamp":1,"body":{"address":"-1/2"}})", nullptr},
        {R"({"type":"metadata-added","timestamp":1,"body":[1]})", "Couldn't parse metadata event: "},
        {R"({"type":"metadata-added","timestamp":1,"body":{}})", "Couldn't parse metadata event: "},
        {R"({"type":"cueTrigger","timestamp":1,"body":{"cueUrl":5}})", "Couldn't parse CueTrigger event: "},
        {R"({"type":"cueTrigger","timestamp":1,"body":{}})", nullptr},
        {R"({"type":"cueTrigger","timestamp":1,"body":"x"})", nullptr},
        {R"({"type":"cueTrigger","timestamp":1,"body":{"cueUrl":"core://cuegroups/0/cues/1"}})", nullptr},
    };
    for (const auto& c : cases) {
        test::LogCapture capture;
        EXPECT_EQ(EventFactory::getInstance().create(nlohmann::json::parse(c.envelope)), nullptr) << c.envelope;
        const auto errors = capture.messagesAt(LogLevel::ERROR);
        if (c.error) {
            ASSERT_EQ(errors.size(), 1u) << c.envelope;
            // rfind from position 0 tests for a prefix, so the detail after the colon is left
            // open.
            EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
        } else {
            EXPECT_TRUE(errors.empty()) << c.envelope;
        }
    }
    // The cue URL is read and written anew, so the event holds the canonical form, not the text it
    // received with its extra slashes.
    const auto canonical = EventFactory::getInstance().create(nlohmann::json::parse(
        R"({"type":"cueTrigger","timestamp":1,"body":{"cueUrl":"core:///cuegroups//5/cues/6"}})"));
    ASSERT_NE(canonical, nullptr);
    EXPECT_EQ(static_cast<const CueTriggerEvent&>(*canonical).getCueUrl(), "core://cuegroups/5/cues/6");
}

} // namespace
} // namespace tessarine
