#pragma once
// The device's timecode sources ("/device/timecodes"): the map "sources" of TimecodeSource
// objects by source id, and the scene methods that drive the server's timecode generators.
#include "glimvane/core/object.h"
#include "glimvane/util/export.h"

#include <memory>
#include <string>

namespace tessarine {

// The server's timecode generators, implemented by the server program.
class GLIM_EXPORT TimecodeSourceInterface {
public:
    virtual ~TimecodeSourceInterface();
    virtual void playTimecode(const std::string& timecodeSourceId) = 0;
    virtual void pauseTimecode(const std::string& timecodeSourceId) = 0;
    virtual void stopTimecode(const std::string& timecodeSourceId) = 0;
    virtual void setTimecodeCurrentTime(const std::string& timecodeSourceId,
                                        double currentTime) = 0;
};

class GLIM_EXPORT TimecodesObject : public Object {
public:
    TimecodesObject();
    ~TimecodesObject() override;

    // Made by the device only; no factory.
    static void registerType();

    // Each reaches the interface while its owner keeps it alive, else does nothing.
    void playTimecode(const std::string& timecodeSourceId);
    void pauseTimecode(const std::string& timecodeSourceId);
    void stopTimecode(const std::string& timecodeSourceId);
    void setTimecodeCurrentTime(const std::string& timecodeSourceId, double currentTime);

    void setTimecodeSourceInterface(std::weak_ptr<TimecodeSourceInterface> sourceInterface);

private:
    std::weak_ptr<TimecodeSourceInterface> interface_;
};

} // namespace tessarine
