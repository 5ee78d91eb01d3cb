// The slot adjustment objects, the GUI value objects of the media library with their JSON and
// SDK forms, and the factory that rebuilds dropped items.
#include "media_test_support.h"

#include "framework/qt_printers.h"

#include "common/config/configuration.h"
#include "common/media/compacturl.h"
#include "common/media/fontproperty.h"
#include "common/media/guimediacollection.h"
#include "common/media/guimediaitemfactory.h"
#include "common/media/guimediaslot.h"
#include "common/media/guiplaylist.h"
#include "common/media/guiplaylistentry.h"
#include "common/media/slotidfromurl.h"

#include "glimvane/media/media_collection.h"
#include "glimvane/media/playlist.h"
#include "glimvane/media/playlist_entry.h"

#include <QtCore/QDebug>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QThread>
#include <QtTest/QSignalSpy>

#include <cmath>
#include <memory>
#include <tuple>

namespace tessarine::test {
namespace {

// Bad JSON is reported as a test failure with the text itself, but the call still returns:
// document is then null and the caller gets an empty object. The expectation is a non-fatal one
// because ASSERT macros cannot be used in a function that returns a value.
QJsonObject jsonObject(const char* text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document.object();
}

// A slot of the server with every field the GUI carries away from its defaults.
const char* const kRichSlotJson = R"({
    "name": "Take 3", "contentUrl": "file:///clips/take%203.y4m", "inpoint": 1.5,
    "outpoint": 9.25, "mediaDuration": 12.5, "isPlayable": true, "infiniteDuration": true,
    "imageSequence": {"framerate": 25, "firstFrame": 7, "lastFrame": 99},
    "metadata": {"type": "videoFile", "video": [{"width": 1920, "height": 1080}]}})";

// Builds the server-side slot that the conversion, copy and JSON tests start from. The fields that
// the JSON describes come from the text above; the three adjustment groups are set through the SDK
// setters. The tests compare against these numbers directly, so changing one here means changing
// the expectations too.
MediaSlot richSlot() {
    MediaSlot slot = slotFromJson(kRichSlotJson);
    // The three channels all differ and one is negative, so a conversion that swapped two of them
    // or lost a sign could not pass.
    slot.setColorAdjustments(ColorAdjustments{.hue = 0.1,
                                              .r = 0.2,
                                              .g = -0.3,
                                              .b = 0.4,
                                              .saturation = 1.5,
                                              .contrast = 0.5,
                                              .brightness = -0.25,
                                              .gamma = 2});
    // The scales and the translations differ per axis for the same reason: x and y mixed up would
    // show. flipY is left out and keeps its default, so a conversion that set both flips together
    // would be noticed.
    slot.setGeometryAdjustments(GeometryAdjustments{.fitMode = FitMode::cover,
                                                    .alignment = Alignment::bottomRight,
                                                    .flipX = true,
                                                    .scaleX = 2,
                                                    .scaleY = 0.5,
                                                    .rotate = 90,
                                                    .translateX = 10,
                                                    .translateY = -20});
    // The SDK level is a linear gain, while the GUI object holds decibels: 20 * log10(0.5) is
    // about -6.0206, the number the conversion test expects.
    slot.setVolumeAdjustments(VolumeAdjustments{0.5, true});
    return slot;
}

// Covers the two signals of an adjustment object: one for the property, and isModifiedChanged,
// which comes only when the object as a whole crosses between its default state and a changed one.
TEST(SlotAdjustments, SignalsFollowTheValueAndTheModifiedState) {
    GeometryAdjustment geometry;
    SignalLog log;
    log.watch(&geometry, QStringLiteral("g"));
    // Zero is already the rotation of a new object, so the setter must return without a signal.
    geometry.setRotation(0.0);
    EXPECT_TRUE(log.names.isEmpty());
    geometry.setRotation(90.0);
    // The whole list is compared, so the order counts as well: the property's signal comes before
    // isModifiedChanged.
    EXPECT_EQ(log.names, QStringList({"g.rotationChanged", "g.isModifiedChanged"}));
    EXPECT_TRUE(geometry.isModified());
    log.names.clear();
    // Going back to the default crosses the boundary the other way, and so gives the same two
    // signals as leaving it.
    geometry.setRotation(0.0);
    EXPECT_EQ(log.names, QStringList({"g.rotationChanged", "g.isModifiedChanged"}));
    EXPECT_FALSE(geometry.isModified());

    // The media's own size is no adjustment.
    log.names.clear();
    geometry.setResolution(Vector2D(1920, 1080));
    EXPECT_EQ(log.names, QStringList({"g.resolutionChanged"}));
    EXPECT_FALSE(geometry.isModified());

    ColorAdjustment colors;
    // A single channel off its default by 0.01 is enough to count as modified; small corrections
    // must not be rounded away.
    colors.setRgb(Rgb(0.0, 0.0, 0.01));
    EXPECT_TRUE(colors.isModified());
    VolumeAdjustment volume;
    // Muting alone makes the volume modified although the level has not moved, and unmuting takes
    // that back.
    volume.setIsMuted(true);
    EXPECT_TRUE(volume.isModified());
    volume.setIsMuted(false);
    EXPECT_FALSE(volume.isModified());

    // Copying identical values says nothing.
    GeometryAdjustment same;
    // geometry is back at rotation 0 but still has the resolution set above, so the second object
    // needs that resolution too before the two are equal.
    same.setResolution(Vector2D(1920, 1080));
    log.names.clear();
    geometry.apply(same);
    EXPECT_TRUE(log.names.isEmpty());
    EXPECT_TRUE(geometry == same);
}

