#pragma once
// A loaded SDK module: one shared object with the entry points "module_init" (required) and
// "module_destroy" (optional), built for SDK version "3.6.0". A Module is loaded from
// construction to destruction; construction raises ModuleLoadError instead of leaving a
// half-loaded object.
#include "glimvane/core/module_load_error.h"
#include "glimvane/core/object.h"
#include "glimvane/util/export.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tessarine {

class Module;

// The record handed to a module's entry points by address. A binary interface between
// separately built shared objects: the layout must not change.
struct GLIM_EXPORT ModuleInfo {
    uint64_t reserved0;
    uint64_t reserved1;
    // Set by the SDK before "module_init" runs.
    Module* module;
    // Set by "module_init"; the text must live as long as the module stays loaded.
    const char* modversion;
    uint64_t reserved2[7];
};
static_assert(sizeof(ModuleInfo) == 88, "ModuleInfo is a fixed binary interface");
static_assert(offsetof(ModuleInfo, module) == 16 && offsetof(ModuleInfo, modversion) == 24,
              "ModuleInfo is a fixed binary interface");

// What module code exports, with C linkage:
//   extern "C" int module_init(tessarine::ModuleInfo* info);      // 0 on success
//   extern "C" void module_destroy(tessarine::ModuleInfo* info);  // optional
using ModuleInitFunction = int (*)(ModuleInfo*);
using ModuleDestroyFunction = void (*)(ModuleInfo*);

class GLIM_EXPORT Module : public Object {
public:
    // Opens and initialises the shared object at fileName; raises ModuleLoadError on failure,
    // with the library closed again.
    explicit Module(const std::string& fileName);
    // Calls "module_destroy", releases the held objects (last first) and unloads the library.
    ~Module() override;

    void open();
    void init();
    // Releases the held objects (last first) and unloads the library, if it is loaded.
    void close();
    // Calls "module_destroy" if the library is loaded and exports it; does not unload.
    void free();

    // Null when the library is not loaded or lacks the symbol.
    void* getSymbol(const std::string& name);
    const std::string& getFilename() const { return fileName_; }
    const char* getModversion() const { return info_.modversion; }

    // Keeps an object alive for as long as the module is loaded. For module code: objects
    // made from the module's own classes must go before its code is unloaded.
    void hold(Object* object);

private:
    void releaseHeldObjects();

    std::string fileName_;
    std::vector<Ref<Object>> heldObjects_;
    void* handle_ = nullptr;
    ModuleInfo info_{};
    ModuleInitFunction initEntry_ = nullptr;
    ModuleDestroyFunction destroyEntry_ = nullptr;
};

} // namespace tessarine
