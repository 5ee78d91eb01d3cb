/*
 * Translates a timecode format into its frame rate and drop-frame flag.
 */
#include "glimvane/timecode/timecode_enums.h"

#include "glimvane/util/log.h"

namespace tessarine {

bool toPair(TimecodeFormat format, std::pair<double, bool>& out) {
    switch (format) {
    // 1000 is the rate that formatTimecode prints with milliseconds.
    case TimecodeFormat::Realtime: out = {1000.0, false}; return true;
    case TimecodeFormat::Fps23_976: out = {23.976, false}; return true;
    case TimecodeFormat::Fps24: out = {24.0, false}; return true;
    case TimecodeFormat::Fps25: out = {25.0, false}; return true;
    case TimecodeFormat::Fps29_97NDF: out = {29.97, false}; return true;
    case TimecodeFormat::Fps29_97DF: out = {29.97, true}; return true;
    case TimecodeFormat::Fps30: out = {30.0, false}; return true;
    default: break;
    }
    // An unlisted format leaves out untouched, so callers must test the result before using it.
    TLOG_WARNING("Unsupported timecode format");
    return false;
}

} // namespace tessarine