// Fixes the debug text letter by letter. Only some values are set, so the text also documents the
// defaults: contrast, gamma and saturation are 1, brightness and hue are 0, fit mode aside the
// alignment is Center.
TEST(SlotAdjustments, DebugTextOfGeometryAndColours) {
    GeometryAdjustment geometry;
    geometry.setScale(Vector2D(2, 0.5));
    geometry.setFlipX(true);
    geometry.setFitMode(GeometryAdjustment::Cover);
    ColorAdjustment colors;
    colors.setRgb(Rgb(0.25, 0, 1));
    QString text;
    // The QDebug is a temporary that ends with this statement, so everything it buffered has
    // reached the string before the comparison below. The blank after each object, the last one
    // included, is part of the expected text.
    QDebug(&text) << geometry << colors;
    EXPECT_EQ(
        text,
        QStringLiteral(
            "<Geometry - resolution: 0x0, transform: 0x0, scale: 2x0.5, rotation: 0, "
            "flipX: true, flipY: false, fit: tessarine::GeometryAdjustment::Cover, alignment: "
            "tessarine::GeometryAdjustment::Center> <Colors - brightness: 0, contrast: 1, gamma: "
            "1, saturation: 1, hue: 0, RGB: [0.25, 0, 1]> "));
}

// FontProperty turns the text size setting into a factor and follows later changes of it: Medium
// gives 1, Large 1.5 and Small 0.75.
TEST(SlotAdjustments, FontMultiplierFollowsTheTextSizeSetting) {
    Configuration* configuration = programSession()->configuration();
    // The configuration belongs to the session and is shared with other tests, so the starting
    // size is set here and not taken for granted.
    configuration->setValue(TEXT_SIZE, QVariant::fromValue(FontSize::Medium));
    FontProperty fonts;
    EXPECT_EQ(fonts.fontMultiplier(), 1.0);
    // The spy starts after the object has its first value, so it counts only the changes made
    // below.
    QSignalSpy changed(&fonts, &FontProperty::fontMultiplierChanged);
    configuration->setValue(TEXT_SIZE, QVariant::fromValue(FontSize::Large));
    EXPECT_EQ(fonts.fontMultiplier(), 1.5);
    // 7 is no known font size. The multiplier stays at the last good value, 1.5, and no signal is
    // sent.
    configuration->setValue(TEXT_SIZE, 7);
    EXPECT_EQ(fonts.fontMultiplier(), 1.5);
    configuration->setValue(TEXT_SIZE, QVariant::fromValue(FontSize::Small));
    EXPECT_EQ(fonts.fontMultiplier(), 0.75);
    // Two signals for three writes: Large and Small changed the multiplier, the unknown 7 did not.
    EXPECT_EQ(changed.count(), 2);
    // Puts the shared setting back, so that tests which run later in this process do not see
    // Small.
    configuration->resetValue(TEXT_SIZE);
}

