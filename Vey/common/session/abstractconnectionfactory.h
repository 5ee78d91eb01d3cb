#pragma once
// Makes the patch links of scene connections; tests and tools hand in their own.
#include "common/vey_export.h"

namespace tessarine {

class AbstractPatchConnection;

class VEY_EXPORT AbstractConnectionFactory {
public:
    virtual ~AbstractConnectionFactory();
    // A new link without Qt parent, owned by the caller.
    virtual AbstractPatchConnection* createPatchConnection() = 0;
};

} // namespace tessarine
