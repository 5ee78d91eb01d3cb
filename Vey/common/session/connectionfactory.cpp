/*
 * Builds each patch link as a parentless PatchConnection, which the caller has to delete.
 */
#include "common/session/connectionfactory.h"

#include "common/session/patchconnection.h"

namespace tessarine {

AbstractConnectionFactory::~AbstractConnectionFactory() = default;

AbstractPatchConnection* ConnectionFactory::createPatchConnection() {
    return new PatchConnection();
}

} // namespace tessarine
