// The format registry: lookups by protocol, extension and codec, their priorities, and the
// instantiation of the best candidate.
#include "glimvane/core/decoder.h"
#include "glimvane/core/demuxer.h"
#include "glimvane/core/engine_registration.h"
#include "glimvane/core/formats.h"
#include "glimvane/core/frame.h"
#include "glimvane/core/stream_info.h"
#include "glimvane/core/typeinfo.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tessarine {
namespace {

using test::LogCapture;

// Demuxers that only say who they are.
template <int Tag>
class TaggedDemuxer : public Demuxer {
public:
    bool open(const DemuxerOptions&, const std::string&) override { return true; }
    void close() override {}
    int32_t getStreamCount() override { return 0; }
    bool getStreamInfo(int, StreamInfo&) override { return false; }
    int32_t readFrame(Frame&) override { return EndOfInput; }
    int64_t getDuration() override { return 0; }
    // Each Tag makes a class of its own with its own typeid, so one template can stand for many
    // registrations and a made object can still be told apart.
    static constexpr int tag = Tag;
};
using RtspDemuxer = TaggedDemuxer<1>;
using Mp4Demuxer = TaggedDemuxer<2>;
using FastMp4Demuxer = TaggedDemuxer<3>;
using MovDemuxer = TaggedDemuxer<4>;
using HttpDemuxer = TaggedDemuxer<5>;
using UdpDemuxer = TaggedDemuxer<6>;
using MkvDemuxer = TaggedDemuxer<7>;
using HiddenDemuxer = TaggedDemuxer<8>;

// Has no tag constant, as the decoder test names the wanted instantiation in its dynamic_cast.
template <int Tag>
class TaggedDecoder : public Decoder {
public:
    bool open(const DecoderOptions&, const StreamInfo&) override { return true; }
    void close() override {}
    int32_t sendFrame(const Frame&) override { return Taken; }
    int32_t receiveFrame(Frame&) override { return NoFrameYet; }
};

// Can be made, but is neither a Demuxer nor a Decoder, so it gets as far as the registry's check
// of what the factory returned.
class NotAMediaHandler : public Object {};
// Not passed to addType by any test, so no TypeInfo exists for its typeid.
class Unregistered : public Object {};

// A factory that never manages to make its object.
class BrokenFactory : public ObjectFactory {
public:
    Ref<Object> instantiate(const TypeInfo*) override { return nullptr; }
};

// The base is looked up by name and so has to be registered already, which SetUp does for
// "Object", "Demuxer" and "Decoder". The name is free text and need not match T: one test
// registers RtspDemuxer as "A".
template <typename T>
TypeInfo* addType(const char* name, const char* base, bool broken = false) {
    TypeInfo* type = TypeInfo::add(name, typeid(T), TypeInfo::get(base));
    if (broken)
        type->setFactory(new BrokenFactory);
    else
        type->setFactory(new ObjectFactoryImpl<T>);
    return type;
}

// Gives each test a new type table and an empty format registry. Both are global state, so what
// one test registers would otherwise be found by the next.
class FormatsTest : public ::testing::Test {
protected:
    // Object goes first because the engine's types name it as their base. The registry is reset
    // before its pointer is fetched, since a reset puts another object behind Formats::get().
    void SetUp() override {
        Object::registerType();
        registerEngine();
        Formats::registerType();
        Formats::reset();
        formats = Formats::get();
    }
    // The registry hands out TypeInfo pointers, so it is dropped before the types themselves are
    // removed.
    void TearDown() override {
        Formats::reset();
        TypeInfo::removeAll();
    }

