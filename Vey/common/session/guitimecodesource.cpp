/*
 * Reads the time, direction, offset and status of a timecode source from its scene object through
 * pointers looked up by name. The status is also translated from the SDK's enum to the one QML
 * knows.
 */
#include "common/session/guitimecodesource.h"

#include "common/session/sceneobjectwrapper_impl.h"

#include <glimvane/timecode/timecode_enums.h>

namespace tessarine {

GUITimecodeSource::GUITimecodeSource(QObject* parent)
    : SceneObjectWrapper(QStringLiteral("TimecodeSource"), parent) {
    cacheProperties();
}

void GUITimecodeSource::cacheProperties() {
    timecode_ = lookup("timecode");
    reverse_ = lookup("reverse");
    offset_ = lookup("offset");
    status_ = lookup("status");
}

void GUITimecodeSource::postSetObjectHook() { cacheProperties(); }

tessarine::Timecode GUITimecodeSource::timecode() const {
    return readProperty<tessarine::Timecode>(timecode_);
}
bool GUITimecodeSource::reverse() const { return readProperty<bool>(reverse_); }
double GUITimecodeSource::offset() const { return readProperty<double>(offset_); }
GUITimecodeSource::TimecodeSourceStatus GUITimecodeSource::status() const {
    // Converts by number, so NoSignal stays 1 in both enums. Inside this class the short name
    // means the nested enum, which is why the SDK's type is written with its namespace.
    return static_cast<TimecodeSourceStatus>(
        readProperty<tessarine::TimecodeSourceStatus>(status_));
}

} // namespace tessarine

#include "moc_guitimecodesource.cpp"
