/*
 * Holds one library slot's values for the views and converts them from and to the SDK's MediaSlot
 * and the slot JSON. The setters and apply go through assignChanged, so listeners hear of real
 * changes, while the constructors and fromJson fill the fields directly. Adjustments have two
 * homes: plain values at first, then three QObjects made when geometry(), colors() or volume() is
 * first called, which hold the current values from then on. adjustmentValues() reads from
 * whichever is in force, so other code should go through it. Volume is in decibels here and a
 * linear gain in the SDK.
 */
#include "common/media/guimediaslot.h"

#include "common/media/mediaurltext.h"
#include "common/media/assignchanged.h"
#include "common/media/slotidfromurl.h"

#include "glimvane/core/enum.h"
#include "glimvane/media/media_slot.h"

#include <QtCore/QJsonObject>
#include <QtCore/QThread>

#include <algorithm>
#include <cmath>

namespace tessarine {

namespace {

// The two texts the JSON knows for a duration type, shared by toJson, validateJson and fromJson; a
// finite duration is written as "manual".
const QLatin1String kManualDuration("manual");
const QLatin1String kInfiniteDuration("infinite");

QString durationTypeName(MediaDurationType type) {
    return type == MediaDurationType::infinite ? kInfiniteDuration : kManualDuration;
}

// Decibels from a linear gain; a gain of 0 is -200 dB.
double gainToDecibels(double gain) { return 20.0 * std::log10(std::max(gain, 1e-10)); }

// Inverse of gainToDecibels: -20 dB gives 0.1 and 0 dB gives 1. Because of the floor there, a gain
// of 0 becomes -200 dB and returns as 1e-10, not as exactly 0.
double decibelsToGain(double decibels) { return std::pow(10.0, decibels / 20.0); }

// Empty both for a value that is not text and for a name that fromStr does not know, so
// validateJson can refuse either with one test.
std::optional<MediaType> mediaTypeOf(const QJsonValue& value) {
    if (!value.isString())
        return std::nullopt;
    MediaType type = MediaType::unknown;
    if (!fromStr(value.toString().toStdString(), type))
        return std::nullopt;
    return type;
}

// The slot JSON's media type: written under "mediaType"; "type" is read too, as older drag data
// carries it.
const QJsonValue* mediaTypeValue(const QJsonObject& json, QJsonValue& holder) {
    // The order decides: when both keys are present, "mediaType" wins and "type" is not looked at.
    for (QLatin1String key : {QLatin1String("mediaType"), QLatin1String("type")}) {
        if (json.contains(key)) {
            // json.value() returns a temporary, so the value is parked in the caller's holder; the
            // returned pointer is good for as long as that holder lives.
            holder = json.value(key);
            return &holder;
        }
    }
    // Neither key is present, which is valid: the media type is optional.
    return nullptr;
}

} // namespace

GuiMediaSlot::GuiMediaSlot() : GuiMediaSlot(SlotIdentifier{}, MediaSlot()) {}

GuiMediaSlot::GuiMediaSlot(SlotIdentifier id, const MediaSlot& slot)
    : GuiMediaItem(nullptr), id_(id), name_(QString::fromStdString(slot.getName())),
      url_(QUrl(QString::fromStdString(slot.getUrl()), QUrl::TolerantMode)),
      inpoint_(slot.getInpoint()), outpoint_(slot.getOutpoint()),
      duration_(slot.getEffectiveMediaDuration()), isPlayable_(slot.getIsPlayable()),
      durationType_(slot.getDurationType()), frameRate_(slot.getFrameRate()) {
    if (slot.getFirstFrameNum())
        firstFrameNumber_ = static_cast<size_t>(*slot.getFirstFrameNum());
    if (slot.getLastFrameNum())
        lastFrameNumber_ = static_cast<size_t>(*slot.getLastFrameNum());
    const MediaMetadata& metadata = slot.getMetadata();
    // An unknown type is kept as no type at all, and toJson then leaves the key out.
    if (metadata.type != MediaType::unknown)
        mediaType_ = metadata.type;

    // Stored as plain values; the adjustment objects are not made until someone asks for them.
    adjustmentValues_.color = slot.getColorAdjustments();
    adjustmentValues_.geometry = slot.getGeometryAdjustments();
    const VolumeAdjustments& volume = slot.getVolumeAdjustments();
    adjustmentValues_.volumeDecibels = gainToDecibels(volume.level);
    adjustmentValues_.muted = volume.mute;
    // The picture size comes from the first video stream, or from the image when there is no
    // video. With neither, for example sound alone, the default resolution stays.
    if (!metadata.video.empty()) {
        const FrameInfo& frame = metadata.video.front().frame;
        adjustmentValues_.resolutionWidth = frame.width;
        adjustmentValues_.resolutionHeight = frame.height;
    } else if (metadata.image) {
        adjustmentValues_.resolutionWidth = metadata.image->frame.width;
        adjustmentValues_.resolutionHeight = metadata.image->frame.height;
    }
}

// Starts as an empty slot and takes the values over through apply, so the copy gets adjustment
// objects of its own when asked. It also joins the source's parent, which Qt allows only if that
// parent lives in the thread making the copy.
GuiMediaSlot::GuiMediaSlot(const GuiMediaSlot& other) : GuiMediaSlot() {
    setParent(other.parent());
    apply(other);
}

GuiMediaSlot::~GuiMediaSlot() = default;

// The adjustment objects are not QObject children of the slot, so moveToThread on the slot does
// not take them along and they are moved by hand. Qt requires this to be called from the thread
// the objects live in, and the slot to have no parent.
void GuiMediaSlot::moveWithAdjustmentsToThread(QThread* thread) {
    moveToThread(thread);
    // Objects made later are made in the slot's thread.
    if (!geometry_)
        return;
    geometry_->moveToThread(thread);
    colors_->moveToThread(thread);
    volume_->moveToThread(thread);
}

// The first call makes all three adjustment objects, not just this one. The slot owns the returned
// object, so the caller must not delete it.
GeometryAdjustment* GuiMediaSlot::geometry() const {
    makeAdjustmentObjects();
    return geometry_.get();
}

ColorAdjustment* GuiMediaSlot::colors() const {
    makeAdjustmentObjects();
    return colors_.get();
}

VolumeAdjustment* GuiMediaSlot::volume() const {
    makeAdjustmentObjects();
    return volume_.get();
}

void GuiMediaSlot::makeAdjustmentObjects() const {
    // The three objects are made together, so geometry_ alone tells whether they exist.
    if (geometry_)
        return;
    geometry_ = std::make_unique<GeometryAdjustment>();
    colors_ = std::make_unique<ColorAdjustment>();
    volume_ = std::make_unique<VolumeAdjustment>();
    // New objects belong to the calling thread, which may not be the slot's. The calling thread
    // has to push them over itself, since Qt does not let another thread pull an object in.
    if (QThread* own = thread(); own != QThread::currentThread()) {
        geometry_->moveToThread(own);
        colors_->moveToThread(own);
        volume_->moveToThread(own);
    }
    // Hands the stored values to the objects. From here on adjustmentValues_ is no longer read, as
    // the objects have taken its place.
    applyAdjustments(adjustmentValues_);
}

GuiMediaSlot::AdjustmentValues GuiMediaSlot::adjustmentValues() const {
    // Once the objects exist, edits from QML land in them and the stored copy is out of date, so
    // the values below are gathered from the objects.
    if (!geometry_)
        return adjustmentValues_;
    AdjustmentValues values;
    values.geometry.fitMode = static_cast<FitMode>(static_cast<int>(geometry_->fitMode()));
    values.geometry.alignment = static_cast<Alignment>(static_cast<int>(geometry_->alignment()));
    values.geometry.flipX = geometry_->flipX();
    values.geometry.flipY = geometry_->flipY();
    values.geometry.scaleX = geometry_->scale().x;
    values.geometry.scaleY = geometry_->scale().y;
    values.geometry.rotate = geometry_->rotation();
    values.geometry.translateX = geometry_->transform().x;
    values.geometry.translateY = geometry_->transform().y;
    values.resolutionWidth = geometry_->resolution().x;
    values.resolutionHeight = geometry_->resolution().y;
    values.color.hue = colors_->hue();
    values.color.r = colors_->rgb().r;
    values.color.g = colors_->rgb().g;
    values.color.b = colors_->rgb().b;
    values.color.saturation = colors_->saturation();
    values.color.contrast = colors_->contrast();
    values.color.brightness = colors_->brightness();
    values.color.gamma = colors_->gamma();
    values.volumeDecibels = volume_->volumeLevel();
    values.muted = volume_->isMuted();
    return values;
}

// Property by property in the objects' own order, so that only changed values signal.
void GuiMediaSlot::applyAdjustments(const AdjustmentValues& values) const {
    // The three objects must exist before this is called. The function can be const because it
    // changes the objects behind the pointers, not the pointers themselves.
    const GeometryAdjustments& geometry = values.geometry;
    geometry_->setResolution(Vector2D(values.resolutionWidth, values.resolutionHeight));
    geometry_->setTransform(Vector2D(geometry.translateX, geometry.translateY));
    geometry_->setScale(Vector2D(geometry.scaleX, geometry.scaleY));
    geometry_->setRotation(geometry.rotate);
    geometry_->setFlipX(geometry.flipX);
    geometry_->setFlipY(geometry.flipY);
    geometry_->applyFitMode(geometry.fitMode);
    geometry_->applyAlignment(geometry.alignment);
    const ColorAdjustments& color = values.color;
    colors_->setBrightness(color.brightness);
    colors_->setContrast(color.contrast);
    colors_->setGamma(color.gamma);
    colors_->setSaturation(color.saturation);
    colors_->setHue(color.hue);
    colors_->setRgb(Rgb(color.r, color.g, color.b));
    volume_->setVolumeLevel(values.volumeDecibels);
    volume_->setIsMuted(values.muted);
}

void GuiMediaSlot::setId(const SlotIdentifier& id) {
    assignChanged(id_, id, this, &GuiMediaSlot::idChanged);
}

QUrl GuiMediaSlot::getUrl() const { return url_.toUrl(); }

void GuiMediaSlot::setUrl(const QUrl& url) {
    // Converted first, so the comparison is between two values in the stored form.
    assignChanged(url_, CompactUrl(url), this, &GuiMediaSlot::urlChanged);
}

void GuiMediaSlot::setName(const QString& name) {
    assignChanged(name_, name, this, &GuiMediaSlot::nameChanged);
}

void GuiMediaSlot::setInpoint(double inpoint) {
    assignChanged(inpoint_, inpoint, this, &GuiMediaSlot::inpointChanged);
}

void GuiMediaSlot::setOutpoint(std::optional<double> outpoint) {
    assignChanged(outpoint_, outpoint, this, &GuiMediaSlot::outpointChanged);
}

void GuiMediaSlot::setDuration(double duration) {
    assignChanged(duration_, duration, this, &GuiMediaSlot::durationChanged);
}

void GuiMediaSlot::setIsPlayable(bool isPlayable) {
    assignChanged(isPlayable_, isPlayable, this, &GuiMediaSlot::isPlayableChanged);
}

void GuiMediaSlot::setDurationType(MediaDurationType durationType) {
    assignChanged(durationType_, durationType, this, &GuiMediaSlot::durationTypeChanged);
}

void GuiMediaSlot::setFrameRate(std::optional<qreal> frameRate) {
    assignChanged(frameRate_, frameRate, this, &GuiMediaSlot::frameRateChanged);
}

void GuiMediaSlot::setFirstFrameNumber(std::optional<size_t> frame) {
    assignChanged(firstFrameNumber_, frame, this, &GuiMediaSlot::firstFrameNumberChanged);
}

void GuiMediaSlot::setLastFrameNumber(std::optional<size_t> frame) {
    assignChanged(lastFrameNumber_, frame, this, &GuiMediaSlot::lastFrameNumberChanged);
}

void GuiMediaSlot::setMediaType(std::optional<MediaType> mediaType) {
    assignChanged(mediaType_, mediaType, this, &GuiMediaSlot::mediaTypeChanged);
}

// Takes over the values field by field, so a view following this object hears just about what
// differs. Signals go out along the way, and a handler may still see later fields with their old
// values.
void GuiMediaSlot::apply(const GuiMediaSlot& other) {
    setId(other.id_);
    setName(other.name_);
    // Both sides already hold the compact form, so it is compared directly, without the detour
    // through QUrl that setUrl would take.
    assignChanged(url_, other.url_, this, &GuiMediaSlot::urlChanged);
    setInpoint(other.inpoint_);
    setOutpoint(other.outpoint_);
    setDuration(other.duration_);
    setIsPlayable(other.isPlayable_);
    setDurationType(other.durationType_);
    setFrameRate(other.frameRate_);
    setFirstFrameNumber(other.firstFrameNumber_);
    setLastFrameNumber(other.lastFrameNumber_);
    setMediaType(other.mediaType_);
    // Objects nobody has asked for cannot have listeners: the values alone are taken.
    if (geometry_)
        applyAdjustments(other.adjustmentValues());
    else
        adjustmentValues_ = other.adjustmentValues();
}

// Unlike the copy constructor, assignment leaves the parent alone.
GuiMediaSlot& GuiMediaSlot::operator=(const GuiMediaSlot& other) {
    apply(other);
    return *this;
}

// Writes the form that validateJson accepts and fromJson reads. Adjustments are not part of it, so
// a slot rebuilt from this JSON has default ones.
QJsonObject GuiMediaSlot::toJson() const {
    QJsonObject json;
    const std::optional<std::string> idUrl = id_.url();
    // An identifier without a URL is written as empty text, not as null, because validateJson
    // insists on a string.
    json.insert(QLatin1String("id"), idUrl ? QString::fromStdString(*idUrl) : QString());
    json.insert(QLatin1String("name"), name_);
    json.insert(QLatin1String("contentUrl"), encodeMediaUrl(url_.toUrl()));
    json.insert(QLatin1String("inpoint"), inpoint_);
    // A missing outpoint is written as null and the key stays, since validateJson requires it to
    // be present.
    json.insert(QLatin1String("outpoint"), outpoint_ ? QJsonValue(*outpoint_) : QJsonValue());
    json.insert(QLatin1String("duration"), duration_);
    json.insert(QLatin1String("isPlayable"), isPlayable_);
    json.insert(QLatin1String("durationType"), durationTypeName(durationType_));
    // The image sequence is written when its three values are all known. With one missing, null is
    // written, because validateJson refuses an incomplete object.
    if (frameRate_ && firstFrameNumber_ && lastFrameNumber_) {
        json.insert(QLatin1String("imageSequence"),
                    QJsonObject{{QLatin1String("framerate"), *frameRate_},
                                {QLatin1String("firstFrame"), qint64(*firstFrameNumber_)},
                                {QLatin1String("lastFrame"), qint64(*lastFrameNumber_)}});
    } else {
        json.insert(QLatin1String("imageSequence"), QJsonValue());
    }
    // Left out when there is no type: a null under this key would fail validation, as mediaTypeOf
    // accepts text alone.
    if (mediaType_)
        json.insert(QLatin1String("mediaType"), QString::fromLatin1(toStr(*mediaType_)));
    return json;
}

// Tests everything fromJson relies on, so that reading can go ahead without further checks. JSON
// numbers count as double here, whole ones included.
bool GuiMediaSlot::validateJson(const QJsonObject& json) const {
    if (!json.value(QLatin1String("id")).isString() ||
        !json.value(QLatin1String("name")).isString() ||
        !json.value(QLatin1String("contentUrl")).isString() ||
        !json.value(QLatin1String("inpoint")).isDouble())
        return false;
    if (!json.contains(QLatin1String("outpoint")))
        return false;
    const QJsonValue outpoint = json.value(QLatin1String("outpoint"));
    if (!outpoint.isNull() && !outpoint.isDouble())
        return false;
    if (!json.value(QLatin1String("duration")).isDouble() ||
        !json.value(QLatin1String("isPlayable")).isBool())
        return false;
    const QJsonValue durationType = json.value(QLatin1String("durationType"));
    // The two known texts are the only ones accepted, which lets fromJson treat whatever is not
    // "infinite" as finite.
    if (!durationType.isString() || (durationType.toString() != kInfiniteDuration &&
                                     durationType.toString() != kManualDuration))
        return false;
    const QJsonValue sequence = json.value(QLatin1String("imageSequence"));
    // A missing key and null both mean that the slot is no image sequence; anything else must be
    // an object with three numbers.
    if (!sequence.isUndefined() && !sequence.isNull()) {
        if (!sequence.isObject())
            return false;
        const QJsonObject object = sequence.toObject();
        for (QLatin1String key :
             {QLatin1String("framerate"), QLatin1String("firstFrame"), QLatin1String("lastFrame")})
            if (!object.value(key).isDouble())
                return false;
    }
    QJsonValue holder;
    // A media type may be absent, but one that is present has to be a known name.
    if (const QJsonValue* type = mediaTypeValue(json, holder); type && !mediaTypeOf(*type))
        return false;
    return true;
}

bool GuiMediaSlot::fromJson(const QJsonObject& json) {
    // Validation comes before the first assignment, so refused JSON leaves the slot unchanged. The
    // assignments below send no change signals, and the adjustments are not touched.
    if (!validateJson(json))
        return false;
    // Kept in a variable because slotIdFromUrl takes a pointer and a length, and both must come
    // from the same living buffer.
    const QByteArray idText = json.value(QLatin1String("id")).toString().toUtf8();
    id_ = slotIdFromUrl(idText.constData(), static_cast<size_t>(idText.size()));
    name_ = json.value(QLatin1String("name")).toString();
    url_ = CompactUrl(QUrl(json.value(QLatin1String("contentUrl")).toString(), QUrl::TolerantMode));
    inpoint_ = json.value(QLatin1String("inpoint")).toDouble();
    const QJsonValue outpoint = json.value(QLatin1String("outpoint"));
    // Null stands for no outpoint; without this test it would read as 0.0, an outpoint at the very
    // start.
    outpoint_ = outpoint.isNull() ? std::nullopt : std::optional<double>(outpoint.toDouble());
    duration_ = json.value(QLatin1String("duration")).toDouble();
    isPlayable_ = json.value(QLatin1String("isPlayable")).toBool();
    durationType_ = json.value(QLatin1String("durationType")).toString() == kInfiniteDuration
                        ? MediaDurationType::infinite
                        : MediaDurationType::finite;
    const QJsonValue sequence = json.value(QLatin1String("imageSequence"));
    // After validation this is missing, null or a complete object, so the three numbers can be
    // read without a check.
    if (sequence.isObject()) {
        const QJsonObject object = sequence.toObject();
        frameRate_ = object.value(QLatin1String("framerate")).toDouble();
        firstFrameNumber_ =
            static_cast<size_t>(object.value(QLatin1String("firstFrame")).toInteger());
        lastFrameNumber_ =
            static_cast<size_t>(object.value(QLatin1String("lastFrame")).toInteger());
    }
    QJsonValue holder;
    if (const QJsonValue* type = mediaTypeValue(json, holder))
        mediaType_ = mediaTypeOf(*type);
    return true;
}

MediaSlot GuiMediaSlot::toSdkMediaSlot() const {
    // The URL goes out in the same encoded text that toJson writes as "contentUrl".
    MediaSlot slot(name_.toStdString(), encodeMediaUrl(url_.toUrl()).toStdString());
    slot.setInpoint(inpoint_);
    slot.setOutpoint(outpoint_);
    // A still has no duration of its own: the operator's is the one that counts.
    if (mediaType_ && *mediaType_ == MediaType::imageFile)
        slot.setCustomMediaDuration(duration_);
    else
        slot.setInherentMediaDuration(duration_);
    slot.setIsPlayable(isPlayable_);
    slot.setDurationType(durationType_);
    // The frame rate and frame numbers are set if known; otherwise the SDK slot keeps what its
    // constructor gave it.
    if (frameRate_)
        slot.setFrameRate(*frameRate_);
    if (firstFrameNumber_)
        slot.setFirstFrameNum(static_cast<int32_t>(*firstFrameNumber_));
    if (lastFrameNumber_)
        slot.setLastFrameNum(static_cast<int32_t>(*lastFrameNumber_));

    // Taken through adjustmentValues(), so edits made on the adjustment objects are included.
    const AdjustmentValues values = adjustmentValues();
    slot.setGeometryAdjustments(values.geometry);
    slot.setColorAdjustments(values.color);
    // Back from decibels to the SDK's linear gain: -6 dB becomes about 0.5. Mute travels beside
    // the level, so a muted slot keeps its volume.
    slot.setVolumeAdjustments(
        VolumeAdjustments{decibelsToGain(values.volumeDecibels), values.muted});
    return slot;
}

} // namespace tessarine

#include "moc_guimediaslot.cpp"
