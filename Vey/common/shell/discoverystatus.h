#pragma once
// How recently a listed server was heard from, as the server list's rows and QML read it.
#include "common/vey_export.h"

#include <QtCore/QObject>

namespace tessarine {

namespace sessionDiscovery {
Q_NAMESPACE_EXPORT(VEY_EXPORT)
enum class DiscoveryStatus {
    // Silent for 27 s or more: the row goes.
    Unavailable = 0,
    Available = 1,
    // Silent for 9 s or more.
    Unresponsive = 2
};
Q_ENUM_NS(DiscoveryStatus)
} // namespace sessionDiscovery

using sessionDiscovery::DiscoveryStatus;

} // namespace tessarine
