#pragma once
// The factory of the program's patch links: each a PatchConnection over the SDK's transport.
#include "common/session/abstractconnectionfactory.h"
#include "common/vey_export.h"

#include <QtCore/QObject>

namespace tessarine {

class VEY_EXPORT ConnectionFactory : public QObject, public AbstractConnectionFactory {
public:
    using QObject::QObject;
    AbstractPatchConnection* createPatchConnection() override;
};

} // namespace tessarine
