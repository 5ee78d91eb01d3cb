#include "glimvane/core/module.h"

#include "glimvane/util/log.h"

#include <cstring>
#include <dlfcn.h>

namespace tessarine {

namespace {

constexpr const char* kModuleVersion = "3.6.0";

// Every pending error text of the dynamic loader, joined by line feeds.
std::string loaderErrors() {
    std::string text;
    while (const char* error = dlerror()) {
        if (!text.empty())
            text += '\n';
        text += error;
    }
    return text;
}

} // namespace

Module::Module(const std::string& fileName) : fileName_(fileName) {
    open();
    try {
        init();
    } catch (...) {
        close();
        throw;
    }
}

Module::~Module() {
    if (handle_ && destroyEntry_)
        destroyEntry_(&info_);
    close();
}

// Held objects may be instances of the module's own classes, whose destructors live in its
// code: they go before the code is unmapped.
void Module::releaseHeldObjects() {
    while (!heldObjects_.empty())
        heldObjects_.pop_back();
}

void Module::open() {
    dlerror();
    handle_ = dlopen(fileName_.c_str(), RTLD_NOW);
    if (!handle_)
        throw ModuleLoadError(loaderErrors());
}

void Module::init() {
    initEntry_ = reinterpret_cast<ModuleInitFunction>(getSymbol("module_init"));
    if (!initEntry_)
        throw ModuleLoadError("module_init is missing");
    destroyEntry_ = reinterpret_cast<ModuleDestroyFunction>(getSymbol("module_destroy"));

    std::memset(&info_, 0, sizeof(info_));
    info_.module = this;
    if (initEntry_(&info_) != 0)
        throw ModuleLoadError("module_init returned with error code");
    if (!info_.modversion)
        throw ModuleLoadError("module_init did not set modversion");
    if (std::strcmp(info_.modversion, kModuleVersion) != 0) {
        TLOG_WARNING("Bad modversion, expected {}, got {}", kModuleVersion, info_.modversion);
        throw ModuleLoadError("incorrect modversion");
    }
}

void Module::close() {
    if (!handle_)
        return;
    releaseHeldObjects();
    TLOG_INFO("Unloaded module {}", fileName_);
    dlclose(handle_);
    handle_ = nullptr;
    destroyEntry_ = nullptr;
}

void Module::free() {
    if (handle_ && destroyEntry_)
        destroyEntry_(&info_);
}

void* Module::getSymbol(const std::string& name) {
    // A null handle would search the whole process instead of this module.
    if (!handle_)
        return nullptr;
    return dlsym(handle_, name.c_str());
}

void Module::hold(Object* object) { heldObjects_.emplace_back(object); }

} // namespace tessarine
