#pragma once
// One decoded heartbeat with the address it came from: what the listener thread hands to the
// GUI thread, copied through a queued signal.
#include "glimvane/discovery/heartbeat_message.h"

#include <QtCore/QByteArray>
#include <QtCore/QMetaType>

namespace tessarine {

struct ReceivedHeartbeatMessage {
    // The datagram's source address in text form (UTF-8).
    QByteArray senderAddress;
    HeartbeatMessage heartbeat;
};

} // namespace tessarine

Q_DECLARE_METATYPE(tessarine::ReceivedHeartbeatMessage)
