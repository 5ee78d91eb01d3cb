/*
 * Registers the source type, then the object whose "sources" map refers to it.
 */
#include "glimvane/timecode/register_timecode.h"

#include "glimvane/timecode/timecode_source.h"
#include "glimvane/timecode/timecodes_object.h"

namespace tessarine {

void registerTimecode() {
    TimecodeSource::registerType();
    TimecodesObject::registerType();
}

} // namespace tessarine
