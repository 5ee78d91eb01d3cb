#pragma once
// The client end of the server's JSON patch link: it connects to the first reachable of a list
// of hosts, asks for the whole scene and delivers the server's patches as signals; the
// PatchTransceiver side sends ours. Signals may come from a worker thread: receivers on the
// GUI thread get them queued.
#include "common/session/patchtransceiver.h"
#include "common/vey_export.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

Q_MOC_INCLUDE("glimvane/core/patch.h")

namespace tessarine {

// The values of AbstractPatchConnection::state(); 1 is not used.
enum class PatchConnectionState : int { Disconnected = 0, Connecting = 2, Connected = 3 };

class VEY_EXPORT AbstractPatchConnection : public QObject, public PatchTransceiver {
    Q_OBJECT
public:
    explicit AbstractPatchConnection(QObject* parent = nullptr);
    ~AbstractPatchConnection() override;

    // A PatchConnectionState value.
    virtual int state() const = 0;
    // The numeric address the host resolved to, while connected; empty otherwise.
    virtual QString getConnectedAddress() = 0;
    // Milliseconds since the link last received anything from the server, on whatever thread
    // receives it; -1 when it has received nothing since it connected (or cannot tell).
    virtual qint64 msSinceLastReceived() const { return -1; }

public Q_SLOTS:
    // Tries the hosts in order until one answers; a live link is dropped first.
    virtual void connectToServer(QList<QString> hosts) = 0;
    virtual void disconnectFromServer() = 0;

public:
    bool sendPatch(const Patch& patch) const override = 0;
    bool sendPatch(const PatchOp& op) const override = 0;

Q_SIGNALS:
    void connecting(QString addr);
    void connected();
    void disconnected(QString addr);
    // isFirst: the first delivery of this connection, the whole scene.
    void patchReceived(bool isFirst, tessarine::Patch data);
    // The server sent more than the program could take in; the link is being dropped.
    void backlogExceeded();
};

} // namespace tessarine
