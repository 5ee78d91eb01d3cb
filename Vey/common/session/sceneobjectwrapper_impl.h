#pragma once
// The typed reads and writes of the scene wrappers, for their sources only.
#include "common/session/sceneobjectwrapper.h"
#include "common/session/variantqt.h"

#include "glimvane/core/object.h"

namespace tessarine {

template <typename T>
T SceneObjectWrapper::readProperty(const PropertyInfo* info) const {
    Variant value;
    if (info && object_)
        object_->getProperty(info, value);
    return value.as<T>();
}

template <typename T>
void SceneObjectWrapper::writeProperty(const PropertyInfo* info, const T& value) {
    if (!info || !object_)
        return;
    if (readProperty<T>(info) == value)
        return;
    storeValue(info, Variant::from<T>(value));
}

} // namespace tessarine
