/*
 * Forwards the public interface of the patch link to PatchConnectionPrivate, which owns the worker
 * thread and emits the signals through this object.
 */
#include "common/session/patchconnection.h"

#include "common/session/patchconnectionprivate.h"

#include "glimvane/network/abstract_tcp_client.h"

namespace tessarine {

PatchConnection::PatchConnection(QObject* parent) : PatchConnection(nullptr, parent) {}

PatchConnection::PatchConnection(std::shared_ptr<AbstractTcpClient> transport, QObject* parent)
    : AbstractPatchConnection(parent),
      d_(std::make_unique<PatchConnectionPrivate>(this, std::move(transport))) {}

// Defaulted here, where PatchConnectionPrivate is a complete type, as unique_ptr needs that to
// delete it.
PatchConnection::~PatchConnection() = default;

int PatchConnection::state() const { return d_->state(); }

QString PatchConnection::getConnectedAddress() { return d_->getConnectedAddress(); }

// Gives -1 as long as nothing has arrived on the current connection.
qint64 PatchConnection::msSinceLastReceived() const { return d_->msSinceLastReceived(); }

// Only queues the hosts for the worker, after ending a link that is active or being set up; the
// outcome arrives as signals.
void PatchConnection::connectToServer(QList<QString> hosts) {
    d_->connectToServer(std::move(hosts));
}

void PatchConnection::disconnectFromServer() { d_->disconnectFromServer(); }

bool PatchConnection::sendPatch(const Patch& patch) const { return d_->sendPatch(patch); }

bool PatchConnection::sendPatch(const PatchOp& op) const { return d_->sendPatch(op); }

} // namespace tessarine

#include "moc_patchconnection.cpp"
