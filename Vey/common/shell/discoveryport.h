#pragma once
// The client's heartbeat port as stored in the settings (NETWORK_DISCOVERY_PORT).
#include "common/vey_export.h"

#include <QtCore/QVariant>

namespace tessarine {

constexpr quint16 kDefaultDiscoveryPort = 11050;

// The stored number's low 16 bits; the default port for a value that is no number or gives
// port 0.
VEY_EXPORT quint16 discoveryPortFromSetting(const QVariant& stored);

} // namespace tessarine
