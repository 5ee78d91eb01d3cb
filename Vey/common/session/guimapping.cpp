/*
 * Looks up two properties by name and then reads and writes them through the handles, as text and
 * as a colour.
 */
#include "common/session/guimapping.h"

#include "common/session/sceneobjectwrapper_impl.h"

namespace tessarine {

// The type name given to the base is GpuMapping, which differs from the name of the class.
GUIMapping::GUIMapping(QObject* parent) : SceneObjectWrapper(QStringLiteral("GpuMapping"), parent) {
    cacheProperties();
}

void GUIMapping::cacheProperties() {
    target_ = lookup("target");
    backgroundColor_ = lookup("backgroundColor");
}

void GUIMapping::postSetObjectHook() { cacheProperties(); }

QString GUIMapping::target() const { return readProperty<QString>(target_); }
QColor GUIMapping::backgroundColor() const { return readProperty<QColor>(backgroundColor_); }

void GUIMapping::setTarget(const QString& value) { writeProperty<QString>(target_, value); }
void GUIMapping::setBackgroundColor(const QColor& value) {
    writeProperty<QColor>(backgroundColor_, value);
}

} // namespace tessarine

#include "moc_guimapping.cpp"
