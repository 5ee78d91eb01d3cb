#include "sdktypes.h"

#include "glimvane/core/application.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/object/unknown_object.h"

namespace tessarine {

void initializeSdkTypes() {
    Application::registerTypes();
    // Every type holds a reference, so the factory lives as long as the registrations.
    Ref<ObjectFactory> placeholders(new UnknownObjectFactory);
    for (TypeInfo* type : TypeInfo::getAll())
        type->setFactory(placeholders.get());
}

} // namespace tessarine