// Goes both ways through one slot: SDK to GUI is checked field by field against the fixture's
// numbers, then GUI to SDK against the original slot. An error that cancels itself out over the
// round trip is still caught by the first half.
TEST(GuiMediaSlotObject, TakesEveryFieldFromTheSdkSlotAndGivesItBack) {
    const MediaSlot sdk = richSlot();
    GuiMediaSlot slot(SlotIdentifier{3, 12}, sdk);
    EXPECT_EQ(slot.getId(), (SlotIdentifier{3, 12}));
    EXPECT_EQ(slot.getName(), QStringLiteral("Take 3"));
    EXPECT_EQ(slot.getUrl(), QUrl(QStringLiteral("file:///clips/take%203.y4m")));
    EXPECT_EQ(slot.getInpoint(), 1.5);
    EXPECT_EQ(slot.getOutpoint(), 9.25);
    EXPECT_EQ(slot.getDuration(), 12.5);
    EXPECT_TRUE(slot.getIsPlayable());
    EXPECT_EQ(slot.getDurationType(), MediaDurationType::infinite);
    EXPECT_EQ(slot.getFrameRate(), 25.0);
    EXPECT_EQ(slot.getFirstFrameNumber(), 7u);
    EXPECT_EQ(slot.getLastFrameNumber(), 99u);
    EXPECT_EQ(slot.getMediaType(), MediaType::videoFile);
    // The resolution is not part of the SDK's geometry adjustments; it comes from the video entry
    // of the slot's metadata.
    EXPECT_EQ(slot.geometry()->resolution(), Vector2D(1920, 1080));
    EXPECT_EQ(slot.geometry()->fitMode(), GeometryAdjustment::Cover);
    EXPECT_EQ(slot.geometry()->alignment(), GeometryAdjustment::BottomRight);
    EXPECT_EQ(slot.geometry()->transform(), Vector2D(10, -20));
    EXPECT_EQ(slot.colors()->rgb(), Rgb(0.2, -0.3, 0.4));
    // The level is now in decibels. The expected number is rounded to four places, hence the
    // tolerance of 1e-4.
    EXPECT_NEAR(slot.volume()->volumeLevel(), -6.0206, 1e-4);
    EXPECT_TRUE(slot.volume()->isMuted());

    const MediaSlot back = slot.toSdkMediaSlot();
    EXPECT_EQ(back.getName(), sdk.getName());
    EXPECT_EQ(back.getUrl(), sdk.getUrl());
    EXPECT_EQ(back.getOutpoint(), sdk.getOutpoint());
    // For a video the duration goes back as the inherent one, the length of the media itself. An
    // image sends the same GUI field as a custom duration, see the dragged still below.
    EXPECT_EQ(back.getInherentMediaDuration(), 12.5);
    EXPECT_EQ(back.getDurationType(), MediaDurationType::infinite);
    EXPECT_EQ(back.getFirstFrameNum(), 7);
    EXPECT_EQ(back.getColorAdjustments(), sdk.getColorAdjustments());
    EXPECT_EQ(back.getGeometryAdjustments(), sdk.getGeometryAdjustments());
    // The level went through a logarithm and back, so it may differ from 0.5 in the last bits; the
    // mute flag must be exact.
    EXPECT_NEAR(back.getVolumeAdjustments().level, 0.5, 1e-12);
    EXPECT_TRUE(back.getVolumeAdjustments().mute);
}

// Checks the conversion between linear gain and decibels at its fixed points: 20 * log10(1) = 0
// and 20 * log10(10) = 20.
TEST(GuiMediaSlotObject, VolumeLevelsInDecibels) {
    struct Case {
        double gain;
        double decibels;
    };
    // The logarithm of a zero gain would be minus infinity, so silence is shown as the finite
    // floor of -200 dB.
    for (const Case item : {Case{1.0, 0.0}, Case{0.0, -200.0}, Case{10.0, 20.0}}) {
        MediaSlot sdk;
        sdk.setVolumeAdjustments(VolumeAdjustments{item.gain, false});
        GuiMediaSlot slot(SlotIdentifier{1, 1}, sdk);
        EXPECT_DOUBLE_EQ(slot.volume()->volumeLevel(), item.decibels) << item.gain;
        if (item.gain > 0)
            EXPECT_DOUBLE_EQ(slot.toSdkMediaSlot().getVolumeAdjustments().level, item.gain);
    }
    // 0 dB is exactly a gain of 1, so an untouched slot sends no volume change.
    EXPECT_EQ(GuiMediaSlot().toSdkMediaSlot().getVolumeAdjustments().level, 1.0);
    // Depends on the line above being exact: a level that differed from 1 by rounding would count
    // as an adjustment.
    EXPECT_FALSE(GuiMediaSlot().toSdkMediaSlot().hasVolumeAdjustments());
}

TEST(GuiMediaSlotObject, ResolutionComesFromTheImageWhenThereIsNoVideo) {
    GuiMediaSlot slot(SlotIdentifier{1, 2},
                      slotFromJson(R"({"contentUrl": "file:///still.png", "metadata": {
                          "type": "imageFile", "image": {"width": 640, "height": 480}}})"));
    // The metadata has no video entry here, so the size is that of the image, 640x480.
    EXPECT_EQ(slot.geometry()->resolution(), Vector2D(640, 480));
    EXPECT_EQ(slot.getMediaType(), MediaType::imageFile);
    EXPECT_FALSE(slot.geometry()->isModified());
}

