#pragma once
// One timecode input or generator of the device ("/device/timecodes/sources/<id>"): the
// timecode it reports, read with the operator's offset applied and wrapped into one day, and
// its kind, signal status and decoding settings.
#include "glimvane/core/object.h"
#include "glimvane/timecode/timecode.h"
#include "glimvane/timecode/timecode_enums.h"
#include "glimvane/util/export.h"

#include <cstdint>

namespace tessarine {

class GLIM_EXPORT TimecodeSource : public Object {
public:
    static void registerType();

    // The raw timecode moved by round(offset x rate) frames, rounded half away from zero, and
    // brought into one day. A timecode without a positive, finite rate cannot be wrapped: it
    // is given back as the source reported it.
    Timecode getTimecode() const;
    const Timecode& getRawTimecode() const { return rawTimecode_; }
    double getOffset() const { return offset_; }
    TimecodeSourceType getType() const { return type_; }
    TimecodeSourceStatus getStatus() const { return status_; }
    TimecodeSourceError getError() const { return error_; }
    int32_t getInputLatency() const { return inputLatency_; }
    bool isReversed() const { return reverse_; }
    LTCDecodingMode getMode() const { return mode_; }

    // Each stores the value and, while the source is in a scene, queues the change for the
    // scene's listeners.
    void setTimecode(Timecode timecode);
    void setOffset(double seconds);
    void setType(TimecodeSourceType type);
    // Any status but error also clears the error reason.
    void setStatus(TimecodeSourceStatus status);
    void setError(TimecodeSourceError error);
    void setInputLatency(int32_t milliseconds);
    void setIsReversed(bool reverse);
    void setMode(LTCDecodingMode mode);

    void onSceneEnter(Scene* scene) override;
    void onSceneExit(Scene* scene) override;

    // Frames in one day at the timecode's rate: the rate rounded up times 86 400, less the
    // labels that drop-frame numbering skips (2 589 408 at 29.97 drop frame). False for a rate that
    // is not positive and finite, or whose day does not fit in 64 bits.
    static bool framesPerDay(const Timecode& timecode, int64_t& frames);

private:
    void changed();

    Scene* scene_ = nullptr;
    Timecode rawTimecode_;
    double offset_ = 0.0;
    TimecodeSourceType type_ = TimecodeSourceType::unknown;
    TimecodeSourceStatus status_ = TimecodeSourceStatus::ok;
    TimecodeSourceError error_ = TimecodeSourceError::none;
    int32_t inputLatency_ = -1;
    bool reverse_ = false;
    LTCDecodingMode mode_ = LTCDecodingMode::unknown;
};

} // namespace tessarine