    // The tag of the demuxer the registry makes for the URL; 0 for none.
    int demuxerFor(const std::string& url) {
        // Goes through the whole lookup by URL, including the making of the object; the Ref frees
        // the demuxer again on return, and only its tag leaves the method.
        Ref<Demuxer> demuxer = formats->findDemuxer(url);
        if (!demuxer)
            return 0;
        if (dynamic_cast<RtspDemuxer*>(demuxer.get()))
            return RtspDemuxer::tag;
        if (dynamic_cast<Mp4Demuxer*>(demuxer.get()))
            return Mp4Demuxer::tag;
        if (dynamic_cast<FastMp4Demuxer*>(demuxer.get()))
            return FastMp4Demuxer::tag;
        if (dynamic_cast<MovDemuxer*>(demuxer.get()))
            return MovDemuxer::tag;
        if (dynamic_cast<HttpDemuxer*>(demuxer.get()))
            return HttpDemuxer::tag;
        if (dynamic_cast<UdpDemuxer*>(demuxer.get()))
            return UdpDemuxer::tag;
        if (dynamic_cast<MkvDemuxer*>(demuxer.get()))
            return MkvDemuxer::tag;
        if (dynamic_cast<HiddenDemuxer*>(demuxer.get()))
            return HiddenDemuxer::tag;
        // A demuxer of a class not listed above. No test expects -1, so this shows as a failure
        // instead of passing for "none".
        return -1;
    }

    // A plain pointer that holds no reference. A test that calls Formats::reset() itself needs its
    // own Ref to go on using this registry.
    Formats* formats = nullptr;
};

TEST_F(FormatsTest, UrlsFindTheirDemuxer) {
    addType<RtspDemuxer>("RtspDemuxer", "Demuxer");
    addType<Mp4Demuxer>("Mp4Demuxer", "Demuxer");
    addType<MovDemuxer>("MovDemuxer", "Demuxer");
    addType<HttpDemuxer>("HttpDemuxer", "Demuxer");
    addType<UdpDemuxer>("UdpDemuxer", "Demuxer");
    addType<MkvDemuxer>("MkvDemuxer", "Demuxer");
    addType<HiddenDemuxer>("HiddenDemuxer", "Demuxer");
    // A key with a leading dot is an extension, one without is a protocol. No key is given twice
    // here, so the priorities play no part.
    formats->registerDemuxer(typeid(RtspDemuxer), "rtsp", 0);
    formats->registerDemuxer(typeid(Mp4Demuxer), ".mp4", 0);
    formats->registerDemuxer(typeid(MovDemuxer), ".mov", 0);
    formats->registerDemuxer(typeid(HttpDemuxer), "http", 0);
    formats->registerDemuxer(typeid(UdpDemuxer), "udp", 0);
    formats->registerDemuxer(typeid(MkvDemuxer), ".mkv", 0);
    formats->registerDemuxer(typeid(HiddenDemuxer), ".hidden", 0);

    // The expected demuxer is a tag as returned by demuxerFor, with 0 for a URL that finds
    // nothing.
    struct Case {
        const char* url;
        int demuxer;
    };
    // An extension decides even if nobody registered it: live.sdp gives 0 although "rtsp" has a
    // demuxer. Query and fragment are cut off first, so clip.mp4?token=a.b is an .mp4 and not a
    // .b, and stream?format=x.mov has no extension and falls to "http". Extensions match in either
    // case, and a dot in a directory name, as in archive.2024/clip, does not count.
    const Case cases[] = {
        // A dotted host is no extension: the protocol decides.
        {"rtsp://camera.local/stream", RtspDemuxer::tag},
        {"rtsp://camera/stream", RtspDemuxer::tag},
        {"rtsp://10.0.0.12:554/live/main", RtspDemuxer::tag},
        {"udp://239.0.0.1:1234", UdpDemuxer::tag},
        {"http://server.example.com/live", HttpDemuxer::tag},
        {"http://server.example.com/", HttpDemuxer::tag},
        // The extension of the last path segment decides whenever there is one.
        {"http://server.example.com/media/clip.mp4", Mp4Demuxer::tag},
        {"http://server/clip.mp4?token=a.b", Mp4Demuxer::tag},
        {"http://server/clip.MP4#t=10.5", Mp4Demuxer::tag},
        {"http://server/stream?format=x.mov", HttpDemuxer::tag},
        {"rtsp://cam.local:554/live.sdp", 0},
        // Paths: protocol "file".
        {"/media/Clip.MOV", MovDemuxer::tag},
        {"/media/clip.mp4", Mp4Demuxer::tag},
        {"relative/path.with.dots/name.MKV", MkvDemuxer::tag},
        {"clip.Mp4", Mp4Demuxer::tag},
        {"/media/.hidden", HiddenDemuxer::tag},
        {"file:///media/clip.mov", MovDemuxer::tag},
        // No extension and protocol "file": nothing to go by.
        {"file:///media/clip", 0},
        {"/media/archive.2024/clip", 0},
        {"/media/clip.", 0},
        {"", 0},
        // Protocols compare byte for byte.
        {"RTSP://camera/stream", 0},
        {"ftp://server/clip.webm", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Created inside the loop, so each URL is checked against its own messages only.
        LogCapture log(LogLevel::WARNING);
        EXPECT_EQ(demuxerFor(c.url), c.demuxer);
        // A miss logs exactly one warning with the URL as it was given, and a hit logs none.
        if (c.demuxer == 0)
            EXPECT_EQ(log.messages(),
                      std::vector<std::string>{"Dont know which handler to use for " +
                                               std::string(c.url)});
        else
            EXPECT_TRUE(log.messages().empty());
    }
}

TEST_F(FormatsTest, SmallerPriorityFirstAndFailedCandidatesPassed) {
    addType<Mp4Demuxer>("Mp4Demuxer", "Demuxer");
    addType<FastMp4Demuxer>("FastMp4Demuxer", "Demuxer", /*broken=*/true);
    // The later registration has the smaller number, so the expected order can come only from the
    // priorities, not from the order of the calls.
    formats->registerDemuxer(typeid(Mp4Demuxer), ".mp4", 10);
    formats->registerDemuxer(typeid(FastMp4Demuxer), ".mp4", 5);

    // The lookup takes the extension without its dot, while registration takes it with one.
    const auto candidates = formats->findDemuxersByExtension("mp4");
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0]->getName(), "FastMp4Demuxer");
    EXPECT_EQ(candidates[1]->getName(), "Mp4Demuxer");

