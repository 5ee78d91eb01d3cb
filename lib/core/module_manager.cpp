/*
 * Keeps the loaded modules in a map, keyed by name with one trailing .so removed. Loading returns
 * the existing entry or searches the configured directories and constructs a Module, whose
 * constructor opens the library and runs its init entry. One lock guards both the map and the
 * paths; load() calls find() while holding it, so it has to be recursive.
 */
#include "glimvane/core/module_manager.h"

#include "glimvane/core/typeinfo.h"
#include "glimvane/util/log.h"

#include <unistd.h>

namespace tessarine {

namespace {

constexpr std::string_view kModuleSuffix = ".so";

} // namespace

ModuleManager::ModuleManager() = default;

ModuleManager::~ModuleManager() {
    std::lock_guard guard(lock_);
    while (!modules_.empty()) {
        // Out of the map before it goes: a module's destroy entry may call back in.
        auto first = modules_.begin();
        Ref<Module> module = std::move(first->second);
        modules_.erase(first);
    }
}

ModuleManager* ModuleManager::get() {
    static Ref<ModuleManager> instance(new ModuleManager);
    return instance.get();
}

void ModuleManager::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard guard(lock_);
    searchPaths_ = paths;
}

std::vector<std::string> ModuleManager::getSearchPaths() const {
    std::lock_guard guard(lock_);
    return searchPaths_;
}

std::string ModuleManager::find(const std::string& name) {
    std::lock_guard guard(lock_);
    // Directories are tried in order and the first hit wins. Only existence is tested, so a file
    // that exists but cannot be opened still hides one in a later directory.
    for (const std::string& directory : searchPaths_) {
        std::string path = directory + "/" + name + std::string(kModuleSuffix);
        if (access(path.c_str(), F_OK) == 0)
            return path;
    }
    return {};
}

Module* ModuleManager::load(const std::string& requested) {
    std::lock_guard guard(lock_);
    std::string name = requested;
    // "codec.so" and "codec" end up under the same key, so asking for both loads the module once.
    if (name.size() >= kModuleSuffix.size() && name.ends_with(kModuleSuffix))
        name.erase(name.size() - kModuleSuffix.size());

    auto loaded = modules_.find(name);
    if (loaded != modules_.end())
        return loaded->second.get();

    // Only logged: find() then returns an empty path, and the caller gets the "not found"
    // exception.
    if (searchPaths_.empty())
        TLOG_ERROR("Module search path not set");

    try {
        std::string path = find(name);
        if (path.empty())
            throw ModuleLoadError("module " + name + " not found");
        TLOG_INFO("Loading module {} => {}", name, path);
        Ref<Module> module(new Module(path));
        Module* result = module.get();
        // Entered only after construction succeeded, so a failed load leaves no entry behind. The
        // map keeps the reference; the caller gets a plain pointer.
        modules_[name] = std::move(module);
        return result;
    } catch (const std::exception& error) {
        throw ModuleLoadError("failed to load module '" + name + "': " + error.what());
    }
}

Module* ModuleManager::tryLoad(const std::string& name) {
    try {
        return load(name);
    } catch (const std::exception& error) {
        TLOG_WARNING("Error loading module: {}", error.what());
        return nullptr;
    }
}

Module* ModuleManager::reload(const std::string& name) {
    unload(name);
    return load(name);
}

void ModuleManager::unload(const std::string& name) {
    std::lock_guard guard(lock_);
    auto found = modules_.find(name);
    if (found == modules_.end())
        return;
    // Declared after the guard and so destroyed before it: if this is the last reference, the
    // module's destroy entry runs with the lock held and its map entry already gone.
    Ref<Module> module = std::move(found->second);
    modules_.erase(found);
}

bool ModuleManager::isLoaded(const std::string& name) {
    std::lock_guard guard(lock_);
    return modules_.count(name) != 0;
}

void ModuleManager::unloadAll() {
    std::lock_guard guard(lock_);
    TLOG_INFO("Unloading all modules...");
    while (!modules_.empty()) {
        // Starts from begin() each round because a destroy entry may change the map, which could
        // invalidate a kept iterator.
        auto first = modules_.begin();
        Ref<Module> module = std::move(first->second);
        modules_.erase(first);
    }
    TLOG_INFO("Modules unloaded.");
}

void ModuleManager::registerType() {
    TypeInfo::add("ModuleManager", typeid(ModuleManager), TypeInfo::get(typeid(Object)));
}

} // namespace tessarine
