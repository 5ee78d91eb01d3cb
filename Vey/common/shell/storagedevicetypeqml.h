#pragma once
// The storage device types as QML names them (StorageDeviceType.Internal): the library's
// enumeration is plain and lower case, so QML gets this namespace's meta-object instead.
#include "common/vey_export.h"

#include <QtCore/QObject>

namespace tessarine::storageDeviceTypes {

Q_NAMESPACE_EXPORT(VEY_EXPORT)

// The values of tessarine::StorageDeviceType.
enum StorageDeviceType { Internal = 0, Usb = 1 };
Q_ENUM_NS(StorageDeviceType)

} // namespace tessarine::storageDeviceTypes