    LogCapture log(LogLevel::WARNING);
    // FastMp4Demuxer with priority 5 is tried first and its factory gives null. That costs a
    // warning, and the search goes on to Mp4Demuxer with priority 10.
    EXPECT_EQ(demuxerFor("/media/a.mp4"), Mp4Demuxer::tag);
    EXPECT_EQ(log.messages(), std::vector<std::string>{"Could not instantiate 'FastMp4Demuxer'"});
}

// The two ways a candidate can fail: its factory makes an object of the wrong class, or makes
// nothing at all. Each has its own warning, and neither stops the search.
TEST_F(FormatsTest, ObjectsThatAreNoDemuxerArePassed) {
    addType<NotAMediaHandler>("NotAMediaHandler", "Object");
    addType<MovDemuxer>("MovDemuxer", "Demuxer", /*broken=*/true);
    formats->registerDemuxer(typeid(NotAMediaHandler), ".mov", 1);
    formats->registerDemuxer(typeid(MovDemuxer), ".mov", 2);
    LogCapture log(LogLevel::WARNING);
    EXPECT_EQ(demuxerFor("/media/a.mov"), 0);
    // The closing line differs from the "Dont know which handler" text of the URL test: that one
    // means there was no candidate, this one that candidates existed and all of them failed.
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{"'NotAMediaHandler' is not a demuxer",
                                        "Could not instantiate 'MovDemuxer'",
                                        "Could not find suitable demuxer for '/media/a.mov'"}));
}

