#pragma once
// The connected server's discovery settings, as the network configuration reads and changes
// them: the port its heartbeats go to and their interval in seconds.
#include "common/vey_export.h"

#include <QtCore/QObject>

namespace tessarine {

class VEY_EXPORT AbstractDiscoveryProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(int portNumber READ portNumber WRITE setPortNumber NOTIFY portNumberChanged FINAL)
    Q_PROPERTY(int heartbeatInterval READ heartbeatInterval WRITE setHeartbeatInterval NOTIFY
                   heartbeatIntervalChanged FINAL)
public:
    using QObject::QObject;

public Q_SLOTS:
    virtual int portNumber() const = 0;
    virtual void setPortNumber(int value) = 0;
    virtual int heartbeatInterval() const = 0;
    virtual void setHeartbeatInterval(int value) = 0;

Q_SIGNALS:
    void portNumberChanged();
    void heartbeatIntervalChanged();
};

} // namespace tessarine
