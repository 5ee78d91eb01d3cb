/*
 * Gives a fixed time zone of zero offset and formats that offset in minutes as sign, hours and
 * minutes, so getIsoString yields +00:00.
 */
#include "glimvane/time/timezone.h"

#include <cstdio>
#include <cstdlib>

namespace tessarine {

std::string timezone::getCurrentName() {
    return "unsupported";
}

int timezone::getCurrentOffset() {
    return 0;
}

std::string timezone::getIsoString() {
    int const offset = getCurrentOffset();
    int const magnitude = std::abs(offset);
    char text[16];
    std::snprintf(text, sizeof text, "%c%02d:%02d", offset < 0 ? '-' : '+', magnitude / 60,
                  magnitude % 60);
    return text;
}

} // namespace tessarine
