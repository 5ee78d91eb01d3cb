/*
 * Pins how MediaMetadata is read from JSON and printed back. JSON from a sidecar file or an inline
 * string goes through parseJson into a record, and the tests check its fields, its toJson output,
 * or both. LogCapture objects collect what is logged while they are in scope, so a test can demand
 * silence or exact messages. Several expectations rest on the order in which keys are read: audio,
 * container, contentUrl, image, then video. A change to that order changes which members survive a
 * failed parse.
 */
#include "glimvane/core/json.h"
#include "glimvane/media/media_metadata.h"
#include "support/json_text.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessarine {
namespace {

using test::parsed;
using test::patchOf;

// A file that cannot be read is recorded as a failure here, but the caller still gets a default
// Json and carries on. ASSERT_TRUE cannot be used because it returns without a value.
Json metadataFile(const std::string& name) {
    Json json;
    EXPECT_TRUE(Json::parseFile(GLIM_TEST_SOURCE_DIR "/data/metadata/" + name, json)) << name;
    return json;
}

// The member at a chain of keys and array indices.
const Json& at(const Json& json, const std::vector<std::string>& keys) {
    // A pointer, because a reference could not be moved on from one level to the next. The result
    // refers into the Json passed in, so with a temporary it must be used within the same full
    // expression.
    const Json* value = &json;
    for (const std::string& key : keys) {
        // A key that starts with a digit is taken as an array index, so {"audio", "0", "codec"}
        // reads json["audio"][0]["codec"]. An object member whose name starts with a digit cannot
        // be reached this way. The cast is needed because std::isdigit is undefined for negative
        // char values.
        if (!key.empty() && std::isdigit(static_cast<unsigned char>(key[0])))
            value = &(*value)[unsigned(std::stoul(key))];
        else
            value = &(*value)[key];
    }
    return *value;
}

TEST(MediaMetadata, TypicalSidecarsPrintBackAndReparseEqual) {
    for (const char* name : {"video_h264_aac.meta", "video_prores_two_streams.meta", "audio_wav.meta",
                             "image_png.meta", "image_sequence_dpx.meta", "minimal.meta"}) {
        // Made anew for each file, so a warning is reported against the sidecar that caused it.
        test::LogCapture capture(LogLevel::WARNING);
        MediaMetadata first;
        ASSERT_TRUE(first.parseJson(metadataFile(name))) << name;
        const std::string printed = first.toJson().toString();
        MediaMetadata second;
        ASSERT_TRUE(second.parseJson(parsed(printed))) << name;
        EXPECT_EQ(second, first) << name;
        // Comparing the text as well as the records shows that printing is stable: a second pass
        // through parse and print changes nothing.
        EXPECT_EQ(second.toJson().toString(), printed) << name;
        EXPECT_TRUE(capture.messages().empty()) << name;
    }
}

TEST(MediaMetadata, ReadsTheFieldsOfARealVideo) {
    MediaMetadata metadata;
    ASSERT_TRUE(metadata.parseJson(metadataFile("video_h264_aac.meta")));
    EXPECT_EQ(metadata.contentUrl, "file://shows/opening/intro%20loop.mp4");
    EXPECT_EQ(metadata.type, MediaType::videoFile);
    EXPECT_TRUE(metadata.supported);
    // Duration is optional, and comparing it with a plain number also fails when it is absent.
    EXPECT_EQ(metadata.duration, 125.458);
    EXPECT_EQ(metadata.container.size, 734003200);
    ASSERT_TRUE(metadata.container.created);
    EXPECT_EQ(*metadata.container.created, DateTime(2024, 3, 1, 9, 15, 42));
    ASSERT_EQ(metadata.video.size(), 1u);
    const VideoInfo& video = metadata.video[0];
    EXPECT_EQ(video.frame.width, 1920);
    EXPECT_EQ(video.frame.aspectRatio, (std::pair{16, 9}));
    EXPECT_EQ(video.frame.colorSpace, ColorSpace::rec709);
    EXPECT_EQ(video.colorRange, ColorRange::limited);
    EXPECT_EQ(video.bitrate, 45000000);
    // The NTSC rate, about 29.97, is the result of a division, so a few units of rounding in the
    // last place are allowed.
    EXPECT_DOUBLE_EQ(video.framerate, 30000.0 / 1001.0);
    ASSERT_EQ(metadata.audio.size(), 1u);
    EXPECT_EQ(metadata.audio[0].sampleRate, 48000);
    EXPECT_EQ(metadata.audio[0].language, "eng");
    EXPECT_EQ(metadata.thumbnails.size(), 2u);
    // The at call throws for a missing size, where operator[] on a map would add an empty entry
    // and hide the loss.
    EXPECT_EQ(metadata.thumbnails.at(ThumbnailSize::large).getWidth(), 640u);
    EXPECT_FALSE(metadata.image);
    EXPECT_FALSE(metadata.imageSequence);

    MediaMetadata sequence;
    ASSERT_TRUE(sequence.parseJson(metadataFile("image_sequence_dpx.meta")));
    ASSERT_TRUE(sequence.imageSequence);
    EXPECT_EQ(sequence.imageSequence->start, 1u);
    EXPECT_EQ(sequence.imageSequence->end, 240u);
    // The ratio is in lowest terms: 4096x2160 divided by 16, or 2048x1080 divided by 8, both give
    // 256/135.
    EXPECT_EQ(sequence.image->frame.aspectRatio, (std::pair{256, 135}));
    // Tests that the size is absent, not that it is zero; a stored size of 0 would fail here.
    EXPECT_FALSE(sequence.container.size);
}

// What a sidecar says and what is printed back differ where the JSON form is not read or is
// rebuilt; each row pins one such difference.
TEST(MediaMetadata, DocumentedDifferencesBetweenInputAndOutput) {
    // Each row parses input, walks to the value at the given path and compares its JSON text,
    // which is why expected strings carry their own quotes. Some of the numbers: 1920x1080 divided
    // by 120 gives 16/9, whatever ratio the input claims; 4294967297 is 2^32 + 1 and keeps only
    // its low 32 bits, 1; a start of -1 wraps to 4294967295; 10:00 at +02:00 is 08:00 in UTC.
    const struct {
        const char* what;
        const char* input;
        std::vector<std::string> at;
        const char* printed;
    } cases[] = {
        {"audio channels are not read", R"({"audio":[{"channels":2}]})", {"audio", "0", "channels"}, "0"},
        {"audio codec is not read", R"({"audio":[{"codec":"aac"}]})", {"audio", "0", "codec"}, R"("")"},
        {"audio caveats are not read", R"({"audio":[{"caveats":["performance"]}]})", {"audio", "0", "caveats"}, "[]"},
        {"audio duration null is present as 0", R"({"audio":[{"duration":null}]})", {"audio", "0", "duration"}, "0"},
        {"audio language null stays absent", R"({"audio":[{"language":null}]})", {"audio", "0", "language"}, "null"},
        {"aspect ratio rebuilt from the size", R"({"video":[{"width":1920,"height":1080,"aspectRatio":1.5,"aspectRatioText":"3/2"}]})",
         {"video", "0", "aspectRatioText"}, R"("16/9")"},
        {"aspect ratio keeps its sign", R"({"image":{"width":-4,"height":3}})", {"image", "aspectRatioText"}, R"("-4/3")"},
        {"aspect ratio default without a size", R"({"image":{"width":0,"height":3,"aspectRatioText":"4/3"}})",
         {"image", "aspectRatio"}, "0"},
        {"colour space unknown is null", R"({"image":{"colorSpace":"unknown"}})", {"image", "colorSpace"}, "null"},
        {"colour range unknown is null", R"({"video":[{"colorRange":"unknown"}]})", {"video", "0", "colorRange"}, "null"},
        {"dates in the long ISO form", R"({"container":{"created":"2024-03-01T10:00:00.5Z"}})",
         {"container", "created"}, R"("2024-03-01T10:00:00.000000000+00:00")"},
        {"dates in UTC", R"({"container":{"modified":"2024-03-01T10:00:00+02:00"}})",
         {"container", "modified"}, R"("2024-03-01T08:00:00.000000000+00:00")"},
        {"image sequence keeps only its range", R"({"imageSequence":{"start":1,"end":50,"pattern":"a_%04d.png"}})",
         {"imageSequence"}, R"({"end":50,"start":1})"},
        {"frame numbers kept in 32 bits", R"({"imageSequence":{"start":-1,"end":2.9}})",
         {"imageSequence"}, R"({"end":2,"start":4294967295})"},
        {"widths truncated", R"({"video":[{"width":1919.9,"height":1080}]})", {"video", "0", "width"}, "1919"},
        {"integers kept in 32 bits", R"({"audio":[{"sampleRate":4294967297}]})", {"audio", "0", "sampleRate"}, "1"},
        {"unknown keys dropped", R"({"probeVersion":3})", {"probeVersion"}, "null"},
        {"absent image left out", R"({})", {"image"}, "null"},
        {"thumbnail under an unknown size dropped", R"({"thumbnails":{"huge":{"url":"u"}}})", {"thumbnails"}, "{}"},
        {"metadata duration null stays absent", R"({"duration":null})", {"duration"}, "null"},
        {"metadata duration of another type is 0", R"({"duration":"long"})", {"duration"}, "0"},
        {"type of another JSON type", R"({"type":3})", {"type"}, R"("unknown")"},
    };
    for (const auto& c : cases) {
        test::LogCapture capture; // some rows warn; their warnings are checked elsewhere
        MediaMetadata metadata;
        ASSERT_TRUE(metadata.parseJson(parsed(c.input))) << c.what;
        // A key that is not there also reads as null, so a row expecting null does not tell a
        // missing key from one printed as null. The temporary from toJson lives until the end of
        // this expression, which keeps the reference from at valid.
        EXPECT_EQ(at(metadata.toJson(), c.at).toString(), c.printed) << c.what;
    }
}

TEST(MediaMetadata, DefaultRecordPrinted) {
    // An absent image or image sequence has no key at all, while an absent duration, size or date
    // is printed as null.
    EXPECT_EQ(MediaMetadata().toJson().toString(),
              R"({"audio":[],"caveats":[],"container":{"caveats":[],"created":null,"modified":null,)"
              R"("size":null,"supported":false},"contentUrl":"","duration":null,"supported":false,)"
              R"("thumbnails":{},"type":"unknown","video":[]})");
    VideoInfo video;
    video.frame = {1920, 1080, "h264", ColorSpace::rec709, "yuv420p", "High", {16, 9}};
    // The frame's fields are printed beside the stream's own, not nested under a key of their own.
    // The colour range was never set, so it is unknown and prints as null.
    EXPECT_EQ(video.toJson().toString(),
              R"({"aspectRatio":1.7777777777777777,"aspectRatioText":"16/9","averageFramerate":0,)"
              R"("bitrate":0,"caveats":[],"codec":"h264","colorRange":null,"colorSpace":"rec709",)"
              R"("duration":null,"framerate":0,"height":1080,"pixelFormatDescription":"yuv420p",)"
              R"("profileDescription":"High","supported":false,"width":1920})");
    // A denominator of 0 set by code is written as a ratio of 0.
    FrameInfo odd;
    odd.aspectRatio = {4, 0};
    EXPECT_EQ(at(odd.toJson(), {"aspectRatio"}).toString(), "0");
    // The text form shows the stored pair as it is, so the 4 and the 0 both remain visible.
    EXPECT_EQ(at(odd.toJson(), {"aspectRatioText"}).toString(), R"("4/0")");
}

TEST(MediaMetadata, FailuresStopAtTheFailingKey) {
    // One audio and two video entries make the outcomes distinguishable: a list still at its old
    // length was not reached, and an empty one was. The lambda is called at once so that the
    // record can be const.
    const MediaMetadata before = [] {
        MediaMetadata metadata;
        metadata.contentUrl = "old";
        metadata.audio.resize(1);
        metadata.video.resize(2);
        metadata.duration = 4.0;
        return metadata;
    }();
    // urlRead tells whether contentUrl was read before the failure, and videoStreams is the count
    // left afterwards. In the image row, contentUrl is already "new", but the video list keeps its
    // 2 entries because the parse stops before the empty array is read. A null error means that
    // only the start of the message is checked.
    const struct {
        const char* what;
        const char* input;
        const char* error;
        bool urlRead;
        size_t videoStreams;
    } cases[] = {
        // The failing list itself has been emptied.
        {"audio is read first", R"({"audio":[5],"contentUrl":"new","video":[]})",
         "Failed to parse json. Expected an object.", false, 2},
        {"video is read last", R"({"audio":[],"contentUrl":"new","video":["x"]})",
         "Failed to parse json. Expected an object.", true, 0},
        {"a bad date fails the container", R"({"audio":[],"container":{"created":"yesterday"},"contentUrl":"new"})",
         nullptr, false, 2},
        {"a non-object image", R"({"audio":[],"contentUrl":"new","image":[],"video":[]})",
         "Failed to parse json. Expected an object.", true, 2},
    };
    for (const auto& c : cases) {
        test::LogCapture capture;
        MediaMetadata metadata = before;
        EXPECT_FALSE(metadata.parseJson(parsed(c.input))) << c.what;
        // Holds in each row, either because the audio list was the one that failed or because it
        // was read as an empty array before the failure.
        EXPECT_TRUE(metadata.audio.empty()) << c.what;
        EXPECT_EQ(metadata.contentUrl, c.urlRead ? "new" : "old") << c.what;
        EXPECT_EQ(metadata.video.size(), c.videoStreams) << c.what;
        EXPECT_EQ(metadata.duration, 4.0) << c.what;
        const auto errors = capture.messagesAt(LogLevel::ERROR);
        // Exactly one error per failed parse. This must be an ASSERT, since errors[0] is read
        // next.
        ASSERT_EQ(errors.size(), 1u) << c.what;
        // The date message goes on with detail that is not pinned here; rfind with position 0
        // tests only how the text begins.
        if (c.error)
            EXPECT_EQ(errors[0], c.error) << c.what;
        else
            EXPECT_EQ(errors[0].rfind("Could not parse 'created': ", 0), 0u) << errors[0];
    }
    // A top level that is not an object is refused before any member is touched, so here even the
    // audio list survives.
    test::LogCapture capture;
    MediaMetadata untouched = before;
    EXPECT_FALSE(untouched.parseJson(Json(JsonArray{})));
    EXPECT_EQ(untouched, before);
}

TEST(MediaMetadata, WarningsThatDoNotFailTheParse) {
    test::LogCapture capture;
    MediaMetadata metadata;
    metadata.thumbnails[ThumbnailSize::medium] = MediaThumbnail("kept", 1, 1);
    ASSERT_TRUE(metadata.parseJson(parsed(
        R"({"caveats":["slow","performance"],"image":{"colorSpace":"srgb"},"thumbnails":{"huge":{"url":"u"},"small":5},)"
        R"("type":"movie","video":[{"colorRange":"tv"}]})")));
    // Neither entry in the JSON is stored, one for its unknown size and one for not being an
    // object, and the entry set beforehand stays. Reading thumbnails does not clear the map first.
    EXPECT_EQ(metadata.thumbnails.size(), 1u);
    EXPECT_EQ(metadata.thumbnails.at(ThumbnailSize::medium).getUrl(), "kept");
    EXPECT_EQ(metadata.type, MediaType::unknown);
    // One unknown name does not spoil the list; the valid name beside it is kept.
    EXPECT_EQ(metadata.caveats, MediaCaveats{MediaCaveat::performance});
    EXPECT_EQ(metadata.image->frame.colorSpace, ColorSpace::unknown);
    EXPECT_EQ(metadata.video.at(0).colorRange, ColorRange::unknown);
    // The warnings come in the order the keys are read, so reordering the reads in parseJson
    // breaks this list even when the values stay right.
    EXPECT_EQ(capture.messagesAt(LogLevel::WARNING),
              (std::vector<std::string>{"Invalid caveat: slow", "Invalid color space: srgb",
                                        "Invalid thumbnail size: huge",
                                        "Invalid source JSON type, must be an object",
                                        "Invalid media type: movie", "Invalid color range: tv"}));
}

// Parsing works as an update on an existing record: a key that is missing leaves its member as it
// was, while a key with a value of the wrong type overwrites it.
TEST(MediaMetadata, MissingKeysKeepMembers) {
    MediaMetadata metadata;
    metadata.contentUrl = "keep";
    metadata.container.size = 5;
    metadata.image = ImageInfo{};
    ASSERT_TRUE(metadata.parseJson(parsed(R"({"supported":true})")));
    EXPECT_EQ(metadata.contentUrl, "keep");
    EXPECT_EQ(metadata.container.size, 5);
    EXPECT_TRUE(metadata.image);
    EXPECT_TRUE(metadata.supported);
    // Type mismatches give neutral values.
    ASSERT_TRUE(metadata.parseJson(parsed(R"({"contentUrl":7,"supported":"yes","caveats":"x","video":{}})")));
    // Nothing is converted: 7 does not become "7" and "yes" does not become true. The parse still
    // succeeds, so the earlier values are lost without a failure.
    EXPECT_EQ(metadata.contentUrl, "");
    EXPECT_FALSE(metadata.supported);
    EXPECT_TRUE(metadata.caveats.empty());
    // An object where a list belongs yields no streams, not a single default one.
    EXPECT_TRUE(metadata.video.empty());
}

} // namespace
} // namespace tessarine
