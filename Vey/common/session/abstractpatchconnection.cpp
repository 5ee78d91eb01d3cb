#include "common/session/abstractpatchconnection.h"

#include "glimvane/core/patch.h"

namespace tessarine {

PatchTransceiver::~PatchTransceiver() = default;

AbstractPatchConnection::AbstractPatchConnection(QObject* parent) : QObject(parent) {
    // Patches cross from the link's worker thread to the GUI thread by value.
    qRegisterMetaType<tessarine::Patch>();
}

AbstractPatchConnection::~AbstractPatchConnection() = default;

} // namespace tessarine

#include "moc_abstractpatchconnection.cpp"
