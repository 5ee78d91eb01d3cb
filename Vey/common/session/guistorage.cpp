/*
 * Reads the properties of one storage volume from its scene object. Pointers looked up by name at
 * construction, and again when the object is set, serve all getters. Most getters leave the
 * reading to readProperty(); deviceType() asks the object itself because it needs its own
 * fallback.
 */
#include "common/session/guistorage.h"

#include "common/session/sceneobjectwrapper_impl.h"

#include "glimvane/core/propertyinfo.h"

namespace tessarine {

GUIStorage::GUIStorage(QObject* parent) : SceneObjectWrapper(QStringLiteral("Storage"), parent) {
    // The getters depend on these pointers, so they are looked up before the constructor returns.
    cacheProperties();
}

void GUIStorage::cacheProperties() {
    devFile_ = lookup("devFile");
    name_ = lookup("name");
    deviceName_ = lookup("deviceName");
    filesystem_ = lookup("filesystem");
    deviceType_ = lookup("deviceType");
    availableSize_ = lookup("availableSize");
    totalSize_ = lookup("totalSize");
    supported_ = lookup("supported");
    ingestionJob_ = lookup("ingestionJob");
}

void GUIStorage::postSetObjectHook() { cacheProperties(); }

QString GUIStorage::devFile() const { return readProperty<QString>(devFile_); }
QString GUIStorage::name() const { return readProperty<QString>(name_); }
QString GUIStorage::deviceName() const { return readProperty<QString>(deviceName_); }
QString GUIStorage::filesystem() const { return readProperty<QString>(filesystem_); }
StorageDeviceType GUIStorage::deviceType() const {
    // Not every storage reports its kind: an unanswered or unknown one reads as internal.
    Variant value;
    // The checks run from left to right, so the object is only asked once both the pointer and the
    // object are known to exist.
    if (!deviceType_ || !object() || !object()->getProperty(deviceType_, value))
        return StorageDeviceType::internal;
    // A value that does not convert to the enum gives an empty optional, which becomes internal
    // here.
    return value.asOptional<StorageDeviceType>().value_or(StorageDeviceType::internal);
}

qint64 GUIStorage::availableSize() const { return readProperty<qint64>(availableSize_); }
qint64 GUIStorage::totalSize() const { return readProperty<qint64>(totalSize_); }
bool GUIStorage::supported() const { return readProperty<bool>(supported_); }
QString GUIStorage::ingestionJob() const { return readProperty<QString>(ingestionJob_); }

} // namespace tessarine

#include "moc_guistorage.cpp"
