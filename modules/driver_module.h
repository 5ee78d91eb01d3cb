#pragma once
// What a stand-in driver module does when it is loaded: register its driver type, made by the
// module's own code, once the engine has registered the types the driver builds on.
#include "glimvane/core/module.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/util/log.h"

namespace tessarine::modules {

// ready: whether the types named by needs are registered. 0 on success, as module_init
// answers.
template <typename Driver>
int initDriverModule(ModuleInfo* info, const char* moduleName, const char* needs, bool ready) {
    if (!ready) {
        TLOG_ERROR("{}: the {} types are not registered", moduleName, needs);
        return 1;
    }
    Driver::registerType();
    // The type keeps the module loaded while it can still make objects of the module's code.
    if (TypeInfo* type = TypeInfo::get(typeid(Driver)))
        type->setModule(info->module);
    info->modversion = "3.6.0";
    return 0;
}

} // namespace tessarine::modules
