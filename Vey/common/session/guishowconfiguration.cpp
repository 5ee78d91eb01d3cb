/*
 * Connects the typed getters and setters of the show configuration to the properties of a scene
 * object. cacheProperties() looks each property up by name once and keeps the result; from then on
 * every access passes that stored pointer to readProperty() or writeProperty(). The lookup runs at
 * construction and again from postSetObjectHook(), so accessors must not be relied on with
 * pointers from an earlier object.
 */
#include "common/session/guishowconfiguration.h"

#include "common/session/sceneobjectwrapper_impl.h"

namespace tessarine {

GUIShowConfiguration::GUIShowConfiguration(QObject* parent)
    : SceneObjectWrapper(QStringLiteral("ShowConfiguration"), parent) {
    // Called directly because a virtual hook called from the base constructor would not reach this
    // class's override.
    cacheProperties();
}

// The names are plain strings, so a misspelt one still compiles; each must match the property's
// name in the scene.
void GUIShowConfiguration::cacheProperties() {
    autoSave_ = lookup("autoSave");
    autoStartShow_ = lookup("autoStartShow");
    autoStartPlayState_ = lookup("autoStartPlayState");
    autoStartShowList_ = lookup("autoStartShowList");
    timecodeEnabled_ = lookup("timecodeEnabled");
    triggeringEnabled_ = lookup("triggeringEnabled");
    timecodeSource_ = lookup("timecodeSource");
    timecodeFormat_ = lookup("timecodeFormat");
}

// The pointers describe properties of the wrapped object, so they are looked up again when that
// object is set.
void GUIShowConfiguration::postSetObjectHook() { cacheProperties(); }

bool GUIShowConfiguration::autoSave() const { return readProperty<bool>(autoSave_); }
QString GUIShowConfiguration::autoStartShow() const {
    return readProperty<QString>(autoStartShow_);
}
QString GUIShowConfiguration::autoStartPlayState() const {
    return readProperty<QString>(autoStartPlayState_);
}
QString GUIShowConfiguration::autoStartShowList() const {
    return readProperty<QString>(autoStartShowList_);
}
bool GUIShowConfiguration::timecodeEnabled() const { return readProperty<bool>(timecodeEnabled_); }
bool GUIShowConfiguration::triggeringEnabled() const {
    return readProperty<bool>(triggeringEnabled_);
}
QString GUIShowConfiguration::timecodeSource() const {
    return readProperty<QString>(timecodeSource_);
}
// The template argument decides which type the stored value is read as; it has to be the same one
// setTimecodeFormat() writes.
tessarine::TimecodeFormat GUIShowConfiguration::timecodeFormat() const {
    return readProperty<tessarine::TimecodeFormat>(timecodeFormat_);
}

void GUIShowConfiguration::setAutoSave(bool value) { writeProperty<bool>(autoSave_, value); }
void GUIShowConfiguration::setAutoStartShow(const QString& value) {
    writeProperty<QString>(autoStartShow_, value);
}
// Writes through the same pointer the getter reads, so both sides refer to one scene property and
// no local copy can drift from it.
void GUIShowConfiguration::setAutoStartPlayState(const QString& value) {
    writeProperty<QString>(autoStartPlayState_, value);
}
void GUIShowConfiguration::setAutoStartShowList(const QString& value) {
    writeProperty<QString>(autoStartShowList_, value);
}
void GUIShowConfiguration::setTimecodeEnabled(bool value) {
    writeProperty<bool>(timecodeEnabled_, value);
}
void GUIShowConfiguration::setTriggeringEnabled(bool value) {
    writeProperty<bool>(triggeringEnabled_, value);
}
void GUIShowConfiguration::setTimecodeSource(const QString& value) {
    writeProperty<QString>(timecodeSource_, value);
}
void GUIShowConfiguration::setTimecodeFormat(const tessarine::TimecodeFormat& value) {
    writeProperty<tessarine::TimecodeFormat>(timecodeFormat_, value);
}

} // namespace tessarine

#include "moc_guishowconfiguration.cpp"
