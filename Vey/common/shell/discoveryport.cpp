/*
 * Turns a stored setting into a port other than 0: 65537 gives port 1, while 65536 gives 0 and so
 * the default.
 */
#include "common/shell/discoveryport.h"

namespace tessarine {

quint16 discoveryPortFromSetting(const QVariant& stored) {
    bool ok = false;
    const uint value = stored.toUInt(&ok);
    const auto port = static_cast<quint16>(value & 0xFFFFu);
    return ok && port != 0 ? port : kDefaultDiscoveryPort;
}

} // namespace tessarine
