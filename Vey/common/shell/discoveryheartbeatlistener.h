#pragma once
// The thread that listens for the servers' multicast heartbeats on a UDP port and hands each
// decoded one, with its sender's address, to the GUI thread. The receiver belongs to this
// thread alone: a port change asked for on the GUI thread is carried out here, between two
// datagrams, after the blocked receive has been woken.
#include "common/shell/receivedheartbeatmessage.h"
#include "common/vey_export.h"

#include <QtCore/QThread>

#include <memory>

namespace tessarine {

class VEY_EXPORT DiscoveryHeartbeatListener : public QThread {
    Q_OBJECT
public:
    // Opens the receiver on the port; a port that cannot be opened is logged and leaves the
    // listener idle until another port is asked for.
    explicit DiscoveryHeartbeatListener(quint16 port);
    // Ends the thread first.
    ~DiscoveryHeartbeatListener() override;

    // The port asked for last.
    quint16 port() const;
    // The port the receiver is bound to now; 0 while it has none.
    quint16 listeningPort() const;
    // GUI thread. Nothing for the current port.
    void changePort(quint16 port);
    // Ends run() and waits for it; the listener cannot be started again.
    void stop();

Q_SIGNALS:
    void heartbeatReceived(const tessarine::ReceivedHeartbeatMessage& message);
    void portChanged();

protected:
    void run() override;

private:
    struct Private;
    std::unique_ptr<Private> d_;
};

} // namespace tessarine