TEST_F(FormatsTest, EqualPrioritiesKeepRegistrationOrder) {
    addType<RtspDemuxer>("A", "Demuxer");
    addType<HttpDemuxer>("B", "Demuxer");
    addType<UdpDemuxer>("C", "Demuxer");
    // Priorities 3, 1, 3 in the order A, B, C have to give B, A, C: B moves to the front, while A
    // and C tie and stay in the order they were registered.
    formats->registerDemuxer(typeid(RtspDemuxer), "x", 3);
    formats->registerDemuxer(typeid(HttpDemuxer), "x", 1);
    formats->registerDemuxer(typeid(UdpDemuxer), "x", 3);
    // The same type under a second key. It must not add another entry to the result for "x".
    formats->registerDemuxer(typeid(RtspDemuxer), "y", 0);
    std::vector<std::string> names;
    for (const TypeInfo* type : formats->findDemuxersByProtocol("x"))
        names.push_back(type->getName());
    EXPECT_EQ(names, (std::vector<std::string>{"B", "A", "C"}));
    // Protocol keys are compared with their case, unlike extensions.
    EXPECT_TRUE(formats->findDemuxersByProtocol("X").empty());
    EXPECT_TRUE(formats->findDemuxersByExtension("x").empty()) << "extensions carry a dot";
}

// A decoder whose first candidate cannot be made is found through the next one.
TEST_F(FormatsTest, DecodersAreTriedInOrder) {
    addType<TaggedDecoder<1>>("BrokenHevc", "Decoder", /*broken=*/true);
    addType<NotAMediaHandler>("NotADecoder", "Object");
    addType<TaggedDecoder<2>>("SoftHevc", "Decoder");
    // Decoders are keyed by codec name alone, with the same rule that the smaller number is tried
    // first.
    formats->registerDecoder(typeid(TaggedDecoder<1>), "hevc", 1);
    formats->registerDecoder(typeid(NotAMediaHandler), "hevc", 2);
    formats->registerDecoder(typeid(TaggedDecoder<2>), "hevc", 3);

    LogCapture log(LogLevel::WARNING);
    Ref<Decoder> decoder = formats->findDecoder("hevc");
    ASSERT_TRUE(decoder);
    EXPECT_NE(dynamic_cast<TaggedDecoder<2>*>(decoder.get()), nullptr);
    // For decoders an object of the wrong class gets the same message as a factory that gave
    // nothing; only demuxers have a separate text for it.
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{"Cant open codec: could not instantiate 'BrokenHevc'",
                                        "Cant open codec: could not instantiate 'NotADecoder'"}));
}

// "prores" and "H264" have no candidate, the latter because codec names are compared with their
// case. "h264" has one that cannot be made, so it gets the other message, and no closing summary
// follows as it does for demuxers.
TEST_F(FormatsTest, DecoderLookupFailures) {
    addType<TaggedDecoder<1>>("BrokenH264", "Decoder", /*broken=*/true);
    formats->registerDecoder(typeid(TaggedDecoder<1>), "h264", 0);
    LogCapture log(LogLevel::WARNING);
    EXPECT_FALSE(formats->findDecoder("prores"));
    EXPECT_FALSE(formats->findDecoder("h264"));
    EXPECT_FALSE(formats->findDecoder("H264"));
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{"Cant open codec: no suitable codec found for 'prores'",
                                        "Cant open codec: could not instantiate 'BrokenH264'",
                                        "Cant open codec: no suitable codec found for 'H264'"}));
}

TEST_F(FormatsTest, UnregisteredTypesAreIgnored) {
    LogCapture log;
    // The typeid leads to no TypeInfo, so each of the three calls adds nothing and logs nothing.
    formats->registerDemuxer(typeid(Unregistered), ".mp4", 0);
    formats->registerDecoder(typeid(Unregistered), "h264", 0);
    formats->registerEncoder(typeid(Unregistered), "h264", 0);
    EXPECT_TRUE(formats->findDemuxersByExtension("mp4").empty());
    EXPECT_TRUE(formats->findDecoders("h264").empty());
    EXPECT_TRUE(log.messages().empty());
}

