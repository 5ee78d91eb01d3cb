#pragma once
// The process-wide set of loaded modules: finds module files ("<name>.so") on the search
// paths, loads each name at most once and unloads them singly or all together.
#include "glimvane/core/module.h"
#include "glimvane/util/export.h"

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessarine {

class GLIM_EXPORT ModuleManager : public Object {
public:
    ModuleManager();
    // Releases every module, without logging.
    ~ModuleManager() override;

    // Created on first call, from any thread; lives until the process ends.
    static ModuleManager* get();

    void setSearchPaths(const std::vector<std::string>& paths);
    std::vector<std::string> getSearchPaths() const;

    // The first existing "<path>/<name>.so" on the search paths, or "".
    std::string find(const std::string& name);

    // The loaded module of that name (a trailing ".so" is dropped), loading it first if
    // needed. Raises ModuleLoadError. The result is borrowed: the manager holds it.
    Module* load(const std::string& name);
    // load, with a failure logged instead of raised; null on failure.
    Module* tryLoad(const std::string& name);
    Module* reload(const std::string& name);
    // Drops the manager's reference; the module goes when its last holder lets go.
    void unload(const std::string& name);
    bool isLoaded(const std::string& name);
    void unloadAll();

    // The module names of a list file: one a line; blank lines and lines whose first
    // non-blank character is "#" are skipped, the others kept exactly. Raises
    // std::runtime_error when the file cannot be read.
    static void collectModulesFromFile(const std::string& path, std::vector<std::string>& names);
    // Loads every module a list file names; a failing name is logged and skipped.
    void loadModuleList(const std::string& path);

    static void registerType();

private:
    std::vector<std::string> searchPaths_;
    std::unordered_map<std::string, Ref<Module>> modules_;
    // Recursive: a module's initialisation may load other modules on the same thread.
    mutable std::recursive_mutex lock_;
};

} // namespace tessarine
