#pragma once
// The patch link to a media server's port 11060 over the SDK's JSON client. Name resolution,
// connecting and receiving run on a worker thread of its own; the GUI thread never waits for
// them. Destruction ends the worker, after the connection attempt it may be in.
#include "common/session/abstractpatchconnection.h"
#include "common/vey_export.h"

#include <memory>

namespace tessarine {

class AbstractTcpClient;
class PatchConnectionPrivate;

class VEY_EXPORT PatchConnection : public AbstractPatchConnection {
    Q_OBJECT
public:
    // Over the JSON client's own transport.
    explicit PatchConnection(QObject* parent = nullptr);
    // Over the given transport (the JSON client's own when empty); it must allow one read and
    // one write at once from two threads.
    PatchConnection(std::shared_ptr<AbstractTcpClient> transport, QObject* parent = nullptr);
    ~PatchConnection() override;

    int state() const override;
    QString getConnectedAddress() override;
    qint64 msSinceLastReceived() const override;
    void connectToServer(QList<QString> hosts) override;
    void disconnectFromServer() override;
    bool sendPatch(const Patch& patch) const override;
    bool sendPatch(const PatchOp& op) const override;

private:
    std::unique_ptr<PatchConnectionPrivate> d_;
};

} // namespace tessarine
