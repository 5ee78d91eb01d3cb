/*
 * Holds a timecode with its offset and state, and exposes them as properties. Setters store the
 * value and then have the scene, if there is one, check this object for changed properties. The
 * offset is never folded into the stored timecode: getTimecode applies it on each read and wraps
 * the result into one day.
 */
#include "glimvane/timecode/timecode_source.h"

#include "core/describe_method.h"
#include "glimvane/core/accessor.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/object/scene.h"
#include "timecode/drop_frame.h"

#include <cmath>
#include <limits>

namespace tessarine {

namespace {

constexpr int64_t kSecondsPerDay = 86400;

// The remainder takes the sign of count, so negative ones are moved up by a day: at 25 fps, -1
// becomes 2159999. The day must be positive.
int64_t wrap(int64_t count, int64_t day) {
    const int64_t rest = count % day;
    return rest < 0 ? rest + day : rest;
}

} // namespace

bool TimecodeSource::framesPerDay(const Timecode& timecode, int64_t& frames) {
    const double rate = timecode.frameRate;
    if (!(rate > 0.0) || !std::isfinite(rate))
        return false;
    // Computed in double first, so that a day too long for int64 is refused before any conversion.
    // A rate that passes gives a day of at least 86400 frames, so wrap never divides by zero.
    const double day = std::ceil(rate) * double(kSecondsPerDay);
    if (!(day < 9.0e18))
        return false;
    // The day of the timecode's own text, which may skip labels.
    frames =
        rate < 1e12 ? dropframe::framesPerDay(rate, timecode.dropFrame) : static_cast<int64_t>(day);
    return true;
}

// Without a usable day length the stored timecode is returned as it is, with no offset applied.
Timecode TimecodeSource::getTimecode() const {
    Timecode result = rawTimecode_;
    int64_t day = 0;
    if (!framesPerDay(result, day))
        return result;
    // Both parts are wrapped before they are added, so that no sum can overflow.
    int64_t count = wrap(result.frameCount, day);
    // The offset is in seconds: 3600 at 25 fps shifts by 90000 frames. Reducing it by fmod keeps
    // the conversion to int64 in range whatever the offset, and the final wrap handles a negative
    // sum.
    const double shift = std::round(offset_ * result.frameRate);
    if (std::isfinite(shift))
        count += static_cast<int64_t>(std::fmod(shift, double(day)));
    result.frameCount = wrap(count, day);
    return result;
}

void TimecodeSource::changed() {
    if (scene_)
        scene_->checkAndNotifyChangedProperties(this);
}

// Takes the timecode before the offset. With an offset of 1 second at 25 fps, setting frame 0
// reads back as frame 25, so writing back a value that was read shifts it again.
void TimecodeSource::setTimecode(Timecode timecode) {
    rawTimecode_ = timecode;
    changed();
}

void TimecodeSource::setOffset(double seconds) {
    offset_ = seconds;
    changed();
}

void TimecodeSource::setType(TimecodeSourceType type) {
    type_ = type;
    changed();
}

// Leaving the error status clears the reason before the notification, so that one check of the
// properties sees both changes. The reverse does not hold: setError leaves the status alone.
void TimecodeSource::setStatus(TimecodeSourceStatus status) {
    status_ = status;
    if (status != TimecodeSourceStatus::error)
        error_ = TimecodeSourceError::none;
    changed();
}

void TimecodeSource::setError(TimecodeSourceError error) {
    error_ = error;
    changed();
}

void TimecodeSource::setInputLatency(int32_t milliseconds) {
    inputLatency_ = milliseconds;
    changed();
}

void TimecodeSource::setIsReversed(bool reverse) {
    reverse_ = reverse;
    changed();
}

void TimecodeSource::setMode(LTCDecodingMode mode) {
    mode_ = mode;
    changed();
}

// Outside a scene the setters still store their values but notify nobody.
void TimecodeSource::onSceneEnter(Scene* scene) { scene_ = scene; }
void TimecodeSource::onSceneExit(Scene*) { scene_ = nullptr; }

void TimecodeSource::registerType() {
    using T = TimecodeSource;
    TypeInfo* type = TypeInfo::add("TimecodeSource", typeid(T), TypeInfo::get(typeid(Object)));
    if (!type)
        return;
    type->setFactory(new ObjectFactoryImpl<T>);
    type->addTimecode("timecode", new GetSetAccessor<T, Timecode, &T::getTimecode, &T::setTimecode>,
                      "Get the timecode of this timecode source");
    type->addDouble("offset", 0.0, new GetSetAccessor<T, double, &T::getOffset, &T::setOffset>,
                    "Timecode offset of this timecode source");
    type->addEnum("type", "unknown", enumTable<TimecodeSourceType>().data(),
                  new EnumGetSetAccessor<T, TimecodeSourceType, &T::getType, &T::setType>,
                  "Type of this timecode source");
    type->addEnum("status", "ok", enumTable<TimecodeSourceStatus>().data(),
                  new EnumGetSetAccessor<T, TimecodeSourceStatus, &T::getStatus, &T::setStatus>,
                  "Status of this timecode source");
    type->addEnum("errorReason", "none", enumTable<TimecodeSourceError>().data(),
                  new EnumGetSetAccessor<T, TimecodeSourceError, &T::getError, &T::setError>,
                  "Error for the error status of this timecode source");
    type->addInt("inputLatency", -1,
                 new GetSetAccessor<T, int32_t, &T::getInputLatency, &T::setInputLatency>,
                 "Input latency in milliseconds of this timecode source");
    type->addBool("reverse", false, new GetSetAccessor<T, bool, &T::isReversed, &T::setIsReversed>,
                  "Set to true if this source is reversed");
    type->addEnum("mode", "unknown", enumTable<LTCDecodingMode>().data(),
                  new EnumGetSetAccessor<T, LTCDecodingMode, &T::getMode, &T::setMode>,
                  "LTC Decoding mode of this timecode source");
    // The offset can be set both as a property and through this method; both end in the same
    // setter and notify alike.
    type->addMethod("setOffset", new MethodImpl(&T::setOffset));
    describeMethod(type, "setOffset", "Set the timecode offset of this timecode source",
                   {"offset"});
}

} // namespace tessarine
