/*
 * Pins the behaviour of MediaSlot as a value that can be set, printed to JSON, read back, patched,
 * copied and moved. Most tests build a slot with chained setters or from JSON text through
 * readSlot, then check its getters or its printed form. Reading starts from defaults and
 * normalises what it finds, and patching shows the same normalising. The last two tests hold
 * references to a slot's metadata and thumbnails across assignments, so a slot must keep such
 * references valid whatever way it stores those members.
 */
#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/media/media_slot.h"
#include "support/json_text.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace tessarine {
namespace {

using test::parsed;
using test::patchOf;

// The slot is new on each call, so whatever the text does not mention shows its default. A failed
// parse is recorded, and the slot is returned as it then stands.
MediaSlot readSlot(const std::string& text) {
    MediaSlot slot;
    EXPECT_TRUE(slot.parseJson(parsed(text))) << text;
    return slot;
}

TEST(MediaSlot, DefaultSlot) {
    const MediaSlot slot;
    EXPECT_FALSE(slot.getIsPlayable());
    EXPECT_TRUE(slot.isFinite());
    EXPECT_EQ(slot.getEffectiveMediaDuration(), 0.0);
    // An unknown playback length is absent, whereas the media duration above falls back to 0.
    EXPECT_FALSE(slot.getEffectivePlaybackDuration());
    EXPECT_TRUE(slot.getMediaExists());
    for (ThumbnailSize size : {ThumbnailSize::small, ThumbnailSize::medium, ThumbnailSize::large}) {
        // The three standard sizes have an entry from the start, so the pointer is not null even
        // though the thumbnails print as an empty object below.
        ASSERT_NE(slot.getThumbnail(size), nullptr);
        EXPECT_EQ(*slot.getThumbnail(size), MediaThumbnail());
    }
    const Json json = slot.toJson();
    EXPECT_EQ(json["contentUrl"].toString(), R"("")");
    for (const char* key : {"customDuration", "duration", "imageSequence", "mediaDuration", "outpoint"})
        EXPECT_EQ(json[key].type(), JSON_NULL) << key;
    EXPECT_EQ(json["infiniteDuration"].toString(), "false");
    EXPECT_EQ(json["mediaExists"].toString(), "true");
    EXPECT_EQ(json["inpoint"].toString(), "0");
    EXPECT_EQ(json["thumbnails"].toString(), "{}");
    // The position of each modifier matters too: the patch test addresses the geometry entry as 6
    // and the volume entry as 8.
    EXPECT_EQ(json["modifiers"].size(), 9u);
    EXPECT_EQ(json["metadata"], MediaMetadata().toJson());
    // Counts the top-level keys, so adding or dropping one in toJson must be matched here.
    EXPECT_EQ(json.size(), 14u);
    EXPECT_EQ(readSlot(json.toString()), slot);
    EXPECT_EQ(readSlot("{}"), slot);
}

TEST(MediaSlot, Durations) {
    // The media duration is the inherent one, else the custom one, else 0. For playback, an
    // outpoint of 10 with an inpoint of 2 gives 8, and an inherent 30 with the same inpoint gives
    // 28. A custom 5 is used whole, without taking off the inpoint, and gives way to an inherent
    // duration. Infinite slots have no playback duration. An inpoint past the outpoint gives a
    // negative result, 10 - 12 = -2, which is not clamped. The enum value 7 counts as finite.
    const struct {
        double inpoint;
        std::optional<double> outpoint, inherent, custom;
        MediaDurationType type;
        double media;
        std::optional<double> playback;
    } cases[] = {
        {2, 10, std::nullopt, std::nullopt, MediaDurationType::finite, 0, 8},
        {2, std::nullopt, 30, std::nullopt, MediaDurationType::finite, 30, 28},
        {2, std::nullopt, std::nullopt, 5, MediaDurationType::finite, 5, 5},
        {2, std::nullopt, std::nullopt, std::nullopt, MediaDurationType::finite, 0, std::nullopt},
        {2, 10, 30, 5, MediaDurationType::infinite, 30, std::nullopt},
        {2, std::nullopt, 30, 5, MediaDurationType::finite, 30, 28},
        {12, 10, std::nullopt, std::nullopt, MediaDurationType::finite, 0, -2},
        {0, std::nullopt, std::nullopt, 5, MediaDurationType(7), 5, 5},
    };
    for (const auto& c : cases) {
        MediaSlot slot;
        slot.setInpoint(c.inpoint).setOutpoint(c.outpoint).setInherentMediaDuration(c.inherent)
            .setCustomMediaDuration(c.custom).setDurationType(c.type);
        EXPECT_EQ(slot.getEffectiveMediaDuration(), c.media);
        EXPECT_EQ(slot.getEffectivePlaybackDuration(), c.playback);
        // The printed duration is the derived playback length, not a stored member, and is null
        // when there is none.
        EXPECT_EQ(slot.toJson()["duration"], c.playback ? Json(*c.playback) : Json());
    }
}

TEST(MediaSlot, ReadingRules) {
    // Media that does not exist cannot be playable, so reading clears the flag even though the
    // setter was given true.
    EXPECT_FALSE(readSlot(MediaSlot().setIsPlayable(true).setMediaExists(false).toJson().toString())
                     .getIsPlayable());
    // A negative outpoint means none, while 0 is a real outpoint. A string also gives none.
    EXPECT_FALSE(readSlot(R"({"outpoint":-1})").getOutpoint());
    EXPECT_EQ(readSlot(R"({"outpoint":0})").getOutpoint(), 0.0);
    EXPECT_FALSE(readSlot(R"({"outpoint":"3"})").getOutpoint());
    // Unlike the outpoint, a custom duration of the wrong type becomes 0; only null leaves it
    // absent.
    EXPECT_EQ(readSlot(R"({"customDuration":"2"})").getCustomMediaDuration(), 0.0);
    EXPECT_FALSE(readSlot(R"({"customDuration":null})").getCustomMediaDuration());
    EXPECT_EQ(readSlot(R"({"mediaDuration":30})").getInherentMediaDuration(), 30.0);
    // The default is true, but a value that is present and not a boolean reads as false.
    EXPECT_TRUE(readSlot(R"({"mediaExists":1})").getMediaExists() == false);
    EXPECT_EQ(readSlot(R"({"infiniteDuration":true})").getDurationType(), MediaDurationType::infinite);
    EXPECT_EQ(readSlot(R"({"infiniteDuration":1})").getDurationType(), MediaDurationType::finite);
    EXPECT_EQ(readSlot(R"({"name":5,"contentUrl":["x"]})").getName(), "");

    const MediaSlot sequence =
        readSlot(R"({"imageSequence":{"firstFrame":1.9,"lastFrame":-2.7,"framerate":25}})");
    // Fractions are cut towards zero, so -2.7 becomes -2, where rounding down would give -3.
    EXPECT_EQ(sequence.getFirstFrameNum(), 1);
    EXPECT_EQ(sequence.getLastFrameNum(), -2);
    EXPECT_EQ(sequence.getFrameRate(), 25.0);
    const MediaSlot rateOnly = readSlot(R"({"imageSequence":{"framerate":25}})");
    EXPECT_EQ(rateOnly.getFrameRate(), 25.0);
    EXPECT_FALSE(rateOnly.getFirstFrameNum());
    // A frame rate without frame numbers is read but not printed, so it does not survive a round
    // trip.
    EXPECT_EQ(rateOnly.toJson()["imageSequence"].type(), JSON_NULL);
    // A frame number of the wrong type is 0, which differs from a missing one, left absent as
    // above.
    EXPECT_EQ(readSlot(R"({"imageSequence":{"firstFrame":"x"}})").getFirstFrameNum(), 0);
    // Frame numbers beyond 32 bits saturate instead of an undefined conversion.
    const MediaSlot huge = readSlot(R"({"imageSequence":{"firstFrame":-1e300,"lastFrame":1e300}})");
    EXPECT_EQ(huge.getFirstFrameNum(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(huge.getLastFrameNum(), std::numeric_limits<int32_t>::max());
    // 4294967297 is 2^32 + 1; wrapping would give 1, so this tells saturation from wrapping at a
    // value a double holds exactly.
    EXPECT_EQ(readSlot(R"({"imageSequence":{"lastFrame":4294967297}})").getLastFrameNum(),
              std::numeric_limits<int32_t>::max());

    const MediaSlot thumbs = readSlot(
        R"({"thumbnails":{"huge":{"url":"http://t/h","width":9,"height":9},"small":{"url":"http://t/s"}}})");
    // The three standard entries plus "huge". Unlike MediaMetadata, a slot keeps a thumbnail under
    // a size name it does not know.
    EXPECT_EQ(thumbs.getThumbnails().size(), 4u);
    // The medium and large entries are still defaults and are left out of the output.
    EXPECT_EQ(thumbs.toJson()["thumbnails"].toString(),
              R"({"huge":{"height":9,"url":"http://t/h","width":9},"small":{"height":0,"url":"http://t/s","width":0}})");

    test::LogCapture capture;
    MediaSlot kept("keep", "file://a.mov");
    // A source that is not an object leaves the slot as it was and logs a warning, not an error.
    EXPECT_FALSE(kept.parseJson(Json(JsonArray{})));
    EXPECT_EQ(kept, MediaSlot("keep", "file://a.mov"));
    EXPECT_EQ(capture.messagesAt(LogLevel::WARNING),
              std::vector<std::string>{"Invalid source JSON type, must be an object"});
}

TEST(MediaSlot, FullSlotRoundTrips) {
    MediaSlot slot("Intro", "file://shows/intro.mov");
    // The values are chosen to survive reading: the slot is playable while its media exists, and
    // the frame rate comes with frame numbers. Without either, the round trip would not be equal.
    slot.setInpoint(1.5).setOutpoint(20.25).setInherentMediaDuration(30).setCustomMediaDuration(4)
        .setIsPlayable(true).setFrameRate(25).setFirstFrameNum(1).setLastFrameNum(750);
    slot.setColorAdjustments({0.1, 0.2, 0.3, 0.4, 1.1, 1.2, 0.05, 2.2});
    slot.setGeometryAdjustments({FitMode::cover, Alignment::topRight, true, true, 1.5, 0.5, 45, 10, -10});
    slot.setVolumeAdjustments({0.5, true});
    MediaMetadata metadata;
    metadata.contentUrl = "file://shows/intro.mov";
    metadata.type = MediaType::videoFile;
    metadata.duration = 30;
    slot.setMetadata(metadata);
    slot.setThumbnail(ThumbnailSize::medium, MediaThumbnail("http://t/m", 320, 180));
    EXPECT_TRUE(slot.hasColorAdjustments());
    EXPECT_TRUE(slot.hasGeometryAdjustments());
    EXPECT_TRUE(slot.hasVolumeAdjustments());
    // Going through text, not just a Json object, also covers the printing and parsing of the
    // numbers.
    const MediaSlot read = readSlot(slot.toJson().toString());
    EXPECT_EQ(read, slot);
}

TEST(MediaSlot, PatchesNormalise) {
    MediaSlot slot("A", "file://a.mov");
    // Sets up a state that JSON does not carry: playable without media, an enum value outside the
    // named ones, a frame rate without frame numbers and a thumbnail with no URL.
    slot.setInpoint(3).setIsPlayable(true).setMediaExists(false).setDurationType(MediaDurationType(5))
        .setFrameRate(25).setThumbnail(ThumbnailSize::large, MediaThumbnail("", 5, 5));
    EXPECT_TRUE(slot.patch(patchOf(R"([{"op":"replace","path":"/name","value":"B"}])")));
    EXPECT_EQ(slot.getName(), "B");
    EXPECT_EQ(slot.getUrl(), "file://a.mov");
    EXPECT_EQ(slot.getInpoint(), 3.0);
    // The patch touched only the name, yet these members change too: the result is what reading
    // the slot's JSON afresh would give. Code that patches a slot must not count on such values
    // staying.
    EXPECT_FALSE(slot.getIsPlayable());
    EXPECT_EQ(slot.getDurationType(), MediaDurationType::finite);
    EXPECT_FALSE(slot.getFrameRate());
    EXPECT_EQ(*slot.getThumbnail(ThumbnailSize::large), MediaThumbnail());

    // The numbers in the paths are array positions in modifiers, so reordering that array would
    // send existing patches to the wrong adjustment.
    slot.patch(patchOf(R"([{"op":"replace","path":"/modifiers/6/fitMode","value":"fill"},)"
                       R"({"op":"replace","path":"/modifiers/8/mute","value":true}])"));
    EXPECT_EQ(slot.getGeometryAdjustments().fitMode, FitMode::fill);
    EXPECT_TRUE(slot.getVolumeAdjustments().mute);

    const MediaSlot before = slot;
    test::LogCapture capture;
    // The first operation is valid on its own, but the second fails, and the name must not become
    // "C". A patch applies as a whole or not at all.
    EXPECT_FALSE(slot.patch(patchOf(R"([{"op":"replace","path":"/name","value":"C"},)"
                                    R"({"op":"remove","path":"/nothing/here"}])")));
    EXPECT_EQ(slot, before);
}

TEST(MediaSlot, AdjustmentTests) {
    MediaSlot slot;
    EXPECT_FALSE(slot.hasColorAdjustments() || slot.hasGeometryAdjustments() || slot.hasVolumeAdjustments());
    GeometryAdjustments geometry;
    // One field away from its default is enough for the whole group to count as adjusted.
    geometry.alignment = Alignment::topLeft;
    slot.setGeometryAdjustments(geometry);
    EXPECT_TRUE(slot.hasGeometryAdjustments());
    slot.setVolumeAdjustments({1.0, true});
    EXPECT_TRUE(slot.hasVolumeAdjustments());
    ColorAdjustments color;
    // NaN is unequal to every number, itself included, so a check by inequality with the default
    // reports an adjustment. A check written with less-than and greater-than would miss it.
    color.hue = std::numeric_limits<double>::quiet_NaN();
    slot.setColorAdjustments(color);
    EXPECT_TRUE(slot.hasColorAdjustments());
}

} // namespace
} // namespace tessarine

namespace tessarine {
namespace {

MediaMetadata clipMetadata(const std::string& url) {
    MediaMetadata metadata;
    metadata.contentUrl = url;
    metadata.type = MediaType::videoFile;
    metadata.duration = 12.5;
    // emplace_back returns the new element, so the single stream is added and given its rate in
    // one step.
    metadata.video.emplace_back().framerate = 25.0;
    return metadata;
}

// A slot's metadata and thumbnails behave as members of the slot, whether the slot holds its
// own or shows the defaults: copies carry their own, comparisons compare the contents, and a
// reference taken from a slot follows what the slot holds until the slot goes.
TEST(MediaSlot, MetadataIsTheSlotsOwnRecord) {
    MediaSlot slot("clip", "file:///clip.mov");
    EXPECT_EQ(slot.getMetadata(), MediaMetadata());
    EXPECT_EQ(slot, MediaSlot("clip", "file:///clip.mov"));

    slot.setMetadata(clipMetadata("file:///clip.mov"));
    // Held to the end of the test, across setting, parsing, copying and moving. Each of these must
    // leave this reference reading the slot's current record, so none may simply swap in a new
    // object at another address and free the old one.
    const MediaMetadata& held = slot.getMetadata();
    MediaSlot copy = slot;
    EXPECT_EQ(copy, slot);
    // Changing the copy must leave the original alone, even if the two share storage until one is
    // written.
    copy.setMetadata(clipMetadata("file:///other.mov"));
    EXPECT_EQ(slot.getMetadata().contentUrl, "file:///clip.mov");
    EXPECT_NE(copy, slot);
    // Gives the copy the clip's record again; it is the source for the parse and the move further
    // down.
    copy = slot;
    EXPECT_EQ(copy, slot);

    // Set back to a default record, read afresh, assigned from a slot without one: the
    // reference still reads what the slot holds.
    slot.setMetadata(MediaMetadata());
    EXPECT_EQ(held, MediaMetadata());
    // A slot set back to a default record equals one that never had metadata, so equality must not
    // depend on whether a record is held.
    EXPECT_EQ(slot, MediaSlot("clip", "file:///clip.mov"));
    ASSERT_TRUE(slot.parseJson(copy.toJson()));
    EXPECT_EQ(held.contentUrl, "file:///clip.mov");
    slot = MediaSlot("bare", "file:///bare.mov");
    EXPECT_EQ(held, MediaMetadata());
    // The moved-from copy is not used again; its record must now be readable through the old
    // reference.
    slot = std::move(copy);
    EXPECT_EQ(held.contentUrl, "file:///clip.mov");
    EXPECT_EQ(slot.getMetadata().video.size(), 1u);
}

TEST(MediaSlot, ThumbnailsAreTheSlotsOwn) {
    // Joins the map into one string, so a single comparison checks the keys, their order and the
    // URLs. The keys come in alphabetical order, not by size.
    const auto urls = [](const MediaSlot& slot) {
        std::string text;
        for (const auto& [key, thumbnail] : slot.getThumbnails())
            text += key + "=" + thumbnail.getUrl() + " ";
        return text;
    };
    MediaSlot slot("clip", "file:///clip.mov");
    EXPECT_EQ(urls(slot), "large= medium= small= ");
    slot.setThumbnail(ThumbnailSize::small, MediaThumbnail("s.png", 16, 9));
    // Like the metadata reference above, this one must stay valid through the parse and both
    // assignments below.
    const auto& held = slot.getThumbnails();
    EXPECT_EQ(urls(slot), "large= medium= small=s.png ");
    EXPECT_NE(slot, MediaSlot("clip", "file:///clip.mov"));

    MediaSlot copy = slot;
    copy.setThumbnail(ThumbnailSize::large, MediaThumbnail("l.png", 64, 36));
    EXPECT_EQ(urls(slot), "large= medium= small=s.png ");
    EXPECT_EQ(urls(copy), "large=l.png medium= small=s.png ");

    // Read afresh, the slot has the three default entries again and what the JSON adds.
    ASSERT_TRUE(slot.parseJson(parsed(R"({"thumbnails":{"huge":{"url":"h.png"}}})")));
    // The small entry is back to its default, so reading starts the map over and does not merge
    // into what was there.
    EXPECT_EQ(urls(slot), "huge=h.png large= medium= small= ");
    slot = MediaSlot();
    // Assigning a default slot removes "huge" as well, and the old reference sees the three
    // standard entries.
    EXPECT_EQ(held.size(), 3u);
    slot = std::move(copy);
    EXPECT_EQ(held.at("large").getUrl(), "l.png");
    // The enum and the string key "large" lead to the same entry.
    EXPECT_EQ(slot.getThumbnail(ThumbnailSize::large)->getUrl(), "l.png");
}

} // namespace
} // namespace tessarine