TEST_F(FormatsTest, ResetStartsAnEmptyRegistryAndKeepsMadeObjects) {
    addType<Mp4Demuxer>("Mp4Demuxer", "Demuxer");
    formats->registerDemuxer(typeid(Mp4Demuxer), ".mp4", 0);
    Ref<Demuxer> made = formats->findDemuxer("a.mp4");
    // Keeps the old registry alive across the reset. The lines below still use it, and while it
    // exists the new one cannot be placed at the same address, which gives the comparison of the
    // two pointers its meaning.
    Ref<Formats> old(formats);
    Formats::reset();
    EXPECT_NE(Formats::get(), old.get());
    EXPECT_TRUE(Formats::get()->findDemuxersByExtension("mp4").empty());
    // A reset replaces the registry and does not empty the old one, so a holder of the old one
    // still sees its entries.
    EXPECT_EQ(old->findDemuxersByExtension("mp4").size(), 1u);
    // Only this test holds the demuxer: the registry keeps no reference to what it makes.
    EXPECT_EQ(made->refCount(), 1);
    EXPECT_EQ(Formats::get()->getTypeName(), "Formats");
}

TEST_F(FormatsTest, BasesAndRecords) {
    // TaggedDemuxer overrides neither seek nor isLive, so these are the answers of the base class:
    // it cannot seek and is not live.
    TaggedDemuxer<9> demuxer;
    EXPECT_FALSE(demuxer.seek(1000, SeekType::backward));
    EXPECT_FALSE(demuxer.isLive());
    TaggedDecoder<9> decoder;
    // Also left to the base class; the call only has to work on a decoder that does not override
    // it.
    decoder.flush();

    const StreamInfo fresh;
    EXPECT_EQ(fresh.type, StreamType::other);
    EXPECT_EQ(fresh.surfaceType, SurfaceType::error);
    EXPECT_TRUE(fresh.codec.empty());
    EXPECT_EQ(fresh.fps, 0.0);
    StreamInfo copy = fresh;
    copy.producerData.add(7);
    copy.metadata["title"] = "x";
    // Copied after both changes, so the new record has to carry the metadata and the four bytes
    // that adding the int 7 wrote.
    const StreamInfo copied = copy;
    EXPECT_EQ(copied.metadata.at("title"), "x");
    EXPECT_EQ(copied.producerData.readSpace(), 4u);

    // None of the four options may count as set in a new record.
    const DemuxerOptions options;
    EXPECT_FALSE(options.frameRate || options.firstFrame || options.lastFrame ||
                 options.duration);

    std::string name;
    EXPECT_TRUE(Enum::mapToString(seekTypeEnums, 1, name));
    EXPECT_EQ(name, "backward");
    int value = -1;
    EXPECT_TRUE(Enum::mapFromString(seekTypeEnums, "closest", value));
    EXPECT_EQ(value, 2);
    // The row after "closest" (2) is the terminator the lookups above rely on to stop.
    EXPECT_TRUE(seekTypeEnums[3].name.empty());
}

// Does not use the fixture, so it registers the types itself, Object first as their base, and has
// to remove them at the end.
TEST(EngineRegistration, TypesAndTheAcceleratorMark) {
    Object::registerType();
    registerVideo();
    registerEngine();
    std::vector<std::string> names;
    for (const TypeInfo* type : TypeInfo::getAll())
        names.push_back(type->getName());
    // Sorted, so that the check does not depend on the order in which getAll lists the types.
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected = {"Decoder",       "Demuxer", "HwAccelerator",
                                               "Object",        "Renderer", "VideoDriver"};
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(TypeInfo::get("HwAccelerator")->hwAccelerated);
    EXPECT_FALSE(TypeInfo::get("Renderer")->hwAccelerated);
    // These types are there to be named as a base: they have an entry and a parent, but making one
    // by its name gives null.
    for (const char* abstract : {"VideoDriver", "Renderer", "Decoder", "Demuxer"}) {
        EXPECT_EQ(TypeInfo::get(abstract)->getBase(), TypeInfo::get("Object"));
        EXPECT_FALSE(TypeInfo::instantiate(abstract)) << abstract;
    }
    // The type table outlives the test, and the next one has to start without these entries.
    TypeInfo::removeAll();
}

} // namespace
} // namespace tessarine