// A slot keeps its adjustments as values until someone asks for their objects: every path must
// give the same values, and objects once handed out must stay the ones that signal.
TEST(GuiMediaSlotObject, AdjustmentsAreTheSameWhetherOrNotTheirObjectsWereAskedFor) {
    const MediaSlot sdk = richSlot();
    // Collects what the slot would send to the server as one tuple, so that a single comparison
    // covers all adjustments. It goes through toSdkMediaSlot and never calls geometry(), colors()
    // or volume(), which would create the very objects whose absence is being tested.
    const auto sdkAdjustmentsOf = [](const GuiMediaSlot& slot) {
        const MediaSlot back = slot.toSdkMediaSlot();
        return std::tuple(back.getGeometryAdjustments(), back.getColorAdjustments(),
                          back.getVolumeAdjustments().level, back.getVolumeAdjustments().mute);
    };
    GuiMediaSlot untouched(SlotIdentifier{3, 12}, sdk);
    GuiMediaSlot asked(SlotIdentifier{3, 12}, sdk);
    // Asking for the geometry is what makes its object. The check for null is fatal because the
    // rest of the test compares against this slot.
    ASSERT_NE(asked.geometry(), nullptr);
    EXPECT_EQ(sdkAdjustmentsOf(untouched), sdkAdjustmentsOf(asked));
    // Compares with the SDK slot as well; otherwise the two slots could agree on the same wrong
    // values.
    EXPECT_EQ(std::get<0>(sdkAdjustmentsOf(untouched)), sdk.getGeometryAdjustments());

    struct Case {
        bool targetAsked;
        bool sourceAsked;
    };
    // The four combinations cover apply() from values to values, from objects to values, from
    // values to objects and from objects to objects.
    for (const Case item :
         {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
        SCOPED_TRACE(::testing::Message() << "target asked " << item.targetAsked
                                          << ", source asked " << item.sourceAsked);
        GuiMediaSlot source(SlotIdentifier{3, 12}, sdk);
        // The return value is not needed; the call is made so that the source has an adjustment
        // object before it is applied.
        if (item.sourceAsked)
            source.volume();
        GuiMediaSlot target;
        // The pointer has to be taken before apply(), because the test then checks that apply()
        // writes into this object and does not replace it.
        GeometryAdjustment* handedOut = item.targetAsked ? target.geometry() : nullptr;
        std::unique_ptr<QSignalSpy> rotation, modified;
        if (handedOut) {
            // Both spies are connected before apply() and count what one call sends: rotation goes
            // from 0 to 90.
            rotation =
                std::make_unique<QSignalSpy>(handedOut, &GeometryAdjustment::rotationChanged);
            modified =
                std::make_unique<QSignalSpy>(handedOut, &GeometryAdjustment::isModifiedChanged);
        }
        target.apply(source);
        // This has to come before the accessor calls below, which make the target's objects. Here
        // the values are still read the way the current case left them.
        EXPECT_EQ(sdkAdjustmentsOf(target), sdkAdjustmentsOf(asked));
        EXPECT_EQ(target.geometry()->resolution(), Vector2D(1920, 1080));
        EXPECT_EQ(target.colors()->gamma(), 2);
        EXPECT_TRUE(target.volume()->isMuted());
        EXPECT_TRUE(target.geometry()->isModified());
        if (handedOut) {
            // Whoever holds the pointer, a connected view for example, must go on receiving
            // signals, so the object stays the same. isModifiedChanged comes once although fit
            // mode, alignment, flip, scale, rotation and translation all changed.
            EXPECT_EQ(target.geometry(), handedOut);
            EXPECT_EQ(rotation->count(), 1);
            EXPECT_EQ(modified->count(), 1);
        }
        // Applied again, nothing changes and nothing signals.
        target.apply(source);
        if (handedOut)
            EXPECT_EQ(rotation->count(), 1);
        // A value edited through the objects is what the slot sends.
        target.colors()->setHue(-0.5);
        EXPECT_EQ(target.toSdkMediaSlot().getColorAdjustments().hue, -0.5);
        // The copy is taken while the edited hue lives in the target's colour object, so copying
        // must read the object and not the values that apply() brought in.
        GuiMediaSlot copy(target);
        EXPECT_EQ(copy.toSdkMediaSlot().getColorAdjustments().hue, -0.5);
    }
}

// The adjustment objects are created on the thread that first asks for them, which need not be the
// slot's own. They must still get the slot's thread affinity, since Qt delivers queued signals and
// events by it.
TEST(GuiMediaSlotObject, AdjustmentObjectsMadeLateLiveInTheSlotsThread) {
    // The thread is never started; only the affinity is compared. It is declared before the slot
    // and therefore outlives it.
    QThread elsewhere;
    auto slot = std::make_unique<GuiMediaSlot>(SlotIdentifier{1, 1}, richSlot());
    // No adjustment has been asked for yet, so there are no objects to move. The calls below then
    // make them from the test's thread.
    slot->moveWithAdjustmentsToThread(&elsewhere);
    EXPECT_EQ(slot->geometry()->thread(), &elsewhere);
    EXPECT_EQ(slot->colors()->thread(), &elsewhere);
    EXPECT_EQ(slot->volume()->thread(), &elsewhere);
    EXPECT_EQ(slot->geometry()->rotation(), 90);
}

TEST(GuiMediaSlotObject, SettersSignalOnlyChanges) {
    GuiMediaSlot slot;
    SignalLog log;
    log.watch(&slot, QStringLiteral("s"));
    // Both values are what a new slot already has: a duration of 0 and no outpoint.
    slot.setDuration(0.0);
    slot.setOutpoint(std::nullopt);
    EXPECT_TRUE(log.names.isEmpty());
    // An outpoint of 0 is a real position and differs from having none, so this is a change and
    // signals.
    slot.setOutpoint(0.0);
    slot.setName(QStringLiteral("x"));
    EXPECT_EQ(log.names, QStringList({"s.outpointChanged", "s.nameChanged"}));

    // A copy has adjustment objects of its own.
    slot.geometry()->setRotation(45);
    GuiMediaSlot copy(slot);
    EXPECT_EQ(copy.geometry()->rotation(), 45);
    EXPECT_NE(copy.geometry(), slot.geometry());
    // Writing to the copy must leave the original at 45; shared adjustment objects would show 10
    // in both.
    copy.geometry()->setRotation(10);
    EXPECT_EQ(slot.geometry()->rotation(), 45);

    // An entry's slot is compared by identity.
    auto held = std::make_shared<GuiMediaSlot>(slot);
    GuiPlaylistEntry entry;
    QSignalSpy slotChanged(&entry, &GuiPlaylistEntry::slotChanged);
    // The second call passes the same pointer and must be silent.
    entry.setSlot(held);
    entry.setSlot(held);
    EXPECT_EQ(slotChanged.count(), 1);
    // The new slot has the same content but is another object. The entry has to signal, or its
    // listeners would stay connected to the old one.
    entry.setSlot(std::make_shared<GuiMediaSlot>(*held));
    EXPECT_EQ(slotChanged.count(), 2);
}

// The slot keeps its URL in a compact form: what it gives back, what it signals and how it
// compares must be what a parsed URL would give, for the odd URLs too.
TEST(GuiMediaSlotObject, UrlComesBackAsParsedAndComparesAsUrlsDo) {
    // The texts come in groups. The first four differ in case of scheme or host, or in a needless
    // escape, and are one URL; the fifth adds an empty query and is another. The two C: paths are
    // equal, raw and escaped, while a%2Fb and a/b are not, because an escaped slash does not
    // separate path segments. The rest bring user data, an IPv6 host, non-ASCII hosts and relative
    // paths.
    const QStringList texts = {
        QStringLiteral("file://shows/act1/clip_1.mov"),
        QStringLiteral("FILE://shows/act1/clip_1.mov"),
        QStringLiteral("file://SHOWS/act1/clip_1.mov"),
        QStringLiteral("file://shows/act1/clip_%31.mov"),
        QStringLiteral("file://shows/act1/clip_1.mov?"),
        QStringLiteral("file:///C:/a b/\u00fc.mov"),
        QStringLiteral("file:///C:/a%20b/%C3%BC.mov"),
        QStringLiteral("file://shows/a%2Fb"),
        QStringLiteral("file://shows/a/b"),
        QStringLiteral("http://user:pw@[::1]:8080/p?q=%20&r=+#frag"),
        QStringLiteral("http://\u4f8b\u5b50.\u6d4b\u8bd5/x"),
        QStringLiteral("relative/p q.mov"),
        QStringLiteral("core://collections/3/slots/12"),
        // Invalid: no text of their own to go by.
        QStringLiteral("http://a b"),
        QStringLiteral("http://host:99999/"),
        QString(),
    };
    for (const QString& text : texts) {
        // QUrl in tolerant mode is the yardstick for everything below; the compact form has no
        // rules of its own.
        const QUrl parsed(text, QUrl::TolerantMode);
        const GuiMediaSlot fromServer(SlotIdentifier{1, 1}, MediaSlot("Clip", text.toStdString()));
        EXPECT_EQ(fromServer.getUrl(), parsed) << text.toStdString();
        EXPECT_EQ(fromServer.getUrl().isValid(), parsed.isValid()) << text.toStdString();
        // Each text is paired with each, itself included: 16 texts give 256 pairs, with both
        // orders of every pair.
        for (const QString& other : texts) {
            const QUrl otherParsed(other, QUrl::TolerantMode);
            const bool equal = parsed == otherParsed;
            EXPECT_EQ(CompactUrl(parsed) == CompactUrl(otherParsed), equal)
                << text.toStdString() << " / " << other.toStdString();
            // Equal URLs must have equal hashes, or a hash table keyed by the compact form would
            // miss an entry. The reverse is not required, as different URLs may collide.
            if (equal)
                EXPECT_EQ(qHash(CompactUrl(parsed)), qHash(CompactUrl(otherParsed)))
                    << text.toStdString() << " / " << other.toStdString();
            // Given another spelling of the same URL the slot says nothing.
            GuiMediaSlot slot(fromServer);
            QSignalSpy changed(&slot, &GuiMediaSlot::urlChanged);
            slot.setUrl(otherParsed);
            EXPECT_EQ(changed.count(), equal ? 0 : 1)
                << text.toStdString() << " / " << other.toStdString();
            EXPECT_EQ(slot.getUrl(), otherParsed);
        }
    }
}

// slotIdFromUrl() reads the two numbers out of a slot's URL and answers {0, 0} for text that is
// not one.
TEST(GuiMediaSlotObject, SlotIdentifierFromUrl) {
    struct Case {
        std::string url;
        SlotIdentifier expected;
    };
    // A part that does not fit voids the whole result: collection 0 with slot 12 gives {0, 0} and
    // not {0, 12}, and a trailing x, a minus sign or a number beyond 32 bits is refused too. Slot
    // 0 is the exception, where the collection number is kept: {3, 0}.
    const Case cases[] = {
        {"core://collections/3/slots/12", {3, 12}},
        {"core://collections/0/slots/12", {0, 0}},
        {"core://collections/3/slots/12x", {0, 0}},
        {"core://collections/3", {0, 0}},
        {"core://collections/3/slots/", {0, 0}},
        {"core://playlists/3/entries/1.0", {0, 0}},
        {"core://collections/3/slots/0", {3, 0}},
        {"core://collections/-2/slots/1", {0, 0}},
        {"core://collections/99999999999/slots/1", {0, 0}},
        {"", {0, 0}},
    };
    // The function gets a pointer and a length, so the text is bounded by its size and not by a
    // terminator.
    for (const Case& item : cases)
        EXPECT_EQ(slotIdFromUrl(item.url.data(), item.url.size()), item.expected) << item.url;
}

TEST(GuiMediaJson, SlotRoundTripsThroughTheFactory) {
    GuiMediaItemFactory factory;
    GuiMediaSlot slot(SlotIdentifier{3, 12}, richSlot());
    // Frame numbers past 32 bits: image sequences of long recordings.
    slot.setFirstFrameNumber(size_t(5'000'000'000));
    // Both numbers lie above 4294967295, the largest 32-bit value, so a narrower type on the way
    // would change them. They are far below 2^53 and therefore exact even as a JSON double.
    slot.setLastFrameNumber(size_t(5'000'000'100));
    const QJsonObject json = slot.toJson();
    // The identifier travels as the slot's URL and the enumerations as words, which keeps the drag
    // data independent of their numeric values.
    EXPECT_EQ(json.value(QLatin1String("id")).toString(),
              QStringLiteral("core://collections/3/slots/12"));
    EXPECT_EQ(json.value(QLatin1String("durationType")).toString(), QStringLiteral("infinite"));
    EXPECT_EQ(json.value(QLatin1String("mediaType")).toString(), QStringLiteral("videoFile"));

    // createObject() returns the common base type. The cast gives null both when the data was
    // refused and when an object of another kind was made, so the assertion covers both.
    auto read = std::dynamic_pointer_cast<GuiMediaSlot>(
        GuiMediaItemFactory::createObject(MediaItemType::Slot, json));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getId(), slot.getId());
    EXPECT_EQ(read->getName(), slot.getName());
    EXPECT_EQ(read->getUrl(), slot.getUrl());
    EXPECT_EQ(read->getInpoint(), slot.getInpoint());
    EXPECT_EQ(read->getOutpoint(), slot.getOutpoint());
    EXPECT_EQ(read->getDuration(), slot.getDuration());
    EXPECT_EQ(read->getIsPlayable(), slot.getIsPlayable());
    EXPECT_EQ(read->getDurationType(), slot.getDurationType());
    EXPECT_EQ(read->getFrameRate(), slot.getFrameRate());
    EXPECT_EQ(read->getFirstFrameNumber(), size_t(5'000'000'000));
    EXPECT_EQ(read->getLastFrameNumber(), size_t(5'000'000'100));
    EXPECT_EQ(read->getMediaType(), MediaType::videoFile);
}

// A dragged still keeps its type, so its duration stays the operator's.
TEST(GuiMediaJson, DraggedImageSlotKeepsItsTypeAndItsDurationField) {
    GuiMediaItemFactory factory;
    GuiMediaSlot still(SlotIdentifier{2, 4},
                       slotFromJson(R"({"name": "Logo", "contentUrl": "file:///logo.png",
                           "customDuration": 8, "metadata": {"type": "imageFile"}})"));
    // Checked before the round trip, so that a failure further down can be put down to the JSON
    // and not to the conversion from the SDK slot.
    ASSERT_EQ(still.toSdkMediaSlot().getCustomMediaDuration(), 8.0);
    auto read = std::dynamic_pointer_cast<GuiMediaSlot>(
        GuiMediaItemFactory::createObject(MediaItemType::Slot, still.toJson()));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getMediaType(), MediaType::imageFile);
    // The GUI slot has a single duration, and the media type decides which SDK field it fills. For
    // an image the 8 seconds are the custom duration and the inherent one stays empty; the video
    // in the fixture fills the inherent one instead.
    const MediaSlot sdk = read->toSdkMediaSlot();
    EXPECT_EQ(sdk.getCustomMediaDuration(), 8.0);
    EXPECT_EQ(sdk.getInherentMediaDuration(), std::nullopt);

    // Drag data that names the type under "type" reads as well.
    QJsonObject older = still.toJson();
    // mediaType has to go, so that only the other key can supply the type. The value is a
    // different one too, which shows that it was really read from there.
    older.remove(QLatin1String("mediaType"));
    older.insert(QLatin1String("type"), QStringLiteral("imageSequence"));
    read = std::dynamic_pointer_cast<GuiMediaSlot>(
        GuiMediaItemFactory::createObject(MediaItemType::Slot, older));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getMediaType(), MediaType::imageSequence);
}

TEST(GuiMediaJson, SlotJsonEdgeCases) {
    GuiMediaSlot slot;
    // Collection 0 names no slot, so the identifier is written as empty text and read back below
    // as {0, 0}; the 5 is lost on purpose.
    slot.setId(SlotIdentifier{0, 5});
    slot.setFrameRate(25.0);
    QJsonObject json = slot.toJson();
    EXPECT_EQ(json.value(QLatin1String("id")).toString(), QString());
    // The key is there with the value null. That matters, because drag data without an outpoint
    // key is refused, as the malformed cases show.
    EXPECT_TRUE(json.value(QLatin1String("outpoint")).isNull());
    // A frame rate alone is no image sequence.
    EXPECT_TRUE(json.value(QLatin1String("imageSequence")).isNull());
    EXPECT_FALSE(json.contains(QLatin1String("mediaType")));

    GuiMediaSlot read;
    // Gives the reading slot an outpoint first, so that the null in the JSON has something to
    // clear.
    read.setOutpoint(3.0);
    ASSERT_TRUE(read.fromJson(json));
    EXPECT_EQ(read.getId(), (SlotIdentifier{0, 0}));
    EXPECT_EQ(read.getOutpoint(), std::nullopt);
}

TEST(GuiMediaJson, MalformedDragDataIsRefused) {
    GuiMediaItemFactory factory;
    // Each case below changes one key of this object, so a refusal can only be due to that key.
    const QJsonObject valid = GuiMediaSlot(SlotIdentifier{1, 1}, richSlot()).toJson();
    struct Case {
        const char* name;
        QString key;
        QJsonValue value; // undefined: the key is removed
    };
    const Case cases[] = {
        {"no duration type", QStringLiteral("durationType"), QJsonValue(QJsonValue::Undefined)},
        {"duration type spelt with a capital", QStringLiteral("durationType"),
         QStringLiteral("Infinite")},
        {"outpoint as text", QStringLiteral("outpoint"), QStringLiteral("9")},
        {"no outpoint", QStringLiteral("outpoint"), QJsonValue(QJsonValue::Undefined)},
        {"name as number", QStringLiteral("name"), 3},
        {"image sequence without its last frame", QStringLiteral("imageSequence"),
         QJsonObject{{QStringLiteral("framerate"), 25}, {QStringLiteral("firstFrame"), 1}}},
        {"image sequence as a number", QStringLiteral("imageSequence"), 25},
        {"unknown media type", QStringLiteral("mediaType"), QStringLiteral("film")},
        {"media type as number", QStringLiteral("mediaType"), 1},
    };
    // Each damaged object is tried twice: through the factory, which must return null, and
    // directly on an existing slot, which must refuse it.
    for (const Case& item : cases) {
        QJsonObject json = valid;
        if (item.value.isUndefined())
            json.remove(item.key);
        else
            json.insert(item.key, item.value);
        EXPECT_EQ(GuiMediaItemFactory::createObject(MediaItemType::Slot, json), nullptr)
            << item.name;
        // The object itself is left as it was.
        GuiMediaSlot untouched;
        untouched.setName(QStringLiteral("kept"));
        // All but one of the cases still carry the valid name Take 3. A reader that stored fields
        // as it went and failed later would leave that name behind, so checking has to be finished
        // before anything is written.
        EXPECT_FALSE(untouched.fromJson(json)) << item.name;
        EXPECT_EQ(untouched.getName(), QStringLiteral("kept")) << item.name;
    }
    // An empty object lacks the required keys of all four kinds.
    for (MediaItemType type : {MediaItemType::Collection, MediaItemType::Slot,
                               MediaItemType::Playlist, MediaItemType::PlaylistEntry})
        EXPECT_EQ(GuiMediaItemFactory::createObject(type, QJsonObject()), nullptr)
            << static_cast<int>(type);
    // The data is good here and only the type number is not, so null comes from the choice of
    // type.
    EXPECT_EQ(GuiMediaItemFactory::createObject(MediaItemType(0), valid), nullptr);
    EXPECT_EQ(GuiMediaItemFactory::createObject(MediaItemType(7), valid), nullptr);
}

TEST(GuiMediaJson, PlaylistAndCollection) {
    GuiMediaItemFactory factory;
    GuiMediaItemFactory second;
    Playlist sdk("Evening", {});
    GuiPlaylist playlist(4, &sdk);
    // The SDK playlist is empty, so count and duration are set by hand to have something to carry
    // over.
    playlist.setEntryCount(12);
    playlist.setDuration(93.5);
    playlist.setHasInfiniteMedia(true);
    auto read = std::dynamic_pointer_cast<GuiPlaylist>(
        GuiMediaItemFactory::createObject(MediaItemType::Playlist, playlist.toJson()));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getName(), QStringLiteral("Evening"));
    EXPECT_EQ(read->getNumber(), 4);
    EXPECT_EQ(read->getEntryCount(), 12u);
    EXPECT_EQ(read->getDuration(), 93.5);
    // The flag was set above but is not part of the playlist's JSON, so the new object has its
    // default.
    EXPECT_FALSE(read->getHasInfiniteMedia());

    // The number is optional and becomes 0 when it is missing; the entry count is required, and
    // without it no playlist is made.
    read = std::dynamic_pointer_cast<GuiPlaylist>(GuiMediaItemFactory::createObject(
        MediaItemType::Playlist, jsonObject(R"({"name": "n", "entryCount": 1, "duration": 2})")));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getNumber(), 0);
    EXPECT_EQ(GuiMediaItemFactory::createObject(MediaItemType::Playlist,
                                                jsonObject(R"({"name": "n", "duration": 2})")),
              nullptr);

    auto collection =
        std::dynamic_pointer_cast<GuiMediaCollection>(GuiMediaItemFactory::createObject(
            MediaItemType::Collection, jsonObject(R"({"index": 7, "name": "News", "size": 3})")));
    ASSERT_TRUE(collection);
    EXPECT_EQ(collection->index, 7u);
    EXPECT_EQ(collection->name, QStringLiteral("News"));
    EXPECT_EQ(collection->size, 3);
}

TEST(GuiMediaJson, EntryRoundTripsWithItsSlot) {
    GuiMediaItemFactory factory;
    PlaylistEntry sdk("core://collections/3/slots/12", EndAction::repeat,
                      TransitionType::dipToColor, 1.25);
    auto slot = std::make_shared<GuiMediaSlot>(SlotIdentifier{3, 12}, richSlot());
    // The three numbers are playlist 2 and entry address 4.0; the address alone appears as text in
    // the JSON.
    GuiPlaylistEntry entry(EntryIdentifier(2, 4, 0), &sdk, slot);
    entry.setRuntimeBefore(10);
    entry.setRuntimeAfter(22.5);
    const QJsonObject json = entry.toJson();
    EXPECT_EQ(json.value(QLatin1String("entryAddress")).toString(), QStringLiteral("4.0"));

    auto read = std::dynamic_pointer_cast<GuiPlaylistEntry>(
        GuiMediaItemFactory::createObject(MediaItemType::PlaylistEntry, json));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getId(), EntryIdentifier(2, 4, 0));
    EXPECT_EQ(read->getPlaylistIndex(), 2u);
    EXPECT_EQ(read->getSlotId(), (SlotIdentifier{3, 12}));
    EXPECT_EQ(read->getEndAction(), EndAction::repeat);
    EXPECT_EQ(read->getTransitionType(), TransitionType::dipToColor);
    EXPECT_EQ(read->getTransitionDuration(), 1.25);
    EXPECT_EQ(read->getRuntimeBefore(), 10);
    EXPECT_EQ(read->getRuntimeAfter(), 22.5);
    ASSERT_TRUE(read->getSlot());
    // The slot is written into the entry's JSON and built anew from it, so the read entry has an
    // equal slot but does not share the original object.
    EXPECT_NE(read->getSlot(), slot);
    EXPECT_EQ(read->getSlot()->getName(), QStringLiteral("Take 3"));
    // Covers media URL, end action, transition and its duration in one comparison.
    EXPECT_EQ(read->toSdkEntry(), sdk);

    // Without a slot: an empty object, read back as no slot.
    GuiPlaylistEntry bare(EntryIdentifier(2, 5, 0), &sdk, nullptr);
    EXPECT_EQ(bare.toJson().value(QLatin1String("slot")).toObject(), QJsonObject());
    read = std::dynamic_pointer_cast<GuiPlaylistEntry>(
        GuiMediaItemFactory::createObject(MediaItemType::PlaylistEntry, bare.toJson()));
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->getSlot());
}

} // namespace
} // namespace tessarine::test
