// A module for the module tests. Compile definitions choose how it behaves:
//   MODULE_TAG             its name in the log lines below
//   MODULE_VERSION         the version text it reports ("3.6.0" unless given)
//   MODULE_NO_VERSION      reports no version
//   MODULE_INIT_RESULT     what module_init returns (0 unless given)
//   MODULE_WITHOUT_INIT    exports no module_init
//   MODULE_WITHOUT_DESTROY exports no module_destroy
//   MODULE_LOADS           a module name it loads through the manager while initialising
//   MODULE_REGISTERS_TYPE  registers the type "ExtraWidget", made by this module's code
#include "glimvane/core/module_manager.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/util/log.h"

#ifndef MODULE_VERSION
#define MODULE_VERSION "3.6.0"
#endif
#ifndef MODULE_INIT_RESULT
#define MODULE_INIT_RESULT 0
#endif

using namespace tessarine;

namespace {

// Its destructor lives in this module's code.
class HeldWidget : public Object {
public:
    ~HeldWidget() override { TLOG_INFO("Held widget released {}", MODULE_TAG); }
};

class ExtraWidget : public Object {};

bool recordIsClean(const ModuleInfo* info) {
    if (info->reserved0 || info->reserved1 || info->modversion)
        return false;
    for (uint64_t word : info->reserved2) {
        if (word)
            return false;
    }
    return info->module != nullptr;
}

} // namespace

extern "C" {

#ifndef MODULE_WITHOUT_INIT
__attribute__((visibility("default"))) int module_init(ModuleInfo* info) {
    if (!recordIsClean(info))
        return 99;
    TLOG_INFO("module_init {} {}", MODULE_TAG, info->module->getFilename());
    info->module->hold(new HeldWidget);
#ifdef MODULE_LOADS
    ModuleManager::get()->load(MODULE_LOADS);
#endif
#ifdef MODULE_REGISTERS_TYPE
    if (TypeInfo* type = TypeInfo::add("ExtraWidget", typeid(ExtraWidget),
                                       TypeInfo::get(typeid(Object)))) {
        type->setFactory(new ObjectFactoryImpl<ExtraWidget>);
        type->setModule(info->module);
    }
#endif
#ifndef MODULE_NO_VERSION
    info->modversion = MODULE_VERSION;
#endif
    return MODULE_INIT_RESULT;
}
#endif

#ifndef MODULE_WITHOUT_DESTROY
__attribute__((visibility("default"))) void module_destroy(ModuleInfo* info) {
    TLOG_INFO("module_destroy {}", MODULE_TAG);
}
#endif

} // extern "C"
