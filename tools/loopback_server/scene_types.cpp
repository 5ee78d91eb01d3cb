/*
 * Fills the process's type registry and, for a mirroring client, switches the registered types to
 * building placeholders. Each function has its own once flag, so either may be called first, and
 * repeated calls do nothing.
 */
#include "scene_types.h"

#include "glimvane/core/refcounted.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/object/device.h"
#include "glimvane/object/register_objects.h"
#include "glimvane/object/unknown_object.h"
#include "glimvane/timecode/register_timecode.h"
#include "glimvane/timecode/timecodes_object.h"

#include <mutex>

namespace tessarine {

void registerLoopbackSceneTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A second registration is an error: the application frame registers some of these.
        if (!TypeInfo::get(typeid(Object)))
            Object::registerType();
        if (!TypeInfo::get(typeid(Device)))
            registerObjects();
        if (!TypeInfo::get(typeid(TimecodesObject)))
            registerTimecode();
    });
}

void registerLoopbackPlaceholderTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        registerLoopbackSceneTypes();
        Ref<ObjectFactory> placeholders(new UnknownObjectFactory);
        // Reaches whatever is in the registry at this moment, the application's own types
        // included, so the registration above has to come first.
        for (TypeInfo* type : TypeInfo::getAll())
            type->setFactory(placeholders.get());
    });
}

} // namespace tessarine
