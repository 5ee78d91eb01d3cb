#pragma once
// The SDK keeps calendar values in UTC; this is the whole of its zone support.
#include "glimvane/util/export.h"

#include <string>

namespace tessarine {

class GLIM_EXPORT timezone {
public:
    static std::string getCurrentName();
    // Minutes east of UTC.
    static int getCurrentOffset();
    // "+hh:mm" of the current offset.
    static std::string getIsoString();
};

} // namespace tessarine
