// MediaLibrary::parseJsonText against its definition: Json::parseString followed by parseJson,
// compared on the result, the whole content and every log line, for texts this program writes
// and for hand-made ones that the text reader must leave to the document.
#include "glimvane/core/json.h"
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_text_stream.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tessarine {
namespace {

// A slot with every member set: metadata of a video file, adjustments, an image sequence and
// thumbnails, as a show's library holds them.
MediaSlot fullSlot(int index) {
    const std::string url = "file:///shows/act/clip_" + std::to_string(index) + ".mov";
    // The quotes have to be escaped in the written text and the last character takes two bytes in
    // UTF-8, so a name like this can be cut in the middle of an escape or of a character when the
    // text is read in pieces.
    MediaSlot slot("Clip \"" + std::to_string(index) + "\" \xc3\xa9", url);
    slot.setInpoint(index % 7).setOutpoint(30.0 + index).setInherentMediaDuration(60.04 + index);
    slot.setIsPlayable(true).setFrameRate(25).setFirstFrameNum(1).setLastFrameNum(100 + index);
    // 0.1 has no exact binary form, so the value comes back equal only if the number is written
    // with enough digits and read without loss.
    slot.setCustomMediaDuration(0.1 + index);
    GeometryAdjustments geometry;
    geometry.scaleX = 1.0 + index / 1000.0;
    geometry.fitMode = FitMode::cover;
    geometry.alignment = Alignment::bottomLeft;
    geometry.flipY = true;
    slot.setGeometryAdjustments(geometry);
    ColorAdjustments color;
    // Negative zero equals 0.0 in a comparison of values, so a lost sign would not show there, at
    // most in the written content.
    color.hue = -0.0;
    color.gamma = 2.2;
    slot.setColorAdjustments(color);
    slot.setVolumeAdjustments({0.5, true});
    MediaMetadata metadata;
    metadata.contentUrl = url;
    metadata.type = MediaType::videoFile;
    metadata.supported = true;
    metadata.duration = 60.04 + index;
    // The remainder keeps the seconds of the time valid for large indexes: 255 gives 15.
    metadata.container = {true, 734003200 + index, DateTime(2024, 3, 1, 9, 15, index % 60), std::nullopt, {}};
    VideoInfo video;
    video.frame = {1920, 1080, "h264", ColorSpace::rec709, "yuv420p", "High", {16, 9}};
    // About 29.97, a fraction that never ends in decimal or binary, which tests the precision of
    // written numbers again.
    video.framerate = video.averageFramerate = 30000.0 / 1001.0;
    video.colorRange = ColorRange::limited;
    video.duration = metadata.duration;
    metadata.video = {video};
    AudioInfo audio;
    audio.sampleRate = 48000;
    audio.language = "eng";
    audio.duration = metadata.duration;
    metadata.audio = {audio};
    metadata.thumbnails[ThumbnailSize::small] = MediaThumbnail("http://host/t?size=small", 160, 90);
    // Copies from metadata, so it has to come before the move below, which leaves metadata without
    // dependable content.
    slot.setThumbnail(ThumbnailSize::small, metadata.thumbnails[ThumbnailSize::small]);
    slot.setThumbnail(ThumbnailSize::large, MediaThumbnail("http://host/t?size=large", 640, 360));
    slot.setMetadata(std::move(metadata));
    return slot;
}

std::string writtenLibrary(bool pretty) {
    Ref<MediaLibrary> library(new MediaLibrary);
    // As text "10" sorts before "2", while as numbers 2 comes first. Having both among the
    // collections and among the slots makes the two orders differ, which matters to a reader that
    // depends on the order of keys.
    for (int c : {1, 2, 10, 255}) {
        MediaCollection collection("Act " + std::to_string(c));
        // Odd indexes get the full slot and even ones a plain slot, so each collection holds four
        // full and three plain slots, seven in all.
        for (int s : {1, 2, 9, 10, 11, 100, 255})
            collection.insertMediaSlot(s, s % 2 ? fullSlot(s) : MediaSlot("Plain", "file:///plain.y4m"), true);
        library->collections.insert(c, std::move(collection));
    }
    // Cue groups and playlists are put into the document as JSON rather than built as objects, and
    // the version is a further top-level member beside the three libraries.
    Json json = library->toJson();
    Json::parseString(R"({"2":{"active":true,"cues":{"1":{"action":"play",)"
                      R"("mediaUrl":"core://collections/1/slots/3","timecode":36000}},"name":"Opening"}})",
                      json["cuegroups"]);
    Json::parseString(R"({"5":{"entries":{"1.0":{"mediaUrl":"core://collections/1/slots/3"}},"name":"Show"}})",
                      json["playlists"]);
    json["version"] = "4";
    return json.toString(pretty);
}

// A slot text with the members given, inside a library of one collection.
std::string oneSlot(const std::string& members, const std::string& key = "1") {
    return R"({"collections":{"3":{"name":"C","slots":{")" + key + R"(":{)" + members + "}}}}}";
}

// What one way of reading leaves behind, in a form that can be compared with another way. The
// collections are kept beside the written content because that content does not carry every
// member.
struct Outcome {
    bool result = false;
    std::string content;
    CollectionLibrary::Collections collections;
    std::vector<std::string> lines;
};

// A library that already holds something, so that members missing from the text show.
Ref<MediaLibrary> heldLibrary() {
    Ref<MediaLibrary> library(new MediaLibrary);
    // The text under test may lack collections or playlists; collection 7 and playlist 9 then have
    // to survive, and they have to be gone when the text replaces them.
    library->collections.insert(7, MediaCollection("Held", {MediaSlot("Old", "file:///old.mov")}));
    Json playlists;
    Json::parseString(R"({"9":{"entries":{},"name":"Held"}})", playlists);
    library->playlists.parseJson(playlists);
    return library;
}

// Gives the read a fresh library each time, so that two ways of reading start from equal content
// and neither sees what the other left.
template <typename Read>
Outcome run(Read&& read) {
    Ref<MediaLibrary> library = heldLibrary();
    Outcome outcome;
    {
        // The capture covers the read alone. Lines logged while the library is set up or written
        // out again would otherwise be mixed into the comparison.
        test::LogCapture capture;
        outcome.result = read(*library);
        // File, line and function are part of the compared text, so two ways of reading agree only
        // if they log from the very same statement, not merely with the same words.
        for (const LogEntry& entry : capture.entries())
            outcome.lines.push_back(std::string(toStr(entry.level)) + " " + entry.location.file + ":" +
                                    std::to_string(entry.location.line) + " " + entry.location.function +
                                    " " + entry.message);
    }
    outcome.content = library->toJson().toString();
    outcome.collections = library->collections.getCollections();
    return outcome;
}

// The document way is the reference, so a text needs no expected result of its own. This also fits
// texts that fail: result, content and log lines have to match there too.
void expectSameAsDocument(const std::string& text) {
    const Outcome byDocument = run([&text](MediaLibrary& library) {
        Json json;
        // A text that is no JSON stops at the first half, so the library is not touched and none
        // of its readers gets to log anything.
        return Json::parseString(text, json) && library.parseJson(json);
    });
    const Outcome byText = run([&text](MediaLibrary& library) { return library.parseJsonText(text); });
    EXPECT_EQ(byText.result, byDocument.result) << text;
    EXPECT_EQ(byText.content, byDocument.content) << text;
    // Members that the JSON form does not carry (a frame rate without the frame numbers).
    EXPECT_TRUE(byText.collections == byDocument.collections) << text;
    EXPECT_EQ(byText.lines, byDocument.lines) << text;
}

TEST(MediaLibraryText, WrittenLibrariesReadAsTheirDocuments) {
    for (bool pretty : {false, true}) {
        const std::string text = writtenLibrary(pretty);
        expectSameAsDocument(text);
        // Reads once more into an empty library and compares with known numbers and a slot built
        // anew. Without this the test would also pass if both ways made the same mistake.
        Ref<MediaLibrary> library(new MediaLibrary);
        ASSERT_TRUE(library->parseJsonText(text));
        EXPECT_EQ(library->collections.getCollections().size(), 4u);
        EXPECT_EQ(library->collections.find(255)->slots.size(), 7u);
        // Index 9 is odd, so this slot is one of the full ones.
        EXPECT_TRUE(*library->collections.find(10)->findMediaSlot(9) == fullSlot(9));
    }
}

// Built once and shared by the tests of the whole text and of the pieces. The entries state no
// result, since the document way defines it; a new case is added by adding its text.
const std::vector<std::string>& handMadeTexts() {
    static const std::vector<std::string> texts = {
        // Not JSON, or JSON of another shape.
        "",
        "{",
        "[1,2,]",
        "nul",
        R"({"collections":{}} x)",
        "[]",
        "5",
        R"("text")",
        // A slot the readers log about, then a syntax error: nothing is logged.
        R"({"collections":{"1":{"name":"A","slots":{"1":{"modifiers":[{"type":"fitModifier","fitMode":"stretch"}]}}}},)",
        // Members missing, empty or of other types.
        "{}",
        R"({"collections":{}})",
        R"({"collections":5})",
        R"({"collections":[]})",
        R"({"playlists":{}})",
        R"({"collections":{},"cuegroups":{},"playlists":{},"version":"4","extra":[1,{"a":2}]})",
        R"({"collections":{},"cuegroups":5})",
        R"({"collections":{},"playlists":{"x":{}}})",
        // Keys out of order or twice, at every level.
        R"({"playlists":{},"collections":{}})",
        R"({"collections":{},"collections":{"1":{"name":"B"}}})",
        R"({"collections":{"2":{"name":"B"},"1":{"name":"A"}}})",
        R"({"collections":{"1":{"name":"A"},"1":{"name":"B"}}})",
        R"({"collections":{"1":{"slots":{},"name":"A"}}})",
        oneSlot(R"("name":"a","contentUrl":"file:///x")"),
        oneSlot(R"("name":"a","name":"b")"),
        R"({"collections":{"1":{"name":"A","slots":{"2":{"name":"two"},"1":{"name":"one"}}}}})",
        // Keys that name one index twice, and keys that hold no index.
        R"({"collections":{"01":{"name":"first"},"1":{"name":"second"}}})",
        R"({"collections":{"1":{"name":"A","slots":{"01":{"name":"first"},"1":{"name":"second"}}}}})",
        R"({"collections":{"1":{"name":"A","slots":{"01":{"name":"first"},"1":5}}}})",
        R"({"collections":{"0":{}}})",
        R"({"collections":{"256":{}}})",
        R"({"collections":{"abc":{}}})",
        R"({"collections":{"7x":{"name":"seven"}}})",
        R"({"collections":{"1":5}})",
        oneSlot(R"("name":"a")", "abc"),
        oneSlot(R"("name":"a")", " 7"),
        oneSlot(R"("name":"a")", "-4"),
        oneSlot(R"("name":"a")", "99999999999"),
        R"({"collections":{"1":{"name":"A","slots":{"1":[]}}}})",
        R"({"collections":{"1":{"name":5,"slots":5,"other":[1]}}})",
        R"({"collections":{"1":{"name":"A","other":true,"slots":{}}}})",
        // Slot members of other types, and members that are not read.
        oneSlot(R"("contentUrl":5,"customDuration":"x","duration":[1],"name":null)"),
        oneSlot(
            R"("customDuration":null,"duration":7,"imageSequence":5,"infiniteDuration":1,"inpoint":"x")"),
        oneSlot(R"("imageSequence":{"firstFrame":1.9,"framerate":"25","lastFrame":-2.7})"),
        oneSlot(R"("imageSequence":{"framerate":25})"),
        oneSlot(R"("imageSequence":{"lastFrame":3,"firstFrame":1})"),
        oneSlot(R"("imageSequence":{"firstFrame":1e12,"other":{}})"),
        oneSlot(R"("isPlayable":true,"mediaDuration":-3,"mediaExists":"yes","outpoint":-1)"),
        oneSlot(R"("outpoint":0,"zzz":{"a":1})"),
        oneSlot(R"("mediaExists":false,"outpoint":"5")"),
        oneSlot(R"("metadata":5)"),
        oneSlot(R"("metadata":{"type":"film","video":[{"colorSpace":"odd"}]})"),
        oneSlot(R"("metadata":{"container":{"created":"yesterday"}})"),
        oneSlot(R"("metadata":{"thumbnails":{"huge":{"url":"u"},"small":{"url":"s","width":3}}})"),
        // Modifiers of every shape.
        oneSlot(R"("modifiers":5)"),
        oneSlot(R"("modifiers":{})"),
        oneSlot(R"("modifiers":[5,null,[1]])"),
        oneSlot(
            R"("modifiers":[{"contrast":2,"type":"toneModifier"},{"gamma":1.5,"type":"gammaModifier"},)"
            R"({"gamma":2.2,"type":"gammaModifier"}])"),
        oneSlot(R"("modifiers":[{"scale":[2],"translate":5,"type":"transformModifier"}])"),
        oneSlot(
            R"("modifiers":[{"rotate":"x","scale":[true,3,4],"translate":[1,2],"type":"transformModifier"}])"),
        oneSlot(R"("modifiers":[{"flipX":1,"flipY":true,"type":"flipModifier"},{"type":5}])"),
        oneSlot(R"("modifiers":[{"alignment":"Center","type":"alignmentModifier"}])"),
        oneSlot(
            R"("modifiers":[{"alignment":"topLeft","type":"alignmentModifier"},{"fitMode":5,"type":"fitModifier"}])"),
        oneSlot(
            R"("modifiers":[{"hue":1,"type":"rgbModifier"},{"level":0.5,"mute":1,"type":"volumeModifier"}])"),
        oneSlot(R"("modifiers":[{"type":"hueModifier","hue":3}])"),
        oneSlot(R"("modifiers":[{"other":1,"type":"x"}])"),
        oneSlot(R"("modifiers":[{"scale":{"a":1},"type":"transformModifier"}])"),
        // Thumbnails.
        oneSlot(R"("thumbnails":{"huge":{"height":-1,"url":"h","width":1e10},"small":{"url":5}})"),
        oneSlot(R"("thumbnails":{"small":5})"),
        oneSlot(R"("thumbnails":{"small":{"url":"a","x":[1]}})"),
        oneSlot(R"("thumbnails":5)"),
        oneSlot(R"("thumbnails":{"small":{"width":2,"url":"a"}})"),
        // Texts with escapes, split by the parser into pieces.
        oneSlot(R"("contentUrl":"file:///a\"b\\c\u00e9\ud83d\ude00","name":"\n\t")"),
        oneSlot(R"("name":"x")", R"(\u0031)"),
        // Cue groups and playlists that do not read, after collections that do.
        R"({"collections":{"1":{"name":"A"}},"cuegroups":{"x":{}}})",
        R"({"collections":{"1":{"name":"A"}},"cuegroups":{},"playlists":{"1":5}})",
    };
    return texts;
}

TEST(MediaLibraryText, HandMadeTextsReadAsTheirDocuments) {
    for (const std::string& text : handMadeTexts())
        expectSameAsDocument(text);
}

TEST(MediaLibraryText, ALibraryThatDoesNotReadKeepsItsContent) {
    Ref<MediaLibrary> library = heldLibrary();
    const std::string before = library->toJson().toString();
    // The collections are valid and come first, yet the broken cue groups make the whole read
    // fail. Nothing may be replaced before everything has been read.
    EXPECT_FALSE(library->parseJsonText(R"({"collections":{"1":{"name":"A"}},"cuegroups":{"x":{}}})"));
    // One closing brace is missing, so this is a syntax error after collections that could have
    // been read.
    EXPECT_FALSE(library->parseJsonText(R"({"collections":{"1":{"name":"A"}})"));
    EXPECT_EQ(library->toJson().toString(), before);
    EXPECT_TRUE(library->parseJsonText(R"({"collections":{"1":{"name":"A"}}})"));
    // Collection 7 is gone because the text has collections, while playlist 9 stays because the
    // text has no playlists. A member that is missing leaves its library alone; it does not empty
    // it.
    EXPECT_EQ(library->toJson().toString(),
              R"({"collections":{"1":{"name":"A","slots":{}}},"cuegroups":{},"playlists":{"9":{"entries":{},"name":"Held"}}})");
}

// Which libraries a read replaced, so that a library read elsewhere is handed over member by
// member as the read itself would have replaced them.
TEST(MediaLibraryText, AReadTellsWhichMembersItReplaced) {
    // The text, the result of the read, and which of the three libraries it must report as
    // replaced.
    struct Case {
        const char* text;
        bool read, collections, cueGroups, playlists;
    };
    // An empty object still counts as replaced, as the first case shows; only a missing member
    // does not.
    const Case cases[] = {
        {R"({"collections":{},"cuegroups":{},"playlists":{}})", true, true, true, true},
        {R"({"collections":{"1":{"name":"A"}}})", true, true, false, false},
        {R"({"playlists":{}})", true, false, false, true},
        // Keys out of order: read through the document.
        {R"({"playlists":{},"cuegroups":{}})", true, false, true, true},
        {R"({"collections":{"2":{"name":"B"},"1":{"name":"A"}},"cuegroups":{}})", true, true, true,
         false},
        {"{}", true, false, false, false},
        // Not read: nothing replaced.
        {R"({"collections":{},"cuegroups":{"x":{}}})", false, false, false, false},
        {R"({"collections":{})", false, false, false, false},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.text);
        Ref<MediaLibrary> library(new MediaLibrary);
        // Starts with all three set, so the read has to clear those it did not replace, also when
        // it fails. Starting from false would hide a read that leaves them as they were.
        MediaLibrary::Members replaced{true, true, true};
        EXPECT_EQ(library->parseJsonText(item.text, replaced), item.read);
        EXPECT_EQ(replaced.collections, item.collections);
        EXPECT_EQ(replaced.cueGroups, item.cueGroups);
        EXPECT_EQ(replaced.playlists, item.playlists);
    }
}

// The text read in the pieces given, as a client reads an answer as it comes: the whole text
// goes to parseJsonText only when the stream says it needs it.
struct StreamRead {
    Outcome outcome;
    // Holds how the stream ended, apart from whether the library was read: a text can be handed to
    // the whole-text reader and still be read well.
    MediaLibraryTextStream::Outcome how = MediaLibraryTextStream::Outcome::notJson;
    MediaLibrary::Members replaced;
};

// The cuts are rising positions in the text. For "abcdef" and cuts at 2 and 5 the pieces are "ab",
// "cde" and "f". Stream and fallback both run inside run(), so the log lines of both are compared.
StreamRead readInPieces(const std::string& text, const std::vector<std::size_t>& cuts) {
    StreamRead read;
    read.outcome = run([&](MediaLibrary& library) {
        MediaLibraryTextStream stream;
        std::size_t from = 0;
        bool going = true;
        for (std::size_t cut : cuts) {
            // False means that the stream wants no more text, either because it needs the whole
            // text or because this is no JSON. Writing stops there, and finish() tells which of
            // the two it was.
            going = stream.write(std::string_view(text).substr(from, cut - from));
            if (!going)
                break;
            from = cut;
        }
        // The piece after the last cut, or the whole text if there are no cuts. Its result can be
        // ignored because finish() is asked in any case.
        if (going)
            stream.write(std::string_view(text).substr(from));
        read.how = stream.finish();
        switch (read.how) {
        // The stream has kept what it read to itself until now; fill() hands it to the library and
        // reports which members were replaced.
        case MediaLibraryTextStream::Outcome::read: return stream.fill(library, read.replaced);
        // The pieces are dropped and the complete text is read in the ordinary way, which has to
        // log each line once and not repeat what the stream met.
        case MediaLibraryTextStream::Outcome::wholeText:
            return library.parseJsonText(text, read.replaced);
        // Ends like a document that does not parse: the result is false and the library keeps its
        // content.
        case MediaLibraryTextStream::Outcome::notJson: break;
        }
        return false;
    });
    return read;
}

// Cuts of a text: every byte, pieces of a few sizes, and random places.
std::vector<std::vector<std::size_t>> cutsOf(const std::string& text, std::mt19937& random) {
    std::vector<std::vector<std::size_t>> cuts;
    for (std::size_t step : {std::size_t(1), std::size_t(3), std::size_t(64), std::size_t(4096)}) {
        // Leaves out single bytes for texts over 20000 bytes, which would need as many writes.
        // Shorter texts are still cut at every position.
        if (step == 1 && text.size() > 20000)
            continue;
        std::vector<std::size_t> at;
        // Ten bytes in steps of 3 are cut at 3, 6 and 9. A text no longer than the step gets no
        // cut and is read in one piece, as is the empty text.
        for (std::size_t cut = step; cut < text.size(); cut += step)
            at.push_back(cut);
        cuts.push_back(std::move(at));
    }
    std::vector<std::size_t> at;
    for (std::size_t cut = 0; cut < text.size();) {
        // Each random piece is 1 to 300 bytes long, so a cut is never at 0. One that would fall on
        // the end or beyond is not added, which leaves no empty piece at the end.
        cut += 1 + random() % 300;
        if (cut < text.size())
            at.push_back(cut);
    }
    cuts.push_back(std::move(at));
    return cuts;
}

void expectSameInAnyPieces(const std::string& text, std::mt19937& random) {
    // The reference does not depend on the cuts, so it is made once for all of them.
    const Outcome byDocument = run([&text](MediaLibrary& library) {
        Json json;
        return Json::parseString(text, json) && library.parseJson(json);
    });
    // Reading a document does not say which members it replaced, so the flags to compare with come
    // from parseJsonText on a library of its own.
    MediaLibrary::Members whole;
    {
        Ref<MediaLibrary> library = heldLibrary();
        library->parseJsonText(text, whole);
    }
    for (const std::vector<std::size_t>& cuts : cutsOf(text, random)) {
        const StreamRead read = readInPieces(text, cuts);
        // Only the first 200 bytes are shown on a failure, since a written library is long. The
        // number of pieces is one more than the number of cuts.
        SCOPED_TRACE(text.substr(0, 200) + " in " + std::to_string(cuts.size() + 1) + " pieces");
        EXPECT_EQ(read.outcome.result, byDocument.result);
        EXPECT_EQ(read.outcome.content, byDocument.content);
        EXPECT_TRUE(read.outcome.collections == byDocument.collections);
        EXPECT_EQ(read.outcome.lines, byDocument.lines);
        // For a text that is no JSON, readInPieces leaves replaced as it was made, so these checks
        // also need the flags of Members to start as false.
        EXPECT_EQ(read.replaced.collections, whole.collections);
        EXPECT_EQ(read.replaced.cueGroups, whole.cueGroups);
        EXPECT_EQ(read.replaced.playlists, whole.playlists);
    }
}

TEST(MediaLibraryTextStream, TextsInAnyPiecesReadAsTheirDocuments) {
    // The fixed seed gives the same cuts on each run. The standard defines the numbers of this
    // generator, and they are used directly with a remainder, so a failure can be repeated on
    // another platform too.
    std::mt19937 random(103);
    for (bool pretty : {false, true})
        expectSameInAnyPieces(writtenLibrary(pretty), random);
    for (const std::string& text : handMadeTexts())
        expectSameInAnyPieces(text, random);
}

// What this program writes never needs the whole text, however it is cut; what it cannot read
// so is told as soon as it is met, not at the end.
TEST(MediaLibraryTextStream, WrittenLibrariesAreReadWithoutTheWholeText) {
    std::mt19937 random(7);
    for (bool pretty : {false, true}) {
        const std::string text = writtenLibrary(pretty);
        // The comparisons above would pass as well if the stream always asked for the whole text.
        // This check on how it ended shows that the pieces themselves were enough.
        for (const std::vector<std::size_t>& cuts : cutsOf(text, random))
            EXPECT_EQ(readInPieces(text, cuts).how, MediaLibraryTextStream::Outcome::read)
                << (pretty ? "indented" : "compact") << ", " << cuts.size() + 1 << " pieces";
    }
    // The name comes before contentUrl, which is not the order of the written form, so the stream
    // cannot go on by itself.
    const std::string outOfOrder = oneSlot(R"("name":"a","contentUrl":"file:///x")");
    MediaLibraryTextStream stream;
    // The last three bytes, all closing braces, are held back. The refusal therefore has to come
    // from the order of the keys and not from reaching the end.
    EXPECT_FALSE(stream.write(outOfOrder.substr(0, outOfOrder.size() - 3)));
    EXPECT_EQ(stream.finish(), MediaLibraryTextStream::Outcome::wholeText);
    MediaLibraryTextStream broken;
    // A square bracket stands where the library's closing brace or a comma would have to be. That
    // is a syntax error, so asking for the whole text would not help, and the end is notJson
    // instead of wholeText.
    EXPECT_FALSE(broken.write(R"({"collections":{"1":{"name":"A"}}],)"));
    EXPECT_EQ(broken.finish(), MediaLibraryTextStream::Outcome::notJson);
}

} // namespace
} // namespace tessarine
