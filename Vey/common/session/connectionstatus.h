#pragma once
// The state of the server connection and the reason of its last end, as widgets and QML read
// them from the connection provider.
#include "common/vey_export.h"

#include <QtCore/QObject>

namespace tessarine {

namespace sessionConnection {
Q_NAMESPACE_EXPORT(VEY_EXPORT)
enum class ConnectionStatus { Disconnected = 0, Connecting = 1, Connected = 2 };
Q_ENUM_NS(ConnectionStatus)
} // namespace sessionConnection

namespace sessionDisconnecting {
Q_NAMESPACE_EXPORT(VEY_EXPORT)
enum class DisconnectReason {
    // The operator disconnected.
    None = 0,
    // The link ended while it was being made.
    ConnectionFailed = 1,
    // The link ended while it was up.
    ConnectionLost = 2
};
Q_ENUM_NS(DisconnectReason)
} // namespace sessionDisconnecting

} // namespace tessarine
