#pragma once
// The sending side of the server's patch link, as commands see it: each patch goes out as one
// line. The result tells whether the line was written.
#include "common/vey_export.h"

namespace tessarine {

class Patch;
class PatchOp;

class VEY_EXPORT PatchTransceiver {
public:
    virtual ~PatchTransceiver();

    virtual bool sendPatch(const Patch& patch) const = 0;
    virtual bool sendPatch(const PatchOp& op) const = 0;
};

} // namespace tessarine
