#pragma once
// The fixed skeleton of every scene ("/device"): show configuration, system object, timecode
// sources and the players array, always made of the real classes whatever factories are set.
#include "glimvane/core/object.h"
#include "glimvane/util/export.h"

namespace tessarine {

class GLIM_EXPORT Device : public Object {
public:
    // Builds the children "showConfiguration", "system", "timecodes" and "players", in order.
    Device();
    ~Device() override;

    // No factory: only the scene makes a device.
    static void registerType();
};

} // namespace tessarine
